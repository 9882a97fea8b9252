// Exact amounts over arbitrary reals: each one's cents and the running
// total, with two decimals and with one, against the plain decimal
// arithmetic of the tests' reference.
#include <cstdint>
#include <string>

#include "fuzz_check.h"
#include "platform/process.h"
#include "support/exact_decimal.h"
#include "text/exact_amount.h"

using fuzz::check;

// Reads the input as a row of six-byte reals and puts each through the cents conversion, its text
// forms and two running sums. One sum adds cents already converted, the other takes the reals
// themselves, and both must agree after every amount. The reference keeps its own total beside
// them, so a failure stops at the first amount that parts them.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::startTestMode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    text::Cents total;
    text::CentsTotal running;
    testing_support::DecimalInteger expectedTotal;
    while (in.left() >= 6) {
        std::uint8_t bytes[6];
        in.bytes(bytes, sizeof bytes);
        const text::Real48 amount = text::real48FromBytes(bytes);
        const text::Cents cents = text::centsOf(amount);
        const testing_support::DecimalInteger expected = testing_support::referenceCents(amount);
        const std::string shown = text::centsToText(cents).str();
        check(shown == testing_support::centsText(expected), "an amount's cents", shown);
        check(text::centsLength(cents) == shown.size(), "an amount's length", shown);
        char column[text::maxCentsLength + 1];
        char* const end = column + sizeof column;
        check(std::string(text::putCentsBefore(end, cents), end) == shown, "an amount written from its right end",
              shown);
        text::addCents(total, cents);
        expectedTotal = testing_support::add(expectedTotal, expected);
        const std::string totalShown = text::centsToText(total).str();
        check(totalShown == testing_support::centsText(expectedTotal), "the exact total", totalShown);
        check(text::isNegative(total) == expectedTotal.negative, "the total's sign", totalShown);
        check(text::centsToTenthsText(total).str() == testing_support::tenthsText(expectedTotal),
              "the total with one decimal", totalShown);
        text::addToTotal(running, amount);
        check(text::centsOfTotal(running) == total, "the running total", totalShown);
    }
    return 0;
}
