#include "windows/window_stack.h"

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

#include "screen/text_output.h"
#include "support/standard_error.h"
#include "windows_fixture.h"

namespace {

using namespace testing_support;

constexpr std::uint8_t brightFrame = 0x0B;   // 11 on 0
constexpr std::uint8_t titleColours = 0x1E;  // 14 on 1
constexpr std::uint8_t shadowColours = 0x08;
constexpr std::uint8_t dimFrame = 0x01;  // colour display

// Leaves isOpen alone, so a slot can be rewritten at any time. Corners are narrowed to bytes but
// not clipped, so 85 or 30 reaches openWindow unchanged.
void setSlot(int n, int left, int top, int right, int bottom, const char* title) {
    windows::WindowSlot& slot = windows::windowSlots[static_cast<std::size_t>(n)];
    slot.left = static_cast<std::uint8_t>(left);
    slot.top = static_cast<std::uint8_t>(top);
    slot.right = static_cast<std::uint8_t>(right);
    slot.bottom = static_cast<std::uint8_t>(bottom);
    slot.title = title;
}

class WindowStackTest : public WindowsTest {};

// One window and where its shadow should fall: up to two columns to the right and one row below,
// starting two columns in. Corners 10,5 and 30,12 give columns 31 and 32 on rows 6 to 12, and
// columns 12 to 32 on row 13.
struct ShapeCase {
    const char* name;
    int left, top, right, bottom;
    const char* title;
    std::vector<int> shadowColumns;  // each from top + 1 to bottom
    int belowFrom, belowTo;          // on row bottom + 1; 0: no shadow row
};

// Named cases print as their names, so a failure reads the same in every
// build instead of as the case's raw bytes.
void PrintTo(const ShapeCase& c, std::ostream* os) { *os << c.name; }

class WindowShapes : public WindowStackTest, public ::testing::WithParamInterface<ShapeCase> {};

// What a cell of the open window's frame and inside shows.
void expectFrameCell(const ShapeCase& c, int column, int row) {
    const int titleLength = static_cast<int>(std::string(c.title).size());
    // The title ends just left of the right-hand corner: Report with right at 30 takes columns 24
    // to 29. An empty title makes titleStart equal to right, so no column matches the title branch
    // below.
    const int titleStart = c.right - titleLength;
    std::uint8_t expectedChar = ' ';
    std::uint8_t expectedAttr = brightFrame;
    const bool leftEdge = column == c.left, rightEdge = column == c.right;
    if (row == c.top && column >= titleStart && column < c.right) {
        expectedChar = static_cast<std::uint8_t>(c.title[column - titleStart]);
        expectedAttr = titleColours;
    } else if (row == c.top) {
        expectedChar = leftEdge ? 213 : rightEdge ? 184 : 205;
    } else if (row == c.bottom) {
        expectedChar = leftEdge ? 212 : rightEdge ? 190 : 205;
    } else if (leftEdge || rightEdge) {
        expectedChar = 179;
    }
    // A failed ASSERT returns from this helper but not from the test that called it, so the
    // caller's loop goes on to the next cell.
    ASSERT_EQ(charOf(column, row), expectedChar) << "column " << column << " row " << row;
    ASSERT_EQ(attrOf(column, row), expectedAttr) << "column " << column << " row " << row;
}

bool inShadow(const ShapeCase& c, int column, int row) {
    for (int shadowColumn : c.shadowColumns) {
        if (column == shadowColumn && row > c.top && row <= c.bottom) return true;
    }
    return c.belowFrom != 0 && row == c.bottom + 1 && column >= c.belowFrom && column <= c.belowTo;
}

TEST_P(WindowShapes, FrameTitleAndShadowAndAllOfItGoneOnClose) {
    const ShapeCase& c = GetParam();
    setSlot(1, c.left, c.top, c.right, c.bottom, c.title);
    paintPattern();
    const Screen before = snapshot();

    windows::openWindow(1);

    EXPECT_TRUE(windows::windowSlots[1].isOpen);
    EXPECT_EQ(windows::savedAreaCount(), 1);
    for (int row = 1; row <= platform::screenRows(); ++row) {
        for (int column = 1; column <= platform::screenColumns; ++column) {
            if (column >= c.left && column <= c.right && row >= c.top && row <= c.bottom) {
                expectFrameCell(c, column, row);
            } else if (inShadow(c, column, row)) {
                ASSERT_EQ(charOf(column, row), charIn(before, column, row)) << column << "," << row;
                ASSERT_EQ(attrOf(column, row), shadowColours) << column << "," << row;
            } else {
                ASSERT_EQ(charOf(column, row), charIn(before, column, row)) << column << "," << row;
                ASSERT_EQ(attrOf(column, row), attrIn(before, column, row)) << column << "," << row;
            }
        }
    }

    windows::closeWindow(1);

    EXPECT_FALSE(windows::windowSlots[1].isOpen);
    EXPECT_EQ(windows::savedAreaCount(), 0);
    EXPECT_EQ(snapshot(), before);
}

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapes,
                         ::testing::Values(ShapeCase{"Middle", 10, 5, 30, 12, "Report", {31, 32}, 12, 32},
                                           ShapeCase{"RightAt80", 50, 5, 80, 12, "X", {}, 52, 80},
                                           ShapeCase{"RightAt79", 50, 5, 79, 12, "", {80}, 52, 80},
                                           ShapeCase{"RightAt78", 50, 5, 78, 12, "Ab", {79, 80}, 52, 80},
                                           ShapeCase{"BottomAt25", 10, 18, 30, 25, "Low", {31, 32}, 0, 0},
                                           ShapeCase{"BottomRightCorner", 60, 20, 80, 25, "Corner", {}, 0, 0},
                                           ShapeCase{"TwoColumnsWide", 1, 1, 2, 3, "", {3, 4}, 3, 4}),
                         [](const auto& test) { return std::string(test.param.name); });

