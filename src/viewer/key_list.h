// ? and F10: every key of the lists, the windows and the dialogs, one line
// each, in a window over the list browsed now until Escape.
#pragma once

namespace app {

void showKeyList();

}  // namespace app
