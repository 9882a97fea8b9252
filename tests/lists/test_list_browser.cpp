#include "lists/list_browser.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "lists/line_store.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/video.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "support/key_strings.h"
#include "support/screen_cells.h"
#include "windows/saved_areas.h"
#include "windows/window_stack.h"

using testing_support::attributeAt;
using testing_support::charAt;
using testing_support::rowText;

namespace {

// The application's list window: the list fills rows 7 to 23, columns 4 to 76.
constexpr int listWindow = 1;
// These four are the cells of the frame itself; the list lies strictly inside them. Columns 4 to
// 76 give 73 cells a row, a width that many expected strings below depend on.
constexpr int left = 3;
constexpr int top = 6;
constexpr int right = 77;
constexpr int bottom = 24;
// Follows from the frame: bottom - top - 1 = 24 - 6 - 1 = 17. Change it together with top and
// bottom, since the expected first lines in the tables are worked out from 17 rows.
constexpr int rows = 17;

// In an attribute byte the low half is the character's colour and the high half its background.
constexpr std::uint8_t barAttribute = 0x71;
constexpr std::uint8_t rowAttribute = 0x03;
constexpr std::uint8_t edgeAttribute = 0x0B;

// Held as std::string so that the cases can join key sequences with +.
const std::string up = testing_support::keys::up;
const std::string down = testing_support::keys::down;
const std::string home = testing_support::keys::home;
const std::string end = testing_support::keys::end;
const std::string pgUp = testing_support::keys::pageUp;
const std::string pgDn = testing_support::keys::pageDown;
const std::string ins = testing_support::keys::ins;
const std::string del = testing_support::keys::del;
const std::string f1 = testing_support::keys::f1;
const std::string f3 = testing_support::keys::f3;
const std::string leftArrow = testing_support::keys::left;

std::string times(int n, const std::string& keys) {
    std::string s;
    for (int i = 0; i < n; ++i) s += keys;
    return s;
}

// The last three cells of the bottom edge. 0x18 and 0x19 are the up and down arrows of the PC
// character set, and 0xCD is the frame's double line. A lone arrow stands in the first cell; with
// both, the down arrow moves to the second.
const std::string noMarks = "\xCD\xCD\xCD";
const std::string downMark = "\x19\xCD\xCD";
const std::string upMark = "\x18\xCD\xCD";
const std::string bothMarks = "\x18\x19\xCD";

// What the hooks were called with, in order.
struct HookCall {
    // Tells the hooks apart: one character for each recording function below.
    char hook;
    // 0 for the hooks that get no line number.
    std::uint32_t line;
    bool operator==(const HookCall&) const = default;
};
// Filled by plain functions, because a hook has no place for a test object. It keeps growing until
// cleared, so a test that runs several cases must clear it before each one.
std::vector<HookCall> hookCalls;

void recordIns() { hookCalls.push_back({'I', 0}); }
void recordDel(std::uint32_t line) { hookCalls.push_back({'D', line}); }
void recordF3(std::uint32_t line) { hookCalls.push_back({'3', line}); }
void recordF1() { hookCalls.push_back({'1', 0}); }
void recordTab() { hookCalls.push_back({'T', 0}); }
void recordCtrlZ() { hookCalls.push_back({'Z', 0}); }

// The number comes first because shownLine reads it back from the screen, and because a search on
// word 1 then finds a line by its number.
std::string numberedLine(std::uint32_t i) { return std::to_string(i) + " line"; }

void fillStore(std::uint32_t count) {
    for (std::uint32_t i = 1; i <= count; ++i) lists::appendLine(numberedLine(i));
}

// Starts from an empty store, so the line numbers begin at 1 again. Some hooks below call it while
// the browser is running, which swaps the lines under an open list.
void refillStore(std::uint32_t count) {
    lists::freeLineStore();
    lists::initLineStore();
    fillStore(count);
}

// The helpers are public and static because checkSearchCases, a function outside the fixture,
// calls them too.
class ListBrowserTest : public ::testing::Test {
public:
    void SetUp() override {
        platform::startTestMode();
        // The video mode is set before the screen and the windows are initialised; the monochrome
        // test has to repeat both steps after changing the mode.
        platform::setVideoMode(3);
        screen::initConsole();
        screen::initScreen();
        windows::initSavedAreas();
        windows::initWindowStack();
        lists::initListBrowser();
        // The store drops appended lines without a word when the largest free block is 500 bytes
        // or less, so a fixed, ample size keeps the expected line counts true.
        platform::setLargestFreeBlockForTesting(std::size_t{1} << 20);
        lists::initLineStore();
        // Comes after initWindowStack, so that the coordinates the tests count on are the ones in
        // force.
        setSlot(left, top, right, bottom);
        hookCalls.clear();
    }
    void TearDown() override {
        lists::freeLineStore();
        // Puts the do-nothing hooks back, so that a recording hook set by one test is not called
        // in the next.
        lists::initListBrowser();
        platform::setLargestFreeBlockForTesting(std::nullopt);
    }

