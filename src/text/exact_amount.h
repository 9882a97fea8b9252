// Amounts as our own reports keep them: each a whole number of cents taken
// from the stored real's exact value, totals their exact sum, and the text
// of either with two decimals.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "text/bounded_text.h"
#include "text/number_text.h"

namespace text {

// A whole number of cents with a sign: 256-bit two's complement, least
// significant word first. A record's amount stays below 2^134 cents and no
// file holds 2^59 records, so no total of a history comes near the limit.
struct Cents {
    std::array<std::uint64_t, 4> words{};
    bool operator==(const Cents&) const = default;
};

// The amount's exact value rounded half away from zero to the cent, or to
// its twelfth significant digit where that lies further left (from ten
// billion up): a real holds twelve digits and nothing below them is kept.
Cents centsOf(const Real48& amount);
// The same by the general way, through the amount's decimal exponent and
// a scaled magnitude, which centsOf takes from ten billion up; apart so
// that the two can be held to each other.
Cents centsByDecimalScale(const Real48& amount);

// Exact; a sum past the 256 bits would be the fatal error stop
// platform::errorFloatingOverflow, which no history can reach.
void addCents(Cents& total, const Cents& amount);

// Below 2^33, under ten billion, the amount rounds to the cent; the exponent
// byte alone says so.
inline bool inOneWord(const Real48& amount) {
    return amount.bytes[0] != 0 && amount.bytes[0] <= largestWordCentsExponentByte;
}
// For an amount inOneWord: its cents with their sign, as centsOf gives them.
inline std::int64_t oneWordCents(const Real48& amount) {
    const auto cents = static_cast<std::int64_t>(wordCentsMagnitude(amount));
    const std::int64_t sign = -static_cast<std::int64_t>(amount.bytes[5] >> 7);  // 0 or -1
    return (cents ^ sign) - sign;
}

// The amount added to a sum kept in one signed word, as centsOf rounds it,
// where the amount and the sum both fit the word, as they usually do. False,
// with the sum left as it was, where either would take more.
// Inline, as the total below: a pass over millions of records makes them.
inline bool addInOneWord(std::int64_t& sum, const Real48& amount) {
    if (amount.bytes[0] == 0) return true;  // a zero, whatever its other bytes
    if (!inOneWord(amount)) return false;
    std::int64_t added = 0;
    if (__builtin_add_overflow(sum, oneWordCents(amount), &added)) return false;
    sum = added;
    return true;
}
Cents centsOfWord(std::int64_t word);

// A running total for a pass over many amounts, as centsOf and addCents
// give it: the usual amounts added in one signed word while the sum fits
// it, the others and a full word in the wide words beside it.
struct CentsTotal {
    std::int64_t narrow = 0;
    Cents wide;
};
// The rare amount, apart, so that the usual addition needs no frame.
void addToWideWords(CentsTotal& total, const Real48& amount);
inline void addToTotal(CentsTotal& total, const Real48& amount) {
    if (!addInOneWord(total.narrow, amount)) addToWideWords(total, amount);
}
void addToTotal(CentsTotal& total, std::int64_t cents);
Cents centsOfTotal(const CentsTotal& total);

bool isNegative(const Cents& value);

// "-1234.56", "0.05", "0.00": every integer digit, two decimals, never a
// minus before a zero. At most maxCentsLength characters.
inline constexpr std::size_t maxCentsLength = 80;
Text<> centsToText(const Cents& value);
// The same written at `at`, giving back the end, for a row laid out in place.
char* putCents(char* at, const Cents& value);
// How long that text is, without writing it where the value fits a word.
std::size_t centsLength(const Cents& value);
// The same text ending at `end`, giving back where it begins, for an
// amount right-aligned in a column.
char* putCentsBefore(char* end, const Cents& value);

// "-1234.6", "0.1", "0.0": the value rounded half away from zero to one
// decimal, as a report's total line shows it; never a minus before a zero.
Text<> centsToTenthsText(const Cents& value);

}  // namespace text
