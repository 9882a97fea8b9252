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

// Keys the application may add; none is taken until it is set. F2 and F4
// call their hooks (F2's may make the list anew); ? and F10 the help's. / asks listFindHook for a text
// and moves the bar to the next line that holds it, in either case, from
// the top once round; a text found nowhere goes to listNotFoundHook and
// the bar stays. While / or ? is not taken it is a search character.
using ListFindHook = text::Text<> (*)();
// True when it has made the list anew: the bar goes to its first line.
using ListChangeHook = bool (*)();
using ListTextHook = void (*)(const text::Text<>& text);
extern ListChangeHook listF2Hook;
extern ListHook listF4Hook;
extern ListHook listHelpHook;
extern ListFindHook listFindHook;
extern ListTextHook listNotFoundHook;

void initListBrowser();

// The first line from `from` on whose text holds wanted (upper case) in
// either case, and then from line 1, once round; 0 when none does.
std::uint32_t findTextRound(std::uint32_t from, const text::Text<>& wanted);

// browseList's two switches, by name where it is called.
inline constexpr bool withScrollMarks = true;
inline constexpr bool withSearch = true;

// The list browsed now drawn again at its window's present size, beneath
// any window opened over it, the bar kept on its line (scrolled as little
// as keeps it in view): for a screen laid out anew while a key is awaited.
// Nothing when no list is browsed.
void redrawBrowsedList();

// Enter gives the selected line; Escape the empty text.
text::Text<> browseList(std::uint8_t window, bool showMarks, bool searchEnabled, std::uint8_t searchWord,
                        std::uint32_t startLine);

}  // namespace lists
