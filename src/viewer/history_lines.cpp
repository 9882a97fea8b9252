#include "viewer/history_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "reports/report_fields.h"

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

bool holdsPiece(std::string_view field, const TextPiece& piece) {
    const std::string_view characters = piece.characters;
    if (piece.afterSpace && piece.beforeSpace) return field == characters;
    if (piece.afterSpace) return field.starts_with(characters);
    if (piece.beforeSpace) return field.ends_with(characters);
    return field.find(characters) != std::string_view::npos;
}

// The pieces of the filter's text that field holds, one bit a piece.
std::uint64_t piecesIn(const TextFilter& filter, std::string_view field) {
    std::uint64_t held = 0;
    for (std::size_t i = 0; i < filter.pieces.size(); ++i) {
        if (holdsPiece(field, filter.pieces[i])) held |= std::uint64_t{1} << i;
    }
    return held;
}

// The pieces of the filter's text that fit shape.
std::uint64_t piecesFitting(const TextFilter& filter, const FieldShape& shape) {
    std::uint64_t fit = 0;
    for (std::size_t i = 0; i < filter.pieces.size(); ++i) {
        if (fitsShape(filter.pieces[i].characters, shape)) fit |= std::uint64_t{1} << i;
    }
    return fit;
}

// A slot's pieces for a field's key, made on a miss.
template <typename MakeText>
std::uint64_t piecesKeptIn(const TextFilter& filter, FieldHolds& slot, std::uint64_t key, MakeText makeText) {
    if (slot.key != key || slot.pieces == 0) slot = {key, piecesIn(filter, makeText().view()) | fieldHoldsFilled};
    return slot.pieces;
}

constexpr unsigned addressSlotBits = 10;
constexpr unsigned otherAmountSlotBits = 12;
// A usual amount's pieces take a byte, so that all of them stay near at
// hand while the history streams past: a history's amounts are many, and a
// slot keyed by the amount's bytes would take eight times the room.
constexpr std::size_t usualAmountPieces = 7;

std::size_t hashedSlot(std::uint64_t key, unsigned bits) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> (64 - bits));
}

// The pieces that the amount's text holds, made on a miss.
std::uint64_t piecesInAmount(TextFilter& filter, const text::Real48& amount) {
    if (const std::optional<UsualAmount> usual = usualAmountOf(amount)) {
        std::uint8_t& kept = filter.usualAmounts[usualAmountKind(*usual)];
        if (kept == 0)
            kept = static_cast<std::uint8_t>(piecesIn(filter, usualAmountFieldText(amount).view()) | usualAmountMade);
        return kept;
    }
    std::uint64_t key = 0;
    std::memcpy(&key, amount.bytes.data(), amount.bytes.size());
    return piecesKeptIn(filter, filter.otherAmounts[hashedSlot(key, otherAmountSlotBits)], key,
                        [&amount] { return usualAmountFieldText(amount); });
}

// What is known once per text: its pieces, those each field may hold, and
// which the numbers' texts hold.
void makeFilter(TextFilter& filter, std::string_view text) {
    filter.wanted = text;
    filter.made = true;
    filter.pieces.clear();
    for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
         at = text.find_first_not_of(' ', at)) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        const TextPiece piece{std::string(text.substr(at, end - at)), at != 0, end != text.size()};
        if (std::find(filter.pieces.begin(), filter.pieces.end(), piece) == filter.pieces.end())
            filter.pieces.push_back(piece);
        at = end;
    }
    filter.allPieces = (std::uint64_t{1} << filter.pieces.size()) - 1;
    filter.numberPieces = piecesFitting(filter, numberFieldShape);
    filter.addressPieces = piecesFitting(filter, addressFieldShape);
    filter.datePieces = piecesFitting(filter, usualDateFieldShape);
    filter.amountPieces = piecesFitting(filter, amountFieldShape);
    filter.usualAmountPieces = piecesFitting(filter, usualAmountFieldShape);
    if (filter.numberPieces != 0) {
        filter.numbers.resize(65536);
        for (std::uint32_t n = 0; n <= 0xFFFF; ++n)
            filter.numbers[n] = piecesIn(filter, numberFieldText(static_cast<std::uint16_t>(n)).view());
    }
    filter.date = {};
    filter.addresses.assign(std::size_t{1} << addressSlotBits, FieldHolds{});
    filter.usualAmounts.clear();
    filter.otherAmounts.clear();
    if (filter.pieces.size() <= usualAmountPieces) {
        filter.usualAmounts.assign(usualAmountKinds, 0);
        filter.otherAmounts.assign(std::size_t{1} << otherAmountSlotBits, FieldHolds{});
    }
}

