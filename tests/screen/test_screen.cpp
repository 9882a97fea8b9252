#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "platform/video.h"
#include "screen/screen.h"
#include "screen/text_output.h"
#include "support/screen_cells.h"

using testing_support::attributeAt;
using testing_support::charAt;
using testing_support::rowText;

namespace {

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        platform::setVideoMode(3);
        screen::initScreen();
    }
    std::array<std::uint8_t, platform::usualVideoBytes> snapshot() const {
        std::array<std::uint8_t, platform::usualVideoBytes> copy{};
        std::memcpy(copy.data(), platform::videoMemory(platform::colourSegment), copy.size());
        return copy;
    }
};

struct ModeCase {
    std::uint8_t mode;
    std::uint16_t segment;
    bool monochrome;
};

TEST_F(ScreenTest, VideoModeDecidesSegmentAndDisplayKind) {
    for (ModeCase c : {ModeCase{7, 0xB000, true}, ModeCase{3, 0xB800, false}, ModeCase{2, 0xB800, false},
                       ModeCase{0, 0xB800, false}}) {
        platform::setVideoMode(c.mode);
        screen::screenOffset = 0x1234;  // as no start leaves it: the screen begins at the buffer's start
        screen::initScreen();
        EXPECT_EQ(screen::videoSegment, c.segment) << int(c.mode);
        EXPECT_EQ(screen::screenSegment, c.segment) << int(c.mode);
        EXPECT_EQ(screen::screenOffset, 0) << int(c.mode);
        EXPECT_EQ(screen::screenBase(), platform::videoMemory(c.segment)) << int(c.mode);
        EXPECT_EQ(screen::monochromeDisplay, c.monochrome) << int(c.mode);
    }
}

TEST_F(ScreenTest, CellOffsetsRunRowAfterRow) {
    EXPECT_EQ(screen::cellOffset(1, 1), 0);
    EXPECT_EQ(screen::cellOffset(2, 1), 2);
    EXPECT_EQ(screen::cellOffset(1, 2), 160);
    // Two bytes a cell and 160 a row put the last cell at 3840 + 158 = 3998.
    EXPECT_EQ(screen::cellOffset(80, 25), 24 * 160 + 79 * 2);
}

TEST_F(ScreenTest, WritersTouchOnlyTheirHalfOfEachCell) {
    screen::putText(79, 1, 0x1E, "abc");
    EXPECT_EQ(charAt(79, 1), 'a');
    EXPECT_EQ(charAt(80, 1), 'b');
    EXPECT_EQ(charAt(1, 2), 'c');  // a run past column 80 goes on in the next row
    EXPECT_EQ(attributeAt(1, 2), 0x1E);
    EXPECT_EQ(charAt(2, 2), ' ');

    // Only the character bytes change here, so the 0x1E left by putText must still be there.
    screen::putChars(79, 1, "XY");
    EXPECT_EQ(charAt(79, 1), 'X');
    EXPECT_EQ(attributeAt(79, 1), 0x1E);

    // Two cells from column 80 reach into row 2, column 1, where the c must survive.
    screen::putAttribute(80, 1, 0x42, 2);
    EXPECT_EQ(charAt(80, 1), 'Y');
    EXPECT_EQ(attributeAt(80, 1), 0x42);
    EXPECT_EQ(attributeAt(1, 2), 0x42);
    EXPECT_EQ(charAt(1, 2), 'c');
}

TEST_F(ScreenTest, EmptyWritesChangeNothing) {
    auto before = snapshot();
    screen::putText(5, 5, 0x70, "");
    screen::putChars(5, 5, "");
    screen::putAttribute(5, 5, 0x70, 0);
    // Foreground 1 on background 7 would be 0x71, unlike the 0x07 on the screen, so a stray
    // attribute would show in the snapshot.
    screen::writeText(5, 5, 1, 7, "");
    EXPECT_EQ(before, snapshot());
}

TEST_F(ScreenTest, WritesStopAtTheLastCell) {
    screen::putText(79, 25, 0x07, "abcdef");
    EXPECT_EQ(charAt(79, 25), 'a');
    EXPECT_EQ(charAt(80, 25), 'b');
    // Only one cell is left from this position, so a count of 500 has to be cut to it.
    screen::putAttribute(80, 25, 0x17, 500);
    EXPECT_EQ(attributeAt(80, 25), 0x17);
}

