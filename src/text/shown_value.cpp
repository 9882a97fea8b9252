/*
 * Walks a value and builds its quoted form, asking printableCharacter in a UTF-8 locale whether
 * the bytes from 128 up form a character to copy whole, and writing as hex what it refuses.
 */
#include "text/shown_value.h"

#include <cstdint>

#include "platform/code_page.h"

namespace text {

namespace {

// The length of the printable UTF-8 character at the front, or 0: a lead,
// its continuation bytes, the shortest form, no surrogate, no control.
std::size_t printableCharacter(std::string_view s) {
    const auto lead = platform::utf8Lead(static_cast<std::uint8_t>(s[0]));
    if (lead.length == 0 || s.size() < lead.length) return 0;
    char32_t codePoint = lead.bits;
    for (std::size_t i = 1; i < lead.length; ++i) {
        const auto byte = static_cast<std::uint8_t>(s[i]);
        if ((byte & 0xC0) != 0x80) return 0;
        codePoint = codePoint << 6 | (byte & 0x3F);
    }
    // Indexed by sequence length: E0 80 AF decodes to 0x2F, below the 0x800 a three-byte form must
    // reach, and is refused as overlong.
    constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < shortest[lead.length] || codePoint > 0x10FFFF) return 0;
    if (codePoint >= 0xD800 && codePoint <= 0xDFFF) return 0;
    if (codePoint <= 0x9F) return 0;  // the second set of controls
    return lead.length;
}

}  // namespace

std::string shownValue(std::string_view value, bool utf8Locale) {
    static const char hex[] = "0123456789ABCDEF";
    std::string shown = "'";
    for (std::size_t i = 0; i < value.size();) {
        const auto byte = static_cast<std::uint8_t>(value[i]);
        // Tested before the printable range, which holds the backslash too; doubling it keeps a
        // literal \x41 in the value apart from an escaped byte.
        if (byte == '\\') {
            shown += "\\\\";
            ++i;
        } else if (byte >= 0x20 && byte < 0x7F) {
            shown += static_cast<char>(byte);
            ++i;
        } else if (const std::size_t length = utf8Locale && byte >= 0x80 ? printableCharacter(value.substr(i)) : 0;
                   length != 0) {
            shown += value.substr(i, length);
            i += length;
        } else {
            // Only one byte is consumed, so a valid character right after a broken sequence is
            // still found.
            shown += "\\x";
            shown += hex[byte >> 4];
            shown += hex[byte & 15];
            ++i;
        }
    }
    return shown + "'";
}

}  // namespace text
