// F2's selection of the viewer: the run's period and nodes as the fields
// show them, and the fields read again into the report, as the command
// line reads --period, /Mn, /Yn and --node.
#pragma once

#include <optional>

#include "billing/report_query.h"
#include "text/bounded_text.h"
#include "viewer/billing_report.h"
#include "viewer/viewer_views.h"

namespace app {

// In the forms of --period (2026, 2026-03, A..B ...) and of --node patterns
// apart by spaces; empty for every day and every node. A month of every
// year has no --period form: it shows as the command line's /Mn, which the
// field reads again.
text::Text<> periodFieldText(const ReportQuery& query);
text::Text<> nodeFieldText(const ReportQuery& query);
void selectionTextsOf(const ViewerReport& report, text::Text<>& period, text::Text<>& nodes);

// The query the fields name, the report's own where a field is as it
// showed it: or why a field does not read.
struct SelectionReading {
    ReportQuery query;
    std::optional<SelectionRefusal> refusal;
};
SelectionReading readSelection(const ReportQuery& now, const text::Text<>& period, const text::Text<>& nodes);

// The report made anew for the fields from the history read again; the
// report stays as it was when a field does not read or the history cannot
// be opened.
std::optional<SelectionRefusal> makeSelection(const text::Text<>& period, const text::Text<>& nodes,
                                              ViewerReport& report);

}  // namespace app