    static void setSlot(int l, int t, int r, int b) {
        windows::WindowSlot& slot = windows::windowSlots[listWindow];
        slot.left = static_cast<std::uint8_t>(l);
        slot.top = static_cast<std::uint8_t>(t);
        slot.right = static_cast<std::uint8_t>(r);
        slot.bottom = static_cast<std::uint8_t>(b);
        slot.title = "";
    }

    // Runs one whole session and gives its result. The screen stays as the browser left it, so the
    // checks read video memory after this returns.
    static std::string browse(const std::string& keys, std::uint32_t startLine = 1, bool searchEnabled = true,
                              std::uint8_t searchWord = 1) {
        // A session can end before its script does, as when Enter follows Escape; the reset keeps
        // such leftover keys out of the next run.
        platform::resetKeyboard();
        platform::scriptKeys(keys);
        return lists::browseList(listWindow, true, searchEnabled, searchWord, startLine).str();
    }

    // The line number that list row r shows (its first word), 0 for a blank row.
    static std::uint32_t shownLine(int r) {
        const std::string s = rowText(top + r, left + 1, right - 1);
        // Cell 0 is the space that the browser puts before each line. Spaces after it belong to
        // the line, as in "  10 2:50/7", and are skipped to reach the number.
        std::size_t i = 1;
        while (i < s.size() && s[i] == ' ') ++i;
        std::uint32_t n = 0;
        for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) n = n * 10 + static_cast<std::uint32_t>(s[i] - '0');
        return n;
    }

    // One attribute for the whole row, or -1 when the row is mixed.
    static int uniformAttribute(int r) {
        const int a = attributeAt(left + 1, top + r);
        for (int c = left + 1; c <= right - 1; ++c)
            if (attributeAt(c, top + r) != a) return -1;
        // Taken from the first cell; the loop has shown that the others match it.
        return a;
    }

    // The row that carries the bar; 0 when none does, -1 when rows are mixed
    // or more than one looks selected.
    static int barRow() {
        // Looks at all 17 rows of the normal window, so it does not suit a window made smaller.
        // 0x07 is let through because the rows of an empty list carry it.
        int bar = 0;
        for (int r = 1; r <= rows; ++r) {
            const int a = uniformAttribute(r);
            if (a == barAttribute) {
                if (bar != 0) return -1;
                bar = r;
            } else if (a != rowAttribute && a != 0x07) {
                return -1;
            }
        }
        return bar;
    }

    static std::string marks() { return rowText(bottom, right - 3, right - 1); }

    static void blankBottomEdge() {
        // Rows count from 1 but memory offsets from 0, hence bottom - 1. Each cell is two bytes,
        // the character and then its attribute.
        std::uint8_t* cells = platform::videoMemory(platform::colourSegment) + (bottom - 1) * platform::bytesPerRow;
        for (int i = 0; i < platform::bytesPerRow; i += 2) {
            // With spaces in place, a cell the browser left alone differs from one it wiped with
            // 0xCD. The search cases tell the two apart by this.
            cells[i] = ' ';
            cells[i + 1] = 0x07;
        }
    }
};

// One session: the store's size, the start line and the keys, then what the screen must show once
// Escape has ended it. Rows count from 1 at the top of the list.
struct MoveCase {
    const char* name;
    std::uint32_t lines;
    std::uint32_t startLine;
    std::string keys;
    std::uint32_t firstLine;  // shown on row 1; 0 when row 1 is blank
    int barRow;
    std::string marks;
};

