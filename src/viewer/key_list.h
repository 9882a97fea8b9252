// ? and F10: every key of the lists, the windows and the dialogs, one line
// each, in a window over the list browsed now until Escape.
#pragma once

#include <string_view>

namespace app {

// The window's lines, as the store holds them while it is shown.
extern const std::string_view keyListLines[];
extern const std::size_t keyListLength;

void showKeyList();

}  // namespace app
