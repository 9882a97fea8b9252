#include "app/billing_report.h"

#include <string_view>

#include "app/billing_history.h"
#include "app/report_lines.h"
#include "app/report_writer.h"
#include "lists/line_store.h"

namespace app {
namespace {

static_assert(lists::lineTextLength >= reportLineWidth, "a stored line holds what a report line keeps");

LineSink lineStoreLines() {
    return {[](void*, std::string_view line) { lists::appendLine(text::Text<>(line)); }, nullptr};
}

}  // namespace

void buildBillingReport(const ParameterChoice& parameters, const CommandOptions& options) {
    BillingHistory history = openBillingHistory();
    const ReportQuery query = makeReportQuery(parameters, options, history);
    lists::initLineStore();
    writeRecordLines(history, query, lineStoreLines());
}

}  // namespace app
