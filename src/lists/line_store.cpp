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

// Lines take nodes in order and a chunk fills before the next is made, so a line's node is found from
// its number without the links: its chunk counted from the head, and its place in that chunk.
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

// Where the last read ended (never the spare). Every chunk but the newest is full, so a line's chunk and
// place follow from its number: a read hops whole chunks from the nearest known one, at most a few thousand.
LineNode* readNode = nullptr;
NodeChunk* readChunk = nullptr;
std::size_t readPlace = 0;
std::uint32_t readNumber = 0;

// The next line by its place rather than its link, so a walk over many
// lines has no load waiting on the one before.
void stepForward() {
    ++readNumber;
    if (++readPlace == nodesPerChunk) {
        readChunk = readChunk->newer;
        readPlace = 0;
    }
    readNode = nodeAt(readChunk, readPlace);
}

// Node number n (from 1) lies in the chunk of this ordinal from the head.
std::size_t chunkOrdinal(std::uint64_t node) { return static_cast<std::size_t>((node - 1) / nodesPerChunk); }

// index is a stored line.
void moveReadPosition(std::uint32_t index) {
    const std::size_t wanted = chunkOrdinal(index);
    // The spare takes the node after the last line, so the newest chunk
    // holds node number storedLines + 1.
    const std::size_t newest = chunkOrdinal(std::uint64_t{storedLines} + 1);
    NodeChunk* chunk = headChunk;
    std::size_t at = 0;
    auto distance = [wanted](std::size_t from) { return from > wanted ? from - wanted : wanted - from; };
    if (readNode != nullptr && distance(chunkOrdinal(readNumber)) < distance(at)) {
        chunk = readChunk;
        at = chunkOrdinal(readNumber);
    }
    if (distance(newest) < distance(at)) {
        chunk = newestChunk;
        at = newest;
    }
    for (; at < wanted; ++at) chunk = chunk->newer;
    for (; at > wanted; --at) chunk = chunk->older;
    readChunk = chunk;
    readPlace = (index - 1) % nodesPerChunk;
    readNode = nodeAt(chunk, readPlace);
    readNumber = index;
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