// The pieces of the filter's text that the record's fields other than its
// amount leave out: none when its line may hold the text without the
// amount, as a line of another width may; cannotHold when the amount
// cannot hold what is left.
constexpr std::uint64_t cannotHold = std::uint64_t{1} << 63;
std::uint64_t piecesLeftOut(TextFilter& filter, lists::LineKey key, const BillingRecord& record) {
    const DateStamp& date = record.date;
    const std::uint64_t day = std::uint64_t{date.year} << 32 | std::uint64_t{date.month} << 16 | date.day;
    if (filter.date.key != day || filter.date.pieces == 0) {
        const std::uint64_t held = !hasUsualWidth(date)     ? dateOfOtherWidth
                                   : filter.datePieces == 0 ? 0
                                                            : piecesIn(filter, usualDateFieldText(date).view());
        filter.date = {day, held | fieldHoldsFilled};
    }
    if ((filter.date.pieces & dateOfOtherWidth) != 0) return 0;
    std::uint64_t held = filter.date.pieces;
    if (filter.numberPieces != 0) held |= filter.numbers[entryNumberOf(key)] | filter.numbers[record.files];
    if (filter.addressPieces != 0) {
        const std::uint64_t address = addressKey(record.address);
        held |= piecesKeptIn(filter, filter.addresses[hashedSlot(address, addressSlotBits)], address,
                             [&record] { return addressFieldText(record.address); });
    }
    const std::uint64_t missing = filter.allPieces & ~held;
    if ((missing & ~filter.amountPieces) != 0) return cannotHold;
    if ((missing & ~filter.usualAmountPieces) != 0 && isUsualAtOnce(record.amount)) return cannotHold;
    return missing;
}

// Of count keys, the first whose line may hold text: a record of the usual
// width whose fields hold every piece of it, or any record of another
// width. Each record read is checked against its key, as a line laid out.
// The fields whose shape allows no piece are not looked at, and the amount
// only where the other fields leave it what it can hold.
std::size_t findHoldingRecord(void* context, const lists::LineKey* keys, std::size_t count, std::string_view text) {
    if (text.size() > lists::lineTextLength) return count;  // no kept line is so long
    HistoryLines& lines = *static_cast<HistoryLines*>(context);
    TextFilter& filter = lines.filter;
    if (!filter.made || filter.wanted != text) makeFilter(filter, text);
    // A line of 75 characters has at most 38 pieces: each has its bit,
    // below the marks.
    static_assert(lists::lineTextLength / 2 + 1 < 62);
    for (std::size_t i = 0; i < count; ++i) {
        const lists::LineKey key = keys[i];
        const std::uint8_t* bytes = recordAt(lines, key & placeMask);
        if (historyRecordCheck(bytes) != key >> placeBits) historyChanged(lines, "changed");
        const BillingRecord record = billingRecordFromBytes(bytes);
        const std::uint64_t missing = piecesLeftOut(filter, key, record);
        if (missing == 0) return i;
        if ((missing & cannotHold) != 0) continue;
        if (filter.usualAmounts.empty() || (missing & ~piecesInAmount(filter, record.amount)) == 0) return i;
    }
    return count;
}

}  // namespace

lists::LineLayout historyLineLayout(std::unique_ptr<HistoryLines> lines) {
    lines->blockRecords = 0;
    lines->searched.clear();
    markEntryNumbers("", lines->searchedNumbers);
    lines->filter.made = false;
    std::shared_ptr<void> kept(lines.release(), [](void* context) {
        auto* read = static_cast<HistoryLines*>(context);
        platform::closeAfterReading(read->file);
        delete read;
    });
    return {layOutHistoryLine, findHistoryKey, std::move(kept), mayHoldText, findHoldingRecord};
}

}  // namespace app
