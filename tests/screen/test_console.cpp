#include <gtest/gtest.h>

#include <string>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "support/screen_cells.h"

using testing_support::attributeAt;
using testing_support::charAt;
using testing_support::trimmedRow;

namespace {

class ConsoleTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        screen::initConsole();
        screen::initScreen();
        // Set after initConsole, which takes its attribute from the screen, and before
        // clearConsole, which fills the cells with it. The scroll test relies on the 0x07 this
        // leaves.
        screen::consoleAttribute = 7;
        screen::clearConsole();
    }
    static std::pair<int, int> cursor() { return {platform::cursorColumn(), platform::cursorRow()}; }
};

// The console's start in test mode leaves the terminal alone: keys stay
// with the script.
TEST_F(ConsoleTest, StartInTestModeLeavesTheTerminalAside) {
    EXPECT_FALSE(platform::terminalActive());
    EXPECT_FALSE(platform::keysFromInput());
}

TEST_F(ConsoleTest, StartTakesTheAttributeUnderTheCursorLessBlink) {
    // Byte 1 is the attribute of the top left cell, where the cursor stands. 0x9E without its top
    // bit, blink, is 0x1E.
    platform::videoMemory(platform::colourSegment)[1] = 0x9E;
    screen::initConsole();
    EXPECT_EQ(screen::consoleAttribute, 0x1E);
}

TEST_F(ConsoleTest, OutputAdvancesAndWrapsPastColumnEighty) {
    screen::consoleAttribute = 0x1E;
    screen::consoleWrite(std::string(80, 'a') + "b");
    EXPECT_EQ(trimmedRow(1), std::string(80, 'a'));
    EXPECT_EQ(charAt(1, 2), 'b');
    EXPECT_EQ(attributeAt(1, 2), 0x1E);
    EXPECT_EQ(cursor(), std::make_pair(2, 2));
}

TEST_F(ConsoleTest, ControlCharactersMoveTheCursor) {
    struct Case {
        std::string output;
        std::pair<int, int> cursor;
        std::string row1;
    };
    const Case cases[] = {
        {"ab\bc", {3, 1}, "ac"},    {"\b\bx", {2, 1}, "x"},    // backspace stops at column 1
        {"abc\rX", {2, 1}, "Xbc"},  {"ab\ncd", {5, 2}, "ab"},  // 10 only goes down
        {"ab\r\ncd", {3, 2}, "ab"},
    };
    for (const Case& c : cases) {
        screen::clearConsole();
        screen::consoleWrite(c.output);
        EXPECT_EQ(cursor(), c.cursor) << c.output;
        EXPECT_EQ(trimmedRow(1), c.row1) << c.output;
    }
}

TEST_F(ConsoleTest, BellRingsAndShowsNothing) {
    screen::consoleWrite("a\ab");
    EXPECT_EQ(platform::bellCount(), 1);
    EXPECT_EQ(trimmedRow(1), "ab");
}

TEST_F(ConsoleTest, LineEndInTheLastRowScrollsWithTheNewRowInTheConsoleColour) {
    screen::consoleWrite("top");
    screen::placeCursor(1, 25);
    screen::consoleWrite("bottom");
    // Changed after "bottom" is written, so that the new row 25 (0x4F) can be told from the row
    // that moved up to 24 and must keep its 0x07.
    screen::consoleAttribute = 0x4F;
    screen::consoleLineEnd();
    EXPECT_EQ(trimmedRow(24), "bottom");
    EXPECT_EQ(trimmedRow(1), "");
    EXPECT_EQ(trimmedRow(25), "");
    EXPECT_EQ(attributeAt(40, 25), 0x4F);
    EXPECT_EQ(attributeAt(1, 24), 0x07);
    EXPECT_EQ(cursor(), std::make_pair(1, 25));
}

TEST_F(ConsoleTest, WritingPastTheLastCellScrolls) {
    screen::placeCursor(80, 25);
    // x fills the last cell and y needs a new row, so x moves up to row 24 with the scroll.
    screen::consoleWrite("xy");
    EXPECT_EQ(charAt(80, 24), 'x');
    EXPECT_EQ(charAt(1, 25), 'y');
}

