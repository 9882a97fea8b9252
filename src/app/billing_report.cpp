#include "app/billing_report.h"

#include <memory>
#include <string_view>

#include "app/billing_history.h"
#include "app/history_lines.h"
#include "app/report_lines.h"
#include "lists/line_store.h"
#include "platform/placed_reads.h"

namespace app {
namespace {

static_assert(lists::lineTextLength >= reportLineWidth, "a stored line holds what a report line keeps");

}  // namespace

// A listed record is kept as its place in the history, and its line laid
// out when it is shown or exported: a few bytes a line, not the line.
void buildBillingReport(const ParameterChoice& parameters, const CommandOptions& options) {
    BillingHistory history = openBillingHistory();
    const ReportQuery query = makeReportQuery(parameters, options, history);
    lists::initLineStore();
    auto lines = std::make_unique<HistoryLines>();
    lines->file = platform::sameFileAgain(history.file);
    HistoryLines& read = *lines;
    lists::setLineLayout(historyLineLayout(std::move(lines)));
    auto take = [&history](const BillingRecord&, std::uint16_t) {
        lists::appendKeyedLine(historyLineKey(history.recordsRead - 1, history.recordBytes));
    };
    const text::Real48 total = readListedRecords(history, query, recordSinkOf(take));
    read.size = history.recordsRead * billingRecordSize;
    lists::appendLine(keptPart(ruleLine()));
    lists::appendLine(keptPart(totalLine(total)));
    noteShortYearWithoutEntries(query, history);
}

}  // namespace app
