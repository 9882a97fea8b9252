// The reports written line by line to a line sink: standard output with
// LF, a file with CR LF (an --export and the viewer's F1 alike), or the
// viewer's line store.
#pragma once

#include <string_view>
#include <vector>

#include "app/billing_history.h"
#include "app/command_options.h"
#include "app/node_totals.h"
#include "app/report_query.h"
#include "platform/dos_files.h"

namespace app {

// Takes one line without its line end; the context is the sink's own.
struct LineSink {
    void (*take)(void* context, std::string_view line);
    void* context;
};

inline void writeLine(const LineSink& sink, std::string_view line) { sink.take(sink.context, line); }

// Each line ended by LF on standard output, or CR LF as in an export.
LineSink standardOutputLines(bool crLf);
// Each line ended by CR LF in file, which must outlive the sink.
LineSink fileLines(platform::DosFile& file);

// The listed records' report lines, the rule and the total, each kept to
// reportLineWidth.
void writeRecordLines(BillingHistory& history, const ReportQuery& query, const LineSink& sink);
// The listed records as CSV rows under their header.
void writeRecordRows(BillingHistory& history, const ReportQuery& query, const LineSink& sink);
// One line per node, in the order of their addresses, in aligned columns
// with a rule and the total, or as CSV rows under their header.
void writeNodeTotals(BillingHistory& history, const ReportQuery& query, ReportFormat format, const LineSink& sink);

// The lines of those totals, the nodes in the order given: under a header,
// then a rule and their sum (the text format), or the CSV rows under theirs.
void writeNodeTotalLines(const std::vector<NodeTotals>& nodes, ReportFormat format, const LineSink& sink);

}  // namespace app
