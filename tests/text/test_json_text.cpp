#include "text/json_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

TEST(JsonText, QuotesEveryByteAsPlainAsciiThatReadsBackAsItsCharacter) {
    struct Case {
        // A view keeps its length, so the case starting with a NUL byte isn't cut to empty.
        std::string_view value;
        const char* json;
    };
    using namespace std::string_view_literals;
    const Case cases[] = {
        {"", "\"\""},
        {"2:280/1.5", "\"2:280/1.5\""},
        {"say \"hi\"", "\"say \\\"hi\\\"\""},
        {"C:\\PV", "\"C:\\\\PV\""},
        {"a\nb\tc\r", "\"a\\u000ab\\u0009c\\u000d\""},
        {"\0\x1f\x7f"sv, "\"\\u0000\\u001f\\u007f\""},
        // Bytes of the code page: their characters, not the bytes as Latin-1.
        {"\x80\x81\xe1", "\"\\u00c7\\u00fc\\u00df\""},
        {"\xb0\xdb\xff", "\"\\u2591\\u2588\\u00a0\""},
    };
    for (const Case& c : cases) {
        // Starting non-empty proves the call appends and keeps what was there.
        std::string out = "x";
        text::appendJsonString(out, c.value);
        EXPECT_EQ(out, std::string("x") + c.json) << c.json;
    }
}

}  // namespace