TEST_F(ListBrowserTest, KeysMoveTheBarAndTheList) {
    const std::vector<MoveCase> cases = {
        {"entry, 40 lines", 40, 1, "", 1, 1, downMark},
        {"start line 0 counts as the first", 40, 0, "", 1, 1, downMark},
        {"start line beyond the window stands on the last row", 40, 21, "", 5, 17, bothMarks},
        {"end", 40, 1, end, 24, 17, upMark},
        {"end then home", 40, 1, end + home, 1, 1, downMark},
        {"down within the window", 40, 1, times(16, down), 1, 17, downMark},
        {"down on the last row scrolls", 40, 1, times(17, down), 2, 17, bothMarks},
        {"down at the end of a long list", 40, 1, end + down, 24, 17, upMark},
        {"up on line 1", 40, 1, up, 1, 1, downMark},
        {"up on the first row scrolls", 40, 21, times(17, up), 4, 1, bothMarks},
        {"page down moves the bar to the last row", 40, 1, pgDn, 1, 17, downMark},
        {"second page down", 40, 1, pgDn + pgDn, 18, 17, bothMarks},
        {"third page down stops at the end", 40, 1, pgDn + pgDn + pgDn, 24, 17, upMark},
        {"page up moves the bar to the first row", 40, 21, times(14, up) + pgUp, 5, 1, bothMarks},
        {"second page up stops at line 1", 40, 21, times(14, up) + pgUp + pgUp, 1, 1, downMark},
        {"ins moves down like down", 40, 1, times(3, ins), 1, 4, downMark},
        {"ins on the last line scrolls and keeps the bar on it", 40, 1, end + ins, 25, 16, upMark},
        {"down after ins at the end stays on the last line", 40, 1, end + ins + down, 25, 16, upMark},
        {"page down after ins at the end stays on the last line", 40, 1, end + ins + pgDn, 25, 16, upMark},
        {"del scrolls the list down under the bar", 40, 21, del, 4, 17, bothMarks},
        {"del on the first page changes nothing", 40, 1, down + del, 1, 2, downMark},
        {"unknown extended key", 40, 1, down + leftArrow, 1, 2, downMark},
        {"5 lines: down stops on the last line", 5, 1, times(10, down), 1, 5, noMarks},
        {"5 lines: end", 5, 1, end, 1, 5, noMarks},
        {"5 lines: page down", 5, 1, pgDn, 1, 5, noMarks},
        {"5 lines: page up on row 1", 5, 1, pgUp, 1, 1, noMarks},
        {"17 lines: end", 17, 1, end, 1, 17, noMarks},
        {"17 lines: down on the last line", 17, 1, end + down, 1, 17, noMarks},
        {"17 lines: two page downs", 17, 1, pgDn + pgDn, 1, 17, noMarks},
        {"empty: no bar", 0, 1, "", 0, 0, noMarks},
        {"empty: home, ins and down select nothing", 0, 1, home + ins + down + end, 0, 0, noMarks},
        {"100000 lines: end", 100000, 1, end, 99984, 17, upMark},
        {"100000 lines: start line above 65535", 100000, 70000, "", 69984, 17, bothMarks},
        {"100000 lines: up from the end scrolls", 100000, 1, end + times(17, up), 99983, 1, bothMarks},
        {"100000 lines: page up from the end", 100000, 1, end + pgUp + pgUp, 99967, 1, bothMarks},
    };
    // The store is refilled only when the line count changes, because filling 100000 lines for
    // each case would be slow. Keep cases with the same count together. The 0 matches the empty
    // store that SetUp leaves.
    std::uint32_t filled = 0;
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.lines != filled) {
            refillStore(c.lines);
            filled = c.lines;
        }
        EXPECT_EQ(browse(c.keys, c.startLine), "");  // the script ends in Escape
        EXPECT_EQ(shownLine(1), c.firstLine);
        if (c.firstLine != 0) {
            for (int r = 2; r <= rows; ++r) {
                const std::uint32_t line = c.firstLine + static_cast<std::uint32_t>(r) - 1;
                EXPECT_EQ(shownLine(r), line <= c.lines ? line : 0u) << "row " << r;
            }
        }
        EXPECT_EQ(barRow(), c.barRow);
        EXPECT_EQ(marks(), c.marks);
    }
}

TEST_F(ListBrowserTest, RowIsSpaceLinePaddedToTheInsideSpace) {
    const std::string longLine = "7" + std::string(74, 'x');  // 75 characters
    lists::appendLine(longLine);
    lists::appendLine("short");
    browse("");
    // Of the 73 cells, the first and the last stay blank, which leaves 71 for the text; the last 4
    // of the 75 characters are cut off.
    EXPECT_EQ(rowText(top + 1, left + 1, right - 1), " " + longLine.substr(0, 71) + " ");
    // One space, five letters and 67 spaces of padding make 73.
    EXPECT_EQ(rowText(top + 2, left + 1, right - 1), " short" + std::string(67, ' '));
    EXPECT_EQ(rowText(top + 3, left + 1, right - 1), std::string(73, ' '));
    EXPECT_EQ(uniformAttribute(1), barAttribute);
    EXPECT_EQ(uniformAttribute(2), rowAttribute);
    EXPECT_EQ(uniformAttribute(17), rowAttribute);
    for (int c = right - 3; c <= right - 1; ++c) EXPECT_EQ(attributeAt(c, bottom), edgeAttribute);
}

