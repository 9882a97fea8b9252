// The real terminal behind the video buffer and the keyboard. In test mode
// none of this touches a terminal.
#pragma once

#include <string_view>

namespace platform {

// Raw mode and the signal handlers that give the terminal back on every
// way out; sets the video mode by what the terminal can show. Called once
// by the console layer's start, never in test mode.
void startTerminal();

// Writes to the terminal what changed in the video buffer since the last
// present, and the cursor's place, shape and visibility, in one write.
// After a resize or a continue from a stop everything is written again.
void presentScreen();

// The screen takes the terminal's height, from 24 to 200 rows: at the
// start, and at the first present after a resize, where a hook set here
// lays it out again from fromRows to toRows and sets the video buffer's
// height (setScreenRows); without one the buffer only takes the new height.
// A terminal below 24 rows keeps the screen's height and shows the notice.
using ScreenHeightHook = void (*)(int fromRows, int toRows);
void setScreenHeightHook(ScreenHeightHook hook);

// While set, every end of the program (a stop, an error stop, Ctrl-Break,
// an ending signal) leaves the cursor on a line of its own below the
// screen, so that the shell's next line never lands on it; unset, the
// cursor stays where the console's cursor stands.
void setEndBelowScreen(bool below);

// A bell, heard in its place among the screen's changes: a BEL byte after
// the changes presented so far.
void ringBell();
int bellCount();  // bells rung since the start or resetBellCount, for tests
void resetBellCount();

// The terminal's former settings and its own cursor shape back, unread
// keys thrown away. When standard output is not a terminal, the screen is
// written there once as plain text instead. Safe to call more than once,
// and from a signal handler.
void giveTerminalBack();

// Run by the handler of a signal that ends the process, once the terminal
// is given back and before the signal ends it; must be async-signal-safe.
// Setting it catches those signals even where no terminal is started (a
// report without the screen), SIGINT among them there.
using EndingSignalHook = void (*)();
void setEndingSignalHook(EndingSignalHook hook);

// The screen is not written as text at the end after all: the output that
// is no terminal leads to a file the run must never write.
void withholdScreenText();

// While held, no end writes the screen as text, an ending signal's
// neither: standard output is a file not yet known to be no input
// (holdStandardStreams, standard_output.h). Released, the end writes it as ever.
void holdScreenText();
void releaseScreenText();

// The signals from outside that end the program, SIGINT among them, wait
// while held and arrive once released; a fault, a closed pipe or the
// file-size limit does not wait.
void holdSignalsFromOutside();
void releaseSignalsFromOutside();

// Why the last screen, written as text to an output that is no terminal,
// could not be written whole (an errno); 0 when it was.
int screenTextWriteError();

// Whether a terminal is in use (false in test mode and without a tty).
bool terminalActive();

// Ctrl-Z: the program's job stops as at a terminal's own Ctrl-Z, the
// terminal given back first as for a stop from outside; once continued,
// raw mode comes back and the next present draws the screen whole. Does
// nothing without keys from a terminal or where stops are ignored (no job
// control), as a shell without it ignores Ctrl-Z.
void suspendProgram();

// The terminal is too small for the screen and shows the size notice in
// its place: keys typed there, but Escape and Ctrl-Break, are let go
// unread, so that nothing changes unseen.
bool screenHiddenBySize();

// For the keyboard.
// Keys come from standard input: startTerminal ran.
bool keysFromInput();
bool inputIsTerminal();
bool inputIsUtf8();
// Readable when a signal asks for attention (resize, continue, SIGINT); -1
// before startTerminal.
int signalWakeDescriptor();
void clearSignalWakes();
// SIGINT arrived since the last call.
bool takeInterruptSignal();

}  // namespace platform
