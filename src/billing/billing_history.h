// The billing history opened for a report and the one pass that hands
// each listed record to a sink.
#pragma once

#include <cstdint>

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

// Reads the history once from start to end, hands every record that the
// query lists to the sink and closes the file.
void readListedRecords(BillingHistory& history, const ReportQuery& query, RecordSink sink);

// A year option of 1 to 99 is that year as stored, which a history
// seldom holds: a run that lists nothing under one says so on standard
// error once it ends (the terminal given back first).
void noteShortYearWithoutEntries(const ReportQuery& query, const BillingHistory& history);

}  // namespace app
