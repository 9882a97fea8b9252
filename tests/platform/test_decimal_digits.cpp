#include "platform/decimal_digits.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

TEST(DecimalDigits, EveryDigitAndTheZerosAsked) {
    struct Case {
        std::uint64_t value;
        std::size_t minimumDigits;
        const char* digits;
    };
    const Case cases[] = {
        {0, 1, "0"},
        {0, 0, "0"},  // a zero is a digit however few are asked
        {7, 2, "07"},
        {94, 4, "0094"},
        {2026, 2, "2026"},  // never cut to the minimum
        {65535, 1, "65535"},
        {10, 1, "10"},
        {9, 1, "9"},  // where one more digit begins, and one pair more
        {99, 1, "99"},
        {100, 1, "100"},
        {999, 3, "999"},
        {1000, 1, "1000"},
        {999999999, 1, "999999999"},
        {1000000000, 1, "1000000000"},
        {9999999999999999999u, 1, "9999999999999999999"},
        {10000000000000000000u, 1, "10000000000000000000"},
        {5, 20, "00000000000000000005"},
        {18446744073709551615u, 1, "18446744073709551615"},
    };
    for (const Case& c : cases) {
        char buffer[platform::maxDecimalDigits + 1] = {};
        char* end = platform::putDecimal(buffer, c.value, c.minimumDigits);
        EXPECT_EQ(std::string(buffer, end), c.digits) << c.value;
        EXPECT_EQ(*end, '\0') << "nothing written past the end: " << c.value;
    }
}

}  // namespace
