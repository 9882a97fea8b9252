#include "billing/billing_history.h"

#include <cstring>
#include <string>

#include "platform/process.h"

namespace app {
namespace {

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

std::span<const std::uint8_t> nextRecordBlock(BillingHistory& history, HistoryBlock& block) {
    const std::size_t carried = block.filled - block.whole;
    if (carried != 0) std::memmove(block.bytes.data(), block.bytes.data() + block.whole, carried);
    block.filled = carried;
    block.whole = 0;
    for (;;) {
        const platform::BlockRead read =
            platform::readUpTo(history.file, block.bytes.data() + block.filled, block.bytes.size() - block.filled);
        if (read.error) stopOnReadFailure(history.file, *read.error);
        if (read.count == 0) return {};
        block.filled += read.count;
        block.whole = block.filled - block.filled % billingRecordSize;
        if (block.whole != 0) return {block.bytes.data(), block.whole};
    }
}

void readListedRecords(BillingHistory& history, const ReportQuery& query, RecordSink sink) {
    forEachListedRecord(history, query, [sink](const BillingRecord& record, std::uint64_t recordNumber) {
        sink.take(sink.context, record, recordNumber);
    });
}

void noteShortYearWithoutEntries(const ReportQuery& query, const BillingHistory& history) {
    if (query.year < 1 || query.year > 99 || history.listedRecords != 0) return;
    platform::writeDiagnosticAtEnd("no entries in year " + std::to_string(query.year) +
                                   " (years are written in full, as 2026)");
}

}  // namespace app
