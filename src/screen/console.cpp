#include "screen/console.h"

#include <cstring>

#include "platform/key_codes.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "screen/screen.h"

namespace screen {

std::uint8_t consoleAttribute = 7;

namespace {

constexpr int columns = platform::screenColumns;

bool scanCodeNext = false;  // the last key read was the 0 of an extended key
bool breaking = false;

// screenSegment is 0 until initScreen has run; the colour segment stands in, so console output
// works before then.
std::uint8_t* cells() { return platform::videoMemory(screenSegment == 0 ? platform::colourSegment : screenSegment); }

void scrollUp() {
    const int rows = platform::screenRows();
    std::uint8_t* screenCells = cells();
    std::memmove(screenCells, screenCells + platform::bytesPerRow, platform::bytesPerRow * (rows - 1));
    std::uint8_t* last = screenCells + platform::bytesPerRow * (rows - 1);
    for (int c = 0; c < columns; ++c) {
        last[2 * c] = ' ';
        last[2 * c + 1] = consoleAttribute;
    }
}

void moveDown() {
    int row = platform::cursorRow() + 1;
    if (row > platform::screenRows()) {
        scrollUp();
        row = platform::screenRows();
    }
    platform::setCursorPosition(platform::cursorColumn(), row);
}

// Ctrl-Break: what was typed is thrown away, "^C" ends the console's
// last line and the program ends with 255.
[[noreturn]] void breakProgram() {
    // Set before any output: the writes below pass through checkBreak, which could otherwise enter
    // this function again.
    breaking = true;
    platform::discardKeys();
    consoleWrite("^C");
    consoleLineEnd();
    platform::endProgram(ctrlBreakExitCode);
}

void checkBreak() {
    if (!breaking && platform::takeBreakRequest()) breakProgram();
}

void writeErrorLine(std::string_view line) {
    breaking = true;  // the program is ending; a late Ctrl-Break changes nothing
    consoleWrite(line);
    consoleLineEnd();
}

}  // namespace

void initConsole() {
    breaking = false;
    scanCodeNext = false;
    if (!platform::inTestMode()) platform::startTerminal();
    platform::setErrorLineWriter(&writeErrorLine);
    // Screen segment is not known yet; both segments reach the same cells.
    std::uint8_t* cell = platform::videoMemory(platform::colourSegment) +
                         platform::cellOffset(platform::cursorColumn(), platform::cursorRow());
    // Bit 7 is dropped, so an attribute of 0x9E under the cursor starts the console with 0x1E.
    consoleAttribute = cell[1] & 0x7F;
}

void clearConsole() {
    std::uint8_t* screenCells = cells();
    for (int i = 0; i < platform::videoBytes(); i += platform::bytesPerCell) {
        screenCells[i] = ' ';
        screenCells[i + 1] = consoleAttribute;
    }
    platform::setCursorPosition(1, 1);
}

void setConsoleForeground(std::uint8_t colour) {
    // Colours from 16 up keep their low four bits and set bit 7. With attribute 0x17, colour 28
    // (0x1C) becomes 0x8C and the result is 0x9C; colour 12 gives 0x1C, since the mask 0x70 below
    // also clears an earlier bit 7.
    if (colour >= 16) colour = static_cast<std::uint8_t>((colour & 0x0F) | 0x80);
    consoleAttribute = static_cast<std::uint8_t>((consoleAttribute & 0x70) | colour);
}

void placeCursor(std::uint8_t column, std::uint8_t row) {
    if (column < 1 || column > columns || row < 1 || row > platform::screenRows()) return;
    platform::setCursorPosition(column, row);
}

std::uint8_t consoleColumn() { return static_cast<std::uint8_t>(platform::cursorColumn()); }
std::uint8_t consoleRow() { return static_cast<std::uint8_t>(platform::cursorRow()); }

void consoleWriteChar(std::uint8_t c) {
    checkBreak();
    int column = platform::cursorColumn();
    int row = platform::cursorRow();
    switch (c) {
        case platform::controlChar::bell: platform::ringBell(); return;
        case platform::controlChar::backspace:
            if (column > 1) platform::setCursorPosition(column - 1, row);
            return;
        case platform::controlChar::lineFeed: moveDown(); return;
        case platform::controlChar::carriageReturn: platform::setCursorPosition(1, row); return;
        default: break;
    }
    std::uint8_t* cell = cells() + platform::cellOffset(column, row);
    cell[0] = c;
    cell[1] = consoleAttribute;
    if (column < columns) {
        platform::setCursorPosition(column + 1, row);
    } else {
        platform::setCursorPosition(1, row);
        moveDown();
    }
}

void consoleWrite(std::string_view text) {
    for (char c : text) consoleWriteChar(static_cast<std::uint8_t>(c));
}

void consoleLineEnd() {
    consoleWriteChar(platform::controlChar::carriageReturn);
    consoleWriteChar(platform::controlChar::lineFeed);
}

void consoleWriteLine(std::string_view text) {
    consoleWrite(text);
    consoleLineEnd();
}

std::uint8_t nextKey() {
    checkBreak();
    std::uint8_t key = platform::readKey();
    // The second byte of an extended key may have the same value as Ctrl-C, so it is not taken for
    // a break.
    if (!scanCodeNext && key == platform::keyCode::ctrlC) breakProgram();
    // True for just the one byte after an extended prefix; a second byte equal to the prefix does
    // not start another pair.
    scanCodeNext = !scanCodeNext && key == platform::keyCode::extended;
    return key;
}

bool keyWaiting() {
    checkBreak();
    return platform::keyWaiting();
}

void normalCursor() { platform::setBiosCursorType(6, 7); }
void insertCursor() { platform::setBiosCursorType(4, 7); }
void hideCursor() { platform::setBiosCursorType(0x16, 0); }

}  // namespace screen
