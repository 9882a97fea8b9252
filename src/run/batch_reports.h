// The reports written without the screen: --print, --export, --csv and
// --by-node. Each line goes out as its record is read; only --by-node
// keeps anything, one entry per node.
#pragma once

#include "run/command_options.h"
#include "run/startup.h"

namespace app {

// Writes the report that options ask for, of the records that they and the
// parameters choose, to standard output or the export's file. Stops and
// error stops end the program; the caller ends it normally when this
// returns.
void writeBatchReport(const CommandOptions& options, const ParameterChoice& parameters);

}  // namespace app
