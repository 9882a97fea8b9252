// Whole numbers in decimal digits: the one writer of them, for the
// terminal's sequences, the texts and the reports alike.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace platform {

inline constexpr std::size_t maxDecimalDigits = 20;  // of the largest 64-bit number

// The digits of 0 to 99, two by two: a number is written a pair of digits
// per division, from its last pair on.
inline constexpr char digitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

// From the number's bits: 1233 / 4096 is just below log10(2), so t below
// is the count of digits or one short of it, which one comparison settles.
inline constexpr std::uint64_t powersOfTen[maxDecimalDigits] = {1u,
                                                                10u,
                                                                100u,
                                                                1000u,
                                                                10000u,
                                                                100000u,
                                                                1000000u,
                                                                10000000u,
                                                                100000000u,
                                                                1000000000u,
                                                                10000000000u,
                                                                100000000000u,
                                                                1000000000000u,
                                                                10000000000000u,
                                                                100000000000000u,
                                                                1000000000000000u,
                                                                10000000000000000u,
                                                                100000000000000000u,
                                                                1000000000000000000u,
                                                                10000000000000000000u};

inline std::size_t decimalDigitCount(std::uint64_t value) {
    const auto t = static_cast<std::size_t>(std::bit_width(value) * 1233 >> 12);  // 0 to 19
    const std::size_t count = t + (value >= powersOfTen[t] ? 1 : 0);
    return count == 0 ? 1 : count;  // a zero has one digit
}

// The two digits of a value below 100, leading zero and all.
inline void putTwoDigits(char* at, std::uint64_t value) { std::memcpy(at, digitPairs + 2 * value, 2); }

// Writes value's digits so that they end at `end`, and gives back where
// they begin: a number right-aligned in a column needs no count of its
// digits first.
inline char* putDecimalBefore(char* end, std::uint64_t value) {
    char* put = end;
    while (value >= 100) {
        put -= 2;
        putTwoDigits(put, value % 100);
        value /= 100;
    }
    if (value >= 10) {
        put -= 2;
        putTwoDigits(put, value);
    } else {
        *--put = static_cast<char>('0' + value);
    }
    return put;
}

// Writes value's digits at `at`, after leading zeros up to minimumDigits,
// and gives back the end; no terminator. Takes no memory, so a line laid
// out a million times over costs only its digits.
inline char* putDecimal(char* at, std::uint64_t value, std::size_t minimumDigits = 1) {
    const std::size_t count = decimalDigitCount(value);
    for (; minimumDigits > count; --minimumDigits) *at++ = '0';
    char* end = at + count;
    putDecimalBefore(end, value);
    return end;
}

}  // namespace platform