TEST_F(ListBrowserTest, BarTakesTheHighlightColoursOfAMonochromeDisplay) {
    // SetUp has already initialised everything for mode 3, so screen and windows are initialised
    // again for mode 7. Only the bar's colours differ here; the other rows keep theirs.
    platform::setVideoMode(7);
    screen::initScreen();
    windows::initWindowStack();
    fillStore(3);
    browse(down);
    EXPECT_EQ(uniformAttribute(2), 0x70);
    EXPECT_EQ(uniformAttribute(1), rowAttribute);
}

TEST_F(ListBrowserTest, WritesOnlyInsideTheFrameAndOnItsBottomEdge) {
    std::uint8_t* cells = platform::videoMemory(platform::colourSegment);
    for (int i = 0; i < platform::videoBytes(); i += 2) {
        cells[i] = 'X';
        cells[i + 1] = 0x4F;
    }
    // Each typed "a" finds the next line, so the search text grows past the edge.
    for (int i = 0; i < 80; ++i) lists::appendLine(std::string(75, 'A'));
    browse(std::string(74, 'a'));
    EXPECT_EQ(rowText(bottom, left + 2, right - 4), std::string(69, 'A'));
    EXPECT_EQ(marks(), bothMarks);
    browse(std::string(100, 'b') + down, 1, false);  // the wipe is as long as the text
    EXPECT_EQ(rowText(bottom, left + 2, right - 4), std::string(65, '\xCD') + "2/80");
    EXPECT_EQ(marks(), downMark);
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const bool inside = row > top && row < bottom && column > left && column < right;
            const bool edge = row == bottom && column > left && column < right;
            if (inside || edge) continue;
            ASSERT_EQ(charAt(column, row), 'X') << column << "," << row;
            ASSERT_EQ(attributeAt(column, row), 0x4F) << column << "," << row;
        }
    }
    EXPECT_EQ(rowText(bottom, left + 1, left + 1), "X");  // the edge's first cell is never written
}

TEST_F(ListBrowserTest, EmptyListIsBlankAndIgnoresEnter) {
    std::uint8_t* cells = platform::videoMemory(platform::colourSegment);
    for (int i = 0; i < platform::videoBytes(); i += 2) cells[i] = 'X';
    lists::listTabHook = recordTab;
    EXPECT_EQ(browse("\r\t\r"), "");
    EXPECT_EQ(hookCalls, (std::vector<HookCall>{{'T', 0}}));  // the loop went on after Enter
    for (int r = 1; r <= rows; ++r) {
        EXPECT_EQ(rowText(top + r, left + 1, right - 1), std::string(73, ' ')) << r;
        EXPECT_EQ(uniformAttribute(r), 0x07) << r;
    }
    EXPECT_EQ(charAt(left, top + 1), 'X');
    EXPECT_EQ(charAt(right, top + 1), 'X');
}

struct ResultCase {
    const char* name;
    std::string keys;
    std::string result;
};

TEST_F(ListBrowserTest, EnterGivesTheSelectedLineAndEscapeTheEmptyText) {
    fillStore(40);
    const std::vector<ResultCase> cases = {
        {"enter on line 1", "\r", "1 line"},
        {"enter after two downs", down + down + "\r", "3 line"},
        {"enter at the end", end + "\r", "40 line"},
        {"enter after a search", std::string("2") + "\r", "2 line"},
        {"enter after ins at the end", end + ins + "\r", "40 line"},
        {"escape after moving", down + "\x1b" + "\r", ""},
        {"escape at once", "\x1b", ""},
        {"keys that mean nothing", std::string("\x08\x01\x7f\x80{") + "\r", "1 line"},
    };
    for (const ResultCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(browse(c.keys), c.result);
    }
}

// Like MoveCase, but with the search settings and the text expected on the bottom edge. A space in
// edge is a cell left blank, 0xCD a wiped one, and anything else the search text in capitals.
struct SearchCase {
    const char* name;
    std::uint32_t startLine;
    std::uint8_t searchWord;
    bool searchEnabled;
    std::string keys;
    std::uint32_t firstLine;
    int barRow;
    std::string edge;  // the bottom edge from left + 2
};

// Declared ahead of the two tests that use it, so that their tables can stand first.
void checkSearchCases(const std::vector<SearchCase>& cases);

