#include "run/program_run.h"

int main(int argc, char** argv) { return app::runProgram(argc, argv); }
