#include "lists/list_browser.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "lists/line_store.h"
#include "platform/key_codes.h"
#include "platform/video.h"
#include "screen/console.h"
#include "screen/text_output.h"
#include "text/string_helpers.h"
#include "windows/saved_areas.h"
#include "windows/window_stack.h"

namespace lists {

namespace {

void doNothing() {}
void doNothingWithLine(std::uint32_t) {}

namespace keyCode = platform::keyCode;
namespace scanCode = platform::scanCode;

constexpr std::uint8_t firstSearchKey = ' ';
constexpr std::uint8_t lastSearchKey = 'z';

constexpr std::uint8_t edgeChar = 205;
constexpr std::uint8_t markUp = 24;
constexpr std::uint8_t markDown = 25;
constexpr std::size_t marksWidth = 3;

constexpr std::uint8_t rowForeground = screen::colour::cyan;
constexpr std::uint8_t rowBackground = screen::colour::black;
constexpr std::uint8_t edgeForeground = screen::colour::lightCyan;
constexpr std::uint8_t edgeBackground = screen::colour::black;
constexpr std::uint8_t blankForeground = screen::colour::lightGrey;
constexpr std::uint8_t blankBackground = screen::colour::black;

// The window's corners as they stand in its slot now, and the list area
// strictly inside them. Signed and wide, so a slot with crossed or touching
// corners gives an empty area instead of a wrapped one.
struct Geometry {
    int left;
    int top;
    int right;
    int bottom;
    std::int64_t rows;  // V
    int rowWidth;
};

Geometry geometryWithTop(std::uint8_t window, int top) {
    const windows::WindowSlot& slot = windows::windowSlots[window];
    Geometry g{slot.left, top, slot.right, slot.bottom, 0, 0};
    g.rows = std::max(g.bottom - g.top - 1, 0);
    g.rowWidth = std::max(g.right - g.left - 1, 0);
    return g;
}

Geometry geometryOf(std::uint8_t window) { return geometryWithTop(window, windows::windowSlots[window].top); }

// Line numbers are compared in signed 64 bits, so that F + V or F - V
// never wraps; only whole line numbers go back to 32 bits.
struct Browse {
    std::int64_t firstLine = 1;    // F
    std::int64_t selectedRow = 1;  // R; 0 means no row is selected
    std::int64_t visibleRows = 0;  // V, as the last draw found it
    int drawnTop = 0;              // the slot's top at the last draw
    text::Text<> searchText;
    std::size_t positionWidth = 0;  // of the field drawPosition keeps

