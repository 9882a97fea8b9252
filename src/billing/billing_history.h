// The billing history opened for a report and the one pass that hands
// each listed record to a sink.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "billing/billing_record.h"
#include "billing/report_query.h"
#include "platform/dos_files.h"

namespace app {

struct BillingHistory {
    platform::DosFile file;
    // Read so far, listed or not: the record a sink is given is the last of
    // them, at place recordsRead - 1, and its bytes lie at recordBytes for
    // the time the sink takes it.
    std::uint64_t recordsRead = 0;
    std::uint64_t listedRecords = 0;  // by the pass over it
    const std::uint8_t* recordBytes = nullptr;
};

// A record's place in the history, counting from 1, never wrapping; the
// report's entry number is its low 16 bits, which wrap from 65535 to 0.
inline std::uint16_t entryNumberOf(std::uint64_t recordNumber) { return static_cast<std::uint16_t>(recordNumber); }

// Takes each listed record, with its place in the history, in file order;
// the context is the sink's own.
struct RecordSink {
    void (*take)(void* context, const BillingRecord& record, std::uint64_t recordNumber);
    void* context;
};

// A sink over any callable taker(record, recordNumber), which must outlive it.
template <typename Taker>
RecordSink recordSinkOf(Taker& taker) {
    return {[](void* context, const BillingRecord& record, std::uint64_t recordNumber) {
                (*static_cast<Taker*>(context))(record, recordNumber);
            },
            &taker};
}

// The history read in blocks of whole records. The bytes of a record split
// by a short read wait at the front for the rest of it; those of a last,
// incomplete record are ignored.
struct HistoryBlock {
    std::array<std::uint8_t, recordsPerBlock * billingRecordSize> bytes;
    std::size_t filled = 0;
    std::size_t whole = 0;  // the bytes of the whole records given last
};
// The next whole records, none at the end; a history that ends before the
// size it had at its opening is the error stop for a read error.
std::span<const std::uint8_t> nextRecordBlock(BillingHistory& history, HistoryBlock& block);

// Reads the history once from start to end, hands every record that the
// query lists to taker(record, recordNumber) and closes the file. In the
// header, so that a pass over millions of records calls no function a
// record for its taker.
template <typename Taker>
void forEachListedRecord(BillingHistory& history, const ReportQuery& query, Taker&& take) {
    const bool everyRecord = listsEveryRecord(query);  // the usual run, asked once
    HistoryBlock block;
    for (std::span<const std::uint8_t> records; !(records = nextRecordBlock(history, block)).empty();) {
        for (std::size_t offset = 0; offset < records.size(); offset += billingRecordSize) {
            ++history.recordsRead;  // every record counts, listed or not
            const BillingRecord record = billingRecordFromBytes(records.data() + offset);
            if (!everyRecord && !listsRecord(query, record)) continue;
            ++history.listedRecords;
            history.recordBytes = records.data() + offset;
            take(record, history.recordsRead);
        }
    }
    history.recordBytes = nullptr;
    platform::closeFile(history.file);
}

// The same for a sink.
void readListedRecords(BillingHistory& history, const ReportQuery& query, RecordSink sink);

// A year option of 1 to 99 is that year as stored, which a history
// seldom holds: a run that lists nothing under one says so on standard
// error once it ends (the terminal given back first).
void noteShortYearWithoutEntries(const ReportQuery& query, const BillingHistory& history);

}  // namespace app
