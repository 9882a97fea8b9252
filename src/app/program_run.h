// The program's run from entry to exit.
#pragma once

namespace app {

// The start-ups of the layers below the viewer, in their order: console,
// screen, saved areas, window stack, list browser.
void startLowerLayers();

// Runs the program and gives back its exit code.
int runProgram(int argc, const char* const* argv);

}  // namespace app
