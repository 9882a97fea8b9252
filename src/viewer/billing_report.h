// The viewer's report: the report lines, the rule and the total in the
// line store, which the list browser shows and F1 exports; and what the
// viewer's other lists are made from.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "billing/billing_history.h"
#include "billing/month_totals.h"
#include "billing/node_totals.h"
#include "billing/report_query.h"
#include "lists/line_store.h"
#include "platform/dos_files.h"

namespace app {

// What the report was made from and what it adds up to: the query, the
// history's records read for it, the history itself, open for the lists
// made from it (any change to it since is the error stop), and the listed
// records' number and exact total. Their totals per node are made only
// when a view asks for them (groupByNode).
struct ViewerReport {
    ReportQuery query;
    std::uint64_t historyRecords = 0;
    std::shared_ptr<platform::DosFile> history;
    lists::LineLayout layout;  // of the report's lines, for lists made of them
    std::uint64_t entries = 0;
    // Nothing while the store holds every line of the report; where memory
    // ran short, how many of the entries it holds, the first of them.
    std::optional<std::uint64_t> listedEntries;
    text::Cents amount;
    // Their totals per month, added up in the report's own pass; nothing
    // where memory ran short, and the view reads them from its lines.
    std::optional<std::vector<MonthTotals>> months;
};

// Of a list of `entries` just made in the line store, nothing when the
// store holds all its lines; where memory ran short, how many of the
// entries it holds, the first of them. A shortage is also said on standard
// error once the run ends, and fails it; `of` names the list ("" for the
// report, "node 2:280/1" for a node's).
std::optional<std::uint64_t> listedEntriesOf(std::uint64_t entries, std::string_view of);

// The records of the open history that the query lists.
ViewerReport buildBillingReport(BillingHistory history, const ReportQuery& query);

// The line store made anew with the lines of the records among the
// report's that the query lists and that are of node, laid out as the
// report's are, then the rule and their total: the report that the query
// for that node alone would give. A history changed since is the error
// stop for a read error, as for groupByNode. It gives back how many
// entries it made the lines of (listed or cut off by memory) and their
// exact total, which its notice shows.
struct ChosenEntries {
    std::uint64_t entries = 0;
    text::Cents amount;
};
ChosenEntries buildNodeReport(const ViewerReport& report, const NodeAddress& node);

// The same for the records of one year's month.
ChosenEntries buildMonthReport(const ViewerReport& report, std::uint16_t year, std::uint16_t month);

// The listed records' totals per node, from the history read again by the
// places of the report's lines, which must be the line store's. A history
// changed in any way since they were listed (records appended or cut off,
// written over) is the error stop for a read error.
NodesInOrder groupByNode(const ViewerReport& report);
// Their totals per month, in time order, read as groupByNode reads them.
std::vector<MonthTotals> groupByMonth(const ViewerReport& report);

// The node of a line of the report, or of a node's report made from it;
// nothing for the closing lines.
std::optional<NodeAddress> nodeOfLine(const ViewerReport& report, std::uint32_t lineNumber);

}  // namespace app
