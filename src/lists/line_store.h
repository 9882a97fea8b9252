// The report's lines, at most 75 characters each. A line is kept as its
// text, or as a key from which its owner lays it out again whenever it is
// read: a report of millions of lines then costs a few bytes a line.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "text/bounded_text.h"

namespace lists {

inline constexpr int lineTextLength = 75;
inline constexpr std::size_t minimumFreeBlock = 500;  // strictly more is needed to store a line

using LineText = text::Text<lineTextLength>;

// What a keyed line is laid out from, as its owner chose it. The store marks
// the lines it keeps as texts with the top bit, so a key has 63 bits.
using LineKey = std::uint64_t;
inline constexpr LineKey largestLineKey = (LineKey{1} << 63) - 1;

// The lines whose word number `word` (from 1, cut as the word helper cuts
// it) begins with `wanted`; wanted is in upper case, the word is compared
// as its upper case.
struct WordSearch {
    std::uint8_t word = 1;
    std::string_view wanted;
};

// How keyed lines become texts: plugged in by the layer that appends them,
// with what its operations read, which the store keeps until it is freed.
struct LineLayout {
    // The store cuts what it lays out to 75 characters.
    void (*layOut)(void* context, LineKey key, text::Text<>& line) = nullptr;
    // Of count keys, the place of the first whose line the search finds, or
    // count when none does; nothing when only the laid-out line can tell.
    // Absent: every line is laid out and looked at.
    std::optional<std::size_t> (*findKey)(void* context, const LineKey* keys, std::size_t count,
                                          const WordSearch& search) = nullptr;
    std::shared_ptr<void> context;  // given to each as context.get()
    // False when no line laid out from a key can hold text (in upper case,
    // looked for in either case): a find then lays out none of them.
    // Absent: any may.
    bool (*mayHold)(void* context, std::string_view text) = nullptr;
    // Of count keys, the place of the first whose line may hold text (as
    // mayHold has it), or count when none can. The store lays out only the
    // lines it gives, and the find's test has the last word on each.
    // Absent: every line is laid out and looked at.
    std::size_t (*findHolding)(void* context, const LineKey* keys, std::size_t count, std::string_view text) = nullptr;
};

// The store's state, whole, so that a second list can be browsed and the
// first one put back as it was (takeLineStore, putLineStore).
inline constexpr std::size_t keysPerChunk = 8192;
struct KeyChunk {
    std::uint32_t texts = 0;     // how many of its lines are kept as texts
    LineKey keys[keysPerChunk];  // left uncleared: a page costs only once it is used
};
inline constexpr std::size_t textChunkBytes = 65520;
struct TextChunk {
    std::size_t used = 0;
    unsigned char bytes[textChunkBytes];  // a length byte, then the characters, for each text
};
struct KeptLine {
    std::uint32_t number = 0;  // 0: none
    LineText text;
};
inline constexpr std::size_t keptLines = 32;
struct LineStore {
    std::vector<std::unique_ptr<KeyChunk>> keyChunks;       // none before initLineStore; every one but the last full
    std::vector<std::unique_ptr<KeyChunk>> spareKeyChunks;  // the former list's, for the next lines
    std::vector<std::unique_ptr<TextChunk>> textChunks;
    std::uint32_t lines = 0;
    std::uint64_t dropped = 0;  // appended since memory ran short, and not kept
    LineLayout layout;
    std::array<KeptLine, keptLines> kept{};  // laid-out lines, by their number: the rows on screen
};

// A store made anew keeps the former one's key chunks for its first
// lines, until releaseSpareChunks: a list made again as long as the last
// then takes no fresh pages, which cost more than its pass over the
// history. The caller gives back what the new list did not take.
void initLineStore();
void releaseSpareChunks();
// For the keyed lines of the store from now on.
void setLineLayout(const LineLayout& layout);
// Where memory is short the line is dropped, and so is every line appended
// after it: the store holds the first lines of its list, never a list with
// a gap, and counts the lines it lacks.
void appendLine(const text::Text<>& line);
// A key above largestLineKey is not kept.
void appendKeyedLine(LineKey key);
// The same for keys in a row, each at most largestLineKey: memory is asked
// once for each chunk's run of them, not once a line.
void appendKeyedLines(std::span<const LineKey> keys);
// Line index counted from 1; 0 gives line 1; beyond lineCount an empty text.
LineText getLine(std::uint32_t index);
// The key a keyed line was appended with; nothing for a text or beyond
// lineCount. For a list made of some of another's lines.
std::optional<LineKey> lineKey(std::uint32_t index);
// The keys of the keyed lines from index on, as many in a row as the store
// keeps together: none at a text or beyond lineCount. A pass over millions
// of lines in order takes them a run at a time, not one call a line.
std::span<const LineKey> keyRun(std::uint32_t index);
// The first line from `from` on whose text passes test, or 0 when none
// does. The texts are looked at where they are kept, or laid out for the
// time of the call: a search may look at every line.
using LineTest = bool (*)(std::string_view text, const void* context);
std::uint32_t findLine(std::uint32_t from, LineTest test, const void* context);
// The same from `from` to `last` (past lineCount: to the end), for a test
// that passes only lines holding text (in upper case, in either case): the
// keyed lines that the layout says cannot hold it are passed over, neither
// laid out nor given to the test.
std::uint32_t findLineHolding(std::uint32_t from, std::uint32_t last, std::string_view text, LineTest test,
                              const void* context);
// The same for a word search, which the layout may answer from the keys
// alone.
std::uint32_t findLine(std::uint32_t from, const WordSearch& search);
void freeLineStore();
std::uint32_t lineCount();
// The lines dropped since initLineStore because memory ran short.
std::uint64_t droppedLineCount();

// The store as it stands, leaving none in its place (as freeLineStore
// does); and a store taken before made the store again.
LineStore takeLineStore();
void putLineStore(LineStore&& store);

}  // namespace lists
