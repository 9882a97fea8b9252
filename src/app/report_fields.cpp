#include "app/report_fields.h"

#include "platform/decimal_digits.h"

namespace app {

void appendWhole(std::string& out, std::uint64_t value) {
    char digits[platform::maxDecimalDigits];
    out.append(digits, platform::putDecimal(digits, value));
}

char* putMonth(char* at, std::uint16_t year, std::uint16_t month) {
    at = platform::putDecimal(at, year, 4);
    *at++ = '-';
    return platform::putDecimal(at, month, 2);
}

char* putDate(char* at, const DateStamp& date) {
    at = putMonth(at, date.year, date.month);
    *at++ = '-';
    return platform::putDecimal(at, date.day, 2);
}

void appendDate(std::string& out, const DateStamp& date) {
    char text[maxDateLength];
    out.append(text, putDate(text, date));
}

void appendMonth(std::string& out, std::uint16_t year, std::uint16_t month) {
    char text[maxDateLength];
    out.append(text, putMonth(text, year, month));
}

void appendAmount(std::string& out, const text::Cents& amount) { out += text::centsToText(amount).view(); }

}  // namespace app