TEST_F(ListBrowserTest, TypingSearchesForwardForTheStartOfTheFirstWord) {
    for (std::uint32_t i = 1; i <= 12; ++i) lists::appendLine("  " + std::to_string(i) + " 2:50/7");
    const std::string wiped1 = "\xCD";
    const std::string wiped2 = "\xCD\xCD";
    checkSearchCases({
        {"1 finds line 10", 1, 1, true, "1", 1, 10, "1 "},
        {"then 2 finds line 12", 1, 1, true, "12", 1, 12, "12"},
        {"10 finds nothing the second time", 1, 1, true, "10", 1, 10, wiped2},
        {"3 finds line 3", 1, 1, true, "3", 1, 3, "3 "},
        {"backspace keeps the search text", 1, 1, true, "1\b2", 1, 12, "12"},
        {"a character above z is ignored", 1, 1, true, "1{2", 1, 12, "12"},
        {"an extended key starts the search text afresh", 1, 1, true, "1" + up + "1", 1, 10, "1 "},
        {"no wrap from the last line", 12, 1, true, "1", 1, 12, wiped1},
        {"search from the line after the current one", 10, 1, true, "1", 1, 11, "1 "},
        {"search switched off only collects", 1, 1, false, "12", 1, 1, "  "},
        {"and an extended key wipes what was collected", 1, 1, false, "12" + down, 1, 2, wiped2},
    });
}

TEST_F(ListBrowserTest, SearchComparesTheChosenWordWithoutRegardToCase) {
    for (const char* line : {"1 x", "2 ab", "3 a", "4 Abc", "5 zz y"}) lists::appendLine(line);
    checkSearchCases({
        {"lower case finds the word", 1, 2, true, "a", 1, 2, "A "},
        {"upper case too", 1, 2, true, "A", 1, 2, "A "},
        {"a word shorter than the text is passed over", 1, 2, true, "ab", 1, 4, "AB"},
        {"a failed search starts afresh", 1, 2, true, "abcd", 1, 4, "\xCD\xCD\xCD "},
        {"third word", 1, 3, true, "y", 1, 5, "Y "},
        {"lines without that word never match", 1, 3, true, "x", 1, 1, "\xCD "},
    });
}

// A word is what stands between spaces, but the last one of a line keeps
// the spaces after it; a typed space is part of the search text. Each key
// searches on from the line after the bar.
TEST_F(ListBrowserTest, SearchTakesTheWordAsTheWordHelperCutsIt) {
    for (const char* line : {"1 a", "2 a", "3 ab cd", "4 ab   ", "5 ab cd", "   6 Ab", "", "8", "9 x9 y"}) {
        lists::appendLine(line);
    }
    checkSearchCases({
        {"the last word keeps the spaces after it", 1, 2, true, "ab ", 1, 4, "AB "},
        {"a space before another word is not part of the word", 2, 2, true, "ab ", 1, 4, "\xCD\xCD\xCD"},
        {"leading spaces are no word", 1, 1, true, "6", 1, 6, "6 "},
        {"the word after leading spaces", 5, 2, true, "a", 1, 6, "A "},
        {"an empty line has no word", 6, 1, true, "8", 1, 8, "8 "},
        {"a line of one word has no second", 7, 2, true, "x", 1, 9, "X "},
        {"the word's start only", 1, 2, true, "9", 1, 1, "\xCD "},
    });
}

void checkSearchCases(const std::vector<SearchCase>& cases) {
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Needed before each case, since the search text of the case before may still stand on the
        // edge.
        ListBrowserTest::blankBottomEdge();
        EXPECT_EQ(ListBrowserTest::browse(c.keys, c.startLine, c.searchEnabled, c.searchWord), "");
        EXPECT_EQ(ListBrowserTest::shownLine(1), c.firstLine);
        EXPECT_EQ(ListBrowserTest::barRow(), c.barRow);
        // Compares only as many cells as the expected text has, beginning at left + 2, where the
        // search text starts.
        EXPECT_EQ(rowText(bottom, left + 2, left + 1 + static_cast<int>(c.edge.size())), c.edge);
        // A leading space means that nothing was drawn there, so the cell still has the attribute
        // from blankBottomEdge.
        if (c.edge[0] != ' ') {
            EXPECT_EQ(attributeAt(left + 2, bottom), edgeAttribute);
        }
    }
}

TEST_F(ListBrowserTest, FoundLineBelowTheWindowStandsOnTheSecondToLastRow) {
    fillStore(40);
    const std::vector<SearchCase> cases = {
        {"line 16 is shown above the last row", 1, 1, true, "16", 1, 16, "16"},
        {"line 17 scrolls the list", 1, 1, true, "17", 2, 16, "17"},
        {"line 30 scrolls the list", 1, 1, true, "30", 15, 16, "30"},
        {"line 40 puts the last line on the last row", 1, 1, true, "40", 24, 17, "40"},
    };
    for (const SearchCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(browse(c.keys, c.startLine, c.searchEnabled, c.searchWord), "");
        EXPECT_EQ(shownLine(1), c.firstLine);
        EXPECT_EQ(barRow(), c.barRow);
        EXPECT_EQ(rowText(bottom, left + 2, left + 3), c.edge);
    }
}

