// The start-up that every windows test runs, and direct looks at the
// screen buffer that do not go through the code under test.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "windows/saved_areas.h"
#include "windows/window_stack.h"

namespace testing_support {

using Screen = std::array<std::uint8_t, platform::mostVideoBytes>;

inline std::uint8_t* cells() { return platform::videoMemory(platform::colourSegment); }

inline int offsetOf(int column, int row) { return (row - 1) * platform::bytesPerRow + (column - 1) * 2; }
inline std::uint8_t charOf(int column, int row) { return cells()[offsetOf(column, row)]; }
inline std::uint8_t attrOf(int column, int row) { return cells()[offsetOf(column, row) + 1]; }

inline Screen snapshot() {
    Screen s{};
    std::copy(cells(), cells() + platform::videoBytes(), s.begin());
    return s;
}
inline std::uint8_t charIn(const Screen& s, int column, int row) {
    return s[static_cast<std::size_t>(offsetOf(column, row))];
}
inline std::uint8_t attrIn(const Screen& s, int column, int row) {
    return s[static_cast<std::size_t>(offsetOf(column, row) + 1)];
}

// Every cell different from its neighbours, in character and attribute, and
// no blink bit, so that a cell put back in the wrong place shows.
inline void paintPattern(int seed = 0) {
    for (int row = 1; row <= platform::screenRows(); ++row) {
        for (int column = 1; column <= platform::screenColumns; ++column) {
            cells()[offsetOf(column, row)] = static_cast<std::uint8_t>(33 + (column * 7 + row * 3 + seed) % 90);
            cells()[offsetOf(column, row) + 1] = static_cast<std::uint8_t>((column + row * 5 + seed) % 0x80);
        }
    }
}

// The text written from (column, row) onwards.
inline std::string textAt(int column, int row, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) s += static_cast<char>(charOf(column + i, row));
    return s;
}

class WindowsTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        screen::initConsole();
        screen::initScreen();
        windows::initSavedAreas();
        windows::initWindowStack();
    }
    void TearDown() override { windows::initSavedAreas(); }
};

}  // namespace testing_support
