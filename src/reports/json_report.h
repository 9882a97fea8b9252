// --json of the records: JSON Lines, one object a line, the listed records
// one by one as they are read, with the fields of the CSV rows.
#pragma once

#include "billing/billing_history.h"
#include "billing/report_query.h"
#include "reports/line_sinks.h"

namespace app {

void writeRecordObjects(BillingHistory& history, const ReportQuery& query, const LineSink& sink);

}  // namespace app
