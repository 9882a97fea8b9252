// F2 in the report's list: a dialog with the period and the nodes of the
// report, in the forms of --period and --node, which makes the report anew
// for what is typed there.
#pragma once

namespace app {

// True when the report was made anew: its list, notice and totals are the
// new selection's. Escape leaves everything as it was. viewerViews must
// offer a selection.
bool selectAnew();

}  // namespace app
