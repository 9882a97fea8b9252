// The main screen: title panel, shaded background, the framed report list,
// and the export of the report to a text file.
#pragma once

#include <string_view>

namespace app {

inline constexpr std::string_view columnHeader =
    "  Entry: Node:               Date:           Files:     Billed:";

// Set when a file for an export of a run whose keys come from no terminal
// could not be created: a script did not get what it asked for.
extern bool unattendedExportFailed;

void runViewerScreen();
void exportReport();

}  // namespace app