// Gives one cell in each part of the shadow, right of the window and below it, an attribute with
// the top bit set. After the close the other seven bits are back: 0xC4 & 0x7F is 0x44.
TEST_F(WindowStackTest, LiftingTheShadowDropsTheBlinkBit) {
    setSlot(1, 10, 5, 30, 12, "");
    paintPattern();
    cells()[offsetOf(31, 6) + 1] = 0x8F;
    cells()[offsetOf(20, 13) + 1] = 0xC4;
    windows::openWindow(1);
    windows::closeWindow(1);
    EXPECT_EQ(attrOf(31, 6), 0x0F);
    EXPECT_EQ(attrOf(20, 13), 0x44);
}

struct DisplayCase {
    const char* name;
    std::uint8_t videoMode;
    std::uint8_t inactive, highlightFg, highlightBg;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

// The video mode is set before the base SetUp so that the initialisation there finds it in place.
// TearDown puts mode 3 back, so a later test does not inherit mode 7.
class DimmedPredecessor : public WindowStackTest, public ::testing::WithParamInterface<DisplayCase> {
protected:
    void SetUp() override {
        platform::setVideoMode(GetParam().videoMode);
        WindowStackTest::SetUp();
    }
    void TearDown() override {
        platform::setVideoMode(3);
        WindowStackTest::TearDown();
    }
};

TEST_P(DimmedPredecessor, FrameGoesDimWithoutTitleAndComesBackExactly) {
    const DisplayCase& d = GetParam();
    EXPECT_EQ(windows::inactiveFrameColour, d.inactive);
    EXPECT_EQ(windows::highlightForeground, d.highlightFg);
    EXPECT_EQ(windows::highlightBackground, d.highlightBg);

    setSlot(1, 5, 3, 60, 15, "List");
    setSlot(2, 20, 8, 50, 20, "Export");
    paintPattern();
    windows::openWindow(1);
    // Written in the frame's own colours, 11 on 0, so these cells should dim and brighten with the
    // edge while keeping their letters.
    screen::writeText(8, 15, 11, 0, "abc");  // marks on the bottom edge, as the list puts there
    const Screen withOne = snapshot();

    windows::openWindow(2);

    const std::uint8_t dim = d.inactive;  // on black
    for (int column = 6; column <= 59; ++column) {
        ASSERT_EQ(charOf(column, 3), 205) << column;  // the title is hidden
        ASSERT_EQ(attrOf(column, 3), dim) << column;
    }
    for (int row = 4; row <= 14; ++row) {
        EXPECT_EQ(charOf(5, row), 179);
        EXPECT_EQ(attrOf(5, row), dim);
        EXPECT_EQ(charOf(60, row), 179);
        EXPECT_EQ(attrOf(60, row), dim);
    }
    // Stops at column 19 because window 2 covers row 15 from column 20 on.
    for (int column = 6; column <= 19; ++column) {
        EXPECT_EQ(charOf(column, 15), charIn(withOne, column, 15)) << column;
        EXPECT_EQ(attrOf(column, 15), dim) << column;
    }
    EXPECT_EQ(textAt(8, 15, 3), "abc");
    EXPECT_EQ(charOf(5, 3), 213);
    EXPECT_EQ(charOf(60, 3), 184);
    EXPECT_EQ(charOf(5, 15), 212);
    EXPECT_EQ(charOf(60, 15), 190);
    EXPECT_EQ(attrOf(60, 15), dim);
    // The new window stands bright above it.
    EXPECT_EQ(charOf(20, 8), 213);
    EXPECT_EQ(attrOf(20, 8), brightFrame);
    EXPECT_EQ(textAt(44, 8, 6), "Export");

    // What others write on the dim top edge is not taken for frame.
    screen::writeText(7, 3, 15, 4, "ab");

    windows::closeWindow(2);

    EXPECT_EQ(windows::savedAreaCount(), 1);
    // Columns 7 and 8 of row 3 lie outside window 2 and its shadow, so its saved area does not
    // cover them. 15 on 4 is 4 * 16 + 15 = 0x4F.
    EXPECT_EQ(textAt(7, 3, 2), "ab");
    EXPECT_EQ(attrOf(7, 3), 0x4F);
    EXPECT_EQ(attrOf(8, 3), 0x4F);
    // Puts the two overwritten cells back by hand in bright frame colours, so that the whole
    // screen can be compared with the snapshot.
    screen::writeText(7, 3, 11, 0, text::Text<>(std::string(2, static_cast<char>(205))));
    EXPECT_EQ(snapshot(), withOne);
}

INSTANTIATE_TEST_SUITE_P(Displays, DimmedPredecessor,
                         ::testing::Values(DisplayCase{"Colour", 3, 1, 1, 7}, DisplayCase{"Monochrome", 7, 3, 0, 7}),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(WindowStackTest, WindowOneDimsWindowZeroOnlyWhileItIsOpen) {
    setSlot(0, 2, 2, 70, 20, "Zero");
    setSlot(1, 10, 5, 40, 12, "One");
    paintPattern();
    const Screen before = snapshot();

    windows::openWindow(1);  // window 0 has a slot but is closed
    EXPECT_EQ(charOf(2, 2), charIn(before, 2, 2));
    EXPECT_EQ(attrOf(2, 2), attrIn(before, 2, 2));
    EXPECT_EQ(attrOf(70, 20), attrIn(before, 70, 20));
    windows::closeWindow(1);
    EXPECT_EQ(snapshot(), before);

    windows::openWindow(0);
    windows::openWindow(1);
    EXPECT_EQ(charOf(2, 2), 213);
    EXPECT_EQ(attrOf(2, 2), dimFrame);
    EXPECT_EQ(textAt(66, 2, 4), std::string(4, static_cast<char>(205)));
    windows::closeWindow(1);
    EXPECT_EQ(attrOf(2, 2), brightFrame);
    EXPECT_EQ(textAt(66, 2, 4), "Zero");
    EXPECT_EQ(attrOf(66, 2), titleColours);
}

// Slot 1 spans the full screen and is marked open by hand without being drawn. If window 0 took it
// for a predecessor, the corners at 1,1 and 80,25 would change.
TEST_F(WindowStackTest, WindowZeroHasNoPredecessor) {
    setSlot(0, 10, 5, 40, 12, "Zero");
    setSlot(1, 1, 1, 80, 25, "");
    windows::windowSlots[1].isOpen = true;  // open or not, only levels below count
    paintPattern();
    const Screen before = snapshot();
    windows::openWindow(0);
    EXPECT_EQ(charOf(1, 1), charIn(before, 1, 1));
    EXPECT_EQ(attrOf(1, 1), attrIn(before, 1, 1));
    EXPECT_EQ(attrOf(80, 25), attrIn(before, 80, 25));
    windows::closeWindow(0);
    EXPECT_EQ(snapshot(), before);
}

// The second open redraws the frame and title but adds no saved area, so the copy from the first
// open is what closeWindow puts back.
TEST_F(WindowStackTest, SecondOpenOfAnOpenWindowSavesNothingAndLeavesItsShadowDark) {
    setSlot(0, 2, 2, 70, 22, "Zero");
    setSlot(1, 10, 5, 40, 12, "One");
    paintPattern();
    windows::openWindow(0);
    const Screen withZero = snapshot();
    windows::openWindow(1);
    screen::writeText(12, 7, 11, 0, "hello");
    windows::windowSlots[1].title = "Two";  // slots are read afresh

    windows::openWindow(1);

    EXPECT_EQ(windows::savedAreaCount(), 2);
    EXPECT_EQ(textAt(12, 7, 5), "hello");  // no new box
    EXPECT_EQ(textAt(37, 5, 3), "Two");
    EXPECT_EQ(attrOf(37, 5), titleColours);
    EXPECT_EQ(attrOf(2, 2), dimFrame);

    windows::closeWindow(1);

    EXPECT_EQ(windows::savedAreaCount(), 1);
    // The box itself returns to window 0's picture because its copy was made before window 1 was
    // first drawn.
    for (int row = 5; row <= 12; ++row) {
        for (int column = 10; column <= 40; ++column) {
            ASSERT_EQ(charOf(column, row), charIn(withZero, column, row)) << column << "," << row;
            ASSERT_EQ(attrOf(column, row), attrIn(withZero, column, row)) << column << "," << row;
        }
    }
    // The shadow was read again over itself, so it stays dark grey.
    for (int row = 6; row <= 12; ++row) {
        EXPECT_EQ(charOf(41, row), charIn(withZero, 41, row));
        EXPECT_EQ(attrOf(41, row), shadowColours);
        EXPECT_EQ(attrOf(42, row), shadowColours);
    }
    for (int column = 12; column <= 42; ++column) EXPECT_EQ(attrOf(column, 13), shadowColours) << column;
    EXPECT_EQ(attrOf(2, 2), brightFrame);
    EXPECT_EQ(textAt(66, 2, 4), "Zero");
}

TEST_F(WindowStackTest, ClosingOutOfOrderPutsTheWrongAreasBack) {
    setSlot(1, 10, 5, 40, 12, "One");
    setSlot(2, 20, 8, 50, 18, "Two");
    paintPattern();
    const Screen original = snapshot();
    windows::openWindow(1);
    const Screen withOne = snapshot();
    windows::openWindow(2);

    windows::closeWindow(1);  // pops window 2's copy

    EXPECT_EQ(windows::savedAreaCount(), 1);
    for (int row = 8; row <= 18; ++row) {
        for (int column = 20; column <= 50; ++column) {
            ASSERT_EQ(charOf(column, row), charIn(withOne, column, row)) << column << "," << row;
        }
    }
    EXPECT_EQ(attrOf(10, 5), dimFrame);        // window 1 is still drawn, dim
    EXPECT_EQ(attrOf(51, 10), shadowColours);  // window 2's shadow is still cast

    windows::closeWindow(2);  // pops window 1's copy, then redraws window 1's frame

    EXPECT_EQ(windows::savedAreaCount(), 0);
    EXPECT_EQ(charOf(15, 8), charIn(original, 15, 8));
    EXPECT_EQ(attrOf(15, 8), attrIn(original, 15, 8));
    EXPECT_EQ(charOf(10, 5), 213);
    EXPECT_EQ(attrOf(10, 5), brightFrame);
    EXPECT_EQ(textAt(37, 5, 3), "One");
}

TEST_F(WindowStackTest, AWindowWithoutASavedCopyClosesOntoTheEntryBelow) {
    setSlot(1, 10, 5, 40, 12, "One");
    paintPattern();
    const Screen original = snapshot();
    // Gives the stack an entry that belongs to no window. The repaint with another seed changes
    // each cell, so this older picture can be told from the later one.
    windows::saveArea(1, 1, 80, 25);
    paintPattern(5);
    platform::setLargestFreeBlockForTesting(0);

    windows::openWindow(1);  // the copy fails; the window is drawn all the same

    EXPECT_EQ(windows::savedAreaCount(), 1);
    EXPECT_EQ(charOf(10, 5), 213);
    platform::setLargestFreeBlockForTesting(std::nullopt);
    // Window 1 has no entry of its own, so the close takes the one saved by hand and brings back
    // the first pattern.
    windows::closeWindow(1);
    EXPECT_EQ(windows::savedAreaCount(), 0);
    EXPECT_EQ(charOf(20, 8), charIn(original, 20, 8));
    EXPECT_EQ(attrOf(20, 8), attrIn(original, 20, 8));
}

TEST_F(WindowStackTest, AWindowNumberAboveSixEndsTheProgramWithTheCursorStillHidden) {
    paintPattern();
    const Screen before = snapshot();
    screen::hideCursor();
    platform::setStandardOutputIsTerminalForTesting(false);
    const std::string written = testing_support::standardErrorOf([] {
        try {
            windows::openWindow(7);
            ADD_FAILURE() << "the program went on";
        } catch (const platform::ProgramEnd& end) {
            EXPECT_EQ(end.exitCode, 1);
        }
    });
    EXPECT_EQ(written, "pvtally: Maximum windows reached\n") << "once, without the bell";
    EXPECT_EQ(platform::bellCount(), 1);
    const std::string message = "Maximum windows reached";
    // The message has 23 characters, so it fills columns 1 to 23 and leaves the cursor in column
    // 24. The rest of the screen must be unchanged.
    EXPECT_EQ(textAt(1, 1, static_cast<int>(message.size())), message);
    EXPECT_EQ(platform::cursorColumn(), static_cast<int>(message.size()) + 1);  // no line end
    EXPECT_EQ(platform::cursorRow(), 1);
    EXPECT_TRUE(platform::cursorHidden(platform::biosCursorType()));
    EXPECT_EQ(windows::savedAreaCount(), 0);
    for (int column = static_cast<int>(message.size()) + 1; column <= 80; ++column) {
        EXPECT_EQ(charOf(column, 1), charIn(before, column, 1));
    }
    for (int row = 2; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) ASSERT_EQ(charOf(column, row), charIn(before, column, row));
    }
}

// Bad corners are pulled onto the screen rather than written past it.
TEST_F(WindowStackTest, CornersOffTheScreenAreClippedToIt) {
    paintPattern();
    const Screen before = snapshot();

    setSlot(1, 75, 20, 85, 30, "Wide");
    windows::openWindow(1);
    // The right edge 85 becomes 80 and the bottom 30 becomes 25. The title is placed from the
    // clipped edge, its four letters in columns 76 to 79.
    EXPECT_EQ(charOf(75, 20), 213);
    EXPECT_EQ(charOf(80, 20), 184);
    EXPECT_EQ(charOf(80, 25), 190);
    EXPECT_EQ(textAt(76, 20, 4), "Wide");
    // Rows follow one another in the buffer, so a write past column 80 of row 20 would show up in
    // column 1 of row 21.
    EXPECT_EQ(charOf(1, 21), charIn(before, 1, 21));
    EXPECT_EQ(attrOf(1, 21), attrIn(before, 1, 21));
    windows::closeWindow(1);
    EXPECT_EQ(snapshot(), before);

    setSlot(1, 0, 0, 10, 5, "");
    windows::openWindow(1);
    EXPECT_EQ(charOf(1, 1), 213);
    EXPECT_EQ(charOf(10, 5), 190);
    windows::closeWindow(1);
    EXPECT_EQ(snapshot(), before);

    // A title too long for its frame keeps its end, between the corners.
    setSlot(1, 2, 3, 10, 6, "ABCDEFGHIJKLMNOPQRST");
    windows::openWindow(1);
    // Between the corners at 2 and 10 there are seven cells, so the first 13 of the 20 letters are
    // dropped.
    EXPECT_EQ(textAt(3, 3, 7), "NOPQRST");
    EXPECT_EQ(charOf(2, 3), 213);
    EXPECT_EQ(charOf(10, 3), 184);
    windows::closeWindow(1);
    EXPECT_EQ(snapshot(), before);

    windows::closeWindow(9);  // no such window: nothing happens
    EXPECT_EQ(snapshot(), before);
}

// --- A new height while windows are open, and drawing beneath them.

// The pattern's row a row of the stretched screen shows.
Screen stretchedPattern(const screen::RowStretch& stretch, int toRows) {
    paintPattern();
    const Screen before = snapshot();
    Screen after{};
    for (int row = 1; row <= toRows; ++row) {
        const int source = stretch.sourceRow(row);
        for (int column = 1; column <= 80; ++column) {
            after[static_cast<std::size_t>(offsetOf(column, row))] = charIn(before, column, source);
            after[static_cast<std::size_t>(offsetOf(column, row) + 1)] = attrIn(before, column, source);
        }
    }
    return after;
}

void expectSameRows(const Screen& expected, int rows) {
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= 80; ++column) {
            ASSERT_EQ(charOf(column, row), charIn(expected, column, row)) << column << ", " << row;
            ASSERT_EQ(attrOf(column, row), attrIn(expected, column, row)) << column << ", " << row;
        }
    }
}

