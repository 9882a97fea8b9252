// The console layer: keys, console output at the cursor in the console
// attribute, Ctrl-Break, and the three cursor shapes.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/process.h"
#include "text/bounded_text.h"

namespace screen {

using platform::ctrlBreakExitCode;

extern std::uint8_t consoleAttribute;

// The console layer's start: the terminal, the video mode, the console
// attribute from the cell under the cursor.
void initConsole();

void clearConsole();
void setConsoleForeground(std::uint8_t colour);
void placeCursor(std::uint8_t column, std::uint8_t row);
std::uint8_t consoleColumn();
std::uint8_t consoleRow();

// Console output at the cursor; the control characters ring the bell or move.
void consoleWriteChar(std::uint8_t c);
void consoleWrite(std::string_view text);
void consoleLineEnd();
void consoleWriteLine(std::string_view text);

std::uint8_t nextKey();
bool keyWaiting();

void normalCursor();
void insertCursor();
void hideCursor();

}  // namespace screen
