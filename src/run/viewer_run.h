// The run of the full-screen viewer, from the start of the layers below
// to the end of the program.
#pragma once

#include "run/command_options.h"
#include "run/startup.h"
#include "viewer/billing_report.h"

namespace app {

// The start-ups of the layers below the viewer, in their order: console,
// screen, saved areas, window stack, list browser.
void startLowerLayers();

// The viewer's report of the records that the parameters and options
// choose. Stops on a missing history or a refused address, before the line
// store is touched.
ViewerReport buildBillingReport(const ParameterChoice& parameters, const CommandOptions& options);

// The layers, the start-up, the report and the viewer's screen; ends the
// program.
[[noreturn]] void runViewer(const CommandOptions& options);

}  // namespace app
