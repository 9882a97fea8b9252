// A stack of copies of screen rectangles: saved before a box covers them,
// given back when it goes. Also single-cell reads of the screen.
#pragma once

#include <cstdint>

#include "screen/text_output.h"

namespace windows {

inline constexpr int maxSavedAreas = 8;

struct SavedArea {
    std::uint8_t left = 0;
    std::uint8_t top = 0;
    std::uint8_t right = 0;
    std::uint8_t bottom = 0;
    std::uint8_t* cells = nullptr;  // row by row, character then attribute
};

// Empties the stack (the stack starts empty; tests start afresh with it).
void initSavedAreas();
int savedAreaCount();

void saveArea(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom);
void restoreArea();
void saveAndDrawBox(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom, std::uint8_t fg,
                    std::uint8_t bg, screen::FrameStyle style);

// Low byte the character, high byte the attribute.
std::uint16_t readCell(std::uint8_t column, std::uint8_t row);
std::uint8_t charAt(std::uint8_t column, std::uint8_t row);
std::uint8_t attributeAt(std::uint8_t column, std::uint8_t row);

}  // namespace windows
