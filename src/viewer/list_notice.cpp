#include "viewer/list_notice.h"

#include <string>
#include <string_view>
#include <vector>

#include "billing/node_address.h"
#include "billing/node_pattern.h"
#include "billing/report_period.h"

namespace app {

namespace {

constexpr std::string_view monthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                           "July",    "August",   "September", "October", "November", "December"};

std::string monthText(std::uint16_t month) {
    if (month >= 1 && month <= 12) return std::string(monthNames[month - 1]);
    return "month " + std::to_string(month);
}

// A span of whole months of one year in their own words: 2026, March 2026.
std::string wholeMonthsText(const CalendarDate& first, const CalendarDate& last) {
    if (first.year != last.year || first.day != 1 || first.month < 1 || last.month > 12 || first.month > last.month ||
        last.day != daysInMonth(last.year, last.month)) {
        return {};
    }
    if (first.month == 1 && last.month == 12) return std::to_string(first.year);
    if (first.month == last.month) return monthText(first.month) + ' ' + std::to_string(first.year);
    return {};
}

std::string daysText(const DaySpan& days) {
    const bool from = days.first != DaySpan{}.first;
    const bool to = days.last != DaySpan{}.last;
    if (from && to) {
        if (days.first > days.last) return "no day";
        if (days.first == days.last) return dayText(days.first);
        const std::string whole = wholeMonthsText(dateOfKey(days.first), dateOfKey(days.last));
        return whole.empty() ? dayText(days.first) + " to " + dayText(days.last) : whole;
    }
    if (from) return "from " + dayText(days.first);
    if (to) return "up to " + dayText(days.last);
    return {};
}

}  // namespace

std::string dayText(std::uint64_t key) { return dayText(dateOfKey(key)); }

text::Text<> selectionText(const NodeSelection& nodes) {
    const std::vector<NodePattern>& patterns = nodes.patterns;
    if (patterns.empty()) return "every node";
    for (const NodePattern& pattern : patterns)
        if (pattern.reach == PatternReach::every) return "every node";
    if (patterns.size() == 1 && patterns[0].reach == PatternReach::node) return "node " + patternText(patterns[0]);
    std::string text = "nodes";
    for (const NodePattern& pattern : patterns) text += (&pattern == &patterns[0] ? " " : ", ") + patternText(pattern);
    return text;
}

text::Text<> periodText(const ReportQuery& query) {
    std::string period;
    if (query.month != 0 && query.year != 0) {
        period = monthText(query.month) + ' ' + std::to_string(query.year);
    } else if (query.month != 0) {
        period = monthText(query.month) + " of every year";
    } else if (query.year != 0) {
        period = std::to_string(query.year);
    }
    const std::string days = daysText(query.days);
    if (!days.empty()) period += period.empty() ? days : ", " + days;
    if (period.empty()) return "every day";
    return period;
}

text::Text<> listNotice(const text::Text<>& selection, const text::Text<>& period, std::uint64_t entries,
                        const text::Text<>& total, std::optional<std::uint64_t> listed) {
    const std::string counted = entries == 0   ? std::string("no entries")
                                : entries == 1 ? std::string("1 entry")
                                               : std::to_string(entries) + " entries";
    const std::string figures =
        (!listed        ? counted
         : entries == 0 ? "memory ran short: " + counted
         : *listed == 0 ? "memory ran short: none of " + counted
                        : "memory ran short: first " + std::to_string(*listed) + " of " + counted) +
        ", total " + total.str();
    std::string words = selection.str() + ", " + period.str();
    const std::size_t room = figures.size() + 2 < noticeWidth ? noticeWidth - figures.size() - 2 : 0;
    if (words.size() > room) words = room >= 3 ? words.substr(0, room - 3) + "..." : std::string();
    return words.empty() ? text::Text<>(figures) : text::Text<>(words + ": " + figures);
}

}  // namespace app
