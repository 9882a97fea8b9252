// --json: JSON Lines, one object a line. The listed records one by one as
// they are read, with the fields of the CSV rows; or one object per node
// and a last total object.
#pragma once

#include "app/billing_history.h"
#include "app/report_query.h"
#include "app/report_writer.h"

namespace app {

void writeRecordObjects(BillingHistory& history, const ReportQuery& query, const LineSink& sink);
void writeNodeObjects(BillingHistory& history, const ReportQuery& query, const LineSink& sink);

}  // namespace app
