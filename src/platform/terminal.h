// The real terminal behind the video buffer and the keyboard. In test mode
// none of this touches a terminal.
#pragma once

#include <string_view>

namespace platform {

// Raw mode and the signal handlers that give the terminal back on every
// way out. Called once by the console layer's start.
void startTerminal();

// Writes to the terminal what changed in the video buffer since the last
// present, and the cursor's place, shape and visibility, in one write.
void presentScreen();

// A BEL byte after the changes presented so far.
void writeBell();

// The terminal's former settings and its own cursor shape back, unread
// keys thrown away. Safe to call more than once, and from a signal handler.
void giveTerminalBack();

// Whether a terminal is in use (false in test mode and without a tty).
bool terminalActive();

}  // namespace platform
