#include "reports/report_fields.h"

#include "platform/decimal_digits.h"

namespace app {

char* putMonth(char* at, std::uint16_t year, std::uint16_t month) {
    at = platform::putDecimal(at, year, 4);
    *at++ = '-';
    return platform::putDecimal(at, month, 2);
}

char* putDate(char* at, const DateStamp& date) {
    if (hasUsualWidth(date)) {  // ten characters in their places, a pair of digits at a time
        platform::putTwoDigits(at, date.year / 100u);
        platform::putTwoDigits(at + 2, date.year % 100u);
        at[4] = '-';
        platform::putTwoDigits(at + 5, date.month);
        at[7] = '-';
        platform::putTwoDigits(at + 8, date.day);
        return at + 10;
    }
    at = putMonth(at, date.year, date.month);
    *at++ = '-';
    return platform::putDecimal(at, date.day, 2);
}

}  // namespace app
