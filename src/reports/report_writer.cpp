#include "reports/report_writer.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "billing/node_address.h"
#include "billing/node_totals.h"
#include "platform/decimal_digits.h"
#include "reports/grouped_rows.h"
#include "reports/report_fields.h"
#include "reports/report_lines.h"
#include "text/exact_amount.h"
#include "text/number_text.h"

namespace app {

void writeRecordLines(BillingHistory& history, const ReportQuery& query, const LineSink& sink) {
    ReportLayout layout;
    text::Text<> line;  // laid out anew for every record
    text::CentsTotal total;
    auto take = [&](const BillingRecord& record, std::uint64_t recordNumber) {
        layOutReportLine(record, entryNumberOf(recordNumber), layout, line);
        writeLine(sink, keptPart(line));
        text::addToTotal(total, record.amount);
    };
    readListedRecords(history, query, recordSinkOf(take));
    writeLine(sink, keptPart(ruleLine()));
    writeLine(sink, keptPart(totalLine(text::centsOfTotal(total))));
}

namespace {

std::size_t makeWholeAddress(const NodeAddress& address, char* out) {
    static_assert(wholeAddressLength <= AddressTexts::room);
    return static_cast<std::size_t>(putWholeNodeAddress(out, address) - out);
}

}  // namespace

void writeRecordRows(BillingHistory& history, const ReportQuery& query, const LineSink& sink) {
    writeLine(sink, "entry,node,date,files,amount,record");
    AddressTexts addresses;
    // Laid out in place, field by field, far below the room it has.
    char row[2 * maxDateLength + text::maxCentsLength + wholeAddressLength + 3 * platform::maxDecimalDigits];
    auto take = [&](const BillingRecord& record, std::uint64_t recordNumber) {
        char* at = platform::putDecimal(row, entryNumberOf(recordNumber));
        *at++ = ',';
        const std::string_view address = keptAddressText(addresses, record.address, &makeWholeAddress);
        at = std::copy(address.begin(), address.end(), at);
        *at++ = ',';
        at = putDate(at, record.date);
        *at++ = ',';
        at = platform::putDecimal(at, record.files);
        *at++ = ',';
        at = text::putCents(at, text::centsOf(record.amount));
        *at++ = ',';
        at = platform::putDecimal(at, recordNumber);
        writeLine(sink, std::string_view(row, static_cast<std::size_t>(at - row)));
    };
    readListedRecords(history, query, recordSinkOf(take));
}

namespace {

GroupTable nodeTable() {
    GroupTable table;
    table.columns.push_back(GroupColumn{"node", "Node", 20, GroupKey::node});
    return table;
}

GroupRow rowOf(const NodeTotals& totals) {
    return GroupRow{totals.address, 0, 0, totals.entries, totals.files, totals.amount, false};
}

}  // namespace

void writeNodeTotals(BillingHistory& history, const ReportQuery& query, ReportFormat format, const LineSink& sink) {
    NodeGrouping grouping = nodeGroupingFor(history.file.bytesLeft / billingRecordSize);
    auto take = [&](const BillingRecord& record, std::uint64_t) {
        addToNode(grouping, record.address, record.files, record.amount);
    };
    readListedRecords(history, query, recordSinkOf(take));
    writeNodeTotalLines(nodesInOrder(std::move(grouping)), format, sink);
}

// The rows made from the nodes where they were added up, in the order
// they were sorted in: no copy of the nodes on the way.
void writeNodeTotalLines(const NodesInOrder& nodes, ReportFormat format, const LineSink& sink) {
    GroupTable table = nodeTable();
    table.rows = GroupRows{nodes.nodes.size(),
                           [](const void* source, std::size_t place) {
                               return rowOf(nodeAt(*static_cast<const NodesInOrder*>(source), place));
                           },
                           &nodes};
    table.total = rowOf(sumOfNodes(nodes));
    writeGroupTable(table, format, sink);
}

}  // namespace app