struct HookCase {
    const char* name;
    std::uint32_t startLine;
    std::string keys;
    std::vector<HookCall> calls;
};

TEST_F(ListBrowserTest, HooksRunWithTheCurrentLine) {
    fillStore(100000);
    lists::listInsHook = recordIns;
    lists::listDelHook = recordDel;
    lists::listF3Hook = recordF3;
    lists::listF1Hook = recordF1;
    lists::listTabHook = recordTab;
    lists::listCtrlZHook = recordCtrlZ;
    const std::vector<HookCase> cases = {
        {"f3 on line 1", 1, f3, {{'3', 1}}},
        {"f3 after moving", 1, down + down + f3, {{'3', 3}}},
        {"f3 on a line above 65535", 70000, f3, {{'3', 70000}}},
        {"del before the list moves", 70000, del + del, {{'D', 70000}, {'D', 69999}}},
        {"ins, f1, tab and ctrl-z", 1, ins + f1 + "\t\x1a", {{'I', 0}, {'1', 0}, {'T', 0}, {'Z', 0}}},
    };
    for (const HookCase& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp clears the record only once for the whole test.
        hookCalls.clear();
        browse(c.keys, c.startLine);
        EXPECT_EQ(hookCalls, c.calls);
    }
}

TEST_F(ListBrowserTest, StartUpPutsTheDoNothingHooksBack) {
    fillStore(5);
    // The recording hooks are set first, so that an empty record shows that initListBrowser
    // replaced them.
    lists::listDelHook = recordDel;
    lists::listF1Hook = recordF1;
    lists::initListBrowser();
    browse(del + f1 + f3 + ins + "\t\x1a");
    EXPECT_TRUE(hookCalls.empty());
}

TEST_F(ListBrowserTest, DelOnAnEmptyListCallsNoHook) {
    lists::listDelHook = recordDel;
    browse(del);
    EXPECT_TRUE(hookCalls.empty());
}

// Hooks that change the store, as an insert or delete action would.
void appendOneLine() { lists::appendLine(numberedLine(lists::lineCount() + 1)); }
// Leaves a list shorter than the window, so the line under the bar may no longer exist.
void keepTenLines(std::uint32_t) { refillStore(10); }
// Needs at least one line in the store: the count is unsigned, and 0 - 1 would wrap round to a
// huge number.
void dropLastLine(std::uint32_t) { refillStore(lists::lineCount() - 1); }

TEST_F(ListBrowserTest, MovementAfterInsAndDelCountsTheLinesTheHookLeft) {
    struct Case {
        const char* name;
        // A null hook in a case means that the do-nothing one stays in place.
        lists::ListHook insHook;
        lists::ListLineHook delHook;
        std::uint32_t startLine;
        std::string keys;
        std::uint32_t firstLine;
        int barRow;
        std::string marks;
    };
    const std::vector<Case> cases = {
        {"ins that adds a line at the end keeps the bar on the new line", appendOneLine, nullptr, 40, ins, 25, 17,
         upMark},
        {"del of the last line", nullptr, dropLastLine, 40, del, 23, 17, upMark},
        {"del that leaves a list that fits clears both marks", nullptr, keepTenLines, 21, del, 4, 17, noMarks},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        refillStore(40);
        // Clears the hooks of the case before, since each case sets only the ones it names.
        lists::initListBrowser();
        if (c.insHook != nullptr) lists::listInsHook = c.insHook;
        if (c.delHook != nullptr) lists::listDelHook = c.delHook;
        browse(c.keys, c.startLine);
        EXPECT_EQ(shownLine(1), c.firstLine);
        EXPECT_EQ(barRow(), c.barRow);
        EXPECT_EQ(marks(), c.marks);
    }
}

// An export-like action: lowers the window's top for a dialog of its own,
// scribbles over the list, and puts the slot back.
void dialogOverTheList() {
    windows::windowSlots[listWindow].top = 4;
    // The rows and colour are those of the list area, so the checks on line numbers and on the bar
    // fail unless the browser draws the list again after the hook returns.
    for (int row = 7; row <= 23; ++row) screen::putText(4, static_cast<std::uint8_t>(row), 0x1E, "dialog");
    windows::windowSlots[listWindow].top = top;
}
// Unlike the dialog, this leaves the slot changed. Rows 7 to 13 remain, which makes 14 - 6 - 1 =
// 7.
void shrinkTheWindow() { windows::windowSlots[listWindow].bottom = 14; }

