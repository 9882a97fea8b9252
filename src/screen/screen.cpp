#include "screen/screen.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

int RowStretch::movedRow(int row) const {
    if (delta >= 0) return row <= band ? row : row + delta;
    const int kept = band + delta;  // the last row above the ones that go
    if (row <= kept) return row;
    return row <= band ? kept : row + delta;
}

int RowStretch::sourceRow(int row) const {
    if (delta >= 0) {
        if (row <= band) return row;
        return row <= band + delta ? band : row - delta;
    }
    return row <= band + delta ? row : row - delta;
}

void stretchScreen(const RowStretch& stretch) {
    const int fromRows = platform::screenRows();
    const int toRows = fromRows + stretch.delta;
    std::uint8_t* cells = platform::videoMemory(screenSegment == 0 ? platform::colourSegment : screenSegment);
    const std::vector<std::uint8_t> before(cells, cells + platform::videoBytes());
    platform::setScreenRows(toRows);
    for (int row = 1; row <= platform::screenRows(); ++row) {
        const int source = std::min(std::max(stretch.sourceRow(row), 1), fromRows);
        std::memcpy(cells + platform::cellOffset(1, row), before.data() + platform::cellOffset(1, source),
                    platform::bytesPerRow);
    }
    const int cursorRow = std::min(stretch.movedRow(platform::cursorRow()), platform::screenRows());
    platform::setCursorPosition(platform::cursorColumn(), cursorRow);
}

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
    // The sum wraps to 16 bits: with screenOffset 0, column 0 of row 1 gives -2, stored as 65534,
    // for which cellsThatFit allows no cells.
    return static_cast<std::uint16_t>(screenOffset + platform::cellOffset(column, row));
}

std::uint8_t* screenBase() { return platform::videoMemory(screenSegment) + screenOffset; }

void putText(std::uint8_t column, std::uint8_t row, std::uint8_t attribute, const text::Text<>& text) {
    std::uint16_t offset = cellOffset(column, row);
    // The offset already includes screenOffset, so it is added to the segment's start and not to
    // screenBase.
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
