// The PC's character set (code page 437) as the terminal draws it: each
// byte's glyph in Unicode, an ASCII look-alike for terminals without UTF-8,
// and the way back from a typed character to its byte; and names between
// the code page and the locale's encoding.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// The glyph of a byte; 0 is a space like 32.
char32_t glyphOf(std::uint8_t c);

// A printable ASCII character that looks like the glyph.
char asciiLookAlike(std::uint8_t c);

// The byte 128-255 whose glyph is codePoint, or -1; characters below 128
// are their own bytes and are not looked up here.
int upperByteOf(char32_t codePoint);

// A UTF-8 lead byte: the bytes of its character and the code point's bits
// it carries; length 0 for a byte that leads no character of two or more.
struct Utf8Lead {
    std::uint8_t length;
    char32_t bits;
};
Utf8Lead utf8Lead(std::uint8_t byte);

// Whether the code point read from a character of length bytes is a
// character: not overlong (no shorter form carries it), no surrogate, not
// beyond U+10FFFF.
bool isUtf8Character(char32_t codePoint, std::size_t length);

// Writes codePoint as UTF-8 into out (room for 4 bytes); gives the length.
std::size_t encodeUtf8(char32_t codePoint, char* out);

// Texts between the code page and UTF-8. Below 128 both are ASCII. What the
// other side cannot hold keeps its bytes: a UTF-8 character outside the code
// page comes in as its UTF-8 bytes and goes out as them again, and a byte
// that is no UTF-8 comes in as itself. (So code-page bytes that happen to
// spell such a character, as a frame corner before a shade may, go out as
// that character.)
std::string codePageToUtf8(std::string_view text);
std::string utf8ToCodePage(std::string_view text);

// Bytes as a message on standard error may show them: every byte that is
// no printable text in the locale's encoding written as \xHH (a control
// byte below 0x20, 0x7F, and from 0x80 a byte of no printable UTF-8
// character where the locale is UTF-8, every one in any other); the rest
// as they are. Nothing a terminal would act on gets through.
std::string escapedForMessage(std::string_view bytes, bool utf8Locale);
// Whether escapedForMessage would change them, told without memory.
bool needsEscapeForMessage(std::string_view bytes, bool utf8Locale);

// Names for the system and from it: converted where the locale is UTF-8,
// the bytes as they are in any other (the C locale among them).
std::string toLocaleEncoding(std::string_view text);
std::string fromLocaleEncoding(std::string_view text);

}  // namespace platform
