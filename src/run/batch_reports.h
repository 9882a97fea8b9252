// The reports written without the screen: --print, --export, --csv,
// --json, --by-node and --by-month. Each line of the records goes out as
// its record is read; the totals keep one entry per node, month or both
// until the last record is read.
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
