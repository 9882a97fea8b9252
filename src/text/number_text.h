// Integers and the 6-byte reals of the billing file to text.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>

#include "text/bounded_text.h"

namespace text {

// Byte 0 the biased exponent (0 = zero), bytes 1-5 the 39-bit fraction,
// least significant first, with the sign in bit 7 of byte 5.
struct Real48 {
    std::array<std::uint8_t, 6> bytes{};
};

// The 40-bit mantissa with its leading 1; the value is mantissa * 2^(E - 168)
// for the exponent byte E. Read as a word and a byte, in registers: a word
// of five bytes put together in memory stalls the load that reads it back.
inline std::uint64_t mantissaOf(const Real48& value) {
    std::uint32_t low = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&low, value.bytes.data() + 1, sizeof low);
    } else {
        for (std::size_t i = 4; i >= 1; --i) low = low << 8 | value.bytes[i];
    }
    return std::uint64_t{value.bytes[5] & 0x7Fu} << 32 | low | std::uint64_t{1} << 39;
}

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
// The value's magnitude in whole cents, a half rounded up, for a value
// below 2^33 (an exponent byte up to largestWordCentsExponentByte): there
// the value is mantissa * 2^-shift with shift at least 7, and the mantissa
// times 100 stays below 2^47, so the cents are that product shifted down
// with a half added, exact in one word.
inline constexpr int largestWordCentsExponentByte = 129 + 32;
inline std::uint64_t wordCentsMagnitude(const Real48& value) {
    const int exponentByte = value.bytes[0];
    if (exponentByte == 0) return 0;
    const int shift = 168 - exponentByte;
    if (shift > 48) return 0;  // below half a cent
    return (mantissaOf(value) * 100 + (std::uint64_t{1} << (shift - 1))) >> shift;
}

// The digits realToText(value, 2) shows, as one number of cents, below 2^27:
// there the two decimals are among the value's first eleven digits, so
// realToText rounds once, at the cent. Nothing from 2^27 up. For a
// report's lines, which lay out a million amounts in a row.
inline std::optional<std::uint64_t> twoDecimalCents(const Real48& value) {
    if (value.bytes[0] > 129 + 26) return std::nullopt;
    return wordCentsMagnitude(value);
}

}  // namespace text
