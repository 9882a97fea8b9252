// Keys as the keyboard gives them, for scripting keys and for expected
// decoder output. Written out here apart from the program's own names, so
// that a wrong code in the program shows as a failing test.
#pragma once

#include <cstdint>
#include <string>

namespace testing_support {

namespace scanCode {
inline constexpr std::uint8_t f1 = 0x3B;
inline constexpr std::uint8_t f3 = 0x3D;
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

// An extended key: 0, then its scan code.
inline std::string extendedKey(std::uint8_t scan) { return std::string{'\0', static_cast<char>(scan)}; }

namespace keys {
inline const std::string f1 = extendedKey(scanCode::f1);
inline const std::string f3 = extendedKey(scanCode::f3);
inline const std::string home = extendedKey(scanCode::home);
inline const std::string up = extendedKey(scanCode::up);
inline const std::string pageUp = extendedKey(scanCode::pageUp);
inline const std::string left = extendedKey(scanCode::left);
inline const std::string right = extendedKey(scanCode::right);
inline const std::string end = extendedKey(scanCode::end);
inline const std::string down = extendedKey(scanCode::down);
inline const std::string pageDown = extendedKey(scanCode::pageDown);
inline const std::string ins = extendedKey(scanCode::insert);
inline const std::string del = extendedKey(scanCode::del);
inline const std::string ctrlEnd = extendedKey(scanCode::ctrlEnd);
inline const std::string enter = "\r";
inline const std::string escape = "\x1b";
inline const std::string backspace = "\b";
inline const std::string tab = "\t";
inline const std::string ctrlEnter = "\n";
inline const std::string ctrlY = "\x19";
inline const std::string ctrlZ = "\x1a";
}  // namespace keys

}  // namespace testing_support
