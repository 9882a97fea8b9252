#include "run/batch_reports.h"

#include <optional>
#include <string>

#include "billing/billing_history.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "reports/json_report.h"
#include "reports/month_report.h"
#include "reports/report_writer.h"
#include "run/run_inputs.h"
#include "run/run_query.h"

namespace app {

namespace {

// The report the request names.
void writeReport(const ReportRequest& request, BillingHistory& history, const ReportQuery& query,
                 const LineSink& sink) {
    const ReportFormat format = request.format;
    switch (request.kind) {
        case ReportKind::records:
            if (format == ReportFormat::json) {
                writeRecordObjects(history, query, sink);
            } else if (format == ReportFormat::csv) {
                writeRecordRows(history, query, sink);
            } else {
                writeRecordLines(history, query, sink);
            }
            break;
        case ReportKind::byNode: writeNodeTotals(history, query, format, sink); break;
        case ReportKind::byMonth:
        case ReportKind::byNodeAndMonth:
            writeMonthTotals(history, query, format, request.kind == ReportKind::byNodeAndMonth, sink);
            break;
    }
}

}  // namespace

void writeBatchReport(const CommandOptions& options, const ParameterChoice& parameters) {
    const std::string& exportPath = options.report.exportPath;
    BillingHistory history = openBillingHistory(exportPath.empty());
    const ReportQuery query = makeReportQuery(parameters, options, history);
    if (exportPath.empty()) {
        writeReport(options.report, history, query, standardOutputLines(options.report.crLf));
        noteShortYearWithoutEntries(query, history);
        platform::flushStandardOutput();
        return;
    }
    // Created only once the history is open and the address good.
    platform::DosFile exportFile;
    if (const platform::FileResult created =
            platform::createPathForWriting(exportFile, exportPath, runInputs(history.file));
        !created) {
        const std::string reason = platform::reasonOf(*created.error);
        platform::closeFile(history.file);
        platform::writeDiagnostic("cannot create " + exportPath + ": " + reason);
        platform::endProgram(platform::failureExitCode);
    }
    writeReport(options.report, history, query, fileLines(exportFile));
    noteShortYearWithoutEntries(query, history);
    platform::closeFile(exportFile);
    platform::flushStandardOutput();
}

}  // namespace app
