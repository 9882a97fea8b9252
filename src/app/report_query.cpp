#include "app/report_query.h"

namespace app {

DaySpan daySpanOf(const std::optional<CalendarDate>& from, const std::optional<CalendarDate>& to) {
    DaySpan days;
    if (from) days.first = dayKey(*from);
    if (to) days.last = dayKey(*to);
    return days;
}

bool selectsNode(const NodeSelection& nodes, const NodeAddress& address) {
    return !nodes.address || sameAddress(*nodes.address, address);
}

bool listsRecord(const ReportQuery& query, const BillingRecord& record) {
    if (query.month != 0 && record.date.month != query.month) return false;
    if (query.year != 0 && record.date.year != query.year) return false;
    if (!selectsNode(query.nodes, record.address)) return false;
    const std::uint64_t day = dayKey(record.date.year, record.date.month, record.date.day);
    return day >= query.days.first && day <= query.days.last;
}

}  // namespace app