TEST_F(WindowStackTest, WindowsStretchedWithTheScreenGiveBackWhatTheyCoveredAtTheNewHeight) {
    struct Case {
        int toRows;
        int band;
    };
    for (const Case c : {Case{40, 22}, Case{24, 22}, Case{200, 22}}) {
        SCOPED_TRACE(c.toRows);
        platform::setScreenRows(25);
        windows::initSavedAreas();
        const screen::RowStretch stretch{c.band, c.toRows - 25};
        const Screen expected = stretchedPattern(stretch, c.toRows);  // paints the pattern at 25 rows
        setSlot(1, 3, 4, 77, 24, "");
        windows::openWindow(1);
        setSlot(2, 6, 5, 73, 23, " T ");
        windows::openWindow(2);
        windows::stretchWindows(c.toRows, c.band);
        const int bottom = c.toRows - 1;
        EXPECT_EQ(platform::screenRows(), c.toRows);
        EXPECT_EQ(windows::windowSlots[1].bottom, bottom);
        EXPECT_EQ(windows::windowSlots[2].bottom, bottom - 1);
        EXPECT_EQ(windows::windowSlots[1].top, 4) << "tops above the band stay";
        EXPECT_EQ(charOf(3, bottom), 212) << "window 1's bottom-left corner on its new row";
        EXPECT_EQ(charOf(6, bottom - 1), 212);
        EXPECT_EQ(charOf(6, bottom - 2), 179) << "the sides run down to it";
        EXPECT_EQ(attrOf(74, bottom - 1), shadowColours) << "window 2's shadow beside its last row";
        EXPECT_EQ(attrOf(10, bottom), shadowColours) << "and below it";
        EXPECT_EQ(attrOf(78, bottom), shadowColours);
        EXPECT_EQ(attrOf(79, c.toRows), shadowColours) << "window 1's shadow on the last row";
        EXPECT_EQ(attrOf(4, c.toRows), attrIn(expected, 4, c.toRows));
        windows::closeWindow(2);
        windows::closeWindow(1);
        expectSameRows(expected, c.toRows);
    }
}

