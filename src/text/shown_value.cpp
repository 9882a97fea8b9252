#include "text/shown_value.h"

#include "platform/code_page.h"

namespace text {

std::string shownValue(std::string_view value, bool utf8Locale) {
    // A backslash doubled first, so that one the value holds is never read
    // as the start of an escape.
    std::string doubled;
    for (const char c : value) {
        if (c == '\\') doubled += '\\';
        doubled += c;
    }
    return "'" + platform::escapedForMessage(doubled, utf8Locale) + "'";
}

}  // namespace text
