// The program's run from entry to exit.
#pragma once

namespace app {

// Runs the program and gives back its exit code.
int runProgram(int argc, const char* const* argv);

}  // namespace app