TEST_F(ListBrowserTest, EveryDrawReadsTheSlotAfresh) {
    fillStore(40);
    lists::listF1Hook = dialogOverTheList;
    browse(down + f1);
    EXPECT_EQ(shownLine(1), 1u);
    EXPECT_EQ(shownLine(17), 17u);
    EXPECT_EQ(barRow(), 2);

    // Seven rows from now on; the current line 17 stays current, on the new last row.
    setSlot(left, top, right, bottom);
    lists::listF1Hook = shrinkTheWindow;
    lists::listF3Hook = recordF3;
    browse(times(16, down) + f1 + f3);
    EXPECT_EQ(hookCalls, (std::vector<HookCall>{{'3', 17}}));
    EXPECT_EQ(shownLine(1), 11u);
    EXPECT_EQ(shownLine(7), 17u);
    EXPECT_EQ(uniformAttribute(7), barAttribute);
    // Row 14 is the new bottom edge; marks() would read the old one in row 24.
    EXPECT_EQ(rowText(14, right - 3, right - 1), bothMarks);
}

TEST_F(ListBrowserTest, InTheOpenWindowTheWipedSearchTextGivesTheFrameBack) {
    fillStore(40);
    windows::windowSlots[listWindow].top = 4;
    windows::openWindow(listWindow);
    windows::windowSlots[listWindow].top = top;
    const std::string edgeBefore = rowText(bottom, left, right);
    ASSERT_EQ(edgeBefore, "\xD4" + std::string(73, '\xCD') + "\xBE");

    browse("3");
    EXPECT_EQ(rowText(bottom, left, left + 3),
              "\xD4\xCD"
              "3\xCD");
    browse("3" + up);
    EXPECT_EQ(rowText(bottom, left, right), "\xD4" + std::string(66, '\xCD') + "2/40" + downMark + "\xBE");
    for (int c = left + 1; c <= right - 1; ++c) EXPECT_EQ(attributeAt(c, bottom), edgeAttribute) << c;
    EXPECT_EQ(charAt(left, top + 1), 0xB3);  // the frame's sides stay
    EXPECT_EQ(charAt(right, top + 1), 0xB3);
}

