// The viewer's report lines kept as the places of their records in the
// history, and laid out again from the history when they are read.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "billing/billing_record.h"
#include "reports/report_lines.h"
#include "lists/line_store.h"
#include "platform/dos_files.h"

namespace app {

// A listed record's key: its place in the history (from 0) and a check of
// its 28 bytes, by which a history changed under the viewer is told.
lists::LineKey historyLineKey(std::uint64_t place, const std::uint8_t* recordBytes);
// The place a key was made with.
std::uint64_t historyPlaceOf(lists::LineKey key);

// The error stop for a read error, for a history that changed ("changed",
// "shrank") under the lines listed from it.
[[noreturn]] void historyChangedWhileShown(const platform::DosFile& history, const char* how);

// Asked before each read of the history again: one whose size, time of
// last write or time of last change is not what it was when it was opened
// for the listing is that error stop, whether or not its records would
// still pass their line checks.
void checkHistoryUnchanged(const platform::DosFile& history);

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
};

// The layout of keyed lines read from lines, which the line store keeps
// (and closes) with them. A line whose record is gone or changed is the
// error stop for a read error.
lists::LineLayout historyLineLayout(std::unique_ptr<HistoryLines> lines);

}  // namespace app
