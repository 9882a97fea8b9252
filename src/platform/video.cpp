#include "platform/video.h"

namespace platform {

namespace {

std::uint8_t buffer[mostVideoBytes];
int rows = usualScreenRows;
std::uint8_t videoMode = 3;
CursorType cursorType;
int column = 1;
int row = 1;

}  // namespace

int screenRows() { return rows; }
int videoBytes() { return rows * bytesPerRow; }

void setScreenRows(int newRows) {
    rows = newRows < fewestScreenRows ? fewestScreenRows : newRows > mostScreenRows ? mostScreenRows : newRows;
}

void resetVideo() {
    rows = usualScreenRows;
    for (int i = 0; i < mostVideoBytes; i += bytesPerCell) {
        buffer[i] = ' ';
        buffer[i + 1] = 7;
    }
    column = 1;
    row = 1;
    cursorType = CursorType{};
}

namespace {
// The buffer is spaces in attribute 7 before anything runs.
[[maybe_unused]] const bool bufferStarted = (resetVideo(), true);
}  // namespace

std::uint8_t* videoMemory(std::uint16_t) { return buffer; }

std::uint8_t biosVideoMode() { return videoMode; }
void setVideoMode(std::uint8_t mode) { videoMode = mode; }

void setBiosCursorType(std::uint8_t startLine, std::uint8_t endLine) {
    cursorType.startLine = startLine;
    cursorType.endLine = endLine;
}

CursorType biosCursorType() { return cursorType; }

// The cell has eight scan lines, 0 to 7.
bool cursorHidden(const CursorType& type) { return type.startLine > 7; }

// Stores the place unchecked; callers keep it within the screen.
void setCursorPosition(int newColumn, int newRow) {
    column = newColumn;
    row = newRow;
}

int cursorColumn() { return column; }
int cursorRow() { return row; }

}  // namespace platform
