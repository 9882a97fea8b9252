#include "run/viewer_selection.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "billing/node_pattern.h"
#include "billing/report_period.h"
#include "platform/code_page.h"
#include "platform/file_errors.h"
#include "run/command_options.h"
#include "run/run_inputs.h"
#include "run/startup.h"
#include "viewer/list_notice.h"

namespace app {

namespace {

constexpr std::uint64_t openFirst = DaySpan{}.first;
constexpr std::uint64_t openLast = DaySpan{}.last;

// How far a first or a last day lies on a bound: 2 for a year's (Jan 1
// or Dec 31), 1 for a month's, 0 for neither.
int boundOf(std::uint64_t key, bool first) {
    const CalendarDate date = dateOfKey(key);
    if (date.month < 1 || date.month > 12) return 0;
    if (date.day != (first ? 1u : daysInMonth(date.year, date.month))) return 0;
    return date.month == (first ? 1 : 12) ? 2 : 1;
}

// A day written to the bound: 2026, 2026-03 or 2026-03-05.
std::string boundText(std::uint64_t key, int bound) {
    const std::string day = dayText(key);
    return bound == 2 ? day.substr(0, 4) : bound == 1 ? day.substr(0, 7) : day;
}

// A span of days in a form that reads back as it: a day, a month, a
// quarter, a year, or A..B of them, both ends in the same form, with an
// open end left out.
std::string spanText(const DaySpan& days) {
    const bool from = days.first != openFirst;
    const bool to = days.last != openLast;
    if (from && to && days.first == days.last) return dayText(days.first);
    const int bound = std::min(from ? boundOf(days.first, true) : 2, to ? boundOf(days.last, false) : 2);
    std::string first = from ? boundText(days.first, bound) : std::string();
    const std::string last = to ? boundText(days.last, bound) : std::string();
    if (from && to && first == last) return first;
    if (from && to && bound == 1) {
        const CalendarDate a = dateOfKey(days.first);
        const CalendarDate b = dateOfKey(days.last);
        if (a.year == b.year && a.month % 3 == 1 && b.month == a.month + 2) {
            return first.substr(0, 4) + "-Q" + std::to_string(b.month / 3);
        }
    }
    return first + ".." + last;
}

// Words apart by spaces or commas.
std::vector<std::string> wordsOf(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (const char c : text) {
        if (c == ' ' || c == ',') {
            if (!word.empty()) words.push_back(std::move(word));
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

}  // namespace

text::Text<> periodFieldText(const ReportQuery& query) {
    DaySpan days = query.days;
    std::string words;
    if (query.year != 0) {
        const std::uint16_t firstMonth = query.month != 0 ? query.month : 1;
        const std::uint16_t lastMonth = query.month != 0 ? query.month : 12;
        const DaySpan ofYear{
            dayKey(query.year, firstMonth, 1),
            dayKey(query.year, lastMonth, static_cast<std::uint16_t>(daysInMonth(query.year, lastMonth)))};
        days = commonDays(days, ofYear);
    } else if (query.month != 0) {
        words = "/M" + std::to_string(query.month);
    }
    if (days.first != openFirst || days.last != openLast) words += (words.empty() ? "" : " ") + spanText(days);
    return text::Text<>(words);
}

text::Text<> nodeFieldText(const ReportQuery& query) {
    std::string words;
    for (const NodePattern& pattern : query.nodes.patterns) words += (words.empty() ? "" : " ") + patternText(pattern);
    return text::Text<>(words);
}

void selectionTextsOf(const ViewerReport& report, text::Text<>& period, text::Text<>& nodes) {
    period = periodFieldText(report.query);
    nodes = nodeFieldText(report.query);
}

SelectionReading readSelection(const ReportQuery& now, const text::Text<>& period, const text::Text<>& nodes) {
    SelectionReading reading;
    reading.query = now;
    ReportQuery& query = reading.query;
    if (period.view() != periodFieldText(now).view()) {
        query.month = 0;
        query.year = 0;
        query.days = DaySpan{};
        for (const std::string& word : wordsOf(period.view())) {
            const text::Text<> typed(word);
            if (isMonthOption(typed)) {
                query.month = monthOfOption(typed);
                if (query.month != 0) continue;
                reading.refusal = SelectionRefusal{SelectionField::period, std::string(noMonthMessage) + word};
                return reading;
            }
            if (isYearOption(typed)) {
                query.year = yearOfOption(typed);
                if (query.year != 0) continue;
                reading.refusal = SelectionRefusal{SelectionField::period, std::string(noYearMessage) + word};
                return reading;
            }
            const PeriodReading days = readPeriod(word);
            if (!days.refusal.empty()) {
                reading.refusal = SelectionRefusal{SelectionField::period, periodMessage(word, days)};
                return reading;
            }
            query.days = commonDays(query.days, days.days);
        }
    }
    if (nodes.view() != nodeFieldText(now).view()) {
        query.nodes.patterns.clear();
        for (const std::string& word : wordsOf(nodes.view())) {
            const PatternReading pattern = readNodePattern(word, setupRecord.ownAddress());
            if (!pattern.ok) {
                reading.refusal = SelectionRefusal{SelectionField::node, nodePatternMessage(word, pattern)};
                return reading;
            }
            query.nodes.patterns.push_back(pattern.pattern);
        }
    }
    return reading;
}

std::optional<SelectionRefusal> makeSelection(const text::Text<>& period, const text::Text<>& nodes,
                                              ViewerReport& report) {
    const SelectionReading reading = readSelection(report.query, period, nodes);
    if (reading.refusal) return reading.refusal;
    BillingHistory history;
    if (const platform::FileResult opened = openHomeFile(history.file, billingHistoryName); !opened) {
        return SelectionRefusal{SelectionField::period, "cannot open BILLHIS.PV: " + platform::reasonOf(*opened.error)};
    }
    // The history opened now may be another file, one that a standard
    // stream of the run already leads to.
    refuseStreamsLeadingToInputs(history.file, true);
    report = buildBillingReport(std::move(history), reading.query);
    // The history opened now is the one no export may write.
    if (viewerViews != nullptr) viewerViews->inputs = runInputs(*report.history);
    return std::nullopt;
}

}  // namespace app
