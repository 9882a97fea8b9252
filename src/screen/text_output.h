// Text at a position in a pair of colours, coloured and filled boxes, and
// frames in five styles.
#pragma once

#include <cstdint>

#include "text/bounded_text.h"

namespace screen {

// 0 blank, 1 single, 2 double, 3 single across and double down, 4 double
// across and single down; any other value draws its low byte all round.
using FrameStyle = std::uint16_t;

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
