// Which records a report lists: the node, the month and year, the days.
// Made once for a run and read by the one pass over the history.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "billing/billing_record.h"
#include "billing/node_address.h"
#include "billing/node_pattern.h"
#include "billing/report_period.h"

namespace app {

// The nodes listed: those of any of the patterns, or every node when
// there is none.
struct NodeSelection {
    std::vector<NodePattern> patterns;
};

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
// Whether the query lists every record whatever it holds: no filter at all,
// so that a pass over the history need not ask for each.
bool listsEveryRecord(const ReportQuery& query);

}  // namespace app