    std::int64_t currentLine() const { return firstLine + selectedRow - 1; }
};

std::int64_t storedLines() { return lineCount(); }

std::uint32_t asLineNumber(std::int64_t line) {
    return static_cast<std::uint32_t>(std::clamp<std::int64_t>(line, 0, std::numeric_limits<std::uint32_t>::max()));
}

// Writes a text that stops at lastColumn and never leaves the screen.
void writeClipped(int column, int row, int lastColumn, std::uint8_t fg, std::uint8_t bg, const text::Text<>& text) {
    if (row < 1 || row > platform::screenRows() || column < 1) return;
    const int last = std::min(lastColumn, platform::screenColumns);
    if (column > last) return;
    const auto room = static_cast<std::uint8_t>(last - column + 1);
    screen::writeText(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), fg, bg,
                      text::leftPart(room, text));
}

text::Text<> rowText(const text::Text<>& line, int rowWidth) {
    if (rowWidth < 2) return text::repeatChar(static_cast<std::uint8_t>(rowWidth), ' ');
    return " " + text::padRight(line, static_cast<std::uint8_t>(rowWidth - 2)) + " ";
}

// Rows are read in increasing line order, so the line store walks on from
// one row to the next.
void drawRows(const Geometry& g, const Browse& b) {
    const std::int64_t n = storedLines();
    if (g.rows == 0 || g.rowWidth == 0) return;
    if (n == 0) {
        const int lastRow = std::min(g.bottom - 1, platform::screenRows());
        const int lastColumn = std::min(g.right - 1, platform::screenColumns);
        if (g.top + 1 > lastRow || g.left + 1 > lastColumn) return;
        screen::fillBox(static_cast<std::uint8_t>(g.left + 1), static_cast<std::uint8_t>(g.top + 1),
                        static_cast<std::uint8_t>(lastColumn), static_cast<std::uint8_t>(lastRow), blankForeground,
                        blankBackground, ' ');
        return;
    }
    for (std::int64_t r = 1; r <= g.rows; ++r) {
        const std::int64_t line = b.firstLine + r - 1;
        const text::Text<> shown =
            (line >= 1 && line <= n) ? text::Text<>(getLine(asLineNumber(line))) : text::Text<>();
        const bool isBar = r == b.selectedRow;
        writeClipped(g.left + 1, g.top + static_cast<int>(r), g.right - 1,
                     isBar ? windows::highlightForeground : rowForeground,
                     isBar ? windows::highlightBackground : rowBackground, rowText(shown, g.rowWidth));
    }
}

// The bar's line and the number of lines, "n/N", right-aligned before the
// marks in a field as wide as the longest position of the list, so that a
// longer one drawn before leaves nothing behind. It never covers the
// search text: what would is not drawn.
void drawPosition(const Geometry& g, Browse& b, std::uint8_t fg, std::uint8_t bg) {
    const std::int64_t n = storedLines();
    const std::int64_t line = n == 0 || b.selectedRow == 0 ? 0 : std::min(b.currentLine(), n);
    const std::string position = std::to_string(line) + "/" + std::to_string(n);
    b.positionWidth = std::max(b.positionWidth, 2 * std::to_string(n).size() + 1);
    const int last = g.right - 4;
    const int first = last - static_cast<int>(b.positionWidth) + 1;
    const int searchEnd = g.left + 1 + static_cast<int>(b.searchText.length());
    if (first <= searchEnd + 1 || first <= g.left) return;
    const std::string field = std::string(b.positionWidth - position.size(), static_cast<char>(edgeChar)) + position;
    writeClipped(first, g.bottom, last, fg, bg, text::Text<>(field));
}

// Always three cells from right - 3: a mark of an earlier pass (a hook
// may have shortened the list) must not stay behind.
void drawMarks(const Geometry& g, Browse& b, std::uint8_t fg = edgeForeground, std::uint8_t bg = edgeBackground) {
    const std::int64_t n = storedLines();
    text::Text<> marks;
    if (g.rows < n) {
        if (b.firstLine > 1) marks.append(static_cast<char>(markUp));
        if (b.firstLine + g.rows - 1 < n) marks.append(static_cast<char>(markDown));
    }
    while (marks.length() < marksWidth) marks.append(static_cast<char>(edgeChar));
    const int column = g.right - 3;
    if (column <= g.left) return;  // no room on so narrow an edge
    writeClipped(column, g.bottom, g.right - 1, fg, bg, marks);
    drawPosition(g, b, fg, bg);
}

// The search text stands on the bottom edge from left + 2 and is cut
// before the corner, so a long one never runs into the shadow.
void showSearchText(std::uint8_t window, const text::Text<>& searchText) {
    const Geometry g = geometryOf(window);
    writeClipped(g.left + 2, g.bottom, g.right - 1, edgeForeground, edgeBackground, searchText);
}

void wipeSearchText(std::uint8_t window, Browse& b) {
    const Geometry g = geometryOf(window);
    writeClipped(g.left + 2, g.bottom, g.right - 1, edgeForeground, edgeBackground,
                 text::repeatChar(static_cast<std::uint8_t>(b.searchText.length()), edgeChar));
    b.searchText = text::Text<>();
}

// One forward pass from the line after the current one; no wrap to line 1.
void searchForward(std::uint8_t window, std::uint8_t searchWord, Browse& b) {
    showSearchText(window, b.searchText);
    const std::int64_t n = storedLines();
    const text::Text<> wanted = text::upperCase(b.searchText);
    const WordSearch search{searchWord, wanted.view()};
    const std::int64_t from = std::max<std::int64_t>(b.currentLine() + 1, 1);
    const std::int64_t found = from > n ? 0 : findLine(asLineNumber(from), search);
    if (found == 0) {
        wipeSearchText(window, b);
        return;
    }
    const std::int64_t v = b.visibleRows;
    // The found line goes to the second-to-last row; a one-row list has
    // only its one row.
    const std::int64_t targetRow = v >= 2 ? v - 1 : v;
    if (found > b.firstLine + targetRow - 1) {
        b.firstLine = found - targetRow + 1;
        if (b.firstLine + v > n) b.firstLine = n - v + 1;
    }
    b.selectedRow = found - b.firstLine + 1;
}

// Whether line holds the wanted text (a string_view, in upper case) in
// either case. Looked at in place: a find may look at every line.
bool holdsText(std::string_view line, const void* context) {
    const std::string_view wanted = *static_cast<const std::string_view*>(context);
    if (wanted.empty()) return true;
    if (wanted.size() > line.size()) return false;
    const auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    // The places where the text may start are found by memchr, in each of
    // the first character's cases, then the rest is compared.
    const char first = wanted[0];
    const char lower = first >= 'A' && first <= 'Z' ? static_cast<char>(first - 'A' + 'a') : first;
    const char* const stop = line.data() + (line.size() - wanted.size()) + 1;  // past the last start
    const auto nextOf = [stop](const char* from, char c) {
        const void* found = from < stop ? std::memchr(from, c, static_cast<std::size_t>(stop - from)) : nullptr;
        return found != nullptr ? static_cast<const char*>(found) : stop;
    };
    const char* upperAt = nextOf(line.data(), first);
    const char* lowerAt = lower == first ? stop : nextOf(line.data(), lower);
    for (;;) {
        const char* const at = std::min(upperAt, lowerAt);
        if (at == stop) return false;
        std::size_t i = 1;
        while (i < wanted.size() && upper(at[i]) == wanted[i]) ++i;
        if (i == wanted.size()) return true;
        if (at == upperAt) upperAt = nextOf(at + 1, first);
        if (at == lowerAt) lowerAt = nextOf(at + 1, lower);
    }
}

// The bar on a line found: where it is shown, only the bar moves; below,
// the list scrolls as the search scrolls it; above, the line comes to the
// first row.
void barToFoundLine(Browse& b, std::int64_t found) {
    const std::int64_t v = b.visibleRows;
    const std::int64_t n = storedLines();
    if (found < b.firstLine) {
        b.firstLine = found;
    } else if (found > b.firstLine + v - 1) {
        const std::int64_t targetRow = v >= 2 ? v - 1 : v;
        b.firstLine = found - targetRow + 1;
        if (b.firstLine + v > n) b.firstLine = std::max<std::int64_t>(n - v + 1, 1);
    }
    b.selectedRow = found - b.firstLine + 1;
}

void findAsked(std::uint8_t window, Browse& b) {
    wipeSearchText(window, b);
    const text::Text<> typed = listFindHook();
    if (typed.empty() || storedLines() == 0) return;
    const text::Text<> wanted = text::upperCase(typed);
    const std::uint32_t found = findTextRound(asLineNumber(b.currentLine() + 1), wanted);
    if (found == 0) {
        if (listNotFoundHook != nullptr) listNotFoundHook(typed);
        return;
    }
    barToFoundLine(b, found);
}

// Down and PgDn never leave the bar below the last line, even where Ins
// has scrolled the last line up off the bottom row.
void keepBarOnLastLine(Browse& b) {
    const std::int64_t n = storedLines();
    if (b.firstLine <= n && b.currentLine() > n) b.selectedRow = n - b.firstLine + 1;
}

void callHook(ListHook hook) {
    if (hook != nullptr) hook();
}

void callHook(ListLineHook hook, std::int64_t line) {
    if (hook != nullptr) hook(asLineNumber(line));
}

// What each extended key does to the bar and the first line shown.
void barUp(Browse& b) {
    if (b.selectedRow > 1) {
        --b.selectedRow;
    } else if (b.firstLine > 1) {
        --b.firstLine;
    }
}

void barDown(Browse& b) {
    if (b.selectedRow < b.visibleRows) {
        ++b.selectedRow;
        if (b.selectedRow > storedLines()) b.selectedRow = storedLines();
        keepBarOnLastLine(b);
    } else if (b.firstLine + b.visibleRows - 1 < storedLines()) {
        ++b.firstLine;
    }
}

void barToFirstLine(Browse& b) {
    b.selectedRow = 1;
    b.firstLine = 1;
}

void barToLastLine(Browse& b) {
    if (b.visibleRows > storedLines()) {
        b.firstLine = 1;
        b.selectedRow = storedLines();
    } else {
        b.firstLine = storedLines() - b.visibleRows + 1;
        b.selectedRow = b.visibleRows;
    }
}

void pageUp(Browse& b) {
    if (b.selectedRow == 1) {
        b.firstLine = std::max<std::int64_t>(b.firstLine - b.visibleRows, 1);
    } else {
        b.selectedRow = 1;
    }
}

void pageDown(Browse& b) {
    std::int64_t& f = b.firstLine;    // F
    std::int64_t& r = b.selectedRow;  // R
    const std::int64_t v = b.visibleRows;
    if (r == v) {
        f += v;
        if (f + v - 1 > storedLines()) f = storedLines() - v + 1;
    } else {
        r = v;
    }
    if (r > storedLines()) {
        r = storedLines();
        f = 1;
    }
    keepBarOnLastLine(b);
}

void insertKey(Browse& b) {
    callHook(listInsHook);
    if (b.selectedRow == 0 && storedLines() > 0) {
        b.selectedRow = 1;
        return;
    }
    if (b.selectedRow < b.visibleRows) {
        ++b.selectedRow;
    } else {
        ++b.firstLine;
    }
    while (b.currentLine() > storedLines() && b.selectedRow > 0) --b.selectedRow;
}

void deleteKey(Browse& b) {
    if (storedLines() == 0) return;
    callHook(listDelHook, b.currentLine());
    if (b.firstLine > 1) {
        --b.firstLine;
    } else if (b.currentLine() > storedLines()) {
        --b.selectedRow;
    }
}

void moveBar(std::uint8_t scan, Browse& b) {
    switch (scan) {
        case scanCode::up: barUp(b); break;
        case scanCode::down: barDown(b); break;
        case scanCode::home: barToFirstLine(b); break;
        case scanCode::end: barToLastLine(b); break;
        case scanCode::pageUp: pageUp(b); break;
        case scanCode::pageDown: pageDown(b); break;
        case scanCode::insert: insertKey(b); break;
        case scanCode::del: deleteKey(b); break;
        case scanCode::f3: callHook(listF3Hook, b.currentLine()); break;
        case scanCode::f1: callHook(listF1Hook); break;
        case scanCode::f2:
            if (listF2Hook != nullptr && listF2Hook()) barToFirstLine(b);
            break;
        case scanCode::f4: callHook(listF4Hook); break;
        case scanCode::f10: callHook(listHelpHook); break;
        default: break;
    }
}

// A hook may have made the window smaller: the current line stays current
// and moves up to the new last row.
void fitBarToWindow(Browse& b) {
    if (b.selectedRow > b.visibleRows) {
        b.firstLine += b.selectedRow - b.visibleRows;
        b.selectedRow = b.visibleRows;
    }
}

// The lists being browsed, the innermost last: a hook may browse another
// list inside a list's browse.
struct Browsed {
    std::uint8_t window;
    bool showMarks;
    Browse* browse;
};
std::vector<Browsed> browsed;

struct BrowsedForTheCall {
    explicit BrowsedForTheCall(const Browsed& entry) { browsed.push_back(entry); }
    ~BrowsedForTheCall() { browsed.pop_back(); }
    BrowsedForTheCall(const BrowsedForTheCall&) = delete;
    BrowsedForTheCall& operator=(const BrowsedForTheCall&) = delete;
};

// The rows and marks of a list, in the geometry g of its window now.
void drawList(const Geometry& g, bool showMarks, Browse& b) {
    b.visibleRows = g.rows;
    b.drawnTop = g.top;
    fitBarToWindow(b);
    drawRows(g, b);
    if (showMarks) drawMarks(g, b);
}

// Drawn again under a window over it, the frame is dim, and so are the
// marks on its edge: they take the colour of its corner.
void drawListAgain(const Browsed& list) {
    Browse& b = *list.browse;
    const Geometry g = geometryWithTop(list.window, b.drawnTop);
    b.visibleRows = g.rows;
    fitBarToWindow(b);
    drawRows(g, b);
    if (!list.showMarks || g.right < 1 || g.bottom < 1) return;
    const std::uint8_t frame =
        windows::attributeAt(static_cast<std::uint8_t>(g.right), static_cast<std::uint8_t>(g.bottom));
    drawMarks(g, b, static_cast<std::uint8_t>(frame & 0x0F), static_cast<std::uint8_t>((frame >> 4) & 0x07));
}

// A list browsed further out, whose lines are not the store's now: its
// rows keep their text and only take the colours of the bar's new place,
// which shows where a window over it leaves some of them in view.
void recolourListAgain(void* context) {
    const Browsed& list = *static_cast<const Browsed*>(context);
    Browse& b = *list.browse;
    const Geometry g = geometryWithTop(list.window, b.drawnTop);
    b.visibleRows = g.rows;
    fitBarToWindow(b);
    const int lastRow = std::min(g.top + static_cast<int>(g.rows), platform::screenRows());
    if (g.rowWidth == 0 || g.left + 1 > platform::screenColumns) return;
    const auto width = static_cast<std::uint16_t>(std::min(g.rowWidth, platform::screenColumns - g.left));
    for (int row = g.top + 1; row <= lastRow; ++row) {
        const bool isBar = row - g.top == b.selectedRow;
        const auto attribute =
            static_cast<std::uint8_t>(isBar ? windows::highlightBackground << 4 | windows::highlightForeground
                                            : rowBackground << 4 | rowForeground);
        screen::putAttribute(static_cast<std::uint8_t>(g.left + 1), static_cast<std::uint8_t>(row), attribute, width);
    }
}

}  // namespace

