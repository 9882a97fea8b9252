#include "reports/report_fields.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string dateText(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    app::DateStamp date;
    date.year = year;
    date.month = month;
    date.day = day;
    char text[app::maxDateLength];
    return std::string(text, app::putDate(text, date));
}

// Dates of the usual width are written a pair of digits at a time, all
// others digit by digit: the two ways meet at the edges of that width.
TEST(ReportFields, DatesOnEitherSideOfTheUsualWidth) {
    struct Case {
        std::uint16_t year, month, day;
        const char* text;
    };
    const Case cases[] = {
        {2026, 12, 24, "2026-12-24"},  {1000, 1, 1, "1000-01-01"},    {9999, 99, 99, "9999-99-99"},
        {999, 1, 1, "0999-01-01"},     {0, 0, 0, "0000-00-00"},       {10000, 1, 1, "10000-01-01"},
        {2026, 100, 5, "2026-100-05"}, {2026, 5, 100, "2026-05-100"}, {65535, 65535, 65535, "65535-65535-65535"},
    };
    for (const Case& c : cases) EXPECT_EQ(dateText(c.year, c.month, c.day), c.text) << c.text;
}

}  // namespace
