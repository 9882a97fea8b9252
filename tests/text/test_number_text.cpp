#include "text/number_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/exact_decimal.h"

namespace {

using text::Real48;

class NumberText : public ::testing::Test {
protected:
    void SetUp() override { platform::startTestMode(); }
};

// ---- Building and reading test values, independently of the code under test.

// A Real48 from its exponent byte, 39-bit fraction and sign.
Real48 real48(int exponentByte, std::uint64_t fraction, bool negative = false) {
    Real48 r;
    r.bytes[0] = static_cast<std::uint8_t>(exponentByte);
    for (int i = 0; i < 5; ++i)
        r.bytes[static_cast<std::size_t>(i + 1)] = static_cast<std::uint8_t>(fraction >> (8 * i));
    r.bytes[5] = static_cast<std::uint8_t>((r.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
    return r;
}

std::uint64_t fractionOf(const Real48& r) {
    std::uint64_t f = 0;
    for (int i = 4; i >= 0; --i) f = f * 256 + r.bytes[static_cast<std::size_t>(i + 1)];
    return f & ((std::uint64_t{1} << 39) - 1);
}

bool signOf(const Real48& r) { return (r.bytes[5] & 0x80) != 0; }

// The nearest Real48 to a double in range (ties to even is fine for test data).
Real48 fromDouble(double v) {
    if (v == 0) return Real48{};
    int exponent = 0;
    const double m = std::frexp(std::fabs(v), &exponent);  // |v| = m * 2^exponent, m in [0.5, 1)
    auto mantissa = static_cast<std::uint64_t>(std::nearbyint(std::ldexp(m, 40)));
    if (mantissa == (std::uint64_t{1} << 40)) {
        mantissa >>= 1;
        ++exponent;
    }
    return real48(exponent + 128, mantissa - (std::uint64_t{1} << 39), v < 0);
}

std::string hex(const Real48& r) {
    static const char digits[] = "0123456789ABCDEF";
    std::string s;
    for (auto b : r.bytes) {
        s += digits[b >> 4];
        s += digits[b & 15];
        s += ' ';
    }
    return s;
}

using testing_support::ExactDecimal;
using testing_support::exactDecimal;

// The expected text: the first twelve significant digits (truncated), rounded
// half up at the last decimal shown or at the eleventh significant digit,
// whichever lies further left, then laid out with the decimals.
std::string referenceText(const Real48& r, int decimals) {
    const int shown = decimals > 11 ? 11 : decimals;
    std::string twelve = "000000000000";
    int exponent = 0;  // power of ten of the first of the twelve digits
    if (r.bytes[0] != 0) {
        const ExactDecimal exact = exactDecimal(r);
        exponent = exact.lastPower + static_cast<int>(exact.digits.size()) - 1;
        twelve = (exact.digits + std::string(12, '0')).substr(0, 12);
    }
    const int roundPower = std::max(-shown, exponent - 10);
    const int keptDigits = exponent - roundPower + 1;  // may be 0 or negative
    std::uint64_t kept = 0;
    for (int i = 0; i < keptDigits; ++i)
        kept = kept * 10 + static_cast<std::uint64_t>(twelve[static_cast<std::size_t>(i)] - '0');
    if (keptDigits >= 0 && twelve[static_cast<std::size_t>(keptDigits)] >= '5') ++kept;

    // kept * 10^roundPower, written as an integer count of 10^-shown.
    std::string scaled = std::to_string(kept) + std::string(static_cast<std::size_t>(roundPower + shown), '0');
    if (scaled.size() < static_cast<std::size_t>(shown) + 1)
        scaled = std::string(static_cast<std::size_t>(shown) + 1 - scaled.size(), '0') + scaled;
    std::string result = scaled.substr(0, scaled.size() - static_cast<std::size_t>(shown));
    if (shown > 0) result += "." + scaled.substr(scaled.size() - static_cast<std::size_t>(shown));
    if (decimals == 255) {
        while (!result.empty() && result.back() == '0') result.pop_back();
        if (!result.empty() && result.back() == '.') result.pop_back();
    }
    return (r.bytes[0] != 0 && signOf(r) ? "-" : "") + result;
}

// ---- Fixed cases.

TEST_F(NumberText, ReadsTheStoredEncoding) {
    struct Case {
        std::uint8_t bytes[6];
        double value;
    };
    const Case cases[] = {
        {{0x00, 0, 0, 0, 0, 0}, 0.0},
        {{0x80, 0, 0, 0, 0, 0}, 0.5},
        {{0x81, 0, 0, 0, 0, 0}, 1.0},
        {{0x84, 0, 0, 0, 0, 0x48}, 12.5},
        {{0x84, 0, 0, 0, 0, 0xC8}, -12.5},
        {{0x87, 0, 0, 0, 0, 0x48}, 100.0},
        {{0x81, 1, 0, 0, 0, 0}, 1.0 + std::ldexp(1.0, -39)},
        {{0x00, 0x12, 0x34, 0, 0, 0xFF}, 0.0},  // exponent 0 is zero whatever follows
    };
    for (const auto& c : cases) {
        const Real48 r = text::real48FromBytes(c.bytes);
        EXPECT_EQ(text::real48ToDouble(r), c.value) << hex(r);
        EXPECT_EQ(text::isZero(r), c.value == 0) << hex(r);
        EXPECT_EQ(text::isNegative(r), c.value < 0) << hex(r);
    }
    const Real48 largest = real48(255, (std::uint64_t{1} << 39) - 1);
    EXPECT_EQ(text::real48ToDouble(largest), std::ldexp(2.0 - std::ldexp(1.0, -39), 126));
    EXPECT_EQ(text::real48ToDouble(real48(1, 0, true)), -std::ldexp(1.0, -128));
}

TEST_F(NumberText, IntToText) {
    struct Case {
        std::int32_t value;
        const char* expected;
    };
    const Case cases[] = {
        {0, "0"},
        {42, "42"},
        {-7, "-7"},
        {65535, "65535"},
        {1000000, "1000000"},
        {2147483647, "2147483647"},
        {INT32_MIN, "-2147483648"},
    };
    for (const auto& c : cases) EXPECT_EQ(text::intToText(c.value).str(), c.expected) << c.value;
}

TEST_F(NumberText, RealToTextCases) {
    struct Case {
        double value;
        int decimals;
        const char* expected;
    };
    const Case cases[] = {
        {0.0, 2, "0.00"},
        {0.5, 2, "0.50"},
        {0.125, 2, "0.13"},    // a tie goes away from zero
        {-0.001, 2, "-0.00"},  // the sign stays on zero digits
        {1500000.5, 2, "1500000.50"},
        {12.5, 2, "12.50"},
        {12.5, 1, "12.5"},
        {12.5, 0, "13"},
        {2.5, 0, "3"},
        {-2.5, 0, "-3"},
        {99.5, 0, "100"},  // carry out of the first digit
        {0.999, 2, "1.00"},
        {0.0078125, 2, "0.01"},  // nothing kept but the rounding: one step of the last decimal
        {0.00390625, 2, "0.00"},
        {0.0004, 2, "0.00"},
        {123456789012.0, 0, "123456789010"},  // only 11 significant digits
        {123456789016.0, 0, "123456789020"},
        {1e20, 0, "100000000000000000000"},
        {100.0, 255, "100"},
        {12.5, 255, "12.5"},
        {0.0, 255, "0"},
        {1.0 / 3, 255, "0.33333333333"},
        {-0.25, 255, "-0.25"},
        {1.0, 20, "1.00000000000"},  // 12 to 254 behave as 11 and drop nothing
        {1.0, 254, "1.00000000000"},
        {0.1, 11, "0.10000000000"},
        {1e-12, 11, "0.00000000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(text::realToText(fromDouble(c.value), static_cast<std::uint8_t>(c.decimals)).str(), c.expected)
            << c.value << " with " << c.decimals << " decimals";
}

TEST_F(NumberText, ZeroWithStrayBytesHasNoSign) {
    const std::uint8_t bytes[6] = {0, 0xAA, 0xBB, 0xCC, 0xDD, 0xFF};
    EXPECT_EQ(text::realToText(text::real48FromBytes(bytes), 2).str(), "0.00");
}

// ---- Against the exact reference over the whole range.

std::uint64_t randomFraction(std::mt19937_64& rng) {
    // Mix plain random fractions with the extremes, where carries happen.
    switch (rng() % 6) {
        case 0: return 0;
        case 1: return (std::uint64_t{1} << 39) - 1 - rng() % 4;
        default: return rng() & ((std::uint64_t{1} << 39) - 1);
    }
}

TEST_F(NumberText, RealToTextMatchesExactDecimalsEverywhere) {
    std::mt19937_64 rng(20240611);
    std::vector<Real48> values;
    for (int exponentByte = 1; exponentByte <= 255; ++exponentByte)
        for (int i = 0; i < 24; ++i) values.push_back(real48(exponentByte, randomFraction(rng), rng() & 1));
    // Next to the powers of ten the decimal exponent is easiest to get wrong.
    for (int p = -38; p <= 38; ++p) {
        const Real48 near = fromDouble(std::pow(10.0, p));
        for (int step = -2; step <= 2; ++step) {
            const std::int64_t f = static_cast<std::int64_t>(fractionOf(near)) + step;
            if (f >= 0 && f < (std::int64_t{1} << 39))
                values.push_back(real48(near.bytes[0], static_cast<std::uint64_t>(f)));
        }
    }

    int failures = 0;
    for (const Real48& v : values) {
        const int extra = 12 + static_cast<int>(rng() % 243);  // any of 12..254
        for (int decimals : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 255, extra}) {
            const std::string expected = referenceText(v, decimals);
            const std::string actual = text::realToText(v, static_cast<std::uint8_t>(decimals)).str();
            if (actual != expected && ++failures <= 20)
                ADD_FAILURE() << hex(v) << "with " << decimals << " decimals: got " << actual << ", exact " << expected;
        }
    }
    EXPECT_EQ(failures, 0);
}

// The report's amount column: the exact text with two decimals, after
// spaces up to the width, at every exponent, both signs, at the cent's ties
// and on both sides of where the column's own rounding gives way to the
// general one; nothing written before the place or past the room.
TEST_F(NumberText, TwoDecimalsColumnIsTheTextRightAligned) {
    std::mt19937_64 rng(2027);
    std::vector<Real48> values = {Real48{},
                                  real48(0, 0x1234, true),
                                  fromDouble(0.125),
                                  fromDouble(-0.125),
                                  fromDouble(0.005),
                                  fromDouble(-0.005),
                                  fromDouble(0.004999),
                                  fromDouble(9.995),
                                  fromDouble(999.995),
                                  fromDouble(-999.995),
                                  fromDouble(1000),
                                  fromDouble(99999.99),
                                  fromDouble(-9999.99),
                                  fromDouble(134217727.99),
                                  fromDouble(134217728.0)};
    for (int exponentByte = 0; exponentByte <= 255; ++exponentByte)
        for (int i = 0; i < 16; ++i) values.push_back(real48(exponentByte, randomFraction(rng), rng() & 1));
    for (int exponentByte = 150; exponentByte <= 160; ++exponentByte)
        for (int i = 0; i < 64; ++i) values.push_back(real48(exponentByte, randomFraction(rng), rng() & 1));
    for (int i = 0; i < 2000; ++i) values.push_back(fromDouble(static_cast<double>(rng() % 2000001) / 1000.0 - 1000.0));

    constexpr std::size_t guard = 8;
    int failures = 0;
    for (const Real48& v : values) {
        const std::string text = referenceText(v, 2);
        for (std::size_t width : {0u, 1u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 13u, 17u, 24u}) {
            const std::string expected = std::string(width > text.size() ? width - text.size() : 0, ' ') + text;
            std::string room(guard + width + text::maxRealLength + guard, '#');
            char* const at = room.data() + guard;
            const char* end = text::putTwoDecimalsColumn(at, v, width);
            const std::string actual(at, static_cast<std::size_t>(end - at));
            const bool kept = room.compare(0, guard, std::string(guard, '#')) == 0 &&
                              room.compare(room.size() - guard, guard, std::string(guard, '#')) == 0;
            if ((actual != expected || !kept) && ++failures <= 20)
                ADD_FAILURE() << hex(v) << "in " << width << ": got [" << actual << "], expected [" << expected << "]"
                              << (kept ? "" : ", written outside its room");
        }
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
