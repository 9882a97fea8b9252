// Keys as the PC's BIOS gave them: an ordinary key is its character, an
// extended key is 0 and then its scan code on the next read.
#pragma once

#include <cstdint>
#include <string_view>

namespace platform {

// Waits for a key; presents the screen first (and again after a resize).
// Ctrl-Break (Ctrl-C typed, or SIGINT) reads as 3. When standard input is
// used up every read gives Escape (27), so a scripted run always ends.
std::uint8_t readKey();

// True when a key (or the scan-code half of an extended key) is waiting,
// or a Ctrl-Break; also once standard input is used up. Presents the
// screen when none is, and may wait a few milliseconds for one so that a
// polling loop does not keep a processor busy.
bool keyWaiting();

// Ctrl-C typed, or SIGINT sent from outside: Ctrl-Break. Reading it clears
// it; a break read as key 3 is not reported again.
bool takeBreakRequest();

// Throws away every key typed but not yet read.
void discardKeys();

// Test mode: the keys that the following reads give, as PC key codes; a 3
// (not after a 0) is Ctrl-Break in its place. The script is the input: once
// it is used up, as with standard input, every read gives 27 and keyWaiting
// is true.
void scriptKeys(std::string_view pcKeyCodes);
void resetKeyboard();

}  // namespace platform
