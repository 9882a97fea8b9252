// The PC's codes for keys and control characters, named once for every
// layer. A key reads as its character; an extended key reads as 0 and
// then, on the next read, its scan code: F3 is 0 then 0x3D.
#pragma once

#include <cstdint>

namespace platform {

// Control characters: what the console does when one is written.
namespace controlChar {
inline constexpr std::uint8_t bell = 7;             // rings
inline constexpr std::uint8_t backspace = 8;        // one column back
inline constexpr std::uint8_t lineFeed = 10;        // one row down
inline constexpr std::uint8_t carriageReturn = 13;  // to the first column
}  // namespace controlChar

// The characters of keys.
namespace keyCode {
inline constexpr std::uint8_t extended = 0;  // its scan code comes next
inline constexpr std::uint8_t ctrlC = 3;     // also what Ctrl-Break leaves behind
inline constexpr std::uint8_t backspace = controlChar::backspace;
inline constexpr std::uint8_t tab = 9;
inline constexpr std::uint8_t ctrlEnter = controlChar::lineFeed;
inline constexpr std::uint8_t enter = controlChar::carriageReturn;
inline constexpr std::uint8_t ctrlY = 25;
inline constexpr std::uint8_t ctrlZ = 26;
inline constexpr std::uint8_t escape = 27;
}  // namespace keyCode

// The scan codes of the extended keys the system knows.
namespace scanCode {
inline constexpr std::uint8_t f1 = 0x3B;  // F2 to F10 follow it
inline constexpr std::uint8_t f2 = 0x3C;
inline constexpr std::uint8_t f3 = 0x3D;
inline constexpr std::uint8_t f4 = 0x3E;
inline constexpr std::uint8_t f10 = 0x44;
inline constexpr std::uint8_t home = 0x47;
inline constexpr std::uint8_t up = 0x48;
inline constexpr std::uint8_t pageUp = 0x49;
inline constexpr std::uint8_t left = 0x4B;
inline constexpr std::uint8_t right = 0x4D;
inline constexpr std::uint8_t end = 0x4F;
inline constexpr std::uint8_t down = 0x50;
inline constexpr std::uint8_t pageDown = 0x51;
inline constexpr std::uint8_t insert = 0x52;
inline constexpr std::uint8_t del = 0x53;
inline constexpr std::uint8_t ctrlEnd = 0x75;
}  // namespace scanCode

}  // namespace platform
