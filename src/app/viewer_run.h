// The run of the full-screen viewer, from the start of the layers below
// to the end of the program.
#pragma once

#include "app/command_options.h"

namespace app {

// The start-ups of the layers below the viewer, in their order: console,
// screen, saved areas, window stack, list browser.
void startLowerLayers();

// The layers, the start-up, the report and the viewer's screen; ends the
// program.
[[noreturn]] void runViewer(const CommandOptions& options);

}  // namespace app
