#include "viewer/node_views.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/process.h"
#include "platform/video.h"
#include "reports/month_report.h"
#include "reports/report_writer.h"
#include "screen/text_output.h"
#include "text/exact_amount.h"
#include "text/string_helpers.h"
#include "viewer/list_notice.h"
#include "viewer/viewer_screen.h"
#include "viewer/viewer_views.h"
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
constexpr std::string_view monthsTitle = " Totals by month ";

// F1 Export stands before each.
constexpr std::string_view totalsKeyHelp = "Enter the node's entries, Esc back";
constexpr std::string_view monthsKeyHelp = "Enter the month's entries, Esc back";
constexpr std::string_view nodeKeyHelp = "Esc back";

// A month's bar: block characters after its line, as long as the month's
// share of the largest amount shown. The presenter draws the block as "#"
// where the terminal has no such characters, as it draws the frames.
constexpr std::uint8_t barChar = 219;
constexpr std::size_t barGap = 2;
constexpr std::size_t monthLineRoom = totalsMaximumWidth - 4;  // a stored line inside the widest window

void doNothing() {}
void doNothingWithLine(std::uint32_t) {}

// Made while the report's own lines are the line store's, which Tab, F3
// and F4 over the report's list are first.
const NodesInOrder& groupedNodes() {
    ViewerViews& views = *viewerViews;
    if (!views.grouped) views.grouped = groupByNode(*views.shown);
    return *views.grouped;
}

const std::vector<MonthTotals>& groupedMonths() {
    ViewerViews& views = *viewerViews;
    if (!views.months) views.months = views.shown->months ? *views.shown->months : groupByMonth(*views.shown);
    return *views.months;
}

// Of the node's list just made in the line store.
text::Text<> nodeNotice(const ViewerReport& report, const NodeAddress& node, const ChosenEntries& made) {
    const text::Text<> name = "node " + wholeNodeAddress(node);
    return listNotice(name, periodText(report.query), made.entries, text::centsToText(made.amount),
                      listedEntriesOf(made.entries, name.view()));
}

// The month's own period words: "March 2026", and the days beside it. Of
// the month's list just made in the line store.
text::Text<> monthNotice(const ViewerReport& report, const MonthTotals& month, const ChosenEntries& made) {
    ReportQuery query = report.query;
    query.year = month.year;
    query.month = month.month;
    const text::Text<> period = periodText(query);
    return listNotice(selectionText(report.query.nodes), period, made.entries, text::centsToText(made.amount),
                      listedEntriesOf(made.entries, period.view()));
}

void exportNodeEntries() { exportListWindow(viewerViews->nodeWindow); }

// Some of the report's entries (a node's, a month's) in a window of their
// own at level window, over the lists shown and laid out as the report's,
// browsed as the report is, until Escape; then the list below as it was,
// its notice and its help. The window below has its frame's top in its
// slot; build makes the entries' store, and gives its notice and the line
// to start on.
template <typename Builder>
void browseEntries(std::uint8_t window, Builder&& build, const text::Text<>& backNotice, std::string_view backHelp) {
    lists::LineStore before = lists::takeLineStore();
    text::Text<> notice;
    std::uint32_t line = build(notice);
    viewerViews->nodeWindow = window;
    openListWindow(window);
    showNotice(notice);
    showKeyHelp(nodeKeyHelp);
    const ListHooks saved = currentHooks();
    setHooks({&exportNodeEntries, &doNothing, &doNothingWithLine, nullptr, nullptr, saved.help});
    // Enter only brings the bar back to the first line, as in the report.
    while (!lists::browseList(window, lists::withScrollMarks, lists::withSearch, searchedWord, line).empty()) {
        line = firstLine;
    }
    setHooks(saved);
    closeListWindow(window);
    lists::freeLineStore();
    lists::putLineStore(std::move(before));
    showNotice(backNotice);
    showKeyHelp(backHelp);
}

