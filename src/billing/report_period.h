// The days a report lists: periods as an operator writes them (2026,
// 2026-03, 2026-03-15, 2026-Q1 and ranges A..B of those) read into the
// days they cover, and the order of days that a record's date is held to.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

struct CalendarDate {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
};

// Days in the order of year, month and day, compared as numbers; a
// record's words may lie beyond any calendar (a month of 0 or 65535).
inline constexpr std::uint64_t dayKey(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    return std::uint64_t{year} << 32 | std::uint64_t{month} << 16 | day;
}
inline constexpr std::uint64_t dayKey(const CalendarDate& date) { return dayKey(date.year, date.month, date.day); }
// The day of a key, as dayKey made it.
inline constexpr CalendarDate dateOfKey(std::uint64_t key) {
    return CalendarDate{static_cast<std::uint16_t>(key >> 32), static_cast<std::uint16_t>(key >> 16),
                        static_cast<std::uint16_t>(key)};
}
// A day as --period writes it: 2026-03-01.
std::string dayText(const CalendarDate& day);

bool isLeapYear(unsigned year);
// Of a month 1 to 12.
unsigned daysInMonth(unsigned year, unsigned month);

// The days listed, both ends included, as dayKey gives them; an end left
// open lies beyond every record's words.
struct DaySpan {
    std::uint64_t first = 0;
    std::uint64_t last = UINT64_MAX;
};

inline constexpr bool spanHolds(const DaySpan& days, std::uint64_t day) {
    return days.first <= day && day <= days.last;
}

// The days both spans hold; a span whose first day is after its last
// holds none.
DaySpan commonDays(const DaySpan& a, const DaySpan& b);

// A reading: the days, or why the text names none (the reason only: the
// caller's message names the text).
struct PeriodReading {
    DaySpan days;
    std::string refusal;  // empty when read
};

// YYYY, YYYY-MM, YYYY-MM-DD, YYYY-Qn, or A..B of those with either end
// left out, each end the first or the last day of what it names.
PeriodReading readPeriod(std::string_view text);

// One of the single forms taken as its first or its last day, the other
// end left open: what --from and --to read.
enum class PeriodEnd : std::uint8_t { first, last };
PeriodReading readPeriodEnd(std::string_view text, PeriodEnd end);

}  // namespace app
