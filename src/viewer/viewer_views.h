// What the viewer's lists keep while it runs: the report shown, its totals
// per node and their header, the window of a node's entries, the key help
// and what the export must refuse. The viewer's run owns it; the list
// hooks, which take no arguments, reach it through viewerViews.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "billing/node_totals.h"
#include "platform/dos_files.h"
#include "text/bounded_text.h"
#include "viewer/billing_report.h"

namespace app {

struct ViewerViews {
    const ViewerReport* shown = nullptr;  // must outlive the views' use
    // Its totals per node, made when a view first needs them and kept: the
    // start only adds up the whole.
    std::optional<NodesInOrder> grouped;
    std::string totalsHeader;    // the totals' header, above their list
    std::uint8_t nodeWindow = 0;  // the window of the node's entries shown now, for its F1
    text::Text<> keyHelp;        // of the list browsed now
    // The files the run reads, as it opened them, which no export may write
    // by any name; until the run sets them, every name is refused, so that
    // no input is ever written.
    std::optional<platform::KeptFiles> inputs;
};

// The views of the viewer that runs now, set before its first list is
// browsed; nothing when no viewer runs.
extern ViewerViews* viewerViews;

}  // namespace app
