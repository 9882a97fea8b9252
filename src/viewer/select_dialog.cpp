#include "viewer/select_dialog.h"

#include <cstdint>
#include <string_view>
#include <utility>

#include "lists/line_store.h"
#include "platform/key_codes.h"
#include "screen/console.h"
#include "screen/text_output.h"
#include "text/string_helpers.h"
#include "viewer/node_views.h"
#include "viewer/viewer_screen.h"
#include "viewer/viewer_views.h"
#include "windows/field_editor.h"
#include "windows/window_stack.h"

namespace app {

namespace {

namespace colour = screen::colour;

// The dialog over the report's list, where the export's stands, wider.
constexpr std::uint8_t selectWindow = listWindow + 1;
constexpr std::uint8_t selectLeft = 10;
constexpr std::uint8_t selectTop = 9;
constexpr std::uint8_t selectRight = 71;
constexpr std::uint8_t selectBottom = 18;
constexpr std::string_view selectTitle = " Select ";

constexpr std::uint8_t labelColumn = selectLeft + 2;
constexpr std::uint8_t fieldColumn = selectLeft + 10;
constexpr std::uint8_t fieldWidth = selectRight - 2 - fieldColumn + 1;
constexpr std::uint8_t periodRow = selectTop + 2;
constexpr std::uint8_t nodeRow = selectTop + 4;
constexpr std::uint8_t messageRow = selectTop + 6;
constexpr std::uint8_t messageWidth = selectRight - selectLeft - 3;
constexpr std::uint8_t fieldLength = 255;

constexpr std::string_view hint = "Enter: the next field, then apply; Esc: as it was";
constexpr std::string_view selectKeyHelp = "Enter the next field and apply, Esc back as it was";

// On two rows, broken at the last space that fits the first.
void showMessage(std::string_view message, std::uint8_t fg) {
    std::size_t cut = message.size();
    if (cut > messageWidth) {
        const std::size_t space = message.rfind(' ', messageWidth);
        cut = space == std::string_view::npos || space == 0 ? messageWidth : space;
    }
    const std::string_view second = cut < message.size() ? message.substr(cut + (message[cut] == ' ' ? 1 : 0)) : "";
    for (const auto& [row, part] : {std::pair{messageRow, message.substr(0, cut)},
                                    std::pair{static_cast<std::uint8_t>(messageRow + 1), second}}) {
        screen::writeText(labelColumn, row, fg, colour::black,
                          text::padRight(text::leftPart(messageWidth, text::Text<>(part)), messageWidth));
    }
}

// A field while the other is edited, as the field editor leaves it.
void showField(std::uint8_t row, const text::Text<>& typed) {
    const text::Text<> shown = text::leftPart(fieldWidth, typed);
    screen::writeText(fieldColumn, row, colour::lightGrey, colour::black, shown);
    if (shown.length() < fieldWidth) {
        screen::writeText(
            static_cast<std::uint8_t>(fieldColumn + shown.length()), row, colour::black, colour::black,
            text::repeatChar(static_cast<std::uint8_t>(fieldWidth - shown.length()), windows::fieldFillChar));
    }
}

}  // namespace

bool selectAnew() {
    ViewerViews& views = *viewerViews;
    if (views.selectable == nullptr || views.makeSelection == nullptr || views.selectionTexts == nullptr) return false;
    text::Text<> fields[2];
    views.selectionTexts(*views.selectable, fields[0], fields[1]);
    const text::Text<> backHelp = views.keyHelp;

    windows::windowSlots[listWindow].top = listFrameTop;
    setWindowSlot(selectWindow, selectLeft, selectTop, selectRight, selectBottom, selectTitle);
    windows::openWindow(selectWindow);
    screen::writeText(labelColumn, periodRow, colour::lightGrey, colour::black, "Period:");
    screen::writeText(labelColumn, nodeRow, colour::lightGrey, colour::black, "Node:");
    showMessage(hint, colour::lightGrey);
    // F1 exports nothing while the dialog is open.
    showExportKey(false);
    showKeyHelp(selectKeyHelp);
    const std::uint8_t rows[2] = {periodRow, nodeRow};
    for (int i = 0; i < 2; ++i) showField(rows[i], fields[i]);

    bool madeAnew = false;
    int field = 0;
    for (;;) {
        editFieldKeepingCursor(fieldColumn, rows[field], fieldWidth, fieldLength, fields[field], windows::charClassAny);
        const std::uint8_t ended = windows::fieldStatus;
        if (ended == windows::fieldEndedByEscape) break;
        // A refusal stands while its field is edited, until that is left.
        showMessage(hint, colour::lightGrey);
        if (ended == windows::fieldEndedByUp) {
            field = 0;
            continue;
        }
        if (ended == windows::fieldEndedByDown || field == 0) {
            field = 1;
            continue;
        }
        // Enter in Node: apply, or say why not on the field that does not read.
        const std::optional<SelectionRefusal> refusal = views.makeSelection(fields[0], fields[1], *views.selectable);
        if (!refusal) {
            madeAnew = true;
            break;
        }
        showMessage(refusal->message, colour::lightRed);
        screen::consoleWriteChar(platform::controlChar::bell);
        field = refusal->field == SelectionField::period ? 0 : 1;
    }

    windows::closeWindow(selectWindow);
    windows::windowSlots[listWindow].top = listTop;
    if (madeAnew) {
        installNodeViews(*views.selectable);
        showNotice(reportNotice(*views.selectable));
    }
    showExportKey(true);
    showKeyHelp(backHelp);
    return madeAnew;
}

}  // namespace app
