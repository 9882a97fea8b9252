#include "viewer/history_lines.h"

#include <bit>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/process.h"

namespace app {

void historyChangedWhileShown(const platform::DosFile& history, const char* how) {
    platform::writeDiagnosticAtEnd(std::string("BILLHIS.PV ") + how + " while it was shown");
    platform::errorStop(platform::errorDiskRead, history.name);
}

void checkHistoryUnchanged(const platform::DosFile& history) {
    const std::optional<platform::FileStamp> now = platform::stampNow(history);
    if (now && *now == history.stamp) return;
    const char* how = !now || now->size == history.stamp.size ? "changed"
                      : now->size < history.stamp.size        ? "shrank"
                                                              : "grew";
    historyChangedWhileShown(history, how);
}

namespace {

constexpr unsigned placeBits = historyPlaceBits;
constexpr lists::LineKey placeMask = historyPlaceMask;
static_assert((lists::largestLineKey >> placeBits) == 0xFFFF);

// Every record counts, from 1, and the count wraps at 65536; the place sits
// in the key's low bits, so the key gives the number without taking it out.
std::uint16_t entryNumberOf(lists::LineKey key) { return static_cast<std::uint16_t>(key + 1); }

[[noreturn]] void historyChanged(HistoryLines& lines, const char* how) { historyChangedWhileShown(lines.file, how); }

// The record at place, read with the records around it: the rows on screen
// and an export's run of lines come from one read.
const std::uint8_t* recordAt(HistoryLines& lines, std::uint64_t place) {
    if (place - lines.blockPlace >= lines.blockRecords) {
        const std::uint64_t first = place - place % recordsPerBlock;
        const std::uint64_t offset = first * billingRecordSize;
        if ((place + 1) * billingRecordSize > lines.size) historyChanged(lines, "changed");
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<std::uint64_t>(lines.block.size(), lines.size - offset));
        lines.blockRecords = 0;
        checkHistoryUnchanged(lines.file);
        const std::size_t got = platform::readBlockAt(lines.file, offset, lines.block.data(), wanted);
        if (got < wanted) historyChanged(lines, "shrank");
        lines.blockPlace = first;
        lines.blockRecords = got / billingRecordSize;
    }
    return lines.block.data() + (place - lines.blockPlace) * billingRecordSize;
}

void layOutHistoryLine(void* context, lists::LineKey key, text::Text<>& line) {
    HistoryLines& lines = *static_cast<HistoryLines*>(context);
    const std::uint8_t* bytes = recordAt(lines, key & placeMask);
    if (historyRecordCheck(bytes) != key >> placeBits) historyChanged(lines, "changed");
    layOutReportLine(billingRecordFromBytes(bytes), entryNumberOf(key), lines.layout, line);
}

// The entry numbers whose text begins with digits: for each length from
// theirs to five, one run of numbers; "0" is only 0.
void markEntryNumbers(std::string_view digits, std::array<std::uint64_t, 65536 / 64>& marks) {
    marks.fill(0);
    const auto mark = [&marks](std::uint32_t n) { marks[n / 64] |= std::uint64_t{1} << (n % 64); };
    if (digits.empty()) {
        marks.fill(~std::uint64_t{0});
        return;
    }
    if (digits.size() > 5) return;
    std::uint32_t first = 0;
    for (const char c : digits) {
        if (c < '0' || c > '9') return;
        first = first * 10 + static_cast<std::uint32_t>(c - '0');
    }
    if (digits[0] == '0') {
        if (digits.size() == 1) mark(0);
        return;
    }
    for (std::uint32_t scale = 1; first * scale <= 0xFFFF; scale *= 10) {
        const std::uint32_t last = std::min<std::uint32_t>((first + 1) * scale - 1, 0xFFFF);
        for (std::uint32_t n = first * scale; n <= last; ++n) mark(n);
    }
}

// The first word of a report line is its entry number, which the key gives:
// a search on it looks at the keys alone, not at the history.
std::optional<std::size_t> findHistoryKey(void* context, const lists::LineKey* keys, std::size_t count,
                                          const lists::WordSearch& search) {
    if (search.word != 1) return std::nullopt;
    HistoryLines& lines = *static_cast<HistoryLines*>(context);
    if (lines.searched != search.wanted) {
        lines.searched = search.wanted;
        markEntryNumbers(search.wanted, lines.searchedNumbers);
    }
    const std::uint64_t* marks = lines.searchedNumbers.data();
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint16_t n = entryNumberOf(keys[i]);
        if ((marks[n / 64] >> (n % 64)) & 1) return i;
    }
    return count;
}

// A find for a text with any other character than a record's line holds
// (a letter, most often) need lay out none of the lines.
bool mayHoldText(void*, std::string_view text) {
    return text.find_first_not_of(recordLineCharacters) == std::string_view::npos;
}

}  // namespace

lists::LineLayout historyLineLayout(std::unique_ptr<HistoryLines> lines) {
    lines->blockRecords = 0;
    lines->searched.clear();
    markEntryNumbers("", lines->searchedNumbers);
    std::shared_ptr<void> kept(lines.release(), [](void* context) {
        auto* read = static_cast<HistoryLines*>(context);
        platform::closeAfterReading(read->file);
        delete read;
    });
    return {layOutHistoryLine, findHistoryKey, std::move(kept), mayHoldText};
}

}  // namespace app
