// Pure functions on bounded texts: padding, parts, case, words,
// repetition, trimming, replacement and text to integer.
#pragma once

#include <cstdint>

#include "text/bounded_text.h"

namespace text {

Text<> padRight(const Text<>& text, std::uint8_t width);
Text<> padLeft(const Text<>& text, std::uint8_t width);
Text<> leftPart(std::uint8_t width, const Text<>& text);
Text<> rightPart(std::uint8_t width, const Text<>& text);
Text<> upperCase(const Text<>& text);
std::uint8_t wordStart(std::uint8_t start, std::uint8_t n, const Text<>& text);
Text<> extractWords(std::uint8_t first, std::uint8_t count, const Text<>& text);
Text<> repeatChar(std::uint8_t count, std::uint8_t ch);
Text<> trimChar(char mode, std::uint8_t ch, const Text<>& text);
Text<> replaceChar(std::uint8_t find, std::uint8_t replacement, const Text<>& text);
std::int16_t textToInt(const Text<>& text);

// The full reading behind textToInt: whether the text has the number syntax
// and lies in range, and its value before it is cut to 16 bits. Node
// addresses need to tell a malformed part from a written 0.
struct IntReading {
    bool ok = false;
    std::int64_t value = 0;
};
IntReading readInteger(const Text<>& text);

}  // namespace text