void fillWithX(void*) { screen::fillBox(4, 5, 76, 23, 3, 0, 'x'); }

TEST_F(WindowStackTest, WhatIsDrawnBeneathAWindowStaysUnderItUntilItCloses) {
    paintPattern();
    setSlot(1, 3, 4, 77, 24, "");
    windows::openWindow(1);
    setSlot(2, 27, 10, 50, 16, " Export ");
    windows::openWindow(2);
    screen::writeText(29, 12, 7, 0, "inside");
    const Screen before = snapshot();
    windows::drawBeneath(1, fillWithX, nullptr);
    for (int row = 10; row <= 16; ++row) {
        for (int column = 27; column <= 50; ++column) {
            ASSERT_EQ(charOf(column, row), charIn(before, column, row)) << column << ", " << row;
            ASSERT_EQ(attrOf(column, row), attrIn(before, column, row)) << column << ", " << row;
        }
    }
    EXPECT_EQ(charOf(51, 12), 'x') << "the shadow shows what is drawn under it";
    EXPECT_EQ(attrOf(51, 12), shadowColours);
    EXPECT_EQ(charOf(30, 17), 'x');
    EXPECT_EQ(attrOf(30, 17), shadowColours);
    EXPECT_EQ(charOf(10, 12), 'x');
    EXPECT_EQ(attrOf(10, 12), 0x03);
    EXPECT_EQ(charOf(3, 12), 179) << "window 1's frame, dim";
    EXPECT_EQ(attrOf(3, 12), dimFrame);
    windows::closeWindow(2);
    for (const auto& [column, row] : {std::pair{27, 10}, std::pair{40, 13}, std::pair{51, 12}, std::pair{30, 17}}) {
        EXPECT_EQ(charOf(column, row), 'x') << column << ", " << row;
        EXPECT_EQ(attrOf(column, row), 0x03) << column << ", " << row;
    }
    EXPECT_EQ(attrOf(3, 12), brightFrame);
}

}  // namespace
