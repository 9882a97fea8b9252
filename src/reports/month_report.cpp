#include "reports/month_report.h"

#include "billing/month_totals.h"
#include "reports/grouped_rows.h"
#include "reports/report_fields.h"

namespace app {

namespace {

GroupRow rowOf(const MonthTotals& totals) {
    GroupRow row;
    row.node = totals.address;
    row.year = totals.year;
    row.month = totals.month;
    row.entries = totals.entries;
    row.files = totals.files;
    row.amount = totals.amount;
    return row;
}

void addTo(GroupRow& sum, const MonthTotals& totals) {
    sum.entries += totals.entries;
    sum.files += totals.files;
    text::addCents(sum.amount, totals.amount);
}

}  // namespace

void writeMonthTotals(BillingHistory& history, const ReportQuery& query, ReportFormat format, bool byNode,
                      const LineSink& sink) {
    MonthGrouping grouping;
    grouping.byNode = byNode;
    auto take = [&grouping](const BillingRecord& record, std::uint64_t) { addToMonth(grouping, record); };
    readListedRecords(history, query, recordSinkOf(take));
    writeMonthRows(monthsInOrder(grouping), format, byNode, sink);
}

void writeMonthRows(const std::vector<MonthTotals>& months, ReportFormat format, bool byNode, const LineSink& sink) {
    GroupTable table;
    if (byNode) table.columns.push_back(GroupColumn{"node", "Node", 20, GroupKey::node});
    table.columns.push_back(GroupColumn{"month", "Month", 7, GroupKey::month});
    std::vector<GroupRow> rows;
    GroupRow nodeSum;
    for (std::size_t i = 0; i < months.size(); ++i) {
        const MonthTotals& totals = months[i];
        rows.push_back(rowOf(totals));
        addTo(table.total, totals);
        if (!byNode) continue;
        addTo(nodeSum, totals);
        if (i + 1 == months.size() || !sameAddress(months[i + 1].address, totals.address)) {
            nodeSum.node = totals.address;
            nodeSum.subtotal = true;
            rows.push_back(nodeSum);
            nodeSum = GroupRow{};
        }
    }
    table.rows = rowsOf(rows);
    writeGroupTable(table, format, sink);
}

}  // namespace app