// The bar's line and the number of lines stand right-aligned before the
// marks, in a field as wide as the longest position, so a shorter one
// leaves no digit of a longer one behind.
TEST_F(ListBrowserTest, TheBottomEdgeShowsTheBarsLineAndTheNumberOfLines) {
    fillStore(120);
    const auto position = [] { return rowText(bottom, right - 10, right - 4); };
    const std::string edge = "\xCD";
    struct Case {
        const char* what;
        std::string keys;
        std::uint32_t startLine;
        std::string shown;
    };
    const Case cases[] = {
        {"at the start", "", 1, edge + edge + "1/120"},
        {"two lines down", down + down, 1, edge + edge + "3/120"},
        {"a page down", pgDn, 1, edge + "17/120"},
        {"the last line", end, 1, "120/120"},
        {"back home after the end", end + home, 1, edge + edge + "1/120"},
        {"from a start line", "", 99, edge + "99/120"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        browse(c.keys, c.startLine);
        EXPECT_EQ(position(), c.shown);
    }
    refillStore(0);
    browse("");
    EXPECT_EQ(rowText(bottom, right - 6, right - 4), "0/0");
}

// The typed search text is never covered: a position that would reach it
// is not drawn.
TEST_F(ListBrowserTest, ThePositionNeverCoversTheSearchText) {
    setSlot(left, top, left + 14, bottom);
    for (int i = 0; i < 40; ++i) lists::appendLine(std::string(10, 'A'));
    browse("aaaaaa");
    EXPECT_EQ(rowText(bottom, left + 2, left + 7), "AAAAAA");
    blankBottomEdge();
    browse("a");
    EXPECT_EQ(rowText(bottom, left + 2, left + 10),
              "A   \xCD"
              "2/40");
}

// What / finds: the next line below the bar that holds the text in either
// case, then from the top once round; the bar stays where nothing does.
lists::ListTextHook notFoundHook = [](const text::Text<>& text) {
    hookCalls.push_back({'N', static_cast<std::uint32_t>(text.length())});
};
text::Text<> findWanted;
text::Text<> askFind() {
    hookCalls.push_back({'/', 0});
    return findWanted;
}

TEST_F(ListBrowserTest, SlashFindsTheNextLineHoldingTheTextOnceRound) {
    const char* lines[] = {"alpha 2:280/1", "beta 1:120/3", "Gamma 2:280/12", "delta 2:280/1.5", "epsilon"};
    for (const char* line : lines) lists::appendLine(line);
    lists::listFindHook = askFind;
    lists::listNotFoundHook = notFoundHook;
    struct Case {
        const char* what;
        const char* wanted;
        std::string keys;
        std::uint32_t startLine;
        std::string chosen;
    };
    const Case cases[] = {
        {"below the bar", "280/1", "/", 1, "Gamma 2:280/12"},
        {"in either case", "GAMMA", "/", 1, "Gamma 2:280/12"},
        {"lower case for upper", "ps", "/", 1, "epsilon"},
        {"after false starts in both cases", "A 2:280/1.", "/", 1, "delta 2:280/1.5"},
        {"its first character twice in a row", "MA 2", "/", 1, "Gamma 2:280/12"},
        {"at the line's very end", "/12", "/", 1, "Gamma 2:280/12"},
        {"the same text again finds the next", "280/1", "//", 1, "delta 2:280/1.5"},
        {"from the top once round", "alp", "/", 4, "alpha 2:280/1"},
        {"round to the bar's own line", "beta", "/", 2, "beta 1:120/3"},
        {"found nowhere: the bar stays", "zeta", "/", 3, "Gamma 2:280/12"},
        {"an empty text finds nothing", "", "/", 2, "beta 1:120/3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        findWanted = c.wanted;
        hookCalls.clear();
        EXPECT_EQ(browse(c.keys + "\r", c.startLine), c.chosen);
        const bool nowhere = std::string(c.wanted) == "zeta";
        EXPECT_EQ(std::count(hookCalls.begin(), hookCalls.end(), HookCall{'N', 4}), nowhere ? 1 : 0);
    }
}

// A found line below the window scrolls it as the search does; above, it
// comes to the first row.
TEST_F(ListBrowserTest, AFoundLineIsBroughtIntoTheWindow) {
    fillStore(60);
    lists::listFindHook = askFind;
    findWanted = "50 line";
    browse("/");
    EXPECT_EQ(shownLine(rows - 1), 50u);
    EXPECT_EQ(barRow(), rows - 1);
    findWanted = "3 line";  // 3, then 13 ... 53: from 51 on, 53
    browse("/", 51);
    EXPECT_EQ(barRow(), rows - 1);
    EXPECT_EQ(shownLine(barRow()), 53u);
    browse("//", 51);  // and round to 3
    EXPECT_EQ(shownLine(1), 3u);
    EXPECT_EQ(barRow(), 1);
}

// The keys the application may add: none is taken until it is set, and
// until then / and ? are search characters as before.
TEST_F(ListBrowserTest, AddedKeysCallTheirHooksOnlyOnceSet) {
    fillStore(40);
    EXPECT_EQ(browse("3?/" + testing_support::extendedKey(0x3C) + "\r"), "3 line");  // "3?" finds nothing: stays
    EXPECT_TRUE(hookCalls.empty());
    lists::listF2Hook = [] {
        hookCalls.push_back({'2', 0});
        return false;
    };
    lists::listF4Hook = [] { hookCalls.push_back({'4', 0}); };
    lists::listHelpHook = [] { hookCalls.push_back({'?', 0}); };
    browse(testing_support::extendedKey(0x3C) + testing_support::extendedKey(0x3E) + "?" +
           testing_support::extendedKey(testing_support::scanCode::f10) + "\x1b");
    const std::vector<HookCall> expected{{'2', 0}, {'4', 0}, {'?', 0}, {'?', 0}};
    EXPECT_EQ(hookCalls, expected);
    EXPECT_EQ(rowText(bottom, left + 2, left + 3), "\xCD\xCD") << "? is no search character now";
}

// F2's hook may make the list anew: the bar then stands on its first line.
TEST_F(ListBrowserTest, AListMadeAnewByF2StartsOnItsFirstLine) {
    fillStore(40);
    const std::string f2 = testing_support::extendedKey(0x3C);
    lists::listF2Hook = [] {
        refillStore(30);
        return true;
    };
    EXPECT_EQ(browse(pgDn + pgDn + f2 + "\r"), "1 line");
    EXPECT_EQ(rowText(bottom, right - 8, right - 4),
              "\xCD"
              "1/30");
    lists::listF2Hook = [] { return false; };
    EXPECT_EQ(browse(pgDn + f2 + "\r"), "17 line");
}

TEST_F(ListBrowserTest, NoSuchWindowBrowsesNothing) {
    fillStore(5);
    lists::listTabHook = recordTab;
    // Tab would be recorded and Enter would give "1 line" if the browser ran at all, so the empty
    // result and the empty record together show that it returned before acting on a key.
    platform::scriptKeys("\t\r");
    // windowCount is used as a window number that has no slot.
    EXPECT_EQ(lists::browseList(windows::windowCount, true, true, 1, 1).str(), "");
    EXPECT_TRUE(hookCalls.empty());
}

}  // namespace
