#include "viewer/key_list.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "viewer/viewer_screen.h"
#include "viewer/viewer_views.h"
#include "windows/window_stack.h"

namespace app {

namespace {

// One line each, as the store holds them while the window is shown.
constexpr std::string_view keyListLines[] = {
    "In the lists:",
    "Up, Down        the bar one line up or down",
    "PgUp, PgDn      to the window's first or last row, or a window on",
    "Home, End       the first or the last line",
    "Ins, Del        the bar down one line, or the list down one line",
    "0-9, letters    the next line whose first word begins with them",
    "/               the next line that holds a text, in either case",
    "Enter           the first line; on a node or a month, its entries",
    "Tab             the totals by node",
    "F1              export the lines shown to a file",
    "F2              select the period and the nodes anew",
    "F3              the bar's node's entries, on the same entry",
    "F4              the totals by month",
    "?, F10          this list of keys",
    "Ctrl-Z          stop the program; the shell's fg brings it back",
    "Esc             back one step; in the report, end the program",
    "",
    "In the fields of the dialogs and of /:",
    "Left, Right     move in the field; Home, End to its start or end",
    "Backspace, Del  delete the character before or under the cursor",
    "Ctrl-End        delete to the end; Ctrl-Y delete all",
    "Ins             insert or overwrite",
    "F3              the field as it was",
    "Enter           take the text: the next field, or done",
    "Up, Down        the field above or below, in the selection",
    "Esc             close, nothing changed",
};

constexpr std::uint8_t keyListLeft = 6;
constexpr std::uint8_t keyListRight = 75;
constexpr std::uint8_t keyListTop = 5;
constexpr std::string_view keyListTitle = " Keys ";
constexpr std::string_view keyListHelp = "Esc back";

// The window above every one open now: the list browsed now is the
// highest open level.
std::uint8_t topOpenWindow() {
    for (std::uint8_t n = windows::windowCount - 1; n > 0; --n) {
        if (windows::windowSlots[n].isOpen) return n;
    }
    return 0;
}

}  // namespace

void showKeyList() {
    const std::uint8_t below = topOpenWindow();
    if (below + 1 >= windows::windowCount) return;
    const auto window = static_cast<std::uint8_t>(below + 1);
    const text::Text<> backHelp = viewerViews->keyHelp;
    // Every list window has its header and their rule between its frame's
    // top and its list; the frame is where the window stack dims it.
    windows::WindowSlot& lower = windows::windowSlots[below];
    const std::uint8_t browsedTop = lower.top;
    lower.top = static_cast<std::uint8_t>(browsedTop - listHeaderRows);
    // As low as the report's list reaches, inside its frame.
    const auto bottom = static_cast<std::uint8_t>(windows::windowSlots[listWindow].bottom - 1);
    setWindowSlot(window, keyListLeft, keyListTop, keyListRight, bottom, keyListTitle);
    windows::openWindow(window);

    lists::LineStore list = lists::takeLineStore();
    lists::initLineStore();
    for (const std::string_view line : keyListLines) lists::appendLine(text::Text<>(line));
    const ListHooks saved = currentHooks();
    setHooks({});
    // F1 exports nothing here, so the key line does not offer it.
    showExportKey(false);
    showKeyHelp(keyListHelp);
    while (!lists::browseList(window, lists::withScrollMarks, lists::withSearch, searchedWord, firstLine).empty()) {
    }
    setHooks(saved);
    lists::freeLineStore();
    lists::putLineStore(std::move(list));

    windows::closeWindow(window);
    lower.top = browsedTop;
    showExportKey(true);
    showKeyHelp(backHelp);
}

}  // namespace app
