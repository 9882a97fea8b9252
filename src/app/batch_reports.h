// The reports written without the screen: --print, --export, --csv and
// --by-node. Each line goes out as its record is read; only --by-node
// keeps anything, one entry per node.
#pragma once

#include "app/command_options.h"
#include "text/bounded_text.h"

namespace app {

// Writes the report of a batch mode for the node text (the first
// parameter, or empty). Stops and error stops end the program; the caller
// ends it normally when this returns.
void writeBatchReport(RunMode mode, const text::Text<>& nodeText);

}  // namespace app
