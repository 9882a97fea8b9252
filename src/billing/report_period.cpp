#include "billing/report_period.h"

namespace app {

namespace {

constexpr std::string_view singleForms = "not YYYY, YYYY-MM, YYYY-MM-DD or YYYY-Qn";
constexpr std::string_view periodForms = "not YYYY, YYYY-MM, YYYY-MM-DD, YYYY-Qn or a range A..B";
constexpr std::string_view rangeMark = "..";

bool readDigits(std::string_view text, unsigned& value) {
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

std::string digits(unsigned value, std::size_t width) {
    std::string out = std::to_string(value);
    if (out.size() < width) out.insert(0, width - out.size(), '0');
    return out;
}

CalendarDate dayOf(unsigned year, unsigned month, unsigned day) {
    return CalendarDate{static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                        static_cast<std::uint16_t>(day)};
}

// What a single form names, from its first day to its last.
struct SingleReading {
    CalendarDate first;
    CalendarDate last;
    std::string refusal;
};

SingleReading refused(std::string reason) { return SingleReading{{}, {}, std::move(reason)}; }

// notAForm is the refusal of a text that is none of the forms.
SingleReading readSingle(std::string_view text, std::string_view notAForm) {
    unsigned year = 0;
    if (text.size() < 4 || !readDigits(text.substr(0, 4), year)) return refused(std::string(notAForm));
    if (text.size() > 4 && text[4] != '-') return refused(std::string(notAForm));
    if (year == 0) return refused("no year 0000 (years are 0001 to 9999)");
    if (text.size() == 4) return SingleReading{dayOf(year, 1, 1), dayOf(year, 12, 31), {}};
    if (text.size() == 7 && (text[5] == 'Q' || text[5] == 'q')) {
        unsigned quarter = 0;
        if (!readDigits(text.substr(6, 1), quarter)) return refused(std::string(notAForm));
        if (quarter < 1 || quarter > 4) {
            return refused("no quarter " + std::to_string(quarter) + " (quarters are Q1 to Q4)");
        }
        const unsigned lastMonth = quarter * 3;
        return SingleReading{dayOf(year, lastMonth - 2, 1), dayOf(year, lastMonth, daysInMonth(year, lastMonth)), {}};
    }
    unsigned month = 0;
    if ((text.size() != 7 && text.size() != 10) || !readDigits(text.substr(5, 2), month)) {
        return refused(std::string(notAForm));
    }
    if (month < 1 || month > 12) return refused("no month " + std::to_string(month) + " (months are 01 to 12)");
    if (text.size() == 7) return SingleReading{dayOf(year, month, 1), dayOf(year, month, daysInMonth(year, month)), {}};
    unsigned day = 0;
    if (text[7] != '-' || !readDigits(text.substr(8, 2), day)) return refused(std::string(notAForm));
    const unsigned days = daysInMonth(year, month);
    if (day < 1 || day > days) {
        return refused("no day " + std::to_string(day) + " in " + digits(year, 4) + '-' + digits(month, 2) +
                       " (it has " + std::to_string(days) + ")");
    }
    return SingleReading{dayOf(year, month, day), dayOf(year, month, day), {}};
}

PeriodReading refusedPeriod(std::string reason) { return PeriodReading{DaySpan{}, std::move(reason)}; }

}  // namespace

std::string dayText(const CalendarDate& day) {
    return digits(day.year, 4) + '-' + digits(day.month, 2) + '-' + digits(day.day, 2);
}

bool isLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned daysInMonth(unsigned year, unsigned month) {
    constexpr unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

PeriodReading readPeriod(std::string_view text) {
    if (text.empty()) return refusedPeriod("it is empty");
    const std::size_t mark = text.find(rangeMark);
    if (mark == std::string_view::npos) {
        const SingleReading single = readSingle(text, periodForms);
        if (!single.refusal.empty()) return refusedPeriod(single.refusal);
        return PeriodReading{DaySpan{dayKey(single.first), dayKey(single.last)}, {}};
    }
    const std::string_view from = text.substr(0, mark);
    const std::string_view to = text.substr(mark + rangeMark.size());
    if (from.empty() && to.empty()) return refusedPeriod("a range needs at least one end");
    DaySpan days;
    SingleReading first, last;
    if (!from.empty()) {
        first = readSingle(from, singleForms);
        if (!first.refusal.empty()) return refusedPeriod(std::string(from) + ": " + first.refusal);
        days.first = dayKey(first.first);
    }
    if (!to.empty()) {
        last = readSingle(to, singleForms);
        if (!last.refusal.empty()) return refusedPeriod(std::string(to) + ": " + last.refusal);
        days.last = dayKey(last.last);
    }
    if (days.first > days.last) {
        return refusedPeriod("it begins on " + dayText(first.first) + ", after its end on " + dayText(last.last));
    }
    return PeriodReading{days, {}};
}

PeriodReading readPeriodEnd(std::string_view text, PeriodEnd end) {
    if (text.empty()) return refusedPeriod("it is empty");
    const SingleReading single = readSingle(text, singleForms);
    if (!single.refusal.empty()) return refusedPeriod(single.refusal);
    DaySpan days;
    if (end == PeriodEnd::first) {
        days.first = dayKey(single.first);
    } else {
        days.last = dayKey(single.last);
    }
    return PeriodReading{days, {}};
}

DaySpan commonDays(const DaySpan& a, const DaySpan& b) {
    return DaySpan{a.first > b.first ? a.first : b.first, a.last < b.last ? a.last : b.last};
}

}  // namespace app
