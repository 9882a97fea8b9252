#include "viewer/viewer_screen.h"

#include <optional>
#include <string>

#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/code_page.h"
#include "platform/dos_files.h"
#include "platform/key_codes.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "reports/report_writer.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "screen/text_output.h"
#include "text/string_helpers.h"
#include "viewer/list_notice.h"
#include "viewer/viewer_views.h"
#include "windows/field_editor.h"
#include "windows/saved_areas.h"
#include "windows/window_stack.h"

namespace app {

namespace {

namespace colour = screen::colour;

constexpr std::uint8_t shadeChar = 177;
constexpr windows::CharClass fileNameClass = windows::charClassAny;
constexpr std::uint8_t fileNameLength = 255;  // a Linux name, scrolled through the twelve cells

// The export's outcome stands on the hint's row after "F1 Export". Window
// 1's shadow lies on that row, so only characters are written: the text
// shows as "Export" does, and in the hint's colours once the shadow lifts.
constexpr std::uint8_t outcomeColumn = 13;
constexpr std::uint8_t outcomeWidth = platform::screenColumns - outcomeColumn + 1;

// The key help of the list browsed now stands there too, until an export
// tells its outcome, and again once the dialog opens.
void showExportOutcome(const text::Text<>& outcome) {
    const text::Text<>& shown = outcome.empty() ? viewerViews->keyHelp : outcome;
    screen::putChars(outcomeColumn, keyLineRow(), text::padRight(text::leftPart(outcomeWidth, shown), outcomeWidth));
}

constexpr std::uint8_t exportKeyColumn = 2;
constexpr std::string_view exportKey = "F1 Export";

constexpr std::uint8_t noticeColumn = 3;
constexpr std::uint8_t noticeRow = 3;

// A name that cannot be created writes nothing and the list goes on; the
// row says why, and a run whose keys no person types also tells standard
// error and ends with the failure's exit code.
void writeList(const text::Text<>& fileName, std::string_view header) {
    platform::DosFile file;
    std::optional<std::string> refusal;
    if (!viewerViews->inputs) {
        refusal = "no input of the run is known yet";
    } else if (const platform::FileResult created =
                   platform::createForWriting(file, fileName.view(), *viewerViews->inputs);
               !created) {
        refusal = platform::reasonOf(*created.error);
    }
    if (refusal) {
        const std::string reason = *refusal;
        showExportOutcome("Cannot create " + fileName + ": " + reason);
        screen::consoleWriteChar(platform::controlChar::bell);
        if (!platform::inputIsTerminal()) {
            platform::writeFailureAtEnd("cannot create " + fileName.str() + ": " + reason);
        }
        return;
    }
    const LineSink lines = fileLines(file);
    if (!header.empty()) writeLine(lines, header);
    std::uint32_t count = lists::lineCount();
    for (std::uint32_t i = 1; i <= count; ++i) writeLine(lines, lists::getLine(i).view());
    platform::closeFile(file);
    // The file as it is on disk: a name found in another case is that one.
    const text::Text<> written(platform::fromLocaleEncoding(file.path));
    const std::uint64_t lineTotal = count + (header.empty() ? 0 : 1);
    const std::uint64_t lacking = lists::droppedLineCount();
    if (lacking == 0) {
        showExportOutcome("Exported " + std::to_string(lineTotal) + " lines to " + written);
        return;
    }
    // What memory could not hold is not in the file either; the file says
    // nothing of it, so the outcome and standard error do.
    showExportOutcome("Exported " + std::to_string(lineTotal) + " lines, " + std::to_string(lacking) +
                      " lacking (no memory), to " + written);
    screen::consoleWriteChar(platform::controlChar::bell);
    platform::writeFailureAtEnd(written.str() + " lacks the last " + std::to_string(lacking) + " of " +
                                std::to_string(lineTotal + lacking) + " lines: memory ran short");
}

// A new height adds or takes rows at the third row from the bottom, the
// last of the totals' list: every window and every saved area across the
// screen holds a list row or the shade there, and the export dialog
// stands higher.
constexpr int stretchedRowFromBottom = 3;

// The find's field stands where the key help does, after its prompt.
constexpr std::string_view findPrompt = "Find:";
constexpr std::uint8_t findFieldColumn = outcomeColumn + 6;
constexpr std::uint8_t findFieldWidth = 40;

}  // namespace

void layOutAgain(int fromRows, int toRows) {
    windows::stretchWindows(toRows, fromRows - stretchedRowFromBottom);
    lists::redrawBrowsedList();
}

text::Text<> askFindText() {
    ViewerViews& views = *viewerViews;
    showExportOutcome({});
    // F1 exports nothing while the field is edited: the key line, F1's
    // place with it, is put back as it was after.
    windows::saveArea(exportKeyColumn, keyLineRow(), platform::screenColumns, keyLineRow());
    showExportKey(false);
    screen::writeText(outcomeColumn, keyLineRow(), colour::lightGrey, colour::black,
                      text::padRight(text::Text<>(findPrompt), outcomeWidth));
    text::Text<> typed = views.findText;
    editFieldKeepingCursor(findFieldColumn, keyLineRow(), findFieldWidth, lists::lineTextLength, typed,
                           windows::charClassAny);
    const bool escaped = windows::fieldStatus == windows::fieldEndedByEscape;
    windows::restoreArea();
    if (escaped) return {};
    views.findText = typed;
    return typed;
}

void tellNotFound(const text::Text<>& text) {
    showExportOutcome("not found: " + text);
    screen::consoleWriteChar(platform::controlChar::bell);
}

void editFieldKeepingCursor(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t maxLength,
                            text::Text<>& text, std::uint8_t charClass) {
    const std::uint8_t cursorColumn = screen::consoleColumn();
    const std::uint8_t cursorRow = screen::consoleRow();
    windows::editField(column, row, width, maxLength, text, charClass);
    screen::placeCursor(cursorColumn, cursorRow);
}

void setWindowSlot(std::uint8_t n, std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
                   std::string_view title) {
    windows::WindowSlot& slot = windows::windowSlots[n];
    slot.left = left;
    slot.top = top;
    slot.right = right;
    slot.bottom = bottom;
    slot.title = text::Text<80>(title);
}

void showNotice(const text::Text<>& notice) {
    screen::writeText(noticeColumn, noticeRow, windows::highlightForeground, windows::highlightBackground,
                      text::padRight(text::leftPart(noticeWidth, notice), noticeWidth));
}

void showKeyHelp(const text::Text<>& help) {
    viewerViews->keyHelp = help;
    showExportOutcome({});
}

void showExportKey(bool shown) {
    const auto width = static_cast<std::uint8_t>(exportKey.size());
    screen::putChars(exportKeyColumn, keyLineRow(), shown ? text::Text<>(exportKey) : text::repeatChar(width, ' '));
}

void runViewerScreen(const text::Text<>& notice) {
    platform::setScreenHeightHook(&layOutAgain);
    platform::setEndBelowScreen(true);
    std::uint8_t fg = windows::highlightForeground;
    std::uint8_t bg = windows::highlightBackground;
    windows::saveAndDrawBox(1, 1, 80, 4, fg, bg, screen::singleFrame);
    screen::writeText(3, 2, fg, bg, titleLine);
    showNotice(notice);
    screen::fillBox(1, 5, 80, static_cast<std::uint8_t>(ruleRow() - 1), colour::lightGrey, colour::black, shadeChar);
    screen::writeText(1, ruleRow(), ruleForeground, colour::black, text::repeatChar(80, ruleChar));
    screen::writeText(exportKeyColumn, keyLineRow(), colour::lightGrey, colour::black, exportKey);
    viewerViews->keyHelp = reportKeyHelp;
    screen::writeText(outcomeColumn, keyLineRow(), colour::lightGrey, colour::black, viewerViews->keyHelp);

    openListWindow(listWindow);

    // Enter only brings the bar back to the first line.
    while (!lists::browseList(listWindow, lists::withScrollMarks, lists::withSearch, searchedWord, firstLine).empty()) {
    }

    closeListWindow(listWindow);
}

void openListWindow(std::uint8_t window) {
    setWindowSlot(window, 3, listFrameTop, 77, ruleRow(), "");
    windows::openWindow(window);
    screen::writeText(4, 5, headerForeground, colour::black, columnHeader);
    screen::writeText(4, 6, ruleForeground, colour::black, text::repeatChar(72, ruleChar));
    windows::windowSlots[window].top = listTop;
}

void closeListWindow(std::uint8_t window) {
    windows::windowSlots[window].top = listFrameTop;
    windows::closeWindow(window);
}

void exportReport() { exportList(listWindow, listFrameTop, listTop, {}); }

void exportListWindow(std::uint8_t window) { exportList(window, listFrameTop, listTop, {}); }

void exportList(std::uint8_t window, std::uint8_t frameTop, std::uint8_t browsedTop, std::string_view header) {
    const auto dialog = static_cast<std::uint8_t>(window + 1);
    windows::windowSlots[window].top = frameTop;
    setWindowSlot(dialog, 27, 10, 50, 16, " Export ");
    windows::openWindow(dialog);
    screen::writeText(29, 12, colour::lightGrey, colour::black, "Export to filename:");

    showExportOutcome({});
    text::Text<> fileName;
    editFieldKeepingCursor(32, 14, 12, fileNameLength, fileName, fileNameClass);
    windows::closeWindow(dialog);
    if (!fileName.empty()) writeList(fileName, header);
    windows::windowSlots[window].top = browsedTop;
}

}  // namespace app
