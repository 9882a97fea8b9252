// What the viewer's lists keep while it runs: the report shown, its totals
// per node and their header, the window of a node's entries, the key help
// and what the export must refuse. The viewer's run owns it; the list
// hooks, which take no arguments, reach it through viewerViews.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "billing/month_totals.h"
#include "billing/node_totals.h"
#include "lists/list_browser.h"
#include "platform/dos_files.h"
#include "text/bounded_text.h"
#include "viewer/billing_report.h"

namespace app {

// F2's two fields read into the report made anew in place of report, or
// why they were not: which field, and what the command line would say.
enum class SelectionField : std::uint8_t { period, node };
struct SelectionRefusal {
    SelectionField field = SelectionField::period;
    std::string message;
};
using SelectionMaker = std::optional<SelectionRefusal> (*)(const text::Text<>& period, const text::Text<>& nodes,
                                                           ViewerReport& report);
// The fields' texts for the report's selection.
using SelectionTexts = void (*)(const ViewerReport& report, text::Text<>& period, text::Text<>& nodes);

struct ViewerViews {
    const ViewerReport* shown = nullptr;  // must outlive the views' use
    // Its totals per node, made when a view first needs them and kept: the
    // start only adds up the whole.
    std::optional<NodesInOrder> grouped;
    std::optional<std::vector<MonthTotals>> months;  // and per month, the same way
    std::string totalsHeader;                        // the totals' header, above their list
    std::uint8_t nodeWindow = 0;                     // the window of the node's entries shown now, for its F1
    text::Text<> keyHelp;                            // of the list browsed now
    // The files the run reads, as it opened them, which no export may write
    // by any name; until the run sets them, every name is refused, so that
    // no input is ever written.
    std::optional<platform::KeptFiles> inputs;
    text::Text<> findText;  // what / found last, offered again
    // F2: the run's own report, which it makes anew; none where the run
    // offers no selection.
    ViewerReport* selectable = nullptr;
    SelectionMaker makeSelection = nullptr;
    SelectionTexts selectionTexts = nullptr;
};

// The hooks of the list browsed now, put back when it is left.
struct ListHooks {
    lists::ListHook f1 = nullptr;
    lists::ListHook tab = nullptr;
    lists::ListLineHook f3 = nullptr;
    lists::ListChangeHook f2 = nullptr;
    lists::ListHook f4 = nullptr;
    lists::ListHook help = nullptr;
};
ListHooks currentHooks();
void setHooks(const ListHooks& hooks);

// The views of the viewer that runs now, set before its first list is
// browsed; nothing when no viewer runs.
extern ViewerViews* viewerViews;

}  // namespace app