TEST(MakeAttribute, BackgroundTimesSixteenOrForeground) {
    struct Case {
        std::uint8_t fg, bg, attribute;
    };
    // Background 12 with foreground 15 gives 12 * 16 + 15 = 207, or 0xCF: the background's high
    // bit is kept, although it falls on the blink bit.
    for (Case c : {Case{7, 0, 0x07}, Case{1, 7, 0x71}, Case{14, 1, 0x1E}, Case{15, 12, 0xCF}}) {
        EXPECT_EQ(screen::makeAttribute(c.fg, c.bg), c.attribute);
    }
}

TEST_F(ScreenTest, FrameBoxOfThreeByThreeInDoubleLines) {
    screen::frameBox(10, 5, 12, 7, 15, 1, 2);
    EXPECT_EQ(rowText(5, 10, 12), "\xC9\xCD\xBB");
    EXPECT_EQ(rowText(6, 10, 12), "\xBA \xBA");
    EXPECT_EQ(rowText(7, 10, 12), "\xC8\xCD\xBC");
    // Foreground 15 on 1 is 0x1F for all nine cells, the blank middle included, while the cells
    // around the box keep 0x07.
    for (int row = 5; row <= 7; ++row) {
        for (int column = 10; column <= 12; ++column) EXPECT_EQ(attributeAt(column, row), 0x1F);
        EXPECT_EQ(attributeAt(9, row), 0x07);
        EXPECT_EQ(attributeAt(13, row), 0x07);
    }
    EXPECT_EQ(attributeAt(10, 4), 0x07);
    EXPECT_EQ(attributeAt(10, 8), 0x07);
}

TEST_F(ScreenTest, TitlePanelBox) {
    screen::frameBox(1, 1, 80, 4, 1, 7, 1);
    EXPECT_EQ(rowText(1), "\xDA" + std::string(78, '\xC4') + "\xBF");
    EXPECT_EQ(rowText(2), "\xB3" + std::string(78, ' ') + "\xB3");
    EXPECT_EQ(rowText(3), "\xB3" + std::string(78, ' ') + "\xB3");
    EXPECT_EQ(rowText(4), "\xC0" + std::string(78, '\xC4') + "\xD9");
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(attributeAt(column, 3), 0x71);
}

TEST_F(ScreenTest, FrameStylesAndAnyByteStyle) {
    struct Case {
        screen::FrameStyle style;
        const char* top;
        const char* side;
        const char* bottom;
    };
    // Style 3 joins double sides to single rows, and style 4 the reverse. A value outside the
    // table is drawn with its low byte as the character: 177 is 0xB1, and 0x12A leaves 0x2A, an
    // asterisk. The inside stays blank even then.
    const Case cases[] = {
        {0, "   ", "   ", "   "},
        {1, "\xDA\xC4\xBF", "\xB3 \xB3", "\xC0\xC4\xD9"},
        {3, "\xD6\xC4\xB7", "\xBA \xBA", "\xD3\xC4\xBD"},
        {4, "\xD5\xCD\xB8", "\xB3 \xB3", "\xD4\xCD\xBE"},
        {177, "\xB1\xB1\xB1", "\xB1 \xB1", "\xB1\xB1\xB1"},
        {0x12A, "***", "* *", "***"},
    };
    for (const Case& c : cases) {
        // Each style is drawn over the one before, so it must replace every cell of the old frame.
        screen::frameBox(20, 10, 22, 12, 7, 0, c.style);
        EXPECT_EQ(rowText(10, 20, 22), c.top) << c.style;
        EXPECT_EQ(rowText(11, 20, 22), c.side) << c.style;
        EXPECT_EQ(rowText(12, 20, 22), c.bottom) << c.style;
    }
}

TEST_F(ScreenTest, NarrowAndFlatFrames) {
    screen::drawFrame(1, 1, 2, 3, 7, 0, 2);  // two columns: corners only in top and bottom rows
    // Reading one column more than the frame is wide shows that nothing spills into column 3.
    EXPECT_EQ(rowText(1, 1, 3), "\xC9\xBB ");
    EXPECT_EQ(rowText(2, 1, 3), "\xBA\xBA ");
    EXPECT_EQ(rowText(3, 1, 3), "\xC8\xBC ");
    screen::drawFrame(10, 5, 13, 6, 7, 0, 1);  // two rows: no sides
    EXPECT_EQ(rowText(5, 10, 13), "\xDA\xC4\xC4\xBF");
    EXPECT_EQ(rowText(6, 10, 13), "\xC0\xC4\xC4\xD9");
    screen::drawFrame(10, 8, 13, 8, 7, 0, 1);  // one row shows the bottom row's characters
    EXPECT_EQ(rowText(8, 10, 13), "\xC0\xC4\xC4\xD9");
}

