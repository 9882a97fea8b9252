// Video memory and the video BIOS as this platform gives them: one
// 80 x 25 buffer of character/attribute cells that the terminal shows,
// the video mode, the cursor's scan lines and its place.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int screenColumns = 80;
inline constexpr int screenRows = 25;
inline constexpr int bytesPerCell = 2;  // the character, then its attribute
inline constexpr int bytesPerRow = screenColumns * bytesPerCell;
inline constexpr int videoBytes = screenRows * bytesPerRow;

// Where in the buffer the cell at a column and row (from 1) begins: the
// cell at column 3 of row 2 begins at byte 164.
inline constexpr int cellOffset(int column, int row) { return (row - 1) * bytesPerRow + (column - 1) * bytesPerCell; }

inline constexpr std::uint16_t monochromeSegment = 0xB000;
inline constexpr std::uint16_t colourSegment = 0xB800;

// Both adapter segments lead to the one buffer; the offset is within it.
std::uint8_t* videoMemory(std::uint16_t segment);

// 7 (monochrome) when NO_COLOR is set and not empty or the terminal shows
// no colours; 3 otherwise. startTerminal sets it once, by the terminal's
// traits; in test mode it is what setVideoMode last made it, 3 at first.
std::uint8_t biosVideoMode();
void setVideoMode(std::uint8_t mode);

struct CursorType {
    std::uint8_t startLine = 6;
    std::uint8_t endLine = 7;
};
void setBiosCursorType(std::uint8_t startLine, std::uint8_t endLine);
CursorType biosCursorType();
bool cursorHidden(const CursorType& type);  // start line below the cell

// Where the terminal's cursor stands, 1-based.
void setCursorPosition(int column, int row);
int cursorColumn();
int cursorRow();

// Resets the buffer to spaces in attribute 7 and the cursor to (1, 1).
void resetVideo();

}  // namespace platform
