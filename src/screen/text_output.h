// Text at a position in a pair of colours, coloured and filled boxes, and
// frames in five styles.
#pragma once

#include <cstdint>

#include "text/bounded_text.h"

namespace screen {

// The five styles by name; any other value draws its low byte all round.
using FrameStyle = std::uint16_t;
inline constexpr FrameStyle blankFrame = 0;
inline constexpr FrameStyle singleFrame = 1;
inline constexpr FrameStyle doubleFrame = 2;
inline constexpr FrameStyle singleAcrossDoubleDownFrame = 3;
inline constexpr FrameStyle doubleAcrossSingleDownFrame = 4;

// The 16 text colours, for a foreground or a background (a background of
// 8 to 15 also sets the blink bit).
namespace colour {
inline constexpr std::uint8_t black = 0;
inline constexpr std::uint8_t blue = 1;
inline constexpr std::uint8_t green = 2;
inline constexpr std::uint8_t cyan = 3;
inline constexpr std::uint8_t red = 4;
inline constexpr std::uint8_t magenta = 5;
inline constexpr std::uint8_t brown = 6;
inline constexpr std::uint8_t lightGrey = 7;
inline constexpr std::uint8_t darkGrey = 8;
inline constexpr std::uint8_t lightBlue = 9;
inline constexpr std::uint8_t lightGreen = 10;
inline constexpr std::uint8_t lightCyan = 11;
inline constexpr std::uint8_t lightRed = 12;
inline constexpr std::uint8_t lightMagenta = 13;
inline constexpr std::uint8_t yellow = 14;
inline constexpr std::uint8_t white = 15;
}  // namespace colour

std::uint8_t makeAttribute(std::uint8_t fg, std::uint8_t bg);
void writeText(std::uint8_t column, std::uint8_t row, std::uint8_t fg, std::uint8_t bg, const text::Text<>& text);
void colourBox(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fg, std::uint8_t bg);
void fillBox(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fg, std::uint8_t bg,
             std::uint8_t ch);
void clearBox(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fg, std::uint8_t bg);
void drawFrame(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fg, std::uint8_t bg,
               FrameStyle style);
void frameBox(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fg, std::uint8_t bg,
              FrameStyle style);

}  // namespace screen
