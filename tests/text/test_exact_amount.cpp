#include "text/exact_amount.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/process.h"
#include "support/exact_decimal.h"
#include "support/history_files.h"
#include "text/number_text.h"

namespace {

using testing_support::DecimalInteger;
using text::Real48;

class ExactAmount : public ::testing::Test {
protected:
    void SetUp() override { platform::startTestMode(); }
};

// Rounds to the 40-bit mantissa on the way, so 0.01 becomes the nearest real rather than an exact
// cent; the rounding in centsOf has to make up for that.
Real48 real48Of(double value) {
    const auto bytes = testing_support::real48Bytes(value);
    return text::real48FromBytes(bytes.data());
}

Real48 real48(int exponentByte, std::uint64_t fraction, bool negative = false) {
    Real48 r;
    r.bytes[0] = static_cast<std::uint8_t>(exponentByte);
    for (int i = 0; i < 5; ++i)
        r.bytes[static_cast<std::size_t>(i + 1)] = static_cast<std::uint8_t>(fraction >> (8 * i));
    r.bytes[5] = static_cast<std::uint8_t>((r.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
    return r;
}

// Every fraction bit set at the top exponent: just under 2^127, about 1.7 * 10^38.
const Real48 largest = real48(255, (std::uint64_t{1} << 39) - 1);
// The mantissa 0.5 at the lowest exponent that is not zero, 2^-128. Exponent byte 0 stands for
// zero itself.
const Real48 smallest = real48(1, 0);

std::string textOf(const Real48& amount) { return text::centsToText(text::centsOf(amount)).str(); }

using testing_support::referenceCents;

// The same amount by the reference, which shares the layout of the real with the tested code but
// does its own arithmetic on decimal digits.
std::string referenceText(const Real48& r) { return testing_support::centsText(referenceCents(r)); }

TEST_F(ExactAmount, RoundsEachAmountToWhatTheRealHolds) {
    struct Case {
        const char* name;
        Real48 amount;
        const char* text;
    };
    // The last digit kept is the cent or the twelfth significant digit, whichever lies further
    // left. 12345678901.25 has eleven digits before the point, so it is rounded at the tenth and
    // gives .30, while 1234567890.12 has ten and keeps its cents. Halves go away from zero, and a
    // result of zero carries no sign.
    const Case cases[] = {
        {"zero", Real48{}, "0.00"},
        {"a cent", real48Of(0.01), "0.01"},
        {"a half", real48Of(0.5), "0.50"},
        {"a half cent goes up", real48Of(0.125), "0.13"},
        {"a half cent below zero goes down", real48Of(-0.125), "-0.13"},
        {"another half cent", real48Of(2.375), "2.38"},
        {"below half a cent, negative, is a plain zero", real48Of(-0.004), "0.00"},
        {"a thousandth below zero is a plain zero", real48Of(-0.001), "0.00"},
        {"the smallest real", smallest, "0.00"},
        {"the smallest negative real", real48(1, 0, true), "0.00"},
        {"just below a billion", real48Of(999999999.99), "999999999.99"},
        {"a carry up to a billion", real48Of(999999999.99609375), "1000000000.00"},
        {"a billion", real48Of(1e9), "1000000000.00"},
        {"a billion keeps its cents", real48Of(1234567890.12), "1234567890.12"},
        {"and below zero", real48Of(-1234567890.12), "-1234567890.12"},
        {"ten billion rounds at the tenth", real48Of(12345678901.25), "12345678901.30"},
        {"the tenth that a digit below decides", real48Of(99999999999.875), "99999999999.90"},
        {"a hundred billion rounds at the unit", real48Of(123456789012.5), "123456789013.00"},
        {"and away from zero", real48Of(-123456789012.5), "-123456789013.00"},
        {"2^100 keeps twelve digits", real48(229, 0), "1267650600230000000000000000000.00"},
        {"the largest real", largest, "170141183460000000000000000000000000000.00"},
        {"the largest negative real", real48(255, (std::uint64_t{1} << 39) - 1, true),
         "-170141183460000000000000000000000000000.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(textOf(c.amount), c.text) << c.name;
        // Holds the reference to the written texts as well, since the random tests further down
        // have nothing else to compare with.
        EXPECT_EQ(referenceText(c.amount), c.text) << "reference: " << c.name;
    }
}

// Below a billion the cent is among the twelve digits that the report's
// text rounds from, so both give the same digits; only the report writes
// "-0.00" for a negative amount that rounds to nothing.
TEST_F(ExactAmount, BelowABillionIsTheReportLinesAmount) {
    std::mt19937_64 random(18);
    for (int i = 0; i < 20000; ++i) {
        // Exponent bytes 100 to 157, so the amounts run from far below a cent to just under 2^29 =
        // 536870912, which is less than the billion where the two texts may part.
        const int exponentByte = 100 + static_cast<int>(random() % 58);  // up to 2^29
        const Real48 amount = real48(exponentByte, random() & ((std::uint64_t{1} << 39) - 1), random() & 1);
        std::string report = text::realToText(amount, 2).str();
        if (report == "-0.00") report = "0.00";
        ASSERT_EQ(textOf(amount), report) << text::real48ToDouble(amount);
    }
}

// Any bytes at all, with many exact halves among them (few fraction bits).
Real48 randomAmount(std::mt19937_64& random) {
    // Runs from 1 to 255; byte 0 is left out because it means zero whatever the fraction holds.
    const int exponentByte = 1 + static_cast<int>(random() % 255);
    std::uint64_t fraction = random() & ((std::uint64_t{1} << 39) - 1);
    // In about a third of the draws, clears the lowest 0 to 39 bits. The short fractions left give
    // values such as 2.375, where the part cut off is exactly half a cent.
    if (random() % 3 == 0) fraction &= ~((std::uint64_t{1} << (random() % 40)) - 1);
    return real48(exponentByte, fraction, random() & 1);
}

// The one-word way below ten billion against the general way, word for
// word (a zero without a sign, a negative amount's words all extended):
// at every exponent byte, with fractions of every bit, exact halves among
// them, and at random.
TEST_F(ExactAmount, TheOneWordWayIsTheGeneralWay) {
    const std::uint64_t allFraction = (std::uint64_t{1} << 39) - 1;
    std::mt19937_64 random(53);
    for (int exponentByte = 1; exponentByte <= 255; ++exponentByte) {
        std::vector<std::uint64_t> fractions = {0, allFraction, std::uint64_t{1} << 38};
        // For each bit, one fraction with that bit alone and one with it and all higher bits set.
        // These reach carries and exact halves that random fractions would seldom hit.
        for (int bit = 0; bit < 39; ++bit) {
            fractions.push_back(std::uint64_t{1} << bit);
            fractions.push_back(allFraction & ~((std::uint64_t{1} << bit) - 1));
        }
        for (int i = 0; i < 400; ++i) fractions.push_back(random() & allFraction);
        for (const std::uint64_t fraction : fractions) {
            for (const bool negative : {false, true}) {
                const Real48 amount = real48(exponentByte, fraction, negative);
                // 481 fractions with both signs at 255 exponents make 245310 comparisons. ASSERT
                // stops at the first difference, so that one fault does not print thousands of
                // lines.
                ASSERT_EQ(text::centsOf(amount), text::centsByDecimalScale(amount))
                    << exponentByte << " " << fraction << " " << negative;
            }
        }
    }
}

TEST_F(ExactAmount, EveryAmountAsTheFullExpansionRoundsIt) {
    std::mt19937_64 random(1812);
    for (int i = 0; i < 20000; ++i) {
        // Takes in amounts beyond a billion, where the twelfth digit rather than the cent can
        // decide the rounding.
        const Real48 amount = randomAmount(random);
        ASSERT_EQ(textOf(amount), referenceText(amount)) << text::real48ToDouble(amount);
    }
}

// By addCents and by a running total, which must agree word for word.
std::string exactSum(const std::vector<Real48>& amounts, text::CentsTotal running = {}) {
    // Starts from the value already in the running total, so that both ways count the same
    // beginning.
    text::Cents total = text::centsOfTotal(running);
    for (const Real48& amount : amounts) {
        text::addCents(total, text::centsOf(amount));
        text::addToTotal(running, amount);
    }
    const text::Cents runningSum = text::centsOfTotal(running);
    // The words in front of the number make the result unlike any expected amount, so the caller's
    // comparison fails and prints the running total that went wrong.
    if (runningSum != total) return "running total " + text::centsToText(runningSum).str();
    return text::centsToText(total).str();
}

std::string referenceSum(const std::vector<Real48>& amounts) {
    DecimalInteger total;
    // Rounds before adding, as the tested code does. The order matters: -0.001 and -0.004 each
    // become nothing and sum to 0.00, whereas their sum of about -0.005 could round to -0.01.
    for (const Real48& amount : amounts) total = testing_support::add(total, referenceCents(amount));
    return testing_support::centsText(total);
}

TEST_F(ExactAmount, TotalsAreTheExactSumOfTheCents) {
    struct Case {
        const char* name;
        std::vector<Real48> amounts;
        const char* total;
    };
    const Real48 cent = real48Of(0.01);
    const Real48 negativeLargest = real48(255, (std::uint64_t{1} << 39) - 1, true);
    const Case cases[] = {
        {"nothing", {}, "0.00"},
        {"a hundred thousand cents", std::vector<Real48>(100000, cent), "1000.00"},
        {"billions keep their cents", {real48Of(1234567890.12), real48Of(1234567890.12)}, "2469135780.24"},
        {"down through zero", {real48Of(0.10), real48Of(-0.30)}, "-0.20"},
        {"negative amounts that round to nothing", {real48Of(-0.001), real48Of(-0.004)}, "0.00"},
        {"past a signed word of cents", {real48Of(6e16), real48Of(6e16)}, "120000000000000000.00"},
        {"and back", {real48Of(6e16), real48Of(6e16), real48Of(-6e16), real48Of(-6e16), real48Of(-0.01)}, "-0.01"},
        {"past it below zero", {real48Of(-6e16), real48Of(-6e16)}, "-120000000000000000.00"},
        {"the largest and its negative", {largest, negativeLargest}, "0.00"},
        {"back from beyond 128 bits",
         {largest, largest, negativeLargest},
         "170141183460000000000000000000000000000.00"},
        {"a thousand of the largest", std::vector<Real48>(1000, largest),
         "170141183460000000000000000000000000000000.00"},
        {"a thousand of the largest below zero", std::vector<Real48>(1000, negativeLargest),
         "-170141183460000000000000000000000000000000.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(exactSum(c.amounts), c.total) << c.name;
        EXPECT_EQ(referenceSum(c.amounts), c.total) << "reference: " << c.name;
    }
}

// Sums that adding the reals themselves, as the report's total line once
// did, gets wrong.
TEST_F(ExactAmount, HoldWhereTheRealsOwnAdditionDrifts) {
    struct Case {
        double amount;
        int count;
        const char* total;
    };
    const Case cases[] = {
        {1234.56, 100000, "123456000.00"},
        {1234567.89, 1000, "1234567890.00"},
        {1234567.89, 10000, "12345678900.00"},
    };
    for (const Case& c : cases) {
        const std::vector<Real48> amounts(static_cast<std::size_t>(c.count), real48Of(c.amount));
        EXPECT_EQ(exactSum(amounts), c.total) << c.amount << " x " << c.count;
        EXPECT_EQ(referenceSum(amounts), c.total) << c.amount << " x " << c.count;
    }
}

TEST_F(ExactAmount, RunningTotalsOfAnyAmountsMatchTheReference) {
    std::mt19937_64 random(2026);
    for (int run = 0; run < 200; ++run) {
        std::vector<Real48> amounts;
        const int count = 1 + static_cast<int>(random() % 60);
        // About three draws in four lie between 0.00 and 19999.99, a fifth of them moved down by
        // 15000, so a total can pass through zero. The others may have any exponent and can push
        // the running total out of its single word in the middle of a run.
        for (int i = 0; i < count; ++i) {
            // Mostly amounts a bill carries, now and then one of any size.
            amounts.push_back(random() % 4 == 0 ? randomAmount(random)
                                                : real48Of(static_cast<double>(random() % 2000000) / 100.0 -
                                                           (random() % 5 == 0 ? 15000.0 : 0.0)));
        }
        ASSERT_EQ(exactSum(amounts), referenceSum(amounts)) << "run " << run;
    }
}

// A running total's word filled to the limit on either side, then past it
// and back.
TEST_F(ExactAmount, ARunningTotalsWordFullGoesToTheWideWords) {
    struct Case {
        const char* name;
        std::int64_t start;
        std::vector<Real48> amounts;
        const char* total;
    };
    const Real48 cent = real48Of(0.01);
    const Real48 negativeCent = real48Of(-0.01);
    const std::int64_t most = INT64_MAX;
    const std::int64_t least = INT64_MIN;
    // INT64_MAX cents is 92233720368547758.07 and INT64_MIN is one cent further from zero, at .08.
    // In the first "and back" case the start is one below the limit, two cents go on and three
    // come off, which ends two below the limit at .05.
    const Case cases[] = {
        {"up to the word's limit", most - 1, {cent}, "92233720368547758.07"},
        {"a cent past it", most - 1, {cent, cent}, "92233720368547758.08"},
        {"and back", most - 1, {cent, cent, negativeCent, negativeCent, negativeCent}, "92233720368547758.05"},
        {"a billion past it", most, {real48Of(1e9)}, "92233721368547758.07"},
        {"down to the word's limit", least + 1, {negativeCent}, "-92233720368547758.08"},
        {"a cent below it", least + 1, {negativeCent, negativeCent}, "-92233720368547758.09"},
        {"and back up through it", least, {negativeCent, cent, cent}, "-92233720368547758.07"},
        {"a wide amount beside a full word", most, {real48Of(6e16), cent}, "152233720368547758.08"},
    };
    for (const Case& c : cases) {
        text::CentsTotal running;
        // Puts the total at the edge of its word directly. The reference is not asked here,
        // because it adds up amounts only and knows nothing of a starting value.
        running.narrow = c.start;
        EXPECT_EQ(exactSum(c.amounts, running), c.total) << c.name;
    }
}

// Its length is told without the text where the value fits a word, and
// must be the text's all the same.
TEST_F(ExactAmount, TheLengthOfAnAmountIsItsTexts) {
    text::Cents wide;
    wide.words = {0, 0, 1, 0};
    const text::Cents values[] = {text::centsOfWord(0),
                                  text::centsOfWord(5),
                                  text::centsOfWord(-5),
                                  text::centsOfWord(99),
                                  text::centsOfWord(100),
                                  text::centsOfWord(-100),
                                  text::centsOfWord(123456789),
                                  text::centsOfWord(INT64_MAX),
                                  text::centsOfWord(INT64_MIN),
                                  text::centsOfWord(INT64_MIN + 1),
                                  wide,
                                  text::centsOf(largest)};
    for (const text::Cents& value : values)
        EXPECT_EQ(text::centsLength(value), text::centsToText(value).view().size()) << text::centsToText(value).str();
}

// With one decimal, as the report's total line shows a total: half a
// tenth away from zero, carries through every digit, no minus before a
// zero; the same as the reference's digit arithmetic at any width.
TEST_F(ExactAmount, OneDecimalRoundsHalfAwayFromZero) {
    text::Cents wide;
    wide.words = {~std::uint64_t{0}, ~std::uint64_t{0}, 0, 0};  // 2^128 - 1 cents
    struct Case {
        text::Cents cents;
        const char* text;
    };
    const Case cases[] = {
        {text::centsOfWord(0), "0.0"},
        {text::centsOfWord(4), "0.0"},
        {text::centsOfWord(5), "0.1"},
        {text::centsOfWord(-4), "0.0"},
        {text::centsOfWord(-5), "-0.1"},
        {text::centsOfWord(24), "0.2"},
        {text::centsOfWord(25), "0.3"},
        {text::centsOfWord(-25), "-0.3"},
        {text::centsOfWord(995), "10.0"},
        {text::centsOfWord(-99995), "-1000.0"},
        {text::centsOfWord(24700), "247.0"},
        {text::centsOfWord(INT64_MAX), "92233720368547758.1"},
        {text::centsOfWord(INT64_MIN), "-92233720368547758.1"},
        {wide, "3402823669209384634633746074317682114.6"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(text::centsToTenthsText(c.cents).str(), c.text) << text::centsToText(c.cents).str();

    std::mt19937_64 random(126);
    for (int i = 0; i < 2000; ++i) {
        std::vector<Real48> amounts;
        for (int n = 0; n < 3; ++n) amounts.push_back(randomAmount(random));
        text::Cents total;
        DecimalInteger reference;
        for (const Real48& amount : amounts) {
            text::addCents(total, text::centsOf(amount));
            reference = testing_support::add(reference, referenceCents(amount));
        }
        ASSERT_EQ(text::centsToTenthsText(total).str(), testing_support::tenthsText(reference)) << i;
    }
}

TEST_F(ExactAmount, ASumPastTheWidestIsTheOverflowStop) {
    text::Cents nearLimit;
    // 2^62 in the top word is 2^254. Adding it to itself gives 2^255, which would land on the sign
    // bit and turn the total negative.
    nearLimit.words = {0, 0, 0, std::uint64_t{1} << 62};
    text::Cents total = nearLimit;
    try {
        text::addCents(total, nearLimit);
        FAIL() << "no stop";
    } catch (const platform::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, platform::errorFloatingOverflow);
    }
    text::Cents negativeLimit;
    negativeLimit.words = {0, 0, 0, std::uint64_t{1} << 63};
    // Set afresh, so that the next check does not depend on what the stopped addition left behind.
    total = nearLimit;
    // The top bit alone is the most negative value, -2^255. With 2^254 added, the total is -2^254,
    // still below zero.
    text::addCents(total, negativeLimit);  // opposite signs never overflow
    EXPECT_TRUE(text::isNegative(total));
}

}  // namespace
