#include "billing/billing_history.h"

#include <array>
#include <cstring>
#include <string>

#include "platform/process.h"

namespace app {
namespace {

constexpr std::size_t blockSize = billingRecordSize * recordsPerBlock;

// A history that ends before the size it had at its opening gives no whole
// report: the error stop for a read error, and why on standard error once
// the terminal is back.
[[noreturn]] void stopOnReadFailure(const platform::DosFile& file, const platform::FileError& error) {
    if (error.fault == platform::FileFault::shrank) {
        platform::writeLocaleDiagnosticAtEnd(error.path + " " + platform::reasonOf(error));
    }
    platform::errorStop(platform::errorNumberOf(error), file.name);
}

}  // namespace

void readListedRecords(BillingHistory& history, const ReportQuery& query, RecordSink sink) {
    std::uint64_t recordNumber = 0;
    const bool everyRecord = listsEveryRecord(query);  // the usual run, asked once

    // Whole records are taken from each block; the bytes of a record split
    // by a short read wait at the front of the buffer for the rest of it.
    // The bytes of a last, incomplete record are ignored.
    std::array<std::uint8_t, blockSize> block;
    std::size_t carried = 0;
    for (;;) {
        const platform::BlockRead read = platform::readUpTo(history.file, block.data() + carried, blockSize - carried);
        if (read.error) stopOnReadFailure(history.file, *read.error);
        const std::size_t got = read.count;
        if (got == 0) break;
        std::size_t filled = carried + got;
        std::size_t whole = filled - filled % billingRecordSize;
        for (std::size_t offset = 0; offset < whole; offset += billingRecordSize) {
            ++recordNumber;  // every record counts, listed or not
            ++history.recordsRead;
            const BillingRecord record = billingRecordFromBytes(block.data() + offset);
            if (!everyRecord && !listsRecord(query, record)) continue;
            ++history.listedRecords;
            history.recordBytes = block.data() + offset;
            sink.take(sink.context, record, recordNumber);
        }
        carried = filled - whole;
        if (carried != 0) std::memmove(block.data(), block.data() + whole, carried);
    }
    history.recordBytes = nullptr;
    platform::closeFile(history.file);
}

void noteShortYearWithoutEntries(const ReportQuery& query, const BillingHistory& history) {
    if (query.year < 1 || query.year > 99 || history.listedRecords != 0) return;
    platform::writeDiagnosticAtEnd("no entries in year " + std::to_string(query.year) +
                                   " (years are written in full, as 2026)");
}

}  // namespace app
