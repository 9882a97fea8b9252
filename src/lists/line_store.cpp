#include "lists/line_store.h"

#include <limits>
#include <new>

#include "platform/process.h"

namespace lists {
namespace {

// Nodes are carved from chunks of many, so that a report of a million
// lines costs a thousand allocations instead of a million; still one node
// a line, linked as before. The chunks are released together.
constexpr std::size_t nodesPerChunk = 1024;

// Lines take nodes in order and a chunk fills before the next is made, so a node's predecessor is found
// without a link of its own: the one before it in its chunk, or the last of the chunk before.
struct NodeChunk {
    NodeChunk* older = nullptr;
    NodeChunk* newer = nullptr;
    std::size_t used = 0;
    alignas(LineNode) unsigned char room[nodesPerChunk * sizeof(LineNode)];  // left uncleared
};

NodeChunk* newestChunk = nullptr;

LineNode* nodeAt(NodeChunk* chunk, std::size_t place) {
    return std::launder(reinterpret_cast<LineNode*>(chunk->room + place * sizeof(LineNode)));
}

// A fresh empty node, or none when no memory can be had.
LineNode* newNode() {
    if (newestChunk == nullptr || newestChunk->used == nodesPerChunk) {
        NodeChunk* chunk = new (std::nothrow) NodeChunk;
        if (chunk == nullptr) return nullptr;
        chunk->older = newestChunk;
        if (newestChunk != nullptr) newestChunk->newer = chunk;
        newestChunk = chunk;
    }
    void* place = newestChunk->room + newestChunk->used++ * sizeof(LineNode);
    return new (place) LineNode;
}

void releaseChunks() {
    while (newestChunk != nullptr) {
        NodeChunk* older = newestChunk->older;
        delete newestChunk;
        newestChunk = older;
    }
}

LineNode* head = nullptr;
NodeChunk* headChunk = nullptr;
LineNode* tail = nullptr;  // the spare node: receives the next line
std::uint32_t storedLines = 0;

// Where the last read ended (never the spare): a read walks on by the links, back through the chunks,
// or from the head, whichever is nearest, so lines read in turn either way cost one step each.
LineNode* readNode = nullptr;
NodeChunk* readChunk = nullptr;
std::size_t readPlace = 0;
std::uint32_t readNumber = 0;

void stepForward() {
    readNode = readNode->next;
    ++readNumber;
    if (++readPlace == nodesPerChunk) {
        readChunk = readChunk->newer;
        readPlace = 0;
    }
}

void stepBack() {
    if (readPlace == 0) {
        readChunk = readChunk->older;
        readPlace = nodesPerChunk;
    }
    readNode = nodeAt(readChunk, --readPlace);
    --readNumber;
}


// index is a stored line.
void moveReadPosition(std::uint32_t index) {
    if (readNode == nullptr || (index < readNumber && index - 1 < readNumber - index)) {
        readNode = head;
        readChunk = headChunk;
        readPlace = 0;
        readNumber = 1;
    }
    while (readNumber < index) stepForward();
    while (readNumber > index) stepBack();
}

}  // namespace

void initLineStore() {
    freeLineStore();  // a second start must not leak the first store
    head = newNode();
    if (head == nullptr) {
        platform::errorStop(platform::errorOutOfMemory, "report lines");
    }
    headChunk = newestChunk;
    tail = head;
}

void appendLine(const text::Text<>& line) {
    if (tail == nullptr) return;  // no store: nothing can be kept
    tail->text.assign(line.view());  // keeps the first 75 characters
    if (storedLines == std::numeric_limits<std::uint32_t>::max()) return;
    if (platform::largestFreeBlock() <= minimumFreeBlock) return;
    // The measure is only an estimate on this platform; a refusal counts as
    // the same shortage and drops the line.
    LineNode* spare = newNode();
    if (spare == nullptr) return;
    tail->next = spare;
    tail = spare;
    ++storedLines;
}

LineText getLine(std::uint32_t index) {
    if (index == 0) index = 1;
    if (index > storedLines) return LineText();
    moveReadPosition(index);
    return readNode->text;
}

std::uint32_t findLine(std::uint32_t from, LineTest test, const void* context) {
    if (from == 0) from = 1;
    if (from > storedLines) return 0;
    moveReadPosition(from);
    for (;;) {
        if (test(readNode->text.view(), context)) return readNumber;
        if (readNumber == storedLines) return 0;
        stepForward();
    }
}

// Every node, the spare included, lives in a chunk: releasing the chunks
// releases them all.
void freeLineStore() {
    releaseChunks();
    head = nullptr;
    headChunk = nullptr;
    tail = nullptr;
    storedLines = 0;
    readNode = nullptr;
    readChunk = nullptr;
    readPlace = 0;
    readNumber = 0;
}

std::uint32_t lineCount() { return storedLines; }

}  // namespace lists
