// The report as a singly linked list of lines of at most 75 characters,
// with one spare node at the tail that receives the next line.
#pragma once

#include <cstdint>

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
void freeLineStore();
std::uint32_t lineCount();

}  // namespace lists
