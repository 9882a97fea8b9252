// Periods as an operator writes them (2026, 2026-03, 2026-03-15, 2026-Q1
// and ranges A..B of those) read into the days they cover.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// A day of the calendar, or the date words of a record, which may lie
// beyond any calendar (a month of 0 or 65535).
struct CalendarDay {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
};

// Days in the order of year, month and day, compared as numbers.
inline constexpr std::uint64_t dayKey(const CalendarDay& day) {
    return std::uint64_t{day.year} << 32 | std::uint64_t{day.month} << 16 | day.day;
}

// Both ends inclusive. The words' own extremes stand for an end left open,
// so that every record's date lies between them.
struct DayRange {
    CalendarDay first{0, 0, 0};
    CalendarDay last{0xFFFF, 0xFFFF, 0xFFFF};
};

inline constexpr bool dayInRange(const DayRange& range, const CalendarDay& day) {
    return dayKey(range.first) <= dayKey(day) && dayKey(day) <= dayKey(range.last);
}

bool isLeapYear(unsigned year);
unsigned daysInMonth(unsigned year, unsigned month);

// A reading: the days, or why the text names none (the reason without the
// text itself, which the caller's message names).
struct PeriodReading {
    DayRange days;
    std::string refusal;  // empty when read
};

// YYYY, YYYY-MM, YYYY-MM-DD, YYYY-Qn or A..B with either end left out.
PeriodReading readPeriod(std::string_view text);

// One of the single forms, taken as the first or the last day of what it
// names: what --from and --to read. The other end of the range is left open.
enum class PeriodEnd : std::uint8_t { first, last };
PeriodReading readPeriodEnd(std::string_view text, PeriodEnd end);

// The days both ranges cover; a range whose first day is after its last
// lists nothing.
DayRange commonDays(const DayRange& a, const DayRange& b);

}  // namespace app
