// --by-month: one row per month that has listed records, in time order,
// or, split by node, one per node and month with each node's subtotal.
// Keeps one entry per month, or per node and month.
#pragma once

#include <vector>

#include "billing/billing_history.h"
#include "billing/month_totals.h"
#include "billing/report_query.h"
#include "reports/line_sinks.h"
#include "reports/report_request.h"

namespace app {

void writeMonthTotals(BillingHistory& history, const ReportQuery& query, ReportFormat format, bool byNode,
                      const LineSink& sink);
// The same of months already added up, in monthsInOrder's order.
void writeMonthRows(const std::vector<MonthTotals>& months, ReportFormat format, bool byNode, const LineSink& sink);

}  // namespace app
