#include "text/number_text.h"

#include <bit>
#include <cmath>
#include <cstring>
#include <optional>

#include "platform/decimal_digits.h"
#include "text/string_helpers.h"
#include "text/word_arithmetic.h"

namespace text {

namespace {

using u128 = unsigned __int128;

constexpr int exponentBias = 129;
constexpr int fractionBits = 39;
constexpr int significantDigits = 12;
constexpr int maxShownDigits = 11;
constexpr int maxDecimals = 11;

int powerOfLastBit(int exponentByte) { return exponentByte - exponentBias - fractionBits; }

constexpr std::uint64_t powerOf(std::uint64_t base, int n) {
    std::uint64_t r = 1;
    for (int i = 0; i < n; ++i) r *= base;
    return r;
}

// 5^27 is the largest power of five in 64 bits.
constexpr int maxFivePower = 27;
constexpr auto fivePowers = [] {
    std::array<std::uint64_t, maxFivePower + 1> t{};
    for (int i = 0; i <= maxFivePower; ++i) t[static_cast<std::size_t>(i)] = powerOf(5, i);
    return t;
}();

// A 192-bit unsigned integer, enough for a 40-bit mantissa times 5^50.
struct Wide {
    std::uint64_t limb[3];
};

// The low 64 bits of w >> shift.
std::uint64_t shiftedDown(const Wide& w, int shift) {
    const int whole = shift / 64;
    const int part = shift % 64;
    if (whole >= 3) return 0;
    std::uint64_t low = w.limb[whole] >> part;
    if (part != 0 && whole + 1 < 3) low |= w.limb[whole + 1] << (64 - part);
    return low;
}

// floor(mantissa * 2^power * 10^scale), exactly, for a result below 2^64.
std::uint64_t scaledFloor(std::uint64_t mantissa, int power, int scale) {
    const int twos = power + scale;  // 10^scale = 2^scale * 5^scale
    if (scale >= 0 && scale <= maxFivePower) {
        // A 40-bit mantissa times 5^27 still fits in 128 bits.
        const u128 product = static_cast<u128>(mantissa) * fivePowers[static_cast<std::size_t>(scale)];
        if (twos >= 0) return static_cast<std::uint64_t>(product << twos);
        return -twos >= 128 ? 0 : static_cast<std::uint64_t>(product >> -twos);
    }
    if (scale >= 0) {
        Wide w{{mantissa, 0, 0}};
        for (int left = scale; left > 0; left -= maxFivePower)
            multiplyWords(w.limb, fivePowers[static_cast<std::size_t>(left < maxFivePower ? left : maxFivePower)]);
        return twos >= 0 ? w.limb[0] << twos : shiftedDown(w, -twos);
    }
    // A negative scale only occurs for magnitudes of 10^12 and more, where
    // the mantissa times 2^twos stays below the value and so below 2^127.
    const u128 numerator = twos >= 0 ? static_cast<u128>(mantissa) << twos : static_cast<u128>(mantissa >> -twos);
    return static_cast<std::uint64_t>(numerator / fivePowers[static_cast<std::size_t>(-scale)]);
}

// The first twelve significant decimal digits of a non-zero magnitude,
// truncated, as a number in [10^11, 10^12), and its decimal exponent.
struct LeadingDigits {
    std::uint64_t digits;
    int exponent;
};

LeadingDigits leadingDigits(const Real48& value) {
    const int binaryExponent = value.bytes[0] - exponentBias;  // 2^b <= |value| < 2^(b+1)
    // floor(b * log10 2), exact over the whole exponent range; the decimal
    // exponent is this or one more.
    int exponent = (binaryExponent * 78913) >> 18;
    std::uint64_t digits =
        scaledFloor(mantissaOf(value), powerOfLastBit(value.bytes[0]), significantDigits - 1 - exponent);
    if (digits >= platform::powersOfTen[significantDigits]) {
        digits /= 10;  // floor(floor(x) / 10) = floor(x / 10)
        ++exponent;
    }
    return {digits, exponent};
}

// The shown digits of a value as one number, when the digit that decides
// the rounding is among the first twelve significant ones (k = D + e + 1
// below 12, and so no cap on the digits shown): then they are
// floor(|value| * 10^(D+1)) rounded at its last digit, one exact product
// in place of a digit string. Nothing when the value may be too large.
std::optional<std::uint64_t> shownDigitsDirect(const Real48& value, int shownDecimals) {
    if (isZero(value)) return 0;
    const int binaryExponent = value.bytes[0] - exponentBias;
    const int lowestExponent = (binaryExponent * 78913) >> 18;  // e is this or one more
    if (shownDecimals + (lowestExponent + 1) + 1 > maxShownDigits) return std::nullopt;
    const std::uint64_t scaled = scaledFloor(mantissaOf(value), powerOfLastBit(value.bytes[0]), shownDecimals + 1);
    return scaled / 10 + (scaled % 10 >= 5 ? 1 : 0);
}

// The digits kept of a value, as one number of digitCount digits: its
// first D + e + 1 significant digits (at most twelve), rounded half up at
// the last, e the decimal exponent of the first. A carry out of the first
// digit leaves the single digit 1 one place higher: 9.96 with one decimal
// keeps 1 at e = 1, shown as 10.0.
struct RoundedDigits {
    std::uint64_t kept = 0;
    int digitCount = 0;
    int exponent = 0;
};

RoundedDigits roundedDigits(const Real48& value, int shownDecimals) {
    const LeadingDigits lead = isZero(value) ? LeadingDigits{0, 0} : leadingDigits(value);
    RoundedDigits rounded;
    rounded.exponent = lead.exponent;
    int k = shownDecimals + lead.exponent + 1;
    if (k < 0) return rounded;  // every digit lies below the last shown
    if (k > maxShownDigits) k = maxShownDigits;
    const std::uint64_t below = platform::powersOfTen[static_cast<std::size_t>(significantDigits - k)];
    rounded.kept = lead.digits / below;
    rounded.digitCount = k;
    if (lead.digits % below / (below / 10) >= 5) {
        ++rounded.kept;
        if (rounded.kept == platform::powersOfTen[static_cast<std::size_t>(k)]) {
            rounded.kept = 1;
            rounded.digitCount = 1;
            ++rounded.exponent;
        }
    }
    return rounded;
}

// The shown digits with the point before the last D of them and at least
// one digit before it, written in place from the right.
Text<> layOutShownDigits(std::uint64_t digits, int shownDecimals, bool negative, bool trimZeros) {
    // digits is below 10^12, so the table reaches far enough.
    std::size_t integerDigits = 1;
    while (digits >= platform::powersOfTen[static_cast<std::size_t>(shownDecimals) + integerDigits]) ++integerDigits;
    Text<> result;
    const std::size_t length = (negative ? 1 : 0) + integerDigits + (shownDecimals > 0 ? 1 + shownDecimals : 0);
    char* at = result.data() + length;  // at most a sign, 12 digits and a point
    for (int i = 0; i < shownDecimals; ++i) {
        *--at = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    if (shownDecimals > 0) *--at = '.';
    for (std::size_t i = 0; i < integerDigits; ++i) {
        *--at = static_cast<char>('0' + digits % 10);
        digits /= 10;
    }
    if (negative) *--at = '-';
    std::size_t last = length;
    if (trimZeros) {  // the point is always there to stop at
        while (result.data()[last - 1] == '0') --last;
        if (result.data()[last - 1] == '.') --last;
    }
    result.setLength(last);
    return result;
}

}  // namespace

Real48 real48FromBytes(const std::uint8_t* sixBytes) {
    Real48 r;
    for (std::size_t i = 0; i < r.bytes.size(); ++i) r.bytes[i] = sixBytes[i];
    return r;
}

bool isZero(const Real48& value) { return value.bytes[0] == 0; }

// A zero has no sign, whatever its other bytes hold.
bool isNegative(const Real48& value) { return !isZero(value) && (value.bytes[5] & 0x80u) != 0; }

double real48ToDouble(const Real48& value) {
    if (isZero(value)) return 0.0;
    const double magnitude = std::ldexp(static_cast<double>(mantissaOf(value)), powerOfLastBit(value.bytes[0]));
    return isNegative(value) ? -magnitude : magnitude;
}

int decimalExponent(const Real48& value) { return leadingDigits(value).exponent; }

std::uint64_t scaledMagnitude(const Real48& value, int scale) {
    if (isZero(value)) return 0;
    return scaledFloor(mantissaOf(value), powerOfLastBit(value.bytes[0]), scale);
}

Text<> intToText(std::int32_t value) {
    char buffer[1 + platform::maxDecimalDigits];
    const bool negative = value < 0;
    const std::uint32_t magnitude =
        negative ? 0u - static_cast<std::uint32_t>(value) : static_cast<std::uint32_t>(value);
    char* at = buffer;
    if (negative) *at++ = '-';
    const char* end = platform::putDecimal(at, magnitude);
    return Text<>(std::string_view(buffer, static_cast<std::size_t>(end - buffer)));
}

Text<> realToText(const Real48& value, std::uint8_t decimals) {
    const int shownDecimals = decimals > maxDecimals ? maxDecimals : decimals;
    if (const std::optional<std::uint64_t> digits = shownDigitsDirect(value, shownDecimals))
        return layOutShownDigits(*digits, shownDecimals, isNegative(value), decimals == 255);

    const RoundedDigits rounded = roundedDigits(value, shownDecimals);
    std::uint64_t kept = rounded.kept;
    const int digitCount = rounded.digitCount;
    const int exponent = rounded.exponent;

    char digitChars[maxShownDigits];
    for (int i = digitCount - 1; i >= 0; --i) {
        digitChars[i] = static_cast<char>('0' + kept % 10);
        kept /= 10;
    }
    int nextDigit = 0;
    auto takeDigit = [&]() { return nextDigit < digitCount ? digitChars[nextDigit++] : '0'; };

    Text<> result;
    if (isNegative(value)) result.append('-');
    if (exponent < 0) {
        result.append('0');
    } else {
        for (int i = 0; i <= exponent; ++i) result.append(takeDigit());
    }
    if (shownDecimals > 0) {
        result.append('.');
        int written = 0;
        for (; written < shownDecimals && written < -exponent - 1; ++written) result.append('0');
        for (; written < shownDecimals; ++written) result.append(takeDigit());
    }

    if (decimals == 255) {
        result = trimChar('R', '0', result);
        if (!result.empty() && result.at(result.length()) == '.') result.setLength(result.length() - 1);
    }
    return result;
}

namespace {

// From 2^27 up, realToText's own way, apart so that the usual amount's
// writer needs no room for a text.
[[gnu::noinline]] char* putLargeTwoDecimals(char* at, const Real48& value, std::size_t width) {
    const Text<> shown = realToText(value, 2);
    if (shown.length() < width) {
        std::memset(at, ' ', width - shown.length());
        at += width - shown.length();
    }
    std::memcpy(at, shown.data(), shown.length());
    return at + shown.length();
}

}  // namespace

char* putTwoDecimalsColumn(char* at, const Real48& value, std::size_t width) {
    const std::optional<std::uint64_t> shown = twoDecimalCents(value);
    if (!shown) return putLargeTwoDecimals(at, value, width);
    const std::uint64_t cents = *shown;
    const bool negative = isNegative(value);  // "-0.00" for a negative below half a cent
    const std::uint64_t whole = cents / 100;
    const std::size_t length = (negative ? 1 : 0) + platform::decimalDigitCount(whole) + 3;
    if (length < width) {
        std::memset(at, ' ', width - length);
        at += width - length;
    }
    if (negative) *at++ = '-';
    at = platform::putDecimal(at, whole);
    *at++ = '.';
    platform::putTwoDigits(at, cents % 100);
    return at + 2;
}

}  // namespace text
