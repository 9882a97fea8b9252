#include "platform/terminal.h"

namespace platform {

void startTerminal() {}
void presentScreen() {}
void writeBell() {}
void giveTerminalBack() {}
bool terminalActive() { return false; }

}  // namespace platform
