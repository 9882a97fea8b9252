// A stack of copies of screen rectangles: saved before a box covers them,
// given back when it goes. Also single-cell reads of the screen.
#pragma once

#include <cstddef>
#include <cstdint>

#include "screen/screen.h"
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

// The entry depth places below the top (0 the top): its rectangle, its
// copy put back on the screen while the entry stays, and its copy taken
// again from the screen. For drawing beneath the windows above.
SavedArea savedAreaAt(int depth);
void showSavedArea(int depth);
void retakeSavedArea(int depth);

// A rectangle's cells as a saved area holds them: the bytes they take, and
// their copy from the screen and back.
std::size_t copySize(const SavedArea& area);
void copyScreenToBuffer(const SavedArea& area, std::uint8_t* buffer);
void copyBufferToScreen(const SavedArea& area, const std::uint8_t* buffer);

// Every entry as the screen's rows move (screen::stretchScreen): its
// corners moved and its rows repeated or dropped as the screen's are, in
// a copy sized anew.
void stretchSavedAreas(const screen::RowStretch& stretch);

// Low byte the character, high byte the attribute.
std::uint16_t readCell(std::uint8_t column, std::uint8_t row);
std::uint8_t charAt(std::uint8_t column, std::uint8_t row);
std::uint8_t attributeAt(std::uint8_t column, std::uint8_t row);

}  // namespace windows
