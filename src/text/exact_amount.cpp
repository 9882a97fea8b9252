#include "text/exact_amount.h"

#include <cstring>

#include "platform/decimal_digits.h"
#include "platform/process.h"
#include "text/word_arithmetic.h"

namespace text {

namespace {

using u128 = unsigned __int128;

constexpr std::size_t wordCount = 4;
constexpr std::uint64_t tenToThe19 = 10'000'000'000'000'000'000u;  // the largest power of ten in a word

Cents negated(Cents value) {
    std::uint64_t carry = 1;
    for (auto& word : value.words) {
        word = ~word + carry;
        carry = carry != 0 && word == 0 ? 1 : 0;
    }
    return value;
}

std::uint64_t powerOfTen(int n) {
    std::uint64_t p = 1;
    for (int i = 0; i < n; ++i) p *= 10;
    return p;
}

// The value divided by divisor, the remainder given back.
std::uint64_t divideBy(Cents& value, std::uint64_t divisor) {
    u128 rest = 0;
    for (std::size_t i = wordCount; i-- > 0;) {
        const u128 part = rest << 64 | value.words[i];
        value.words[i] = static_cast<std::uint64_t>(part / divisor);
        rest = part % divisor;
    }
    return static_cast<std::uint64_t>(rest);
}

// Whether the value is its first word taken as signed, the others only
// that word's sign.
bool fitsOneWord(const Cents& value) {
    const std::uint64_t extension = (value.words[0] >> 63) != 0 ? ~std::uint64_t{0} : 0;
    return value.words[1] == extension && value.words[2] == extension && value.words[3] == extension;
}

bool isZero(const Cents& value) {
    for (std::uint64_t word : value.words)
        if (word != 0) return false;
    return true;
}

}  // namespace

Cents centsOf(const Real48& amount) {
    return inOneWord(amount) ? centsOfWord(oneWordCents(amount)) : centsByDecimalScale(amount);
}

Cents centsOfWord(std::int64_t word) {
    const std::uint64_t extension = word < 0 ? ~std::uint64_t{0} : 0;
    return Cents{{static_cast<std::uint64_t>(word), extension, extension, extension}};
}

void addToWideWords(CentsTotal& total, const Real48& amount) { addCents(total.wide, centsOf(amount)); }

void addToTotal(CentsTotal& total, std::int64_t cents) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(total.narrow, cents, &sum)) {
        addCents(total.wide, centsOfWord(cents));
    } else {
        total.narrow = sum;
    }
}

Cents centsOfTotal(const CentsTotal& total) {
    Cents sum = total.wide;
    addCents(sum, centsOfWord(total.narrow));
    return sum;
}

Cents centsByDecimalScale(const Real48& amount) {
    Cents cents;
    if (text::isZero(amount)) return cents;
    // The rounding step is 10^-scale: the cent, or the twelfth significant
    // digit of a magnitude of 10^e, which is 10^(e-11).
    const int exponent = amount.bytes[0] <= largestWordCentsExponentByte ? 0 : decimalExponent(amount);
    const int scale = exponent <= 9 ? 2 : 11 - exponent;
    // One more digit than kept says which way to round; a half goes up.
    const std::uint64_t tenfold = scaledMagnitude(amount, scale + 1);
    cents.words[0] = tenfold / 10 + (tenfold % 10 >= 5 ? 1 : 0);
    for (int zeros = 2 - scale; zeros > 0; zeros -= 19) multiplyWords(cents.words, powerOfTen(zeros < 19 ? zeros : 19));
    return text::isNegative(amount) ? negated(cents) : cents;
}