void browseNodeEntries(std::uint8_t window, const NodeAddress& node, std::optional<lists::LineKey> onEntry,
                       const text::Text<>& backNotice, std::string_view backHelp) {
    const ViewerReport& shown = *viewerViews->shown;
    const auto build = [&](text::Text<>& notice) {
        notice = nodeNotice(shown, node, buildNodeReport(shown, node));
        // The entry the bar was on is among the node's.
        if (onEntry) {
            for (std::uint32_t n = 1; n <= lists::lineCount(); ++n) {
                if (lists::lineKey(n) == onEntry) return n;
            }
        }
        return firstLine;
    };
    browseEntries(window, build, backNotice, backHelp);
}

// F3 on an entry: its node's entries, the bar on the same entry.
void showEntriesOfLine(std::uint32_t lineNumber) {
    const ViewerReport& shown = *viewerViews->shown;
    const std::optional<NodeAddress> node = nodeOfLine(shown, lineNumber);
    if (!node) return;
    windows::windowSlots[listWindow].top = listFrameTop;
    browseNodeEntries(listWindow + 1, *node, lists::lineKey(lineNumber), reportNotice(shown), reportKeyHelp);
    windows::windowSlots[listWindow].top = listTop;
}

// The totals' lines as --by-node or --by-month writes them: the header
// above the list, the rest in the line store, or first in the lines that
// context points to where it is given.
void takeTotalsLine(void* context, std::string_view line) {
    std::string& header = viewerViews->totalsHeader;
    if (header.empty()) {
        header = line;
    } else if (context != nullptr) {
        static_cast<std::vector<std::string>*>(context)->emplace_back(line);
    } else {
        lists::appendLine(text::Text<>(line));
    }
}

// A totals window whose lines memory cut short says so once the run ends.
void noteTotalsCutShort(std::string_view of) {
    if (lists::droppedLineCount() == 0) return;
    platform::writeFailureAtEnd("memory ran short: the totals by " + std::string(of) + " lack their last " +
                                std::to_string(lists::droppedLineCount()) + " lines");
}

void buildTotalsStore(const NodesInOrder& nodes) {
    lists::initLineStore();
    viewerViews->totalsHeader.clear();
    writeNodeTotalLines(nodes, ReportFormat::text, LineSink{takeTotalsLine, nullptr});
    noteTotalsCutShort("node");
}

// An amount as a long double, near enough to weigh one against another.
long double weightOf(const text::Cents& amount) {
    long double value = 0;
    for (std::size_t i = amount.words.size(); i-- > 0;) value = value * 18446744073709551616.0L + amount.words[i];
    return value;
}

// Of room cells, as many as the amount's share of the largest; at least
// one for an amount above 0, none for one not above it.
std::size_t barLength(const text::Cents& amount, long double largest, std::size_t room) {
    if (text::isNegative(amount) || largest <= 0) return 0;
    const long double value = weightOf(amount);
    const auto cells = static_cast<std::size_t>(value / largest * static_cast<long double>(room) + 0.5L);
    return std::min(room, std::max<std::size_t>(cells, value > 0 ? 1 : 0));
}

// The months' lines as --by-month writes them, each month's with its bar
// after it; then the rule and the sum.
void buildMonthsStore(const std::vector<MonthTotals>& months) {
    viewerViews->totalsHeader.clear();
    std::vector<std::string> lines;
    writeMonthRows(months, ReportFormat::text, false, LineSink{takeTotalsLine, &lines});
    long double largest = 0;
    for (const MonthTotals& month : months) {
        if (!text::isNegative(month.amount)) largest = std::max(largest, weightOf(month.amount));
    }
    const std::size_t lineWidth = viewerViews->totalsHeader.size();
    const std::size_t room = lineWidth + barGap < monthLineRoom ? monthLineRoom - lineWidth - barGap : 0;
    lists::initLineStore();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string& line = lines[i];
        if (i < months.size() && room > 0) {
            line.resize(lineWidth + barGap, ' ');
            line.append(barLength(months[i].amount, largest, room), static_cast<char>(barChar));
        }
        lists::appendLine(text::Text<>(line));
    }
    noteTotalsCutShort("month");
}

void exportTotals() { exportList(totalsWindow, totalsFrameTop, totalsListTop, viewerViews->totalsHeader); }

