// Integers and the 6-byte reals of the billing file to text, and the
// addition with which amounts are totalled.
#pragma once

#include <array>
#include <cstdint>

#include "text/bounded_text.h"

namespace text {

// Byte 0 the biased exponent (0 = zero), bytes 1-5 the 39-bit fraction,
// least significant first, with the sign in bit 7 of byte 5.
struct Real48 {
    std::array<std::uint8_t, 6> bytes{};
};

Real48 real48FromBytes(const std::uint8_t* sixBytes);
bool isZero(const Real48& value);
bool isNegative(const Real48& value);
double real48ToDouble(const Real48& value);  // exact: every Real48 fits a double

// Exact views of a value for callers that round it their own way.
// decimalExponent: e with 10^e <= |value| < 10^(e+1), for a non-zero value.
// scaledMagnitude: floor(|value| * 10^scale), for a result below 2^64.
int decimalExponent(const Real48& value);
std::uint64_t scaledMagnitude(const Real48& value, int scale);

Text<> intToText(std::int32_t value);
Text<> realToText(const Real48& value, std::uint8_t decimals);
// The most realToText gives: a sign, the 39 digits before the point of the
// largest Real48 (near 1.7e38), the point and eleven decimals.
inline constexpr std::size_t maxRealLength = 52;
// realToText(value, 2) written at `at`, after spaces up to `width`
// characters when it is shorter, giving back the end. at has room for
// width + maxRealLength, and spaces may be written past the end within it.
// A report writes its amounts so a million times.
char* putTwoDecimalsColumn(char* at, const Real48& value, std::size_t width);

// A sum past the largest Real48 is the fatal error stop
// platform::errorFloatingOverflow.
Real48 addReal48(const Real48& a, const Real48& b);

// A running total that adds as addReal48 does, kept apart between
// additions: a report adds millions of amounts in a row, and packing and
// unpacking each step's result would cost more than the addition.
struct Real48Sum {
    int exponentByte = 0;  // 0: the sum is zero
    std::uint64_t mantissa = 0;  // with its leading 1
    bool negative = false;
};
void addToSum(Real48Sum& sum, const Real48& value);
Real48 valueOf(const Real48Sum& sum);

}  // namespace text