void redrawBrowsedList() {
    if (browsed.empty()) return;
    for (std::size_t i = 0; i + 1 < browsed.size(); ++i) {
        windows::drawBeneath(browsed[i].window, recolourListAgain, &browsed[i]);
    }
    // A hook may have moved the slot's top for a window of its own over
    // the list (the export does): the rows stay below the top they were
    // drawn under, down to the bottom edge's new place.
    windows::drawBeneath(
        browsed.back().window, [](void*) { drawListAgain(browsed.back()); }, nullptr);
}

ListHook listInsHook = doNothing;
ListLineHook listDelHook = doNothingWithLine;
ListLineHook listF3Hook = doNothingWithLine;
ListHook listF1Hook = doNothing;
ListHook listTabHook = doNothing;
ListHook listCtrlZHook = doNothing;
ListChangeHook listF2Hook = nullptr;
ListHook listF4Hook = nullptr;
ListHook listHelpHook = nullptr;
ListFindHook listFindHook = nullptr;
ListTextHook listNotFoundHook = nullptr;

std::uint32_t findTextRound(std::uint32_t from, const text::Text<>& wanted) {
    const std::uint32_t n = lineCount();
    if (n == 0) return 0;
    if (from < 1 || from > n) from = 1;
    const std::string_view text = wanted.view();
    if (const std::uint32_t found = findLineHolding(from, n, text, holdsText, &text); found != 0) return found;
    if (from == 1) return 0;
    return findLineHolding(1, from - 1, text, holdsText, &text);
}

