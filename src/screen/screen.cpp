#include "screen/screen.h"

#include "platform/video.h"

namespace screen {

std::uint16_t videoSegment = 0;
std::uint16_t screenSegment = 0;
std::uint16_t screenOffset = 0;
bool monochromeDisplay = false;

namespace {

constexpr std::uint8_t monochromeMode = 7;

// A run that would pass the last cell stops there: the buffer ends with
// the screen.
std::size_t cellsThatFit(std::uint16_t offset, std::size_t count) {
    const int bytes = platform::videoBytes();
    if (offset >= bytes) return 0;
    std::size_t room = static_cast<std::size_t>(bytes - offset) / 2;
    return count < room ? count : room;
}

}  // namespace

std::uint8_t currentVideoMode() { return platform::biosVideoMode(); }

void initScreen() {
    if (currentVideoMode() == monochromeMode) {
        videoSegment = platform::monochromeSegment;
        monochromeDisplay = true;
    } else {
        videoSegment = platform::colourSegment;
        monochromeDisplay = false;
    }
    screenSegment = videoSegment;
    screenOffset = 0;
}

std::uint16_t cellOffset(std::uint8_t column, std::uint8_t row) {
    return static_cast<std::uint16_t>(screenOffset + platform::cellOffset(column, row));
}

std::uint8_t* screenBase() { return platform::videoMemory(screenSegment) + screenOffset; }

void putText(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, const text::Text<>& text) {
    std::uint16_t offset = cellOffset(column, row);
    std::uint8_t* cell = platform::videoMemory(screenSegment) + offset;
    std::size_t count = cellsThatFit(offset, text.length());
    for (std::size_t i = 0; i < count; ++i) {
        cell[2 * i] = static_cast<std::uint8_t>(text.data()[i]);
        cell[2 * i + 1] = attribute;
    }
}

void putChars(std::uint8_t column, std::uint8_t row, const text::Text<>& text) {
    std::uint16_t offset = cellOffset(column, row);
    std::uint8_t* cell = platform::videoMemory(screenSegment) + offset;
    std::size_t count = cellsThatFit(offset, text.length());
    for (std::size_t i = 0; i < count; ++i) cell[2 * i] = static_cast<std::uint8_t>(text.data()[i]);
}

void putAttribute(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, std::uint16_t count) {
    std::uint16_t offset = cellOffset(column, row);
    std::uint8_t* cell = platform::videoMemory(screenSegment) + offset;
    std::size_t fitting = cellsThatFit(offset, count);
    for (std::size_t i = 0; i < fitting; ++i) cell[2 * i + 1] = attribute;
}

}  // namespace screen
