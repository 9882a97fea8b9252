#include "lists/line_store.h"

#include <limits>
#include <new>

#include "platform/process.h"

namespace lists {
namespace {

LineNode* head = nullptr;
LineNode* tail = nullptr;  // the spare node: receives the next line
std::uint32_t storedLines = 0;

// Where the last read ended. A read at or after it walks on from there, so
// reading the lines in turn costs one step a line; an earlier read starts
// again at the head. The spare node is never the read position.
LineNode* readNode = nullptr;
std::uint32_t readNumber = 0;

}  // namespace

void initLineStore() {
    freeLineStore();  // a second start must not leak the first store
    head = new (std::nothrow) LineNode;
    if (head == nullptr) {
        platform::errorStop(platform::errorOutOfMemory, "report lines");
    }
    tail = head;
}

void appendLine(const text::Text<>& line) {
    if (tail == nullptr) return;  // no store: nothing can be kept
    tail->text.assign(line.view());  // keeps the first 75 characters
    if (storedLines == std::numeric_limits<std::uint32_t>::max()) return;
    if (platform::largestFreeBlock() <= minimumFreeBlock) return;
    // The measure is only an estimate on this platform; a refusal counts as
    // the same shortage and drops the line.
    LineNode* spare = new (std::nothrow) LineNode;
    if (spare == nullptr) return;
    tail->next = spare;
    tail = spare;
    ++storedLines;
}

LineText getLine(std::uint32_t index) {
    if (index == 0) index = 1;
    if (index > storedLines) return LineText();
    if (readNode == nullptr || index < readNumber) {
        readNode = head;
        readNumber = 1;
    }
    while (readNumber < index) {
        readNode = readNode->next;
        ++readNumber;
    }
    return readNode->text;
}

void freeLineStore() {
    LineNode* node = head;
    while (node != nullptr) {
        LineNode* next = node->next;
        delete node;
        node = next;
    }
    head = nullptr;
    tail = nullptr;
    storedLines = 0;
    readNode = nullptr;
    readNumber = 0;
}

std::uint32_t lineCount() { return storedLines; }

}  // namespace lists
