#include <gtest/gtest.h>

#include <string>

#include "platform/code_page.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace {

class KeyboardScript : public testing::Test {
protected:
    void SetUp() override { platform::startTestMode(); }
};

TEST_F(KeyboardScript, KeysInOrderThenEscapeForever) {
    platform::scriptKeys(std::string("a\0\x48\r", 4));
    EXPECT_TRUE(platform::keyWaiting());
    EXPECT_EQ(platform::readKey(), 'a');
    EXPECT_EQ(platform::readKey(), 0);
    EXPECT_TRUE(platform::keyWaiting());  // the scan-code half
    EXPECT_EQ(platform::readKey(), 0x48);
    EXPECT_EQ(platform::readKey(), 13);
    // The script's end is the input's end: an Escape always waits.
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(platform::keyWaiting());
        EXPECT_EQ(platform::readKey(), 27);
    }
}

// More keys than the keyboard's queue holds: they wait in the script, as
// a pipe's bytes do, and none is lost; a break far down keeps its place.
TEST_F(KeyboardScript, ALongScriptLosesNothing) {
    std::string keys;
    for (int i = 0; i < 300; ++i) keys += static_cast<char>('a' + i % 26);
    keys += '\x03';
    keys += std::string("\0\x03", 2);
    platform::scriptKeys(keys);
    for (int i = 0; i < 300; ++i) {
        ASSERT_FALSE(platform::takeBreakRequest()) << i;
        ASSERT_EQ(platform::readKey(), 'a' + i % 26) << i;
    }
    EXPECT_TRUE(platform::takeBreakRequest());
    EXPECT_EQ(platform::readKey(), 0);
    EXPECT_FALSE(platform::takeBreakRequest());
    EXPECT_EQ(platform::readKey(), 3);
    EXPECT_EQ(platform::readKey(), 27);
}

TEST_F(KeyboardScript, ABreakComesInItsPlaceAndIsReportedOnce) {
    platform::scriptKeys("x\x03y");
    EXPECT_FALSE(platform::takeBreakRequest());  // x comes first
    EXPECT_EQ(platform::readKey(), 'x');
    EXPECT_TRUE(platform::takeBreakRequest());
    EXPECT_FALSE(platform::takeBreakRequest());
    EXPECT_EQ(platform::readKey(), 'y');

    platform::scriptKeys("\x03z");
    EXPECT_EQ(platform::readKey(), 3);  // read as a key, it is not reported again
    EXPECT_FALSE(platform::takeBreakRequest());
    EXPECT_EQ(platform::readKey(), 'z');
}

TEST_F(KeyboardScript, AScanCodeThreeIsNoBreak) {
    platform::scriptKeys(std::string("\0\x03\x03", 3));
    EXPECT_EQ(platform::readKey(), 0);
    EXPECT_FALSE(platform::takeBreakRequest());
    EXPECT_EQ(platform::readKey(), 3);
    EXPECT_TRUE(platform::takeBreakRequest());  // a 3 after the scan code is one
}

TEST_F(KeyboardScript, DiscardAndResetEmptyTheScript) {
    platform::scriptKeys("abc");
    EXPECT_EQ(platform::readKey(), 'a');
    platform::discardKeys();
    EXPECT_TRUE(platform::keyWaiting());
    EXPECT_EQ(platform::readKey(), 27);
    platform::scriptKeys(std::string("\0", 1));
    EXPECT_EQ(platform::readKey(), 0);
    platform::resetKeyboard();
    platform::scriptKeys("\x03");
    EXPECT_TRUE(platform::takeBreakRequest());  // not taken as a scan code after the reset
}

// Without a started terminal, presenting, the bell and the give-back touch
// nothing, and keys come from the script.
TEST_F(KeyboardScript, TheTerminalStaysAsideInTestMode) {
    EXPECT_FALSE(platform::terminalActive());
    EXPECT_FALSE(platform::keysFromInput());
    platform::presentScreen();
    platform::ringBell();
    EXPECT_EQ(platform::bellCount(), 1);
    platform::giveTerminalBack();
    platform::scriptKeys("k");
    EXPECT_EQ(platform::readKey(), 'k');
    platform::startTestMode();
    EXPECT_EQ(platform::bellCount(), 0);
}

// The way back from a typed character finds the byte whose glyph it is,
// so the glyph table has no two bytes with one glyph.
TEST(CodePage, EveryUpperByteIsFoundFromItsGlyph) {
    for (int c = 128; c < 256; ++c) {
        EXPECT_EQ(platform::upperByteOf(platform::glyphOf(static_cast<std::uint8_t>(c))), c) << c;
    }
    EXPECT_EQ(platform::upperByteOf(U'A'), -1);
    EXPECT_EQ(platform::upperByteOf(U'\u263A'), -1);  // a glyph of the control codes
    EXPECT_EQ(platform::upperByteOf(U'\u20AC'), -1);
    for (int c = 0; c < 256; ++c) {
        const char lookAlike = platform::asciiLookAlike(static_cast<std::uint8_t>(c));
        EXPECT_TRUE(lookAlike >= 32 && lookAlike < 127) << c;
    }
}

}  // namespace
