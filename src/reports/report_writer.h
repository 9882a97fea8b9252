// The reports of the records and of the nodes, written line by line to a
// line sink.
#pragma once

#include "billing/billing_history.h"
#include "billing/node_totals.h"
#include "billing/report_query.h"
#include "reports/line_sinks.h"
#include "reports/report_request.h"

namespace app {

// The listed records' report lines, the rule and the total, each kept to
// reportLineWidth.
void writeRecordLines(BillingHistory& history, const ReportQuery& query, const LineSink& sink);
// The listed records as CSV rows under their header.
void writeRecordRows(BillingHistory& history, const ReportQuery& query, const LineSink& sink);
// One line per node, in the order of their addresses, in aligned columns
// with a rule and the total, as CSV rows under their header, or as JSON
// Lines with a last total.
void writeNodeTotals(BillingHistory& history, const ReportQuery& query, ReportFormat format, const LineSink& sink);

// The lines of those totals: under a header, then a rule and their sum
// (the text format), the CSV rows under theirs, or a JSON object each and
// their sum.
void writeNodeTotalLines(const NodesInOrder& nodes, ReportFormat format, const LineSink& sink);

}  // namespace app
