// The texts of the fields of our own reports, one writer each, so that CSV,
// JSON and the aligned columns give the same characters for the same value.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "app/billing_record.h"
#include "text/exact_amount.h"
#include "text/number_text.h"

namespace app {

// The most a date or a month text takes: three words of five digits.
inline constexpr std::size_t maxDateLength = 17;

void appendWhole(std::string& out, std::uint64_t value);

// YYYY-MM-DD: the year with at least four digits, month and day with at
// least two; words beyond the calendar as they are (2026-65535-00).
// Written at `at`, giving back the end, for a row laid out in place.
char* putDate(char* at, const DateStamp& date);
void appendDate(std::string& out, const DateStamp& date);
// YYYY-MM in the same way.
char* putMonth(char* at, std::uint16_t year, std::uint16_t month);
void appendMonth(std::string& out, std::uint16_t year, std::uint16_t month);

// Exact cents with two decimals.
void appendAmount(std::string& out, const text::Cents& amount);

}  // namespace app