void openTotalsWindow(std::string_view title, std::size_t lineWidth) {
    const std::string& header = viewerViews->totalsHeader;
    windows::windowSlots[listWindow].top = listFrameTop;
    // A space, the line, a space, and the frame on either side.
    const std::size_t width = std::clamp(lineWidth + 4, totalsMinimumWidth, totalsMaximumWidth);
    const auto left = static_cast<std::uint8_t>((platform::screenColumns - width) / 2);
    const auto right = static_cast<std::uint8_t>(left + width - 1);
    setWindowSlot(totalsWindow, left, totalsFrameTop, right, totalsBottom(), title);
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
    browseNodeEntries(totalsWindow + 1, nodeAt(nodes, lineNumber - 1).address, std::nullopt,
                      reportNotice(*viewerViews->shown), totalsKeyHelp);
    windows::windowSlots[totalsWindow].top = totalsListTop;
}

// A month's line of the totals by month: its entries over them.
void showEntriesOfMonthLine(std::uint32_t lineNumber) {
    const std::vector<MonthTotals>& months = groupedMonths();
    if (lineNumber < 1 || lineNumber > months.size()) return;
    const MonthTotals& month = months[lineNumber - 1];
    const ViewerReport& shown = *viewerViews->shown;
    windows::windowSlots[totalsWindow].top = totalsFrameTop;
    const auto build = [&](text::Text<>& notice) {
        notice = monthNotice(shown, month, buildMonthReport(shown, month.year, month.month));
        return firstLine;
    };
    browseEntries(totalsWindow + 1, build, reportNotice(shown), monthsKeyHelp);
    windows::windowSlots[totalsWindow].top = totalsListTop;
}

// The line of the totals that the browser gave back.
std::uint32_t lineNumberOf(const text::Text<>& chosen) {
    for (std::uint32_t n = 1; n <= lists::lineCount(); ++n) {
        if (lists::getLine(n).view() == chosen.view()) return n;
    }
    return 1;
}

// A totals' window over the report's list until Escape; Enter on a line
// is F3 there, and the browse goes on from its line.
void browseTotals(std::string_view title, std::string_view keyHelp, std::size_t lineWidth,
                  lists::ListLineHook showEntries) {
    const ListHooks saved = currentHooks();
    setHooks({&exportTotals, &doNothing, showEntries, nullptr, nullptr, saved.help});
    openTotalsWindow(title, lineWidth);
    showKeyHelp(keyHelp);
    std::uint32_t line = firstLine;
    for (;;) {
        const text::Text<> chosen =
            lists::browseList(totalsWindow, lists::withScrollMarks, lists::withSearch, searchedWord, line);
        if (chosen.empty()) break;
        line = lineNumberOf(chosen);
        showEntries(line);
    }
    closeTotalsWindow();
    setHooks(saved);
    showKeyHelp(reportKeyHelp);
}

void showTotals() {
    const NodesInOrder& nodes = groupedNodes();  // while the report's lines are the store
    lists::LineStore report = lists::takeLineStore();
    buildTotalsStore(nodes);
    browseTotals(totalsTitle, totalsKeyHelp, viewerViews->totalsHeader.size(), &showEntriesOfTotalsLine);
    lists::freeLineStore();
    lists::putLineStore(std::move(report));
}

void showMonths() {
    const std::vector<MonthTotals>& months = groupedMonths();  // while the report's lines are the store
    lists::LineStore report = lists::takeLineStore();
    buildMonthsStore(months);
    browseTotals(monthsTitle, monthsKeyHelp, monthLineRoom, &showEntriesOfMonthLine);
    lists::freeLineStore();
    lists::putLineStore(std::move(report));
}

}  // namespace

text::Text<> reportNotice(const ViewerReport& report) {
    return listNotice(selectionText(report.query.nodes), periodText(report.query), report.entries,
                      text::centsToText(report.amount), report.listedEntries);
}

void installNodeViews(const ViewerReport& report) {
    viewerViews->shown = &report;
    viewerViews->grouped.reset();
    viewerViews->months.reset();
    lists::listTabHook = &showTotals;
    lists::listF3Hook = &showEntriesOfLine;
    lists::listF4Hook = &showMonths;
}

}  // namespace app