TEST_F(ScreenTest, FillAndClearBoxes) {
    screen::fillBox(1, 5, 80, 23, 7, 0, 177);
    for (int row = 5; row <= 23; ++row) EXPECT_EQ(rowText(row), std::string(80, '\xB1'));
    EXPECT_EQ(rowText(4), std::string(80, ' '));
    EXPECT_EQ(rowText(24), std::string(80, ' '));

    screen::fillBox(1, 5, 80, 25, 2, 4, 'x');
    screen::clearBox(70, 10, 85, 10, 1, 2);  // the right edge is cut to column 80
    EXPECT_EQ(rowText(10, 70, 80), std::string(11, ' '));
    EXPECT_EQ(attributeAt(80, 10), 0x21);
    // If the right edge were not cut, the 16 columns from 70 to 85 would run on into the first
    // five cells of row 11. This cell keeping its x and 0x42 shows that they do not.
    EXPECT_EQ(charAt(1, 11), 'x');
    EXPECT_EQ(attributeAt(1, 11), 0x42);
    EXPECT_EQ(charAt(69, 10), 'x');
}

TEST_F(ScreenTest, ColourBoxKeepsCharacters) {
    screen::writeText(5, 5, 7, 0, "hello");
    // The box takes in row 6, which has no text, to show that blank cells are recoloured too.
    screen::colourBox(5, 5, 9, 6, 14, 1);
    EXPECT_EQ(rowText(5, 5, 9), "hello");
    EXPECT_EQ(attributeAt(9, 5), 0x1E);
    EXPECT_EQ(attributeAt(9, 6), 0x1E);
    EXPECT_EQ(attributeAt(10, 5), 0x07);
}

// --- A new height: rows repeated or dropped at one row, the rows below it
// moving with the bottom.

struct StretchCase {
    int band;
    int delta;
    std::vector<std::pair<int, int>> moved;   // row, where it comes to stand
    std::vector<std::pair<int, int>> source;  // row of the new height, the row it shows
};

TEST(RowStretch, RowsBelowTheBandMoveWithTheBottom) {
    const StretchCase cases[] = {
        {22, 15, {{1, 1}, {22, 22}, {23, 38}, {25, 40}}, {{21, 21}, {22, 22}, {23, 22}, {37, 22}, {38, 23}, {40, 25}}},
        {22, -1, {{21, 21}, {22, 21}, {23, 22}, {25, 24}}, {{21, 21}, {22, 23}, {24, 25}}},
        {37, -16, {{21, 21}, {22, 21}, {37, 21}, {38, 22}, {40, 24}}, {{21, 21}, {22, 38}, {24, 40}}},
        {22, 0, {{22, 22}, {25, 25}}, {{22, 22}, {25, 25}}},
    };
    for (const StretchCase& c : cases) {
        const screen::RowStretch stretch{c.band, c.delta};
        for (const auto& [row, to] : c.moved) EXPECT_EQ(stretch.movedRow(row), to) << c.delta << ": row " << row;
        for (const auto& [row, from] : c.source) EXPECT_EQ(stretch.sourceRow(row), from) << c.delta << ": row " << row;
    }
}

TEST_F(ScreenTest, AStretchedScreenRepeatsItsBandRowAndMovesItsBottomAndCursor) {
    for (int row = 1; row <= 25; ++row) {
        screen::putText(1, static_cast<std::uint8_t>(row), static_cast<std::uint8_t>(row), std::to_string(row));
    }
    platform::setCursorPosition(5, 24);
    screen::stretchScreen({22, 15});
    EXPECT_EQ(platform::screenRows(), 40);
    EXPECT_EQ(rowText(22).substr(0, 2), "22");
    EXPECT_EQ(rowText(37).substr(0, 2), "22");
    EXPECT_EQ(attributeAt(1, 37), 22);
    EXPECT_EQ(rowText(38).substr(0, 2), "23");
    EXPECT_EQ(rowText(40).substr(0, 2), "25");
    EXPECT_EQ(platform::cursorRow(), 39);
    EXPECT_EQ(platform::cursorColumn(), 5);
    screen::stretchScreen({37, -16});
    EXPECT_EQ(platform::screenRows(), 24);
    EXPECT_EQ(rowText(21).substr(0, 2), "21");
    EXPECT_EQ(rowText(22).substr(0, 2), "23");
    EXPECT_EQ(rowText(24).substr(0, 2), "25");
    EXPECT_EQ(platform::cursorRow(), 23);
    // Writers end at the new last cell.
    screen::putText(80, 24, 7, "xy");
    EXPECT_EQ(charAt(80, 24), 'x');
    EXPECT_NE(charAt(1, 25), 'y');
}

}  // namespace
