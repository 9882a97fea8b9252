/*
 * Writes one JSON string in a single pass: each byte is copied, copied behind a backslash, or
 * handed to appendUnicodeEscape as a code point.
 */
#include "text/json_text.h"

#include <cstdint>

#include "platform/code_page.h"

namespace text {

namespace {

void appendUnicodeEscape(std::string& out, char32_t codePoint) {
    constexpr char hexDigits[] = "0123456789abcdef";
    out += "\\u";
    for (int shift = 12; shift >= 0; shift -= 4) out += hexDigits[(codePoint >> shift) & 0xF];
}

}  // namespace

void appendJsonString(std::string& out, std::string_view value) {
    out += '"';
    for (const char c : value) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else if (byte >= 0x80) {
            // Every glyph of the code page lies in the Basic Multilingual Plane.
            appendUnicodeEscape(out, platform::glyphOf(byte));
        } else {
            appendUnicodeEscape(out, byte);
        }
    }
    out += '"';
}

}  // namespace text
