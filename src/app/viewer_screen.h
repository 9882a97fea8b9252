// The main screen: title panel, shaded background, the framed report list,
// and the export of the report to a text file.
#pragma once

#include <string_view>

namespace app {

inline constexpr std::string_view columnHeader =
    "  Entry: Node:               Date:           Files:     Billed:";

void runViewerScreen();
void exportReport();

}  // namespace app
