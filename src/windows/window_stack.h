// Up to seven overlapping framed windows with titles and shadows, levels
// 0 to 6; the window below the active one shows a dim frame.
#pragma once

#include <array>
#include <cstdint>

#include "platform/video.h"
#include "text/bounded_text.h"

namespace windows {

inline constexpr int windowCount = 7;

struct WindowSlot {
    std::uint8_t left = 0;
    std::uint8_t top = 0;
    std::uint8_t right = 0;
    std::uint8_t bottom = 0;
    text::Text<80> title;
    std::array<std::uint8_t, platform::mostScreenRows + 1> shadowRight1{};  // indexed by row from 1
    std::array<std::uint8_t, platform::mostScreenRows + 1> shadowRight2{};  // indexed by row from 1
    std::array<std::uint8_t, 81> shadowBelow{};                             // indexed by column 1 to 80
    bool isOpen = false;
};

extern std::array<WindowSlot, windowCount> windowSlots;
extern std::uint8_t inactiveFrameColour;
extern std::uint8_t highlightForeground;
extern std::uint8_t highlightBackground;

void initWindowStack();

// The screen from now on toRows high, the rows added or taken at row band
// (screen::RowStretch): the screen's cells, the saved areas, and the open
// windows' bottom edges and shadows all move with its bottom.
void stretchWindows(int toRows, int band);

// Runs draw as if the open windows above level were not there: what it
// draws goes under them, and they stand over it again afterwards, their
// shadows cast anew.
void drawBeneath(std::uint8_t level, void (*draw)(void* context), void* context);
void openWindow(std::uint8_t n);
void closeWindow(std::uint8_t n);

}  // namespace windows
