// Reading the in-memory screen in tests.
#pragma once

#include <cstdint>
#include <string>

#include "platform/video.h"

namespace testing_support {

inline std::uint8_t charAt(int column, int row) {
    return platform::videoMemory(platform::colourSegment)[(row - 1) * 160 + (column - 1) * 2];
}

inline std::uint8_t attributeAt(int column, int row) {
    return platform::videoMemory(platform::colourSegment)[(row - 1) * 160 + (column - 1) * 2 + 1];
}

// The characters of columns first..last of a row.
inline std::string rowText(int row, int first = 1, int last = 80) {
    std::string s;
    for (int c = first; c <= last; ++c) s += static_cast<char>(charAt(c, row));
    return s;
}

// A row's text with trailing spaces dropped.
inline std::string trimmedRow(int row) {
    std::string s = rowText(row);
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

}  // namespace testing_support
