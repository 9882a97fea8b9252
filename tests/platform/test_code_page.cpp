// Names between the code page and the locale's encoding.
#include "platform/code_page.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "support/locale_setting.h"

namespace {

// Tables of byte strings are run through the name conversions and compared byte for byte. NameCase
// rows serve codePageToUtf8 and utf8ToCodePage, which are called with no locale set: first in both
// directions, then only from UTF-8 for malformed input. The last test sets a locale for each row
// and goes through toLocaleEncoding and fromLocaleEncoding.
struct NameCase {
    const char* what;
    std::string codePage;
    std::string utf8;
};

// Both ways: each side gives the other.
TEST(NameConversion, CodePageAndUtf8GiveEachOtherBack) {
    const NameCase cases[] = {
        {"ASCII", "REPORT.TXT", "REPORT.TXT"},
        {"an accented letter", "caf\x82", "caf\xC3\xA9"},
        {"a frame, Greek and a shade", "\xC9\xE0\xE1\xB0", "\xE2\x95\x94\xCE\xB1\xC3\x9F\xE2\x96\x91"},
        {"the last byte, a no-break space",
         "a\xFF"
         "b",
         "a\xC2\xA0"
         "b"},
        {"control bytes stay bytes", "a\x01\x1F\x7F", "a\x01\x1F\x7F"},
        {"a character outside the code page keeps its UTF-8 bytes", "x\xE2\x82\xAC\x82", "x\xE2\x82\xAC\xC3\xA9"},
        {"a character of four bytes too", "\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},
    };
    for (const NameCase& c : cases) {
        EXPECT_EQ(platform::codePageToUtf8(c.codePage), c.utf8) << c.what;
        EXPECT_EQ(platform::utf8ToCodePage(c.utf8), c.codePage) << c.what;
    }
}

// Bytes that are no UTF-8 come in as themselves.
TEST(NameConversion, BytesThatAreNoUtf8ComeInAsThemselves) {
    const NameCase cases[] = {
        {"a Latin-1 letter", "caf\xE9", "caf\xE9"},
        {"a sequence cut short", "ab\xC3", "ab\xC3"},
        {"a lead byte before ASCII",
         "\xC3"
         "a",
         "\xC3"
         "a"},
        {"an overlong slash", "\xC0\xAF", "\xC0\xAF"},
        // Overlong forms of characters the code page has: e acute in three
        // and four bytes, the light shade in four.
        {"an overlong e acute of three bytes", "\xE0\x83\xA9", "\xE0\x83\xA9"},
        {"an overlong e acute of four bytes", "\xF0\x80\x83\xA9", "\xF0\x80\x83\xA9"},
        {"an overlong light shade of four bytes", "\xF0\x82\x96\x91", "\xF0\x82\x96\x91"},
        {"a surrogate", "\xED\xA0\x80", "\xED\xA0\x80"},
        {"beyond the last code point", "\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"a lone tail byte, then a letter", "\xA9\x82", "\xA9\xC3\xA9"},
    };
    for (const NameCase& c : cases) EXPECT_EQ(platform::utf8ToCodePage(c.utf8), c.codePage) << c.what;
}

// The byte 0x82 goes out as C3 A9 under both spellings of UTF-8 and unchanged under C and POSIX,
// and each result must lead back to 0x82.
TEST(NameConversion, OnlyAUtf8LocaleConverts) {
    struct Case {
        const char* lcAll;
        std::string toSystem;
    };
    const Case cases[] = {
        {"C.UTF-8", "caf\xC3\xA9"},
        {"en_US.utf8", "caf\xC3\xA9"},
        {"C", "caf\x82"},
        {"POSIX", "caf\x82"},
    };
    for (const Case& c : cases) {
        const testing_support::LocaleSetting locale(c.lcAll);
        EXPECT_EQ(platform::toLocaleEncoding("caf\x82"), c.toSystem) << c.lcAll;
        EXPECT_EQ(platform::fromLocaleEncoding(c.toSystem), "caf\x82") << c.lcAll;
    }
}

}  // namespace
