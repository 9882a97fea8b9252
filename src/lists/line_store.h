// The report as a singly linked list of lines of at most 75 characters,
// with one spare node at the tail that receives the next line.
#pragma once

#include <cstdint>
#include <string_view>

#include "text/bounded_text.h"

namespace lists {

inline constexpr int lineTextLength = 75;
inline constexpr std::size_t minimumFreeBlock = 500;  // strictly more is needed to store a line

using LineText = text::Text<lineTextLength>;

struct LineNode {
    LineText text;
    LineNode* next = nullptr;
};

void initLineStore();
void appendLine(const text::Text<>& line);
// Line index counted from 1; 0 gives line 1; beyond lineCount an empty text.
LineText getLine(std::uint32_t index);
// The first line from `from` on whose text passes test, or 0 when none
// does. The texts are looked at where they are kept, for the time of the
// call: a search may look at every line.
using LineTest = bool (*)(std::string_view text, const void* context);
std::uint32_t findLine(std::uint32_t from, LineTest test, const void* context);
void freeLineStore();
std::uint32_t lineCount();

}  // namespace lists
