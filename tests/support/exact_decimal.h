// Slow, plainly exact decimal arithmetic for checking the number code
// against: the full expansion of a stored real, and sums of decimal texts.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "text/number_text.h"

namespace testing_support {

// Numbers in base 10^9 limbs, least first.
struct DecimalLimbs {
    std::vector<std::uint32_t> limbs;
};

inline void multiplySmall(DecimalLimbs& d, std::uint32_t factor) {
    std::uint64_t carry = 0;
    for (auto& limb : d.limbs) {
        const std::uint64_t x = std::uint64_t{limb} * factor + carry;
        limb = static_cast<std::uint32_t>(x % 1000000000u);
        carry = x / 1000000000u;
    }
    while (carry) {
        d.limbs.push_back(static_cast<std::uint32_t>(carry % 1000000000u));
        carry /= 1000000000u;
    }
}

inline std::string digitsOf(const DecimalLimbs& d) {
    std::string s = std::to_string(d.limbs.back());
    for (std::size_t i = d.limbs.size() - 1; i-- > 0;) {
        const std::string part = std::to_string(d.limbs[i]);
        s += std::string(9 - part.size(), '0') + part;
    }
    return s;
}

// The exact decimal digits of a non-zero magnitude and the power of ten of
// the last one: m * 2^p is m * 2^p * 10^0 for p >= 0, else m * 5^-p * 10^p.
struct ExactDecimal {
    std::string digits;
    int lastPower;
};

inline ExactDecimal exactDecimal(const text::Real48& r) {
    std::uint64_t fraction = 0;
    for (int i = 4; i >= 0; --i) fraction = fraction * 256 + r.bytes[static_cast<std::size_t>(i + 1)];
    fraction &= (std::uint64_t{1} << 39) - 1;
    const std::uint64_t mantissa = fraction + (std::uint64_t{1} << 39);
    const int power = r.bytes[0] - 168;
    DecimalLimbs d;
    d.limbs = {static_cast<std::uint32_t>(mantissa % 1000000000u),
               static_cast<std::uint32_t>(mantissa / 1000000000u % 1000000000u),
               static_cast<std::uint32_t>(mantissa / 1000000000000000000u)};
    while (d.limbs.size() > 1 && d.limbs.back() == 0) d.limbs.pop_back();
    for (int i = 0; i < std::abs(power); ++i) multiplySmall(d, power > 0 ? 2 : 5);
    return {digitsOf(d), power > 0 ? 0 : power};
}

// A signed whole number as a sign and its decimal digits, no leading zeros;
// zero is "0" without a sign.
struct DecimalInteger {
    bool negative = false;
    std::string digits = "0";
};

inline int compareMagnitudes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;
    return a < b ? -1 : (a > b ? 1 : 0);
}

inline std::string addMagnitudes(const std::string& a, const std::string& b) {
    std::string sum;
    int carry = 0;
    for (std::size_t i = 0; i < a.size() || i < b.size() || carry; ++i) {
        const int x =
            (i < a.size() ? a[a.size() - 1 - i] - '0' : 0) + (i < b.size() ? b[b.size() - 1 - i] - '0' : 0) + carry;
        sum.insert(sum.begin(), static_cast<char>('0' + x % 10));
        carry = x / 10;
    }
    return sum;
}

// a - b for a >= b.
inline std::string subtractMagnitudes(const std::string& a, const std::string& b) {
    std::string difference;
    int borrow = 0;
    for (std::size_t i = 0; i < a.size(); ++i) {
        int x = (a[a.size() - 1 - i] - '0') - (i < b.size() ? b[b.size() - 1 - i] - '0' : 0) - borrow;
        borrow = x < 0 ? 1 : 0;
        if (x < 0) x += 10;
        difference.insert(difference.begin(), static_cast<char>('0' + x));
    }
    const std::size_t first = difference.find_first_not_of('0');
    return first == std::string::npos ? "0" : difference.substr(first);
}

inline DecimalInteger add(const DecimalInteger& a, const DecimalInteger& b) {
    DecimalInteger sum;
    if (a.negative == b.negative) {
        sum.digits = addMagnitudes(a.digits, b.digits);
        sum.negative = a.negative;
    } else {
        const int order = compareMagnitudes(a.digits, b.digits);
        sum.digits = order >= 0 ? subtractMagnitudes(a.digits, b.digits) : subtractMagnitudes(b.digits, a.digits);
        sum.negative = order >= 0 ? a.negative : b.negative;
    }
    if (sum.digits == "0") sum.negative = false;
    return sum;
}

// A count of cents as text with two decimals.
inline std::string centsText(const DecimalInteger& cents) {
    std::string digits = cents.digits;
    if (digits.size() < 3) digits.insert(0, 3 - digits.size(), '0');
    digits.insert(digits.size() - 2, ".");
    return (cents.negative ? "-" : "") + digits;
}

// A count of cents as a total line shows it: a half of a tenth up in
// magnitude, then cut to tenths; zero without a sign.
inline std::string tenthsText(const DecimalInteger& cents) {
    DecimalInteger tenths = add(cents, DecimalInteger{cents.negative, "5"});
    tenths.digits.pop_back();
    if (tenths.digits.empty()) tenths.digits = "0";
    const std::size_t first = tenths.digits.find_first_not_of('0');
    tenths.digits = first == std::string::npos ? "0" : tenths.digits.substr(first);
    if (tenths.digits.size() < 2) tenths.digits.insert(0, 1, '0');
    tenths.digits.insert(tenths.digits.size() - 1, ".");
    return (tenths.negative && first != std::string::npos ? "-" : "") + tenths.digits;
}

// A real as whole cents: its full decimal expansion cut after the last
// kept digit, the cent or the twelfth significant one, whichever lies
// further left, then one up when the first digit dropped is 5 or more.
inline DecimalInteger referenceCents(const text::Real48& r) {
    DecimalInteger cents;
    if (r.bytes[0] == 0) return cents;
    const ExactDecimal exact = exactDecimal(r);
    const int length = static_cast<int>(exact.digits.size());
    const int firstPower = exact.lastPower + length - 1;
    const int step = std::max(-2, firstPower - 11);
    std::string kept;
    char firstDropped = '0';
    if (step <= exact.lastPower) {
        kept = exact.digits + std::string(static_cast<std::size_t>(exact.lastPower - step), '0');
    } else {
        const int keptCount = length - (step - exact.lastPower);
        if (keptCount > 0) kept = exact.digits.substr(0, static_cast<std::size_t>(keptCount));
        if (keptCount >= 0) firstDropped = exact.digits[static_cast<std::size_t>(keptCount)];
    }
    if (kept.empty()) kept = "0";
    if (firstDropped >= '5') kept = addMagnitudes(kept, "1");
    kept += std::string(static_cast<std::size_t>(step + 2), '0');
    const std::size_t first = kept.find_first_not_of('0');
    cents.digits = first == std::string::npos ? "0" : kept.substr(first);
    cents.negative = cents.digits != "0" && (r.bytes[5] & 0x80) != 0;
    return cents;
}

}  // namespace testing_support
