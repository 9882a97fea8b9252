// The main screen: title panel, shaded background, the framed report list,
// and the export of the report to a text file.
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/video.h"
#include "screen/text_output.h"
#include "text/bounded_text.h"
#include "version.h"

namespace app {

// Window 1, the report's list: its frame's top row, and the row above the
// list while it is browsed (the header's rule).
inline constexpr std::uint8_t listWindow = 1;
inline constexpr std::uint8_t listFrameTop = 4;
inline constexpr std::uint8_t listTop = 6;
// Every list window has a header and its rule between its frame's top and
// its list.
inline constexpr std::uint8_t listHeaderRows = listTop - listFrameTop;
inline constexpr std::uint8_t ruleChar = 196;  // the header's rule and the one above the key line
inline constexpr std::uint8_t headerForeground = screen::colour::cyan;
inline constexpr std::uint8_t ruleForeground = screen::colour::blue;

// The viewer's lists are browsed with scroll marks and a search of the
// first word of each line (a report line's entry number), from line 1 but
// where a list goes on from the line chosen.
inline constexpr std::uint8_t searchedWord = 1;
inline constexpr std::uint32_t firstLine = 1;

// The screen's last two rows, as high as the terminal is: the key line at
// the bottom, and above it the rule on which the list window's bottom edge
// stands.
inline std::uint8_t keyLineRow() { return static_cast<std::uint8_t>(platform::screenRows()); }
inline std::uint8_t ruleRow() { return static_cast<std::uint8_t>(platform::screenRows() - 1); }

inline constexpr std::string_view columnHeader = "  Entry: Node:               Date:           Files:     Billed:";

// The screen as it stands laid out again from fromRows to toRows high, the
// list browsed showing its rows at the new height: the platform's hook for
// a resize while the screen stands.
void layOutAgain(int fromRows, int toRows);

// The screen with notice on row 3 (what the list holds); returns when the
// list is left with Escape. viewerViews must be set.
void runViewerScreen(const text::Text<>& notice = {});

// Row 3's notice and the key line's help, for the list browsed now.
void showNotice(const text::Text<>& notice);
void showKeyHelp(const text::Text<>& help);
// "F1 Export" before the help, or blanks where F1 exports nothing; only
// characters, as the shadow may lie there.
void showExportKey(bool shown);
inline constexpr std::string_view reportKeyHelp = "Tab totals by node, F3 the node's entries, Esc ends";

// The field editor at the viewer's dialogs and fields. The field takes the
// console's cursor; it goes back where it stood, so that the end leaves it
// there and not in the field's place.
void editFieldKeepingCursor(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t maxLength,
                            text::Text<>& text, std::uint8_t charClass);

// A window's place on the screen and its title, before it is opened.
void setWindowSlot(std::uint8_t n, std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                   std::string_view title);

// A window laid out as the report's list (columns 3 to 77, rows 4 to the
// rule's, the column header and its rule), opened at level window and set to be
// browsed; and closed again. The window below must have its frame's top
// in its slot.
void openListWindow(std::uint8_t window);
void closeListWindow(std::uint8_t window);

// / in a list: the text to find, typed in a field on the bottom row, where
// the last one found is offered again; Escape gives the empty text. And
// what a text found nowhere says there, with the bell.
text::Text<> askFindText();
void tellNotFound(const text::Text<>& text);

// F1 in the report's list, and in a list window at another level.
void exportReport();
void exportListWindow(std::uint8_t window);

// The export dialog over window, whose frame's top row is frameTop and
// whose list's top is browsedTop while it is browsed: header, when not
// empty, then every stored line, each ended by CR LF.
void exportList(std::uint8_t window, std::uint8_t frameTop, std::uint8_t browsedTop, std::string_view header);

}  // namespace app