TEST_F(ConsoleTest, ClearAndForeground) {
    screen::consoleWrite("junk");
    screen::consoleAttribute = 0x21;
    screen::clearConsole();
    EXPECT_EQ(trimmedRow(1), "");
    EXPECT_EQ(attributeAt(80, 25), 0x21);
    EXPECT_EQ(cursor(), std::make_pair(1, 1));

    // 0x21 is background 2 with foreground 1. Colour 20 is 16 + 4, so blink (0x80), background
    // 0x20 and 4 make 0xA4.
    screen::consoleAttribute = 0x21;
    screen::setConsoleForeground(0);
    EXPECT_EQ(screen::consoleAttribute, 0x20);
    screen::setConsoleForeground(20);  // 16 and more: blink and the low four bits
    EXPECT_EQ(screen::consoleAttribute, 0xA4);
    screen::consoleAttribute = 0xF5;  // blink is dropped, background kept
    screen::setConsoleForeground(3);
    EXPECT_EQ(screen::consoleAttribute, 0x73);
}

TEST_F(ConsoleTest, PlaceCursorIgnoresPositionsOffTheScreen) {
    screen::placeCursor(10, 12);
    // One step past each edge. A bad position is dropped whole: with {5, 26} the column is valid,
    // yet it must not move either.
    for (auto [column, row] : {std::pair{0, 5}, {81, 5}, {5, 0}, {5, 26}}) {
        screen::placeCursor(static_cast<std::uint8_t>(column), static_cast<std::uint8_t>(row));
        EXPECT_EQ(cursor(), std::make_pair(10, 12));
    }
}

TEST_F(ConsoleTest, CursorShapesAreScanLines) {
    screen::insertCursor();
    EXPECT_EQ(platform::biosCursorType().startLine, 4);
    EXPECT_EQ(platform::biosCursorType().endLine, 7);
    screen::hideCursor();
    // The hidden shape starts below its own end line, 0x16 against 0.
    EXPECT_EQ(platform::biosCursorType().startLine, 0x16);
    EXPECT_EQ(platform::biosCursorType().endLine, 0);
    EXPECT_TRUE(platform::cursorHidden(platform::biosCursorType()));
    screen::normalCursor();
    EXPECT_EQ(platform::biosCursorType().startLine, 6);
    EXPECT_EQ(platform::biosCursorType().endLine, 7);
    EXPECT_FALSE(platform::cursorHidden(platform::biosCursorType()));
}

TEST_F(ConsoleTest, KeysComeInOrderAndEscapeOnceUsedUp) {
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    platform::scriptKeys(std::string("a\0\x48\r", 4));
    EXPECT_TRUE(screen::keyWaiting());
    EXPECT_EQ(screen::nextKey(), 'a');
    EXPECT_EQ(screen::nextKey(), 0);
    EXPECT_TRUE(screen::keyWaiting());  // the scan-code half waits too
    EXPECT_EQ(screen::nextKey(), 0x48);
    EXPECT_EQ(screen::nextKey(), 13);
    EXPECT_EQ(screen::nextKey(), 27);
    EXPECT_EQ(screen::nextKey(), 27);
}

TEST_F(ConsoleTest, CtrlBreakWritesCaretCAndEndsWith255) {
    screen::consoleWrite("waiting");
    platform::scriptKeys("x\x03y");
    EXPECT_EQ(screen::nextKey(), 'x');
    try {
        // The break is acted on when its key is read, not when it is scripted, so x still comes
        // through first.
        screen::nextKey();
        FAIL() << "Ctrl-Break did not end the program";
    } catch (const platform::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 255);
    }
    EXPECT_EQ(trimmedRow(1), "waiting^C");
    EXPECT_EQ(platform::cursorRow(), 2);
    // What was typed after it is thrown away.
    EXPECT_EQ(platform::readKey(), 27);
}

TEST_F(ConsoleTest, ScanCodeThreeIsNoBreak) {
    // After a 0, the 3 is the second half of an extended key and must reach the caller as a scan
    // code.
    platform::scriptKeys(std::string("\0\x03", 2));
    EXPECT_EQ(screen::nextKey(), 0);
    EXPECT_EQ(screen::nextKey(), 3);
}

TEST_F(ConsoleTest, ErrorStopWritesItsLineOnTheConsole) {
    screen::consoleWrite("before");
    // Moves to row 2, where the stop's message is expected.
    screen::consoleLineEnd();
    try {
        platform::errorStop(101, "REPORT.TXT");
        FAIL();
    } catch (const platform::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 101);
    }
    EXPECT_EQ(trimmedRow(2), "Error 101: disk write error (REPORT.TXT)");
}

}  // namespace
