// The PC's character set (code page 437) as the terminal draws it: each
// byte's glyph in Unicode, an ASCII look-alike for terminals without UTF-8,
// and the way back from a typed character to its byte.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// The glyph of a byte; 0 is a space like 32.
char32_t glyphOf(std::uint8_t c);

// A printable ASCII character that looks like the glyph.
char asciiLookAlike(std::uint8_t c);

// The byte 128-255 whose glyph is codePoint, or -1; characters below 128
// are their own bytes and are not looked up here.
int upperByteOf(char32_t codePoint);

// Writes codePoint as UTF-8 into out (room for 4 bytes); gives the length.
std::size_t encodeUtf8(char32_t codePoint, char* out);

}  // namespace platform
