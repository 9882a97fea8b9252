#include "windows/saved_areas.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <new>

#include "platform/key_codes.h"
#include "platform/little_endian.h"
#include "platform/process.h"
#include "platform/video.h"
#include "screen/console.h"
#include "screen/screen.h"

namespace windows {

namespace {

using platform::bytesPerCell;

SavedArea savedAreas[maxSavedAreas];
int stackHeight = 0;

int rectangleWidth(const SavedArea& area) { return area.right - area.left + 1; }
int rectangleHeight(const SavedArea& area) { return area.bottom - area.top + 1; }

// Corners off the screen are pulled onto it, so no copy ever reaches past
// the screen's cells; a rectangle that is left with no cells copies none.
SavedArea clippedToScreen(int left, int top, int right, int bottom) {
    SavedArea area;
    area.left = static_cast<std::uint8_t>(std::max(left, 1));
    area.top = static_cast<std::uint8_t>(std::max(top, 1));
    area.right = static_cast<std::uint8_t>(std::min(right, platform::screenColumns));
    area.bottom = static_cast<std::uint8_t>(std::min(bottom, platform::screenRows()));
    return area;
}

bool hasCells(const SavedArea& area) { return area.left <= area.right && area.top <= area.bottom; }

std::uint8_t* cellAddress(std::uint16_t screenPosition) { return screen::screenBase() + screenPosition; }

// A cell is the character byte then the attribute byte, the same bytes as
// a 16-bit value with the character low, so whole runs copy as bytes.
void readScreenCells(std::uint16_t screenPosition, std::uint8_t* buffer, int count) {
    std::memcpy(buffer, cellAddress(screenPosition), static_cast<std::size_t>(count) * bytesPerCell);
}

void writeScreenCells(const std::uint8_t* buffer, std::uint16_t screenPosition, int count) {
    std::memcpy(cellAddress(screenPosition), buffer, static_cast<std::size_t>(count) * bytesPerCell);
}

void reportOnConsole(bool withBell, std::string_view message) {
    if (withBell) screen::consoleWriteChar(platform::controlChar::bell);
    screen::consoleWrite(message);
    screen::consoleLineEnd();
}

void dropTop() {
    SavedArea& top = savedAreas[stackHeight - 1];
    delete[] top.cells;
    top = SavedArea{};
    --stackHeight;
}

bool onScreen(int column, int row) {
    return column >= 1 && column <= platform::screenColumns && row >= 1 && row <= platform::screenRows();
}

}  // namespace

std::size_t copySize(const SavedArea& area) {
    if (!hasCells(area)) return 0;
    return static_cast<std::size_t>(rectangleWidth(area)) * static_cast<std::size_t>(rectangleHeight(area)) *
           bytesPerCell;
}

void copyScreenToBuffer(const SavedArea& area, std::uint8_t* buffer) {
    const int width = rectangleWidth(area);
    for (int row = area.top; row <= area.bottom; ++row) {
        std::uint8_t* rowStart = buffer + static_cast<std::size_t>((row - area.top) * width) * bytesPerCell;
        readScreenCells(screen::cellOffset(area.left, static_cast<std::uint8_t>(row)), rowStart, width);
    }
}

void copyBufferToScreen(const SavedArea& area, const std::uint8_t* buffer) {
    const int width = rectangleWidth(area);
    for (int row = area.top; row <= area.bottom; ++row) {
        const std::uint8_t* rowStart = buffer + static_cast<std::size_t>((row - area.top) * width) * bytesPerCell;
        writeScreenCells(rowStart, screen::cellOffset(area.left, static_cast<std::uint8_t>(row)), width);
    }
}

void initSavedAreas() {
    while (stackHeight > 0) dropTop();
}

int savedAreaCount() { return stackHeight; }

void saveArea(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom) {
    if (stackHeight == maxSavedAreas) {
        reportOnConsole(true, "max windows exceeded");
        return;
    }
    // Memory is asked for before it is taken: the entry's record counts
    // against the largest free block first, then the copy of its cells.
    if (platform::largestFreeBlock() < sizeof(SavedArea)) {
        reportOnConsole(true, "no memory available");
        return;
    }
    SavedArea area = clippedToScreen(left, top, right, bottom);
    const std::size_t size = copySize(area);
    if (platform::largestFreeBlock() < size) {
        reportOnConsole(false, "no memory available");
        return;
    }
    if (size > 0) {
        area.cells = new (std::nothrow) std::uint8_t[size];
        if (area.cells == nullptr) {
            reportOnConsole(false, "no memory available");
            return;
        }
        copyScreenToBuffer(area, area.cells);
    }
    // A rectangle with no cells on the screen still takes its place on the
    // stack, so the restore that pairs with it pops this entry and no other.
    savedAreas[stackHeight++] = area;
}

void restoreArea() {
    if (stackHeight == 0) return;
    const SavedArea& top = savedAreas[stackHeight - 1];
    if (top.cells != nullptr) copyBufferToScreen(top, top.cells);
    dropTop();
}

void saveAndDrawBox(std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom, std::uint8_t fg,
                    std::uint8_t bg, screen::FrameStyle style) {
    saveArea(left, top, right, bottom);
    // The box is drawn whether or not the save succeeded; only the part that
    // lies on the screen, and only when it is wide enough for a frame.
    const SavedArea box = clippedToScreen(left, top, right, bottom);
    if (box.left < box.right && box.top <= box.bottom) {
        screen::frameBox(box.left, box.top, box.right, box.bottom, fg, bg, style);
    }
}

SavedArea savedAreaAt(int depth) {
    if (depth < 0 || depth >= stackHeight) return SavedArea{};
    return savedAreas[stackHeight - 1 - depth];
}

void showSavedArea(int depth) {
    if (depth < 0 || depth >= stackHeight) return;
    const SavedArea& area = savedAreas[stackHeight - 1 - depth];
    if (area.cells != nullptr) copyBufferToScreen(area, area.cells);
}

void retakeSavedArea(int depth) {
    if (depth < 0 || depth >= stackHeight) return;
    const SavedArea& area = savedAreas[stackHeight - 1 - depth];
    if (area.cells != nullptr) copyScreenToBuffer(area, area.cells);
}

// Before the screen's buffer takes its new height: the corners are still
// those of the old one. A copy that cannot be made anew is dropped, as a
// save that found no memory; its restore then gives nothing back.
void stretchSavedAreas(const screen::RowStretch& stretch) {
    for (int i = 0; i < stackHeight; ++i) {
        SavedArea& area = savedAreas[i];
        if (area.cells == nullptr || area.bottom <= stretch.band + std::min(stretch.delta, 0)) continue;
        SavedArea moved = area;
        moved.top = static_cast<std::uint8_t>(stretch.movedRow(area.top));
        moved.bottom = static_cast<std::uint8_t>(stretch.movedRow(area.bottom));
        moved.cells = new (std::nothrow) std::uint8_t[copySize(moved)];
        if (moved.cells != nullptr) {
            const std::size_t rowBytes = static_cast<std::size_t>(rectangleWidth(area)) * bytesPerCell;
            for (int row = moved.top; row <= moved.bottom; ++row) {
                const int source =
                    std::clamp(stretch.sourceRow(row), static_cast<int>(area.top), static_cast<int>(area.bottom));
                std::memcpy(moved.cells + static_cast<std::size_t>(row - moved.top) * rowBytes,
                            area.cells + static_cast<std::size_t>(source - area.top) * rowBytes, rowBytes);
            }
        }
        delete[] area.cells;
        area = moved;
    }
}

std::uint16_t readCell(std::uint8_t column, std::uint8_t row) {
    if (!onScreen(column, row)) return 0;  // nothing lies off the screen
    std::uint8_t cell[bytesPerCell];
    readScreenCells(screen::cellOffset(column, row), cell, 1);
    return platform::wordAt(cell);
}

std::uint8_t charAt(std::uint8_t column, std::uint8_t row) {
    return static_cast<std::uint8_t>(readCell(column, row) & 0xFF);
}

std::uint8_t attributeAt(std::uint8_t column, std::uint8_t row) {
    return static_cast<std::uint8_t>(readCell(column, row) >> 8);
}

}  // namespace windows
