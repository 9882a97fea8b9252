#include "lists/line_store.h"

#include <algorithm>
#include <limits>
#include <new>
#include <utility>

#include "platform/process.h"

namespace lists {
namespace {

LineStore store;

// A kept text's key: the mark, its chunk and its place in the chunk.
constexpr LineKey textMark = LineKey{1} << 63;
constexpr unsigned textPlaceBits = 16;
static_assert(textChunkBytes < (std::size_t{1} << textPlaceBits));

bool isText(LineKey key) { return (key & textMark) != 0; }

std::string_view keptText(LineKey key) {
    const TextChunk& chunk = *store.textChunks[static_cast<std::size_t>((key & ~textMark) >> textPlaceBits)];
    const unsigned char* at = chunk.bytes + (key & ((LineKey{1} << textPlaceBits) - 1));
    return std::string_view(reinterpret_cast<const char*>(at + 1), *at);
}

// Lines take their keys in order and every chunk but the last is full, so
// a line's key is found from its number alone.
LineKey& keyOf(std::uint32_t number) {
    const std::size_t place = number - 1;
    return store.keyChunks[place / keysPerChunk]->keys[place % keysPerChunk];
}

// A keyed line as its owner lays it out, cut to a stored line's length.
LineText laidOut(LineKey key) {
    text::Text<> line;
    if (store.layout.layOut != nullptr) store.layout.layOut(store.layout.context.get(), key, line);
    return LineText(line);
}

// Whether word number search.word of the line, as extractWords gives it in
// upper case, starts with search.wanted. Looked at in place: a search may
// look at every line, and copies of each would cost more than a frame.
bool wordMatches(std::string_view line, const WordSearch& search) {
    const std::string_view wanted = search.wanted;
    const std::size_t n = line.size();
    std::size_t begin = 0;
    for (unsigned counted = 0;;) {
        while (begin < n && line[begin] == ' ') ++begin;
        if (begin == n || search.word == 0) return wanted.empty();
        if (++counted == search.word) break;
        while (begin < n && line[begin] != ' ') ++begin;
    }
    std::size_t end = begin;
    while (end < n && line[end] != ' ') ++end;
    std::size_t after = end;
    while (after < n && line[after] == ' ') ++after;
    if (after == n) end = n;  // the last word keeps the spaces after it
    if (end - begin < wanted.size()) return false;
    for (std::size_t i = 0; i < wanted.size(); ++i) {
        const char c = line[begin + i];
        if ((c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) != wanted[i]) return false;
    }
    return true;
}

// Of count keyed lines, the first the search finds; count when none.
std::size_t findKeyed(const LineKey* keys, std::size_t count, const WordSearch& search) {
    if (store.layout.findKey != nullptr) {
        if (const std::optional<std::size_t> found =
                store.layout.findKey(store.layout.context.get(), keys, count, search))
            return std::min(*found, count);
    }
    for (std::size_t i = 0; i < count; ++i) {
        if (wordMatches(laidOut(keys[i]).view(), search)) return i;
    }
    return count;
}

// A fresh chunk after the last: whether memory gave it. The measure is
// only an estimate on this platform; a refusal counts as the same shortage
// and drops the line.
template <typename Chunk>
bool addChunk(std::vector<std::unique_ptr<Chunk>>& chunks) {
    std::unique_ptr<Chunk> fresh(new (std::nothrow) Chunk);
    if (fresh == nullptr) return false;
    try {
        chunks.push_back(std::move(fresh));
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// A chunk for the keys after a full one, a spare first, apart from the
// usual line, which so needs no frame.
[[gnu::noinline]] bool addKeyChunk() {
    if (store.spareKeyChunks.empty()) return addChunk(store.keyChunks);
    try {
        store.keyChunks.push_back(std::move(store.spareKeyChunks.back()));
    } catch (const std::bad_alloc&) {
        return false;
    }
    store.spareKeyChunks.pop_back();
    store.keyChunks.back()->texts = 0;
    return true;
}

// A line memory could not take: it and every later one are counted, not kept.
std::nullptr_t dropLine() {
    ++store.dropped;
    return nullptr;
}

// Where the next line's key goes, when memory allows a line; the line
// counts once its key is written there. Memory is asked for as many lines
// as `lines`.
LineKey* nextKey(std::size_t lines = 1) {
    if (store.keyChunks.empty()) return nullptr;  // no store: nothing can be kept
    if (store.lines == std::numeric_limits<std::uint32_t>::max()) return nullptr;
    if (store.dropped != 0 || platform::largestFreeBlock(lines) <= minimumFreeBlock) return dropLine();
    const std::size_t chunk = store.lines / keysPerChunk;
    if (chunk == store.keyChunks.size() && !addKeyChunk()) return dropLine();
    return &store.keyChunks[chunk]->keys[store.lines % keysPerChunk];
}

// Room for a text of length bytes and the key that finds it again, or
// none when memory cannot be had.
unsigned char* textRoom(std::size_t length, LineKey& key) {
    const std::size_t bytes = length + 1;
    if ((store.textChunks.empty() || store.textChunks.back()->used + bytes > textChunkBytes) &&
        !addChunk(store.textChunks))
        return nullptr;
    TextChunk& chunk = *store.textChunks.back();
    key = textMark | (LineKey{store.textChunks.size() - 1} << textPlaceBits) | chunk.used;
    unsigned char* at = chunk.bytes + chunk.used;
    chunk.used += bytes;
    return at;
}

void releaseStore() { store = LineStore(); }

}  // namespace

void initLineStore() {
    std::vector<std::unique_ptr<KeyChunk>> spare = std::move(store.keyChunks);
    releaseStore();  // a second start must not leak the first store
    store.spareKeyChunks = std::move(spare);
    if (!addKeyChunk()) platform::errorStop(platform::errorOutOfMemory, "report lines");
}

void releaseSpareChunks() { store.spareKeyChunks = std::vector<std::unique_ptr<KeyChunk>>(); }

void setLineLayout(const LineLayout& layout) {
    store.layout = layout;
    store.kept = {};  // laid out by the former layout
}

void appendLine(const text::Text<>& line) {
    LineKey* slot = nextKey();
    if (slot == nullptr) return;
    const std::string_view cut = line.view().substr(0, lineTextLength);
    LineKey key = 0;
    unsigned char* at = textRoom(cut.size(), key);
    if (at == nullptr) {
        dropLine();
        return;
    }
    *at = static_cast<unsigned char>(cut.size());
    std::copy(cut.begin(), cut.end(), at + 1);
    *slot = key;
    ++store.keyChunks[store.lines / keysPerChunk]->texts;
    ++store.lines;
}

void appendKeyedLine(LineKey key) {
    if (key > largestLineKey) return;
    LineKey* slot = nextKey();
    if (slot == nullptr) return;
    *slot = key;
    ++store.lines;
}

void appendKeyedLines(std::span<const LineKey> keys) {
    while (!keys.empty()) {
        // As many as the chunk of the next key holds, and as the count allows.
        const std::size_t room = keysPerChunk - store.lines % keysPerChunk;
        const std::size_t count =
            std::min({keys.size(), room, std::size_t{std::numeric_limits<std::uint32_t>::max() - store.lines}});
        LineKey* slot = nextKey(count);
        if (slot == nullptr) {
            // Each of the others is dropped as the first was, or not kept at all.
            if (store.dropped != 0) store.dropped += keys.size() - 1;
            return;
        }
        std::copy_n(keys.begin(), count, slot);
        store.lines += static_cast<std::uint32_t>(count);
        keys = keys.subspan(count);
    }
}

LineText getLine(std::uint32_t index) {
    if (index == 0) index = 1;
    if (index > store.lines) return LineText();
    const LineKey key = keyOf(index);
    if (isText(key)) return LineText(keptText(key));
    KeptLine& kept = store.kept[index % keptLines];
    if (kept.number != index) kept = {index, laidOut(key)};
    return kept.text;
}

std::optional<LineKey> lineKey(std::uint32_t index) {
    if (index == 0 || index > store.lines) return std::nullopt;
    const LineKey key = keyOf(index);
    if (isText(key)) return std::nullopt;
    return key;
}

std::span<const LineKey> keyRun(std::uint32_t index) {
    if (index == 0 || index > store.lines) return {};
    const std::size_t chunkIndex = (index - 1) / keysPerChunk;
    const KeyChunk& chunk = *store.keyChunks[chunkIndex];
    const std::size_t chunkStart = chunkIndex * keysPerChunk;  // lines before it
    const std::size_t end = std::min<std::size_t>(keysPerChunk, store.lines - chunkStart);
    const std::size_t place = index - 1 - chunkStart;
    std::size_t runEnd = place;
    if (chunk.texts == 0) {
        runEnd = end;
    } else {
        while (runEnd < end && !isText(chunk.keys[runEnd])) ++runEnd;
    }
    return {chunk.keys + place, runEnd - place};
}

namespace {

// The lines from `from` to `last`, chunk by chunk: each kept text goes to
// textFound, each run of keyed lines to keyedFound, which gives the place
// of the first it finds in the run, or the run's length when none. A run
// goes whole, so that a search over millions of lines pays per line only
// what its layout must.
template <typename TextFound, typename KeyedFound>
std::uint32_t findByRuns(std::uint32_t from, std::uint32_t last, TextFound textFound, KeyedFound keyedFound) {
    const std::uint64_t end = std::min(last, store.lines);
    std::uint64_t n = std::max<std::uint32_t>(from, 1);
    while (n <= end) {
        const std::size_t chunkIndex = static_cast<std::size_t>((n - 1) / keysPerChunk);
        const KeyChunk& chunk = *store.keyChunks[chunkIndex];
        const std::uint64_t chunkStart = std::uint64_t{chunkIndex} * keysPerChunk;  // lines before it
        const std::size_t stop = static_cast<std::size_t>(std::min<std::uint64_t>(keysPerChunk, end - chunkStart));
        std::size_t place = static_cast<std::size_t>(n - 1 - chunkStart);
        while (place < stop) {
            if (isText(chunk.keys[place])) {
                if (textFound(keptText(chunk.keys[place]))) return static_cast<std::uint32_t>(chunkStart + place + 1);
                ++place;
                continue;
            }
            std::size_t runEnd = place + 1;
            if (chunk.texts == 0) {
                runEnd = stop;
            } else {
                while (runEnd < stop && !isText(chunk.keys[runEnd])) ++runEnd;
            }
            const std::size_t found = keyedFound(chunk.keys + place, runEnd - place);
            if (found < runEnd - place) return static_cast<std::uint32_t>(chunkStart + place + found + 1);
            place = runEnd;
        }
        n = chunkStart + stop + 1;
    }
    return 0;
}

}  // namespace

std::uint32_t findLine(std::uint32_t from, LineTest test, const void* context) {
    for (std::uint32_t n = std::max<std::uint32_t>(from, 1); n <= store.lines; ++n) {
        const LineKey key = keyOf(n);
        if (test(isText(key) ? keptText(key) : laidOut(key).view(), context)) return n;
        if (n == store.lines) break;
    }
    return 0;
}

std::uint32_t findLineHolding(std::uint32_t from, std::uint32_t last, std::string_view text, LineTest test,
                              const void* context) {
    const LineLayout& layout = store.layout;
    void* const owner = layout.context.get();
    const bool mayHold = layout.mayHold == nullptr || layout.mayHold(owner, text);
    const auto textHolds = [test, context](std::string_view line) { return test(line, context); };
    // The layout passes over the lines that cannot hold the text; the test
    // looks at each line it stops at, and the walk goes on after a refusal.
    const auto keyedHolds = [&](const LineKey* keys, std::size_t count) {
        if (!mayHold) return count;
        for (std::size_t i = 0; i < count; ++i) {
            if (layout.findHolding != nullptr) {
                i += std::min(layout.findHolding(owner, keys + i, count - i, text), count - i);
                if (i == count) break;
            }
            if (test(laidOut(keys[i]).view(), context)) return i;
        }
        return count;
    };
    return findByRuns(from, last, textHolds, keyedHolds);
}

std::uint32_t findLine(std::uint32_t from, const WordSearch& search) {
    return findByRuns(
        from, std::numeric_limits<std::uint32_t>::max(),
        [&search](std::string_view line) { return wordMatches(line, search); },
        [&search](const LineKey* keys, std::size_t count) { return findKeyed(keys, count, search); });
}

void freeLineStore() { releaseStore(); }

std::uint32_t lineCount() { return store.lines; }

std::uint64_t droppedLineCount() { return store.dropped; }

LineStore takeLineStore() { return std::exchange(store, LineStore()); }

void putLineStore(LineStore&& taken) { store = std::move(taken); }

}  // namespace lists
