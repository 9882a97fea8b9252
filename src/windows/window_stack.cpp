#include "windows/window_stack.h"

#include <algorithm>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"
#include "platform/process.h"
#include "platform/video.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "screen/text_output.h"
#include "windows/field_editor.h"
#include "windows/saved_areas.h"

namespace windows {

std::array<WindowSlot, windowCount> windowSlots;
namespace colour = screen::colour;

std::uint8_t inactiveFrameColour = colour::blue;
std::uint8_t highlightForeground = colour::blue;
std::uint8_t highlightBackground = colour::lightGrey;

namespace {

constexpr std::uint8_t topLeft = 213;
constexpr std::uint8_t topRight = 184;
constexpr std::uint8_t bottomLeft = 212;
constexpr std::uint8_t bottomRight = 190;
constexpr std::uint8_t horizontal = 205;
constexpr std::uint8_t vertical = 179;
constexpr screen::FrameStyle windowFrameStyle = screen::doubleAcrossSingleDownFrame;

constexpr std::uint8_t frameForeground = colour::lightCyan;
constexpr std::uint8_t frameBackground = colour::black;
constexpr std::uint8_t titleForeground = colour::yellow;
constexpr std::uint8_t titleBackground = colour::blue;
constexpr std::uint8_t shadowForeground = colour::darkGrey;
constexpr std::uint8_t shadowBackground = colour::black;

constexpr int lastColumn = platform::screenColumns;
int lastRow() { return platform::screenRows(); }

// A slot's corners as they are drawn: taken afresh from the slot each time
// and pulled onto the screen, so a bad corner clips instead of writing past it.
struct Frame {
    int left;
    int top;
    int right;
    int bottom;
};

Frame frameOf(const WindowSlot& slot) {
    return Frame{std::max<int>(slot.left, 1), std::max<int>(slot.top, 1), std::min<int>(slot.right, lastColumn),
                 std::min<int>(slot.bottom, lastRow())};
}

bool onScreen(int column, int row) { return column >= 1 && column <= lastColumn && row >= 1 && row <= lastRow(); }

void putCell(int column, int row, std::uint8_t ch, std::uint8_t fg, std::uint8_t bg) {
    if (!onScreen(column, row)) return;
    text::Text<> cell;
    cell.append(static_cast<char>(ch));
    screen::writeText(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row), fg, bg, cell);
}

// A title too long for its frame loses its first characters, so that it
// never reaches the corner or the cells beside the window, which no saved
// copy would give back.
void putTitle(const WindowSlot& slot) {
    const Frame frame = frameOf(slot);
    const int length = static_cast<int>(slot.title.length());
    if (length == 0) return;
    const int start = frame.right - length;
    const int first = std::max(start, frame.left + 1);
    if (first - start >= length || !onScreen(first, frame.top)) return;
    const text::Text<> visible(slot.title.view().substr(static_cast<std::size_t>(first - start)));
    screen::writeText(static_cast<std::uint8_t>(first), static_cast<std::uint8_t>(frame.top), titleForeground,
                      titleBackground, visible);
}

void putCorners(const Frame& frame, std::uint8_t fg) {
    putCell(frame.left, frame.top, topLeft, fg, frameBackground);
    putCell(frame.right, frame.top, topRight, fg, frameBackground);
    putCell(frame.left, frame.bottom, bottomLeft, fg, frameBackground);
    putCell(frame.right, frame.bottom, bottomRight, fg, frameBackground);
}

void putSides(const Frame& frame, std::uint8_t fg) {
    for (int row = frame.top + 1; row < frame.bottom; ++row) putCell(frame.left, row, vertical, fg, frameBackground);
    for (int row = frame.top + 1; row < frame.bottom; ++row) putCell(frame.right, row, vertical, fg, frameBackground);
}

// The bottom edge keeps whatever others wrote on it (scroll marks, search
// text) and only changes colour.
void recolourBottomEdge(const Frame& frame, std::uint8_t fg) {
    for (int column = frame.left + 1; column < frame.right; ++column) {
        const std::uint8_t shown = charAt(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(frame.bottom));
        putCell(column, frame.bottom, shown, fg, frameBackground);
    }
}

void dimFrame(const WindowSlot& slot) {
    const Frame frame = frameOf(slot);
    for (int column = frame.left + 1; column < frame.right; ++column) {
        putCell(column, frame.top, horizontal, inactiveFrameColour, frameBackground);
    }
    recolourBottomEdge(frame, inactiveFrameColour);
    putSides(frame, inactiveFrameColour);
    putCorners(frame, inactiveFrameColour);
}

void brightenFrame(const WindowSlot& slot) {
    const Frame frame = frameOf(slot);
    for (int column = frame.left + 1; column < frame.right; ++column) {
        if (charAt(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(frame.top)) == horizontal) {
            putCell(column, frame.top, horizontal, frameForeground, frameBackground);
        }
    }
    recolourBottomEdge(frame, frameForeground);
    putSides(frame, frameForeground);
    putTitle(slot);
    putCorners(frame, frameForeground);
}

bool hasPredecessor(int n) {
    if (n >= 2) return true;
    if (n == 1) return windowSlots[0].isOpen;
    return false;
}

int lastShadowColumn(const Frame& frame) { return std::min(frame.right + 2, lastColumn); }

// Both take the place where the cell's own attribute is kept while the
// shadow covers it.
void darkenCell(int column, int row, std::uint8_t& storedAttribute) {
    const auto c = static_cast<std::uint8_t>(column);
    const auto r = static_cast<std::uint8_t>(row);
    storedAttribute = attributeAt(c, r);
    putCell(column, row, charAt(c, r), shadowForeground, shadowBackground);
}

// The blink bit is not given back: the attribute is put together again
// from its foreground and its background of 0 to 7.
void lightenCell(int column, int row, std::uint8_t& storedAttribute) {
    const std::uint8_t shown = charAt(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
    putCell(column, row, shown, storedAttribute & 0x0F, (storedAttribute >> 4) & 0x07);
}

// The shadow covers two columns right of the frame from its second row
// down, and the row below it from its third column on, as far as the
// screen reaches.
void forEachShadowCell(WindowSlot& slot, void (*visit)(int column, int row, std::uint8_t& storedAttribute)) {
    const Frame frame = frameOf(slot);
    if (frame.right < lastColumn) {
        for (int row = frame.top + 1; row <= frame.bottom; ++row) {
            visit(frame.right + 1, row, slot.shadowRight1[static_cast<std::size_t>(row)]);
            if (frame.right < lastColumn - 1) {
                visit(frame.right + 2, row, slot.shadowRight2[static_cast<std::size_t>(row)]);
            }
        }
    }
    if (frame.bottom < lastRow()) {
        for (int column = frame.left + 2; column <= lastShadowColumn(frame); ++column) {
            visit(column, frame.bottom + 1, slot.shadowBelow[static_cast<std::size_t>(column)]);
        }
    }
}

void castShadow(WindowSlot& slot) { forEachShadowCell(slot, darkenCell); }
void liftShadow(WindowSlot& slot) { forEachShadowCell(slot, lightenCell); }

}  // namespace

void initWindowStack() {
    initFieldEditorState();
    inactiveFrameColour = colour::blue;
    highlightForeground = colour::blue;
    highlightBackground = colour::lightGrey;
    if (screen::monochromeDisplay) {
        inactiveFrameColour = colour::cyan;
        highlightForeground = colour::black;
        highlightBackground = colour::lightGrey;
    }
    for (WindowSlot& slot : windowSlots) slot.isOpen = false;
    initFieldEditorHooks();
}

void openWindow(std::uint8_t n) {
    if (n >= windowCount) {
        // The cursor is left as it is: hidden, as the viewer keeps it.
        screen::consoleWriteChar(platform::controlChar::bell);
        const std::string_view message = "Maximum windows reached";
        screen::consoleWrite(message);
        platform::stopProgram(message);
    }
    if (hasPredecessor(n)) dimFrame(windowSlots[n - 1]);

    WindowSlot& slot = windowSlots[n];
    slot.shadowRight1.fill(0);
    slot.shadowRight2.fill(0);
    slot.shadowBelow.fill(0);
    // A second open of an open window saves nothing and draws no new box.
    if (!slot.isOpen) {
        slot.isOpen = true;
        saveAndDrawBox(slot.left, slot.top, slot.right, slot.bottom, frameForeground, frameBackground,
                       windowFrameStyle);
    }
    putTitle(slot);
    castShadow(slot);
}

namespace {

// The rows of a shadow column, by row, as the screen's rows move.
void stretchByRow(std::array<std::uint8_t, platform::mostScreenRows + 1>& byRow, const screen::RowStretch& stretch,
                  int toRows) {
    const auto before = byRow;
    byRow.fill(0);
    for (int row = 1; row <= toRows; ++row) {
        const int source = stretch.sourceRow(row);
        if (source < 1 || source > platform::mostScreenRows) continue;
        byRow[static_cast<std::size_t>(row)] = before[static_cast<std::size_t>(source)];
    }
}

}  // namespace

void stretchWindows(int toRows, int band) {
    const screen::RowStretch stretch{band, toRows - platform::screenRows()};
    if (stretch.delta == 0) return;
    stretchSavedAreas(stretch);
    for (WindowSlot& slot : windowSlots) {
        if (!slot.isOpen) continue;
        slot.top = static_cast<std::uint8_t>(stretch.movedRow(slot.top));
        slot.bottom = static_cast<std::uint8_t>(stretch.movedRow(slot.bottom));
        stretchByRow(slot.shadowRight1, stretch, toRows);
        stretchByRow(slot.shadowRight2, stretch, toRows);
    }
    screen::stretchScreen(stretch);
}

void drawBeneath(std::uint8_t level, void (*draw)(void* context), void* context) {
    // The windows above, lowest first; each holds one saved area, the
    // highest the top one.
    std::vector<std::uint8_t> above;
    for (int n = level + 1; n < windowCount; ++n) {
        if (windowSlots[static_cast<std::size_t>(n)].isOpen) above.push_back(static_cast<std::uint8_t>(n));
    }
    // Where saves failed, the top areas belong to the highest windows only.
    const int count = std::min(static_cast<int>(above.size()), savedAreaCount());
    above.erase(above.begin(), above.end() - count);
    std::vector<std::vector<std::uint8_t>> looks(static_cast<std::size_t>(count));
    for (int i = count - 1; i >= 0; --i) {
        const int depth = count - 1 - i;
        const SavedArea area = savedAreaAt(depth);
        if (area.cells == nullptr) continue;
        std::vector<std::uint8_t>& look = looks[static_cast<std::size_t>(i)];
        look.resize(copySize(area));
        copyScreenToBuffer(area, look.data());
        liftShadow(windowSlots[above[static_cast<std::size_t>(i)]]);
        showSavedArea(depth);
    }
    draw(context);
    for (int i = 0; i < count; ++i) {
        const int depth = count - 1 - i;
        const SavedArea area = savedAreaAt(depth);
        if (area.cells == nullptr) continue;
        retakeSavedArea(depth);
        copyBufferToScreen(area, looks[static_cast<std::size_t>(i)].data());
        castShadow(windowSlots[above[static_cast<std::size_t>(i)]]);
    }
}

void closeWindow(std::uint8_t n) {
    if (n >= windowCount) return;  // no such window was ever opened
    restoreArea();
    WindowSlot& slot = windowSlots[n];
    slot.isOpen = false;
    liftShadow(slot);
    if (hasPredecessor(n)) brightenFrame(windowSlots[n - 1]);
}

}  // namespace windows
