#include "viewer/billing_report.h"

#include <algorithm>
#include <array>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <utility>

#include "billing/billing_history.h"
#include "lists/line_store.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "reports/report_lines.h"
#include "viewer/history_lines.h"

namespace app {
namespace {

static_assert(lists::lineTextLength >= reportLineWidth, "a stored line holds what a report line keeps");

std::shared_ptr<platform::DosFile> keptHistory(const platform::DosFile& file) {
    return std::shared_ptr<platform::DosFile>(new platform::DosFile(platform::sameFileAgain(file)),
                                              [](platform::DosFile* kept) {
                                                  platform::closeAfterReading(*kept);
                                                  delete kept;
                                              });
}

// The report's records read again, in blocks, from the history kept open:
// each with its place and its bytes, until the last the report was made
// from. A history changed in any way since is the error stop.
template <typename Taker>
void readReportRecords(const ViewerReport& report, Taker&& take) {
    std::array<std::uint8_t, recordsPerBlock * billingRecordSize> block;
    for (std::uint64_t first = 0; first < report.historyRecords; first += recordsPerBlock) {
        const std::uint64_t count = std::min<std::uint64_t>(recordsPerBlock, report.historyRecords - first);
        checkHistoryUnchanged(*report.history);
        const std::size_t got = platform::readBlockAt(*report.history, first * billingRecordSize, block.data(),
                                                      static_cast<std::size_t>(count * billingRecordSize));
        for (std::size_t i = 0; i + billingRecordSize <= got; i += billingRecordSize) {
            take(first + i / billingRecordSize, block.data() + i);
        }
        if (got < count * billingRecordSize) return;
    }
}

}  // namespace

// A listed record is kept as its place in the history, and its line laid
// out when it is shown or exported: a few bytes a line, not the line.
ViewerReport buildBillingReport(BillingHistory history, const ReportQuery& query) {
    ViewerReport report;
    report.query = query;
    report.history = keptHistory(history.file);
    lists::initLineStore();
    auto lines = std::make_unique<HistoryLines>();
    lines->file = platform::sameFileAgain(history.file);
    HistoryLines& read = *lines;
    report.layout = historyLineLayout(std::move(lines));
    lists::setLineLayout(report.layout);
    // The months in the same pass, at a few additions a record: F4 then
    // reads no history, and the report's total is theirs. The keys go to
    // the store a few hundred at a time.
    MonthGrouping months;
    MonthRun month;
    std::array<lists::LineKey, 512> keys;
    std::size_t keyed = 0;
    forEachListedRecord(history, report.query, [&](const BillingRecord& record, std::uint64_t recordNumber) {
        keys[keyed++] = historyLineKey(recordNumber - 1, history.recordBytes);
        if (keyed == keys.size()) {
            lists::appendKeyedLines(keys);
            keyed = 0;
        }
        addToMonthRun(months, month, record);
    });
    lists::appendKeyedLines(std::span(keys).first(keyed));
    lists::releaseSpareChunks();
    endMonthRun(months, month);
    report.entries = history.listedRecords;
    for (const MonthTotals& totals : months.months) text::addCents(report.amount, totals.amount);
    // Where memory ran short the months are the lines' own.
    if (lists::droppedLineCount() == 0) report.months = monthsInOrder(months);
    read.size = history.recordsRead * billingRecordSize;
    report.historyRecords = history.recordsRead;
    lists::appendLine(keptPart(ruleLine()));
    lists::appendLine(keptPart(totalLine(report.amount)));
    report.listedEntries = listedEntriesOf(report.entries, "");
    noteShortYearWithoutEntries(report.query, history);
    // The report reads its own copies of the file from now on: one history
    // per report, however often F2 makes it anew.
    platform::closeAfterReading(history.file);
    return report;
}

std::optional<std::uint64_t> listedEntriesOf(std::uint64_t entries, std::string_view of) {
    if (lists::droppedLineCount() == 0) return std::nullopt;
    const std::uint64_t listed = std::min<std::uint64_t>(entries, lists::lineCount());
    const std::string list = of.empty() ? std::string("the report") : std::string(of);
    if (listed == 0 && entries != 0) {
        platform::writeFailureAtEnd("memory ran short: no entry of " + list + " is listed, of " +
                                    std::to_string(entries));
    } else if (listed < entries) {
        platform::writeFailureAtEnd("memory ran short: only the first " + std::to_string(listed) + " of " +
                                    std::to_string(entries) + " entries of " + list + " are listed");
    } else {
        platform::writeFailureAtEnd("memory ran short: " + list + " lacks its last " +
                                    std::to_string(lists::droppedLineCount()) + " lines");
    }
    return listed;
}

namespace {

// The line store made anew with the report's records that pass chosen,
// then the rule and their exact total.
template <typename Chooser>
ChosenEntries buildChosenReport(const ViewerReport& report, Chooser&& chosen) {
    lists::initLineStore();
    lists::setLineLayout(report.layout);
    std::uint64_t entries = 0;
    text::CentsTotal total;
    readReportRecords(report, [&](std::uint64_t place, const std::uint8_t* bytes) {
        const BillingRecord record = billingRecordFromBytes(bytes);
        if (!chosen(record) || !listsRecord(report.query, record)) return;
        lists::appendKeyedLine(historyLineKey(place, bytes));
        ++entries;
        text::addToTotal(total, record.amount);
    });
    lists::releaseSpareChunks();
    const ChosenEntries made{entries, text::centsOfTotal(total)};
    lists::appendLine(keptPart(ruleLine()));
    lists::appendLine(keptPart(totalLine(made.amount)));
    return made;
}

// Each listed record of the report, by the places of the report's lines,
// which must be the line store's. A history changed or cut short since
// they were listed is the error stop for a read error.
template <typename Taker>
void takeListedRecords(const ViewerReport& report, Taker&& take) {
    if (report.history == nullptr) return;
    std::uint32_t line = 1;  // the first of run
    std::span<const lists::LineKey> run = lists::keyRun(line);
    std::size_t next = 0;  // in run
    readReportRecords(report, [&](std::uint64_t place, const std::uint8_t* bytes) {
        if (next == run.size() || historyPlaceOf(run[next]) != place) return;
        if (historyLineKey(place, bytes) != run[next]) historyChangedWhileShown(*report.history, "changed");
        take(billingRecordFromBytes(bytes));
        if (++next == run.size()) {
            line += static_cast<std::uint32_t>(run.size());
            run = lists::keyRun(line);
            next = 0;
        }
    });
    if (next < run.size()) historyChangedWhileShown(*report.history, "shrank");
}

}  // namespace

ChosenEntries buildNodeReport(const ViewerReport& report, const NodeAddress& node) {
    return buildChosenReport(report,
                             [&node](const BillingRecord& record) { return sameAddress(record.address, node); });
}

ChosenEntries buildMonthReport(const ViewerReport& report, std::uint16_t year, std::uint16_t month) {
    return buildChosenReport(report, [year, month](const BillingRecord& record) {
        return record.date.year == year && record.date.month == month;
    });
}

NodesInOrder groupByNode(const ViewerReport& report) {
    NodeGrouping grouping = nodeGroupingFor(report.entries);
    takeListedRecords(report, [&grouping](const BillingRecord& record) {
        addToNode(grouping, record.address, record.files, record.amount);
    });
    return nodesInOrder(std::move(grouping));
}

std::vector<MonthTotals> groupByMonth(const ViewerReport& report) {
    MonthGrouping grouping;
    takeListedRecords(report, [&grouping](const BillingRecord& record) { addToMonth(grouping, record); });
    return monthsInOrder(grouping);
}

std::optional<NodeAddress> nodeOfLine(const ViewerReport& report, std::uint32_t lineNumber) {
    const std::optional<lists::LineKey> key = lists::lineKey(lineNumber);
    if (!key || report.history == nullptr) return std::nullopt;
    std::array<std::uint8_t, billingRecordSize> bytes;
    const std::uint64_t place = historyPlaceOf(*key);
    checkHistoryUnchanged(*report.history);
    if (platform::readBlockAt(*report.history, place * billingRecordSize, bytes.data(), bytes.size()) < bytes.size()) {
        return std::nullopt;
    }
    if (historyLineKey(place, bytes.data()) != *key) return std::nullopt;  // changed since: its line tells
    return billingRecordFromBytes(bytes.data()).address;
}

}  // namespace app
