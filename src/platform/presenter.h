// Turns the video buffer into the bytes that bring a terminal from what it
// shows to what the buffer holds: only the cells that changed, with cursor
// moves between runs and only the colour changes from cell to cell. Pure:
// no terminal is touched here.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/video.h"

namespace platform {

enum class CursorShape : std::uint8_t { underline, block };

struct PresentOptions {
    bool utf8 = true;             // else ASCII look-alikes
    bool colour = true;           // else the monochrome adapter's renditions
    bool brightColours = true;    // SGR 90-97; else bold with 30-37
    bool linuxConsole = false;    // its own cursor-size sequence in place of DECSCUSR
    int columns = screenColumns;  // the terminal's size, 0 when unknown
    int rows = usualScreenRows;
    int screenRows = usualScreenRows;  // the buffer's height
};

// Whether the screen, 80 columns by its height, fits the terminal; a
// terminal of unknown size is taken to be large enough. A smaller one
// shows the size notice instead.
bool screenFits(const PresentOptions& options);

// "pvtally needs 80 x 24; this terminal is W x H": the smallest screen.
std::string sizeNoticeText(int columns, int rows);

// Where the console cursor stands and how it looks.
struct CursorView {
    int column = 1;
    int row = 1;
    bool visible = true;
    CursorShape shape = CursorShape::underline;
};

// What the terminal shows, as far as the presenter has put it there.
struct TerminalView {
    bool known = false;                // false: nothing is assumed, the next present repaints all, cursor look too
    int screenRows = usualScreenRows;  // the height of the screen that cells hold
    std::array<std::uint8_t, mostVideoBytes> cells{};
    bool cursorPlaceKnown = false;
    int cursorColumn = 1;
    int cursorRow = 1;
    bool visibilityKnown = false;
    bool cursorVisible = true;
    bool shapeKnown = false;
    CursorShape shape = CursorShape::underline;
    // The size the notice stands for while the screen does not fit; 0 while
    // the screen is shown.
    int noticeColumns = 0;
    int noticeRows = 0;
};

// The cursor as the BIOS scan lines describe it: 6-7 an underline, 4-7 a
// block, a start line below the cell no cursor.
CursorView cursorViewOf(int column, int row, const CursorType& type);

// Appends to out what brings the terminal from view to buffer and cursor,
// and updates view to match. Nothing is appended when nothing changed. On
// a terminal too small for the screen the notice stands there alone, in
// the terminal's own colours, centred, broken between words where it is
// wider than the terminal, with the cursor at the start of the row below;
// once the terminal is large enough the screen comes back whole.
void presentChanges(TerminalView& view, const std::uint8_t* buffer, const CursorView& cursor,
                    const PresentOptions& options, std::string& out);

// The sequences that give the terminal its own cursor shape back.
const char* defaultCursorShapeSequence(bool linuxConsole);

// The buffer of rows rows as plain text for output that is not a terminal:
// one line a row, trailing blanks trimmed, trailing empty rows dropped.
// Writes at most capacity bytes into out and gives the count; uses no
// allocation, so a signal handler may call it.
inline constexpr std::size_t plainTextCapacity = mostScreenRows * (screenColumns * 3 + 1);
std::size_t plainTextOf(const std::uint8_t* buffer, int rows, bool utf8, char* out, std::size_t capacity);

}  // namespace platform