void initListBrowser() {
    listInsHook = doNothing;
    listDelHook = doNothingWithLine;
    listF3Hook = doNothingWithLine;
    listF1Hook = doNothing;
    listTabHook = doNothing;
    listCtrlZHook = doNothing;
    listF2Hook = nullptr;
    listF4Hook = nullptr;
    listHelpHook = nullptr;
    listFindHook = nullptr;
    listNotFoundHook = nullptr;
}

text::Text<> browseList(std::uint8_t window, bool showMarks, bool searchEnabled, std::uint8_t searchWord,
                        std::uint32_t startLine) {
    if (window >= windows::windowCount) return text::Text<>();  // no such slot: nothing to browse

    Browse b;
    b.visibleRows = geometryOf(window).rows;
    // Lines count from 1; a start line of 0 means the first.
    const std::int64_t start = std::max<std::int64_t>(startLine, 1);
    if (start <= b.visibleRows) {
        b.firstLine = 1;
        b.selectedRow = start;
    } else {
        b.firstLine = start - b.visibleRows + 1;
        b.selectedRow = b.visibleRows;
    }

    const BrowsedForTheCall shown({window, showMarks, &b});
    for (;;) {
        drawList(geometryOf(window), showMarks, b);

        const std::uint8_t key = screen::nextKey();
        if (key == keyCode::extended) {
            wipeSearchText(window, b);
            moveBar(screen::nextKey(), b);
            continue;
        }
        if (key == '/' && listFindHook != nullptr) {
            findAsked(window, b);
        } else if (key == '?' && listHelpHook != nullptr) {
            listHelpHook();
        } else if (key >= firstSearchKey && key <= lastSearchKey) {
            text::Text<> typed;
            typed.append(static_cast<char>(key));
            b.searchText.append(text::upperCase(typed));
            if (searchEnabled) searchForward(window, searchWord, b);
        } else if (key == keyCode::enter) {
            if (storedLines() > 0) {
                const std::int64_t line = b.currentLine();
                return line <= storedLines() ? text::Text<>(getLine(asLineNumber(line))) : text::Text<>();
            }
        } else if (key == keyCode::tab) {
            callHook(listTabHook);
        } else if (key == keyCode::ctrlZ) {
            callHook(listCtrlZHook);
        } else if (key == keyCode::escape) {
            return text::Text<>();
        }
    }
}

}  // namespace lists
