#include "app/report_fields.h"

#include "platform/decimal_digits.h"

namespace app {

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

}  // namespace app
