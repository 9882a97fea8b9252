// Which records a report lists: the node, the month and year, the days.
// Made once for a run and read by the one pass over the history.
#pragma once

#include <cstdint>
#include <optional>

#include "app/billing_record.h"
#include "app/node_address.h"

namespace app {

struct CalendarDate {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
};

// Days in the order of year, month and day, compared as numbers; a
// record's words may lie beyond any calendar.
inline std::uint64_t dayKey(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    return std::uint64_t{year} << 32 | std::uint64_t{month} << 16 | day;
}
inline std::uint64_t dayKey(const CalendarDate& date) { return dayKey(date.year, date.month, date.day); }

// The nodes listed: one address, all four words alike, or every node.
struct NodeSelection {
    std::optional<NodeAddress> address;
};

// The days listed, both ends included, as dayKey gives them.
struct DaySpan {
    std::uint64_t first = 0;
    std::uint64_t last = UINT64_MAX;
};
DaySpan daySpanOf(const std::optional<CalendarDate>& from, const std::optional<CalendarDate>& to);

struct ReportQuery {
    NodeSelection nodes;
    std::uint16_t month = 0;  // 0 = every month
    std::uint16_t year = 0;   // 0 = every year
    DaySpan days;
};

bool selectsNode(const NodeSelection& nodes, const NodeAddress& address);

// Whether the record passes every filter of the query. The day alone
// counts: the time is not looked at.
bool listsRecord(const ReportQuery& query, const BillingRecord& record);

}  // namespace app
