#include "text/string_helpers.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"

namespace {

using text::Text;

class StringHelpers : public ::testing::Test {
protected:
    void SetUp() override { platform::startTestMode(); }
};

// Shared by the padding and the cutting tests. The width is unsigned because a stream prints a
// byte as a character, which would spoil the failure message.
struct WidthCase {
    const char* text;
    unsigned width;
    const char* expected;
};

TEST_F(StringHelpers, PadRightGivesExactlyTheWidth) {
    const WidthCase cases[] = {
        {"ABC", 5, "ABC  "}, {"ABCDEF", 4, "ABCD"}, {"", 3, "   "}, {"ABC", 0, ""}, {"ABC", 3, "ABC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::padRight(c.text, static_cast<std::uint8_t>(c.width)).str(), c.expected)
            << "[" << c.text << "] width " << c.width;
    EXPECT_EQ(text::padRight("x", 255).length(), 255u);
}

TEST_F(StringHelpers, PadLeftNeverCuts) {
    const WidthCase cases[] = {
        {"42", 5, "   42"},
        {"ABCDEF", 3, "ABCDEF"},
        {"", 2, "  "},
        {"AB", 0, "AB"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::padLeft(c.text, static_cast<std::uint8_t>(c.width)).str(), c.expected)
            << "[" << c.text << "] width " << c.width;
}

// A count past the length gives the whole text without padding. The count comes before the text
// here, the reverse of the padding helpers.
TEST_F(StringHelpers, LeftAndRightParts) {
    const WidthCase left[] = {{"ABC", 2, "AB"}, {"ABC", 5, "ABC"}, {"ABC", 0, ""}, {"", 3, ""}};
    for (const auto& c : left)
        EXPECT_EQ(text::leftPart(static_cast<std::uint8_t>(c.width), c.text).str(), c.expected)
            << "[" << c.text << "] width " << c.width;
    const WidthCase right[] = {
        {"ABC", 2, "BC"}, {"ABC", 3, "ABC"}, {"ABC", 9, "ABC"}, {"\\", 1, "\\"}, {"ABC", 0, ""},
    };
    for (const auto& c : right)
        EXPECT_EQ(text::rightPart(static_cast<std::uint8_t>(c.width), c.text).str(), c.expected)
            << "[" << c.text << "] width " << c.width;
}

TEST_F(StringHelpers, UpperCaseTouchesOnlyAsciiLetters) {
    // These signs are the ASCII neighbours of the letter ranges: the grave accent stands just
    // before a, { just after z and @ just before A, so a range that is off by one shows up.
    EXPECT_EQ(text::upperCase("a1b-z{`@").str(), "A1B-Z{`@");
    const std::string high = "\x81\xE1\xFF";  // bytes above 127 are not letters here
    EXPECT_EQ(text::upperCase(Text<>(high)).str(), high);
}

TEST_F(StringHelpers, WordStart) {
    struct Case {
        unsigned start, n;
        const char* text;
        unsigned expected;
    };
    const Case cases[] = {
        {1, 2, "AB  CD", 5}, {2, 1, "ABC", 2},  // counted from the start position even inside a word
        {1, 3, "AB CD", 0},  {4, 1, "ABC", 0},  // start past the end
        {3, 1, "AB ", 0},    {0, 1, "ABC", 0}, {1, 0, "ABC", 0},
        {1, 1, "", 0},       {1, 1, "  X", 3}, {1, 2, "A\tB C", 5},  // only the space separates words
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::wordStart(static_cast<std::uint8_t>(c.start), static_cast<std::uint8_t>(c.n), c.text),
                  c.expected)
            << "start " << c.start << " n " << c.n << " in [" << c.text << "]";
}

TEST_F(StringHelpers, ExtractWords) {
    struct Case {
        unsigned first, count;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {2, 1, "AB  CD EF", "CD"},
        {2, 2, "AB  CD EF", "CD EF"},
        {1, 1, "AB  ", "AB  "},  // nothing follows, so the trailing spaces stay
        {1, 1, " AB CD", "AB"},
        {1, 2, "AB  CD  EF", "AB  CD"},
        {2, 255, "AB CD EF  ", "CD EF  "},  // count + 1 wraps to 0: to the end
        {2, 5, "AB CD", "CD"},
        {3, 1, "AB CD", ""},
        {0, 1, "AB CD", ""},
        {1, 0, "AB CD", ""},
        {1, 1, "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(
            text::extractWords(static_cast<std::uint8_t>(c.first), static_cast<std::uint8_t>(c.count), c.text).str(),
            c.expected)
            << "first " << c.first << " count " << c.count << " of [" << c.text << "]";
}

TEST_F(StringHelpers, RepeatChar) {
    EXPECT_EQ(text::repeatChar(3, 205).str(), "\xCD\xCD\xCD");
    EXPECT_TRUE(text::repeatChar(0, 'x').empty());
    const Text<> full = text::repeatChar(255, '-');
    EXPECT_EQ(full.str(), std::string(255, '-'));
    // The expected text is built from a count because a literal of zero bytes would be read as an
    // empty string.
    EXPECT_EQ(text::repeatChar(2, 0).str(), std::string(2, '\0'));
}

TEST_F(StringHelpers, TrimChar) {
    struct Case {
        char mode;
        char ch;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {'r', '0', "12.500", "12.5"}, {'R', '0', "000", ""},        {'B', ' ', "  a b  ", "a b"}, {'b', ' ', "   ", ""},
        {'A', ' ', " a b ", "ab"},    {'a', 'x', "xxaxxbxx", "ab"}, {'X', ' ', " a ", " a "},     {'L', '0', "000", ""},
        {'L', '0', "0102", "102"},    {'l', ' ', "  a  ", "a  "},   {'R', ' ', "  a  ", "  a"},   {'L', '0', "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::trimChar(c.mode, static_cast<std::uint8_t>(c.ch), c.text).str(), c.expected)
            << "mode " << c.mode << " on [" << c.text << "]";
}

TEST_F(StringHelpers, ReplaceCharKeepsTheLength) {
    EXPECT_EQ(text::replaceChar(' ', '0', "  7").str(), "007");
    EXPECT_EQ(text::replaceChar('a', 'b', "xyz").str(), "xyz");
    EXPECT_EQ(text::replaceChar('\xFF', '*',
                                Text<>("a\xFF"
                                       "b\xFF"))
                  .str(),
              "a*b*");
}

TEST_F(StringHelpers, TextToInt) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"", 0},
        {"12", 12},
        {"  15", 15},
        {"+7", 7},
        {"-1", -1},
        {"-", 0},
        {"+", 0},
        {"$", 0},
        {"-$", 0},
        {"65541", 5},  // 2^16 + 5: the low 16 bits
        {"32768", -32768},
        {"$1F", 31},
        {"$1f", 31},
        {"-$10", -16},
        {"$FFFF", -1},
        {"$FFFFFFFF", -1},
        {"$100000000", 0},  // 33 significant bits
        {"$000000001", 1},  // leading zeros are not significant
        {"2147483647", -1},
        {"2147483648", 0},   // 2^31 is out of range
        {"-2147483648", 0},  // in range; its low 16 bits are 0
        {"-2147483647", 1},
        {"-2147483649", 0},
        {"00000000000000000042", 42},
        {"99999999999999999999999", 0},
        {"12a", 0},
        {"12 ", 0},
        {"1 2", 0},
        {"\t1", 0},
        {"- 1", 0},
        {"$G", 0},
        {"0x1F", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(text::textToInt(c.text), c.expected) << "[" << c.text << "]";
}

// textToInt gives 0 both for "0" and for unreadable text; the ok flag keeps the two apart. The
// value needs 64 bits because -$FFFFFFFF is accepted and comes out as -4294967295.
TEST_F(StringHelpers, ReadIntegerTellsZeroFromFailure) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t value;
    };
    const Case cases[] = {
        {"0", true, 0},
        {"", false, 0},
        {"x", false, 0},
        {"65536", true, 65536},
        {"-2147483648", true, -2147483648LL},
        {"2147483648", false, 0},
        {"-$FFFFFFFF", true, -4294967295LL},
        {"  +$7fffffff", true, 2147483647},
    };
    for (const auto& c : cases) {
        const text::IntReading reading = text::readInteger(c.text);
        EXPECT_EQ(reading.ok, c.ok) << "[" << c.text << "]";
        if (c.ok) {
            EXPECT_EQ(reading.value, c.value) << "[" << c.text << "]";
        }
    }
}

}  // namespace
