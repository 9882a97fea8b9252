// The viewer's report lines kept as the places of their records in the
// history, and laid out again from the history when they are read.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "billing/billing_record.h"
#include "lists/line_store.h"
#include "platform/dos_files.h"
#include "reports/report_lines.h"

namespace app {

// A check of a record's 28 bytes. A change to any byte changes one word
// and so the mix, which the fold to 16 bits misses once in 65,536. Each
// word is loaded from the record on its own, not through a copy of the
// whole record, which is stored in one wide move and read back in halves:
// a stall on every line. Inline: a pass over millions of records makes it.
inline std::uint16_t historyRecordCheck(const std::uint8_t* bytes) {
    const auto wordAt = [bytes]<typename Word>(std::size_t offset, Word word) {
        std::memcpy(&word, bytes + offset, sizeof word);
        return word;
    };
    const auto first = wordAt(0, std::uint64_t{});
    const auto second = wordAt(8, std::uint64_t{});
    const auto third = wordAt(16, std::uint64_t{});
    const auto last = wordAt(24, std::uint32_t{});
    static_assert(3 * sizeof first + sizeof last == billingRecordSize);
    std::uint64_t mixed = (first ^ std::rotl(second, 21) ^ std::rotl(third, 42) ^ last) * 0x9E3779B97F4A7C15u;
    mixed ^= mixed >> 32;
    mixed ^= mixed >> 16;
    return static_cast<std::uint16_t>(mixed);
}

// A listed record's key: its place in the history (from 0) in its low 47
// bits and the check of its bytes in the 16 above, by which a history
// changed under the viewer is told.
inline constexpr unsigned historyPlaceBits = 47;
inline constexpr lists::LineKey historyPlaceMask = (lists::LineKey{1} << historyPlaceBits) - 1;
inline lists::LineKey historyLineKey(std::uint64_t place, const std::uint8_t* recordBytes) {
    return (place & historyPlaceMask) | lists::LineKey{historyRecordCheck(recordBytes)} << historyPlaceBits;
}
// The place a key was made with.
inline std::uint64_t historyPlaceOf(lists::LineKey key) { return key & historyPlaceMask; }

// The error stop for a read error, for a history that changed ("changed",
// "shrank") under the lines listed from it.
[[noreturn]] void historyChangedWhileShown(const platform::DosFile& history, const char* how);

// Asked before each read of the history again: one whose size, time of
// last write or time of last change is not what it was when it was opened
// for the listing is that error stop, whether or not its records would
// still pass their line checks.
void checkHistoryUnchanged(const platform::DosFile& history);

// A run of other characters than spaces in a find's text. One after a
// space must begin a field's text, one before a space end it: the fields
// are apart and hold no spaces.
struct TextPiece {
    std::string characters;
    bool afterSpace = false;
    bool beforeSpace = false;
    bool operator==(const TextPiece&) const = default;
};

// What a find knows of its text once, to tell from a record's fields
// whether its line may hold it: the text's pieces (each once), those each
// field's shape allows, those the text of each 16-bit number holds (the
// entry numbers', the files'), and those that the last date, the
// addresses and the amounts seen hold: one bit a piece.
struct FieldHolds {
    std::uint64_t key = 0;
    std::uint64_t pieces = 0;  // with fieldHoldsFilled once it is made
};
inline constexpr std::uint64_t fieldHoldsFilled = std::uint64_t{1} << 63;
inline constexpr std::uint64_t dateOfOtherWidth = std::uint64_t{1} << 62;
inline constexpr std::uint8_t usualAmountMade = 0x80;
struct TextFilter {
    std::string wanted;  // the text it is made for
    bool made = false;
    std::vector<TextPiece> pieces;
    std::uint64_t allPieces = 0;
    std::uint64_t numberPieces = 0;  // that a field's shape allows
    std::uint64_t addressPieces = 0;
    std::uint64_t datePieces = 0;
    std::uint64_t amountPieces = 0;
    std::uint64_t usualAmountPieces = 0;
    std::vector<std::uint64_t> numbers;  // by the number, when numberPieces
    FieldHolds date;                     // the last, or dateOfOtherWidth
    std::vector<FieldHolds> addresses;   // direct-mapped, by the address
    // The usual amounts' pieces by their kind (a byte each: the pieces' bits
    // and usualAmountMade), the others' direct-mapped by their six bytes;
    // neither for a text of more pieces than the byte has bits for.
    std::vector<std::uint8_t> usualAmounts;
    std::vector<FieldHolds> otherAmounts;
};

// The history the lines were listed from, open while they are shown, as
// it was then: any change to it since is the error stop.
struct HistoryLines {
    platform::DosFile file;
    std::uint64_t size = 0;        // in bytes
    std::uint64_t blockPlace = 0;  // the first record in block
    std::size_t blockRecords = 0;
    std::array<std::uint8_t, recordsPerBlock * billingRecordSize> block;
    ReportLayout layout;
    std::string searched;  // the last search's text, and the entry numbers it finds, one bit each
    std::array<std::uint64_t, 65536 / 64> searchedNumbers;
    TextFilter filter;  // the last find's
};

// The layout of keyed lines read from lines, which the line store keeps
// (and closes) with them. A line whose record is gone or changed is the
// error stop for a read error.
lists::LineLayout historyLineLayout(std::unique_ptr<HistoryLines> lines);

}  // namespace app
