// A scrolling pick-list of the line store inside an open window, with a
// selection bar, scroll marks, incremental search and six key hooks.
#pragma once

#include <cstdint>

#include "text/bounded_text.h"

namespace lists {

using ListHook = void (*)();
using ListLineHook = void (*)(std::uint32_t lineNumber);

extern ListHook listInsHook;
extern ListLineHook listDelHook;
extern ListLineHook listF3Hook;
extern ListHook listF1Hook;
extern ListHook listTabHook;
extern ListHook listCtrlZHook;

void initListBrowser();

// browseList's two switches, by name where it is called.
inline constexpr bool withScrollMarks = true;
inline constexpr bool withSearch = true;

// Enter gives the selected line; Escape the empty text.
text::Text<> browseList(std::uint8_t window, bool showMarks, bool searchEnabled, std::uint8_t searchWord,
                        std::uint32_t startLine);

}  // namespace lists
