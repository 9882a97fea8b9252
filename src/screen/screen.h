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

// A change of the screen's height by delta rows, made at one row, band:
// rows down to band stay; a taller screen repeats row band below it, a
// shorter one loses the rows that end with band; the rows below band move
// with the bottom of the screen.
struct RowStretch {
    int band = 0;
    int delta = 0;

    // Where a row comes to stand; a row that goes stands at the row above
    // the ones that go.
    int movedRow(int row) const;
    // Which row a row of the new height shows.
    int sourceRow(int row) const;
};

// The buffer's rows and the cursor moved so, and the buffer at its new
// height.
void stretchScreen(const RowStretch& stretch);

void putText(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, const text::Text<>& text);
void putChars(std::uint8_t column, std::uint8_t row, const text::Text<>& text);
void putAttribute(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, std::uint16_t count);

}  // namespace screen
