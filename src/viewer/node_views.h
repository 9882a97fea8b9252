// The viewer's lists besides the report: Tab shows the totals by node in a
// window over the list, Enter on a node there and F3 on an entry show that
// node's entries in the list's place; Escape goes back one step, to the
// line it was on.
#pragma once

#include "text/bounded_text.h"
#include "viewer/billing_report.h"

namespace app {

// The notice of the report's own list: its nodes, days, entries and total.
text::Text<> reportNotice(const ViewerReport& report);

// Tab and F3 of the report's list, for report, which must outlive the
// browse; kept in viewerViews, which must be set.
void installNodeViews(const ViewerReport& report);

}  // namespace app
