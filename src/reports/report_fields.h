// The dates and months of our own reports, one writer each, so that CSV,
// JSON and the aligned columns give the same characters for the same value.
#pragma once

#include <cstddef>
#include <cstdint>

#include "billing/billing_record.h"

namespace app {

// The most a date or a month text takes: three words of five digits.
inline constexpr std::size_t maxDateLength = 17;

// Two digits of day and month and four of the year, as every date in the
// calendar of our time has them: the width the columns are made for.
inline bool hasUsualWidth(const DateStamp& date) {
    return date.day < 100 && date.month < 100 && date.year >= 1000 && date.year < 10000;
}

// YYYY-MM-DD: the year with at least four digits, month and day with at
// least two; words beyond the calendar as they are (2026-65535-00).
// Written at `at`, giving back the end, for a row laid out in place.
char* putDate(char* at, const DateStamp& date);
// YYYY-MM in the same way.
char* putMonth(char* at, std::uint16_t year, std::uint16_t month);

}  // namespace app
