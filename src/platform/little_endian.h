// Numbers stored low byte first, as the PC keeps them in memory and in
// its files: the bytes 34 12 are the word 0x1234.
#pragma once

#include <cstdint>

namespace platform {

inline std::uint16_t wordAt(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

inline std::uint32_t doubleWordAt(const std::uint8_t* bytes) {
    return wordAt(bytes) | (static_cast<std::uint32_t>(wordAt(bytes + 2)) << 16);
}

}  // namespace platform
