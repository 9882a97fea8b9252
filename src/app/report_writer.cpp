#include "app/report_writer.h"

#include <cstdint>
#include <string>
#include <vector>

#include "app/grouped_rows.h"
#include "app/node_address.h"
#include "app/node_totals.h"
#include "app/report_fields.h"
#include "app/report_lines.h"
#include "text/exact_amount.h"
#include "text/number_text.h"

namespace app {

void writeRecordLines(BillingHistory& history, const ReportQuery& query, const LineSink& sink) {
    ReportLayout layout;
    text::Text<> line;  // laid out anew for every record
    auto take = [&](const BillingRecord& record, std::uint64_t recordNumber) {
        layOutReportLine(record, entryNumberOf(recordNumber), layout, line);
        writeLine(sink, keptPart(line));
    };
    // The sum is known only when the pass has returned, so the rule and the total come last; they
    // are written even when no record was listed.
    const text::Real48 total = readListedRecords(history, query, recordSinkOf(take));
    writeLine(sink, keptPart(ruleLine()));
    writeLine(sink, keptPart(totalLine(total)));
}

void writeRecordRows(BillingHistory& history, const ReportQuery& query, const LineSink& sink) {
    writeLine(sink, "entry,node,date,files,amount,record");
    std::string row;  // kept, so that its room is taken once
    auto take = [&](const BillingRecord& record, std::uint64_t recordNumber) {
        row.clear();
        appendWhole(row, entryNumberOf(recordNumber));
        row += ',';
        row += wholeNodeAddress(record.address).view();
        row += ',';
        appendDate(row, record.date);
        row += ',';
        appendWhole(row, record.files);
        row += ',';
        row += text::centsToText(text::centsOf(record.amount)).view();
        row += ',';
        appendWhole(row, recordNumber);
        writeLine(sink, row);
    };
    readListedRecords(history, query, recordSinkOf(take));
}

void writeNodeTotals(BillingHistory& history, const ReportQuery& query, ReportFormat format, const LineSink& sink) {
    NodeGrouping grouping;
    auto take = [&](const BillingRecord& record, std::uint64_t) {
        addToNode(grouping, record.address, record.files, record.amount);
    };
    readListedRecords(history, query, recordSinkOf(take));
    writeNodeTotalLines(nodesInOrder(grouping), format, sink);
}

void writeNodeTotalLines(const std::vector<NodeTotals>& nodes, ReportFormat format, const LineSink& sink) {
    GroupTable table;
    table.columns.push_back(GroupColumn{"node", "Node", 20});
    for (const NodeTotals& totals : nodes) {
        table.rows.push_back(GroupRow{{std::string(wholeNodeAddress(totals.address).view())},
                                      totals.entries, totals.files, totals.amount, false});
    }
    const NodeTotals all = sumOfNodes(nodes);
    table.total = GroupRow{{}, all.entries, all.files, all.amount, false};
    writeGroupTable(table, format, sink);
}

}  // namespace app
