// Whole numbers in decimal digits: the one writer of them, for the
// terminal's sequences, the texts and the reports alike.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr std::size_t maxDecimalDigits = 20;  // of the largest 64-bit number

// Writes value's digits at `at`, after leading zeros up to minimumDigits,
// and gives back the end; no terminator. Takes no memory, so a line laid
// out a million times over costs only its digits.
inline char* putDecimal(char* at, std::uint64_t value, std::size_t minimumDigits = 1) {
    char digits[maxDecimalDigits];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (; minimumDigits > count; --minimumDigits) *at++ = '0';
    while (count > 0) *at++ = digits[--count];
    return at;
}

}  // namespace platform
