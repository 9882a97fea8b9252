// Video memory and the video BIOS as this platform gives them: one
// buffer of character/attribute cells, 80 columns by the terminal's height,
// that the terminal shows, the video mode, the cursor's scan lines and its
// place.
#pragma once

#include <cstdint>

namespace platform {

inline constexpr int screenColumns = 80;
inline constexpr int bytesPerCell = 2;  // the character, then its attribute
inline constexpr int bytesPerRow = screenColumns * bytesPerCell;

// The screen is as high as the terminal, between these; 25 rows where the
// terminal's height is unknown, and in test mode until a test sets another.
inline constexpr int usualScreenRows = 25;
inline constexpr int fewestScreenRows = 24;
inline constexpr int mostScreenRows = 200;
inline constexpr int usualVideoBytes = usualScreenRows * bytesPerRow;
inline constexpr int mostVideoBytes = mostScreenRows * bytesPerRow;

int screenRows();
int videoBytes();  // screenRows() rows of bytesPerRow
// The buffer's height from now on; a height out of bounds is brought within
// them. Cells keep their offsets: the rows below a smaller height are left
// as they are, and those that a larger height adds hold what they last held.
void setScreenRows(int rows);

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

// Resets the buffer to spaces in attribute 7, its height to 25 rows and
// the cursor to (1, 1).
void resetVideo();

}  // namespace platform
