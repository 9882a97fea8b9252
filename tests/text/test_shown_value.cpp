#include "text/shown_value.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ShownValues, WriteWhatIsNoTextAsItsBytes) {
    struct Case {
        std::string value;
        bool utf8;
        std::string shown;
    };
    const Case cases[] = {
        {"", true, "''"},
        {"2:280/x", true, "'2:280/x'"},
        {"a b'c", false, "'a b'c'"},
        {"back\\slash", true, "'back\\\\slash'"},
        {"\xFF", true, "'\\xFF'"},
        {"\xFF", false, "'\\xFF'"},
        {"caf\xC3\xA9", true, "'caf\xC3\xA9'"},     // a whole character of the locale
        {"caf\xC3\xA9", false, "'caf\\xC3\\xA9'"},  // no text in the C locale
        {"\xE2\x82\xAC 5", true, "'\xE2\x82\xAC 5'"},
        {"\xF0\x9F\x92\xB0", true, "'\xF0\x9F\x92\xB0'"},
        {"\xC3", true, "'\\xC3'"},  // a lead without its continuation
        {"\xC3(", true, "'\\xC3('"},
        {"\xC0\xAF", true, "'\\xC0\\xAF'"},  // not the shortest form
        {"\xE0\x80\xAF", true, "'\\xE0\\x80\\xAF'"},
        {"\xED\xA0\x80", true, "'\\xED\\xA0\\x80'"},           // a surrogate
        {"\xF4\x90\x80\x80", true, "'\\xF4\\x90\\x80\\x80'"},  // past U+10FFFF
        {"\xC2\x85", true, "'\\xC2\\x85'"},                    // a control of the second set
        {"tab\there", true, "'tab\\x09here'"},
        {std::string("nul\0", 4), true, "'nul\\x00'"},
        {"\x1B[2J", true, "'\\x1B[2J'"},  // no escape reaches the terminal
        {"del\x7F", true, "'del\\x7F'"},
    };
    for (const Case& c : cases) EXPECT_EQ(text::shownValue(c.value, c.utf8), c.shown) << c.shown;
}

}  // namespace