void addCents(Cents& total, const Cents& amount) {
    // The usual sum fits one signed word: added there, and only a sum that
    // would overflow it takes the four words.
    std::int64_t narrow = 0;
    if (fitsOneWord(total) && fitsOneWord(amount) &&
        !__builtin_add_overflow(static_cast<std::int64_t>(total.words[0]), static_cast<std::int64_t>(amount.words[0]),
                                &narrow)) {
        const std::uint64_t extension = narrow < 0 ? ~std::uint64_t{0} : 0;
        total.words = {static_cast<std::uint64_t>(narrow), extension, extension, extension};
        return;
    }
    const bool totalNegative = isNegative(total);
    const bool sameSign = totalNegative == isNegative(amount);
    std::uint64_t carry = 0;
    for (std::size_t i = 0; i < wordCount; ++i) {
        const std::uint64_t sum = total.words[i] + amount.words[i];
        const std::uint64_t withCarry = sum + carry;
        carry = (sum < total.words[i]) || (withCarry < sum) ? 1 : 0;
        total.words[i] = withCarry;
    }
    if (sameSign && isNegative(total) != totalNegative)
        platform::errorStop(platform::errorFloatingOverflow, "a total beyond the widest sum");
}

bool isNegative(const Cents& value) { return (value.words[wordCount - 1] >> 63) != 0; }

namespace {

// A value past one signed word: chunks of 19 digits from the right, the
// last without leading zeros; such a value has more than two of them.
char* putWideCents(char* at, const Cents& value) {
    const bool negative = isNegative(value);
    Cents magnitude = negative ? negated(value) : value;
    if (negative) *at++ = '-';
    char digits[maxCentsLength];
    char* first = digits + sizeof digits;
    do {
        std::uint64_t chunk = divideBy(magnitude, tenToThe19);
        const bool last = isZero(magnitude);
        for (int i = 0; i < 19 && (!last || chunk != 0); ++i) {
            *--first = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    } while (!isZero(magnitude));
    const auto count = static_cast<std::size_t>(digits + sizeof digits - first);
    std::memcpy(at, first, count - 2);
    at += count - 2;
    *at++ = '.';
    std::memcpy(at, first + count - 2, 2);
    return at + 2;
}

std::uint64_t magnitudeOfWord(const Cents& value) { return isNegative(value) ? 0 - value.words[0] : value.words[0]; }

}  // namespace

// The usual amount is one word and needs no wide division.
std::size_t centsLength(const Cents& value) {
    if (!fitsOneWord(value)) {
        char text[maxCentsLength];
        return static_cast<std::size_t>(putWideCents(text, value) - text);
    }
    // The digits of the whole part, the point and two decimals.
    return (isNegative(value) ? 1 : 0) + platform::decimalDigitCount(magnitudeOfWord(value) / 100) + 3;
}

char* putCentsBefore(char* end, const Cents& value) {
    if (!fitsOneWord(value)) {
        char text[maxCentsLength];
        const auto length = static_cast<std::size_t>(putWideCents(text, value) - text);
        return static_cast<char*>(std::memcpy(end - length, text, length));
    }
    const std::uint64_t magnitude = magnitudeOfWord(value);
    platform::putTwoDigits(end - 2, magnitude % 100);
    end[-3] = '.';
    char* begin = platform::putDecimalBefore(end - 3, magnitude / 100);
    if (isNegative(value)) *--begin = '-';
    return begin;
}

char* putCents(char* at, const Cents& value) {
    if (!fitsOneWord(value)) return putWideCents(at, value);
    char* const end = at + centsLength(value);
    putCentsBefore(end, value);
    return end;
}

Text<> centsToText(const Cents& value) {
    char text[maxCentsLength];
    return Text<>(std::string_view(text, static_cast<std::size_t>(putCents(text, value) - text)));
}

// Rounded on the digits of the cents, so exact at any width.
Text<> centsToTenthsText(const Cents& value) {
    // Half away from zero: five cents more on the magnitude, less what is
    // then past a whole ten; the text of those cents ends in its zero.
    const bool negative = isNegative(value);
    Cents rounded = negative ? negated(value) : value;
    addCents(rounded, centsOfWord(5));
    Cents tenths = rounded;
    addCents(rounded, centsOfWord(-static_cast<std::int64_t>(divideBy(tenths, 10))));
    char cents[maxCentsLength];
    const char* const end = putCents(cents, negative ? negated(rounded) : rounded);
    return Text<>(std::string_view(cents, static_cast<std::size_t>(end - 1 - cents)));
}

}  // namespace text
