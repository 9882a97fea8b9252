#include "app/viewer_screen.h"

#include "app/report_writer.h"
#include "app/startup.h"
#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/dos_files.h"
#include "platform/key_codes.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "screen/text_output.h"
#include "text/string_helpers.h"
#include "windows/field_editor.h"
#include "windows/saved_areas.h"
#include "windows/window_stack.h"

namespace app {

namespace {

constexpr std::uint8_t listWindow = 1;
constexpr std::uint8_t exportWindow = 2;
constexpr std::uint8_t frameTop = 4;  // window 1's frame row
constexpr std::uint8_t listTop = 6;   // the row above the list: the header's rule
constexpr std::uint8_t shadeChar = 177;
constexpr std::uint8_t ruleChar = 196;
constexpr std::uint8_t fileNameClass = 1;
constexpr std::uint8_t fileNameLength = 255;  // a Linux name, scrolled through the twelve cells

void setSlot(std::uint8_t n, std::uint8_t left, std::uint8_t top, std::uint8_t right, std::uint8_t bottom,
             std::string_view title) {
    windows::WindowSlot& slot = windows::windowSlots[n];
    slot.left = left;
    slot.top = top;
    slot.right = right;
    slot.bottom = bottom;
    slot.title = text::Text<80>(title);
}

// The export's outcome stands on the hint's row after "F1 Export". Window
// 1's shadow lies on that row, so only characters are written: the text
// shows as "Export" does, and in the hint's colours once the shadow lifts.
constexpr std::uint8_t outcomeColumn = 13;
constexpr std::uint8_t outcomeRow = 25;
constexpr std::uint8_t outcomeWidth = platform::screenColumns - outcomeColumn + 1;

void showExportOutcome(const text::Text<>& outcome) {
    screen::putChars(outcomeColumn, outcomeRow, text::padRight(text::leftPart(outcomeWidth, outcome), outcomeWidth));
}

// A name that cannot be created writes nothing and the list goes on; the
// row says why, and a run whose keys no person types also tells standard
// error and ends with the failure's exit code.
void writeReport(const text::Text<>& fileName) {
    platform::DosFile file;
    if (const platform::FileResult created = platform::createForWriting(file, fileName.view()); !created) {
        const std::string reason = platform::reasonOf(*created.error);
        showExportOutcome("Cannot create " + fileName + ": " + reason);
        screen::consoleWriteChar(platform::controlChar::bell);
        if (!platform::inputIsTerminal()) {
            platform::writeDiagnosticAtEnd("cannot create " + fileName.str() + ": " + reason);
            unattendedExportFailed = true;
        }
        return;
    }
    const LineSink lines = fileLines(file);
    std::uint32_t count = lists::lineCount();
    for (std::uint32_t i = 1; i <= count; ++i) writeLine(lines, lists::getLine(i).view());
    platform::closeFile(file);
    showExportOutcome("Exported " + std::to_string(count) + " lines to " + fileName);
}

}  // namespace

bool unattendedExportFailed = false;

void runViewerScreen() {
    unattendedExportFailed = false;
    std::uint8_t fg = windows::highlightForeground;
    std::uint8_t bg = windows::highlightBackground;
    windows::saveAndDrawBox(1, 1, 80, 4, fg, bg, 1);
    screen::writeText(3, 2, fg, bg, titleLine);
    screen::writeText(3, 3, fg, bg, noticeLine);
    screen::fillBox(1, 5, 80, 23, 7, 0, shadeChar);
    screen::writeText(1, 24, 1, 0, text::repeatChar(80, ruleChar));
    screen::writeText(2, 25, 7, 0, "F1 Export");

    setSlot(listWindow, 3, frameTop, 77, 24, "");
    windows::openWindow(listWindow);
    screen::writeText(4, 5, 3, 0, columnHeader);
    screen::writeText(4, 6, 1, 0, text::repeatChar(72, ruleChar));
    windows::windowSlots[listWindow].top = listTop;

    // Enter only brings the bar back to the first line.
    while (!lists::browseList(listWindow, true, true, 1, 1).empty()) {
    }

    windows::windowSlots[listWindow].top = frameTop;
    windows::closeWindow(listWindow);
}

void exportReport() {
    windows::windowSlots[listWindow].top = frameTop;
    setSlot(exportWindow, 27, 10, 50, 16, " Export ");
    windows::openWindow(exportWindow);
    screen::writeText(29, 12, 7, 0, "Export to filename:");

    showExportOutcome({});
    text::Text<> fileName;
    windows::editField(32, 14, 12, fileNameLength, fileName, fileNameClass);
    windows::closeWindow(exportWindow);
    if (!fileName.empty()) writeReport(fileName);
    windows::windowSlots[listWindow].top = listTop;
}

}  // namespace app
