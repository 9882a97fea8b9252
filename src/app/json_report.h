// --json of the records: JSON Lines, one object a line, the listed records
// one by one as they are read, with the fields of the CSV rows.
#pragma once

#include "app/billing_history.h"
#include "app/report_query.h"
#include "app/line_sinks.h"

namespace app {

void writeRecordObjects(BillingHistory& history, const ReportQuery& query, const LineSink& sink);

}  // namespace app
