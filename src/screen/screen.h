// The text screen: character/attribute cells, 80 columns by the terminal's
// height, in the adapter's video memory, found through screenBase, and the
// three cell writers.
#pragma once

#include <cstdint>

#include "text/bounded_text.h"

namespace screen {

extern std::uint16_t videoSegment;
extern std::uint16_t screenSegment;
extern std::uint16_t screenOffset;
extern bool monochromeDisplay;

void initScreen();
std::uint8_t currentVideoMode();
std::uint16_t cellOffset(std::uint8_t column, std::uint8_t row);

// The first byte of the screen: cell (1, 1).
std::uint8_t* screenBase();

void putText(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, const text::Text<>& text);
void putChars(std::uint8_t column, std::uint8_t row, const text::Text<>& text);
void putAttribute(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, std::uint16_t count);

}  // namespace screen
