#include "billing/report_query.h"

namespace app {

bool selectsNode(const NodeSelection& nodes, const NodeAddress& address) {
    return nodes.patterns.empty() || anyPatternMatches(nodes.patterns, address);
}

bool listsRecord(const ReportQuery& query, const BillingRecord& record) {
    if (query.month != 0 && record.date.month != query.month) return false;
    if (query.year != 0 && record.date.year != query.year) return false;
    if (!selectsNode(query.nodes, record.address)) return false;
    return spanHolds(query.days, dayKey(record.date.year, record.date.month, record.date.day));
}

bool listsEveryRecord(const ReportQuery& query) {
    const DaySpan open;
    return query.month == 0 && query.year == 0 && query.nodes.patterns.empty() && query.days.first == open.first &&
           query.days.last == open.last;
}

}  // namespace app
