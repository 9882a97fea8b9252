#include "viewer/node_views.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "viewer/list_notice.h"
#include "reports/report_writer.h"
#include "viewer/viewer_screen.h"
#include "viewer/viewer_views.h"
#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/process.h"
#include "platform/video.h"
#include "screen/text_output.h"
#include "text/exact_amount.h"
#include "text/string_helpers.h"
#include "windows/window_stack.h"

namespace app {

namespace {

// The totals' window over the list: a header and its rule under the top edge,
// then the list. It is as wide as their lines (64 characters, more where an
// address or an amount widens the columns), centred, and at most as wide
// as the list's window.
constexpr std::uint8_t totalsWindow = 2;
constexpr std::size_t totalsMinimumWidth = 68;
constexpr std::size_t totalsMaximumWidth = 75;
constexpr std::uint8_t totalsFrameTop = 5;
std::uint8_t totalsBottom() { return static_cast<std::uint8_t>(ruleRow() - 1); }  // above the list's bottom edge
constexpr std::uint8_t totalsListTop = totalsFrameTop + 2;
constexpr std::string_view totalsTitle = " Totals by node ";

constexpr std::string_view totalsKeyHelp = "Enter the node's entries, F1 exports the totals, Esc back";
constexpr std::string_view nodeKeyHelp = "Esc back";

// The hooks of the list browsed now, put back when it is left.
struct ListHooks {
    lists::ListHook f1;
    lists::ListHook tab;
    lists::ListLineHook f3;
};

ListHooks currentHooks() { return {lists::listF1Hook, lists::listTabHook, lists::listF3Hook}; }

void setHooks(const ListHooks& hooks) {
    lists::listF1Hook = hooks.f1;
    lists::listTabHook = hooks.tab;
    lists::listF3Hook = hooks.f3;
}

void doNothing() {}
void doNothingWithLine(std::uint32_t) {}

// Made while the report's own lines are the line store's, which Tab and
// F3 over the report's list are first.
const NodesInOrder& groupedNodes() {
    ViewerViews& views = *viewerViews;
    if (!views.grouped) views.grouped = groupByNode(*views.shown);
    return *views.grouped;
}

NodeTotals nodeTotals(const NodeAddress& node) {
    return findNode(groupedNodes(), node).value_or(NodeTotals{node, 0, 0, text::Cents{}});
}

// Of the node's list just made in the line store.
text::Text<> nodeNotice(const ViewerReport& report, const NodeTotals& totals) {
    const text::Text<> name = "node " + wholeNodeAddress(totals.address);
    return listNotice(name, periodText(report.query), totals.entries, text::centsToText(totals.amount),
                      listedEntriesOf(totals.entries, name.view()));
}

void exportNodeEntries() { exportListWindow(viewerViews->nodeWindow); }

// One node's entries in a window of their own at level window, over the
// lists shown and laid out as the report's, browsed as the report is,
// until Escape; then the list below as it was, its notice and its help.
// The window below has its frame's top in its slot.
void browseNodeEntries(std::uint8_t window, const NodeAddress& node, const text::Text<>& backNotice,
                       std::string_view backHelp) {
    const ViewerReport& shown = *viewerViews->shown;
    const NodeTotals totals = nodeTotals(node);  // while the list below is the store
    lists::LineStore before = lists::takeLineStore();
    buildNodeReport(shown, node);
    const text::Text<> notice = nodeNotice(shown, totals);
    viewerViews->nodeWindow = window;
    openListWindow(window);
    showNotice(notice);
    showKeyHelp(nodeKeyHelp);
    const ListHooks saved = currentHooks();
    setHooks({&exportNodeEntries, &doNothing, &doNothingWithLine});
    // Enter only brings the bar back to the first line, as in the report.
    while (!lists::browseList(window, lists::withScrollMarks, lists::withSearch, searchedWord, firstLine).empty()) {
    }
    setHooks(saved);
    closeListWindow(window);
    lists::freeLineStore();
    lists::putLineStore(std::move(before));
    showNotice(backNotice);
    showKeyHelp(backHelp);
}

void showEntriesOfLine(std::uint32_t lineNumber) {
    const ViewerReport& shown = *viewerViews->shown;
    const std::optional<NodeAddress> node = nodeOfLine(shown, lineNumber);
    if (!node) return;
    windows::windowSlots[listWindow].top = listFrameTop;
    browseNodeEntries(listWindow + 1, *node, reportNotice(shown), reportKeyHelp);
    windows::windowSlots[listWindow].top = listTop;
}

// The totals' lines as --by-node writes them: the header above the list,
// the rest in the line store.
void takeTotalsLine(void*, std::string_view line) {
    std::string& header = viewerViews->totalsHeader;
    if (header.empty()) {
        header = line;
    } else {
        lists::appendLine(text::Text<>(line));
    }
}

void buildTotalsStore(const NodesInOrder& nodes) {
    lists::initLineStore();
    viewerViews->totalsHeader.clear();
    writeNodeTotalLines(nodes, ReportFormat::text, LineSink{takeTotalsLine, nullptr});
    if (lists::droppedLineCount() != 0) {
        platform::writeFailureAtEnd("memory ran short: the totals by node lack their last " +
                                    std::to_string(lists::droppedLineCount()) + " lines");
    }
}

void exportTotals() { exportList(totalsWindow, totalsFrameTop, totalsListTop, viewerViews->totalsHeader); }

void openTotalsWindow() {
    const std::string& header = viewerViews->totalsHeader;
    windows::windowSlots[listWindow].top = listFrameTop;
    // A space, the line, a space, and the frame on either side.
    const std::size_t width = std::clamp(header.size() + 4, totalsMinimumWidth, totalsMaximumWidth);
    const auto left = static_cast<std::uint8_t>((platform::screenColumns - width) / 2);
    const auto right = static_cast<std::uint8_t>(left + width - 1);
    setWindowSlot(totalsWindow, left, totalsFrameTop, right, totalsBottom(), totalsTitle);
    windows::openWindow(totalsWindow);
    screen::writeText(left + 2, totalsFrameTop + 1, headerForeground, screen::colour::black,
                      text::leftPart(static_cast<std::uint8_t>(right - left - 3), text::Text<>(header)));
    screen::writeText(left + 1, totalsFrameTop + 2, ruleForeground, screen::colour::black,
                      text::repeatChar(static_cast<std::uint8_t>(right - left - 2), ruleChar));
    windows::windowSlots[totalsWindow].top = totalsListTop;
}

void closeTotalsWindow() {
    windows::windowSlots[totalsWindow].top = totalsFrameTop;
    windows::closeWindow(totalsWindow);
    windows::windowSlots[listWindow].top = listTop;
}

// A node's line of the totals: its entries over the totals. The rule and
// the sum name no node.
void showEntriesOfTotalsLine(std::uint32_t lineNumber) {
    const NodesInOrder& nodes = groupedNodes();
    if (lineNumber < 1 || lineNumber > nodes.nodes.size()) return;
    windows::windowSlots[totalsWindow].top = totalsFrameTop;
    browseNodeEntries(totalsWindow + 1, nodeAt(nodes, lineNumber - 1).address, reportNotice(*viewerViews->shown),
                      totalsKeyHelp);
    windows::windowSlots[totalsWindow].top = totalsListTop;
}

// The line of the totals that the browser gave back.
std::uint32_t lineNumberOf(const text::Text<>& chosen) {
    for (std::uint32_t n = 1; n <= lists::lineCount(); ++n) {
        if (lists::getLine(n).view() == chosen.view()) return n;
    }
    return 1;
}

void showTotals() {
    const NodesInOrder& nodes = groupedNodes();  // while the report's lines are the store
    lists::LineStore report = lists::takeLineStore();
    buildTotalsStore(nodes);
    const ListHooks saved = currentHooks();
    setHooks({&exportTotals, &doNothing, &showEntriesOfTotalsLine});
    openTotalsWindow();
    showKeyHelp(totalsKeyHelp);
    // Enter on a node is F3 there; the browse then goes on from its line.
    std::uint32_t line = firstLine;
    for (;;) {
        const text::Text<> chosen =
            lists::browseList(totalsWindow, lists::withScrollMarks, lists::withSearch, searchedWord, line);
        if (chosen.empty()) break;
        line = lineNumberOf(chosen);
        showEntriesOfTotalsLine(line);
    }
    closeTotalsWindow();
    setHooks(saved);
    lists::freeLineStore();
    lists::putLineStore(std::move(report));
    showKeyHelp(reportKeyHelp);
}

}  // namespace

text::Text<> reportNotice(const ViewerReport& report) {
    return listNotice(selectionText(report.query.nodes), periodText(report.query), report.entries,
                      text::centsToText(report.amount), report.listedEntries);
}

void installNodeViews(const ViewerReport& report) {
    viewerViews->shown = &report;
    viewerViews->grouped.reset();
    lists::listTabHook = &showTotals;
    lists::listF3Hook = &showEntriesOfLine;
}

}  // namespace app
