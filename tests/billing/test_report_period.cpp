#include "billing/report_period.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace {

using app::CalendarDate;
using app::PeriodEnd;

// Records' days around the edges of months, quarters, years and leap days,
// and two date words beyond any calendar.
const std::vector<CalendarDate> recordDays = {
    {1900, 2, 28}, {1900, 3, 1},   {2000, 2, 28}, {2000, 2, 29}, {2000, 3, 1},     {2024, 2, 28}, {2024, 2, 29},
    {2024, 3, 1},  {2025, 12, 31}, {2026, 1, 1},  {2026, 1, 31}, {2026, 2, 1},     {2026, 2, 28}, {2026, 3, 1},
    {2026, 3, 31}, {2026, 4, 1},   {2026, 6, 30}, {2026, 7, 1},  {2026, 9, 30},    {2026, 10, 1}, {2026, 12, 31},
    {2027, 1, 1},  {2100, 2, 28},  {2100, 3, 1},  {2026, 0, 0},  {2026, 65535, 1},
};

std::string printedDay(const CalendarDate& day) {
    char text[24];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned{day.year}, unsigned{day.month}, unsigned{day.day});
    return text;
}

// The record days that a range lists, in the order of the table.
std::string listedDays(const app::DaySpan& days) {
    std::string listed;
    for (const CalendarDate& day : recordDays) {
        if (app::spanHolds(days, app::dayKey(day))) listed += (listed.empty() ? "" : " ") + printedDay(day);
    }
    return listed;
}

TEST(ReportPeriod, EachFormListsTheDaysFromTheFirstToTheLastOfWhatItNames) {
    struct Case {
        const char* period;
        const char* listed;
    };
    const Case cases[] = {
        {"2026",
         "2026-01-01 2026-01-31 2026-02-01 2026-02-28 2026-03-01 2026-03-31 2026-04-01 2026-06-30 "
         "2026-07-01 2026-09-30 2026-10-01 2026-12-31"},
        {"2026-02", "2026-02-01 2026-02-28"},
        {"2024-02", "2024-02-28 2024-02-29"},
        {"2000-02", "2000-02-28 2000-02-29"},
        {"1900-02", "1900-02-28"},
        {"2100-02", "2100-02-28"},
        {"2026-12", "2026-12-31"},
        {"2026-01-31", "2026-01-31"},
        {"2000-02-29", "2000-02-29"},
        {"2026-Q1", "2026-01-01 2026-01-31 2026-02-01 2026-02-28 2026-03-01 2026-03-31"},
        {"2026-Q2", "2026-04-01 2026-06-30"},
        {"2026-q3", "2026-07-01 2026-09-30"},
        {"2026-Q4", "2026-10-01 2026-12-31"},
        {"2024-Q1", "2024-02-28 2024-02-29 2024-03-01"},
        // Each end of a range the first or last day of what it names.
        {"2026-02..2026-03", "2026-02-01 2026-02-28 2026-03-01 2026-03-31"},
        // The words of a month 0 lie before its year's first of January.
        {"2025-12-31..2026-01", "2025-12-31 2026-01-01 2026-01-31 2026-00-00"},
        {"2026-Q3..2026", "2026-07-01 2026-09-30 2026-10-01 2026-12-31"},
        {"2026-03..2026-03", "2026-03-01 2026-03-31"},
        {"2024-02-29..2024-02-29", "2024-02-29"},
        // An end left out is open: the words beyond the calendar are on
        // its side too.
        {"2026-12-31..", "2026-12-31 2027-01-01 2100-02-28 2100-03-01 2026-65535-01"},
        {"..2000-02", "1900-02-28 1900-03-01 2000-02-28 2000-02-29"},
        {"2100..", "2100-02-28 2100-03-01"},
    };
    for (const Case& c : cases) {
        const app::PeriodReading reading = app::readPeriod(c.period);
        EXPECT_EQ(reading.refusal, "") << c.period;
        EXPECT_EQ(listedDays(reading.days), c.listed) << c.period;
    }
}

TEST(ReportPeriod, RefusesWhatNamesNoDaysAndSaysWhy) {
    struct Case {
        const char* period;
        const char* refusal;
    };
    const Case cases[] = {
        {"2026-13", "no month 13 (months are 01 to 12)"},
        {"2026-00", "no month 0 (months are 01 to 12)"},
        {"2026-Q5", "no quarter 5 (quarters are Q1 to Q4)"},
        {"2026-Q0", "no quarter 0 (quarters are Q1 to Q4)"},
        {"2026-02-30", "no day 30 in 2026-02 (it has 28)"},
        {"2024-02-30", "no day 30 in 2024-02 (it has 29)"},
        {"1900-02-29", "no day 29 in 1900-02 (it has 28)"},
        {"2100-02-29", "no day 29 in 2100-02 (it has 28)"},
        {"2026-04-31", "no day 31 in 2026-04 (it has 30)"},
        {"2026-01-00", "no day 0 in 2026-01 (it has 31)"},
        {"0000", "no year 0000 (years are 0001 to 9999)"},
        {"2026-03..2026-02", "it begins on 2026-03-01, after its end on 2026-02-28"},
        {"2026-03-02..2026-03-01", "it begins on 2026-03-02, after its end on 2026-03-01"},
        {"2027..2026-Q4", "it begins on 2027-01-01, after its end on 2026-12-31"},
        {"", "it is empty"},
        {"..", "a range needs at least one end"},
        {"2026-13..", "2026-13: no month 13 (months are 01 to 12)"},
        {"..2026-02-30", "2026-02-30: no day 30 in 2026-02 (it has 28)"},
        {"2026..2027..2028", "2027..2028: not YYYY, YYYY-MM, YYYY-MM-DD or YYYY-Qn"},
        {"2026-1..", "2026-1: not YYYY, YYYY-MM, YYYY-MM-DD or YYYY-Qn"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::readPeriod(c.period).refusal, c.refusal) << c.period;
    }
    const char* garbage[] = {"march",    "26",       "2026-3",      "2026-03-1", "2026/03",       "2026-Q",
                             "2026-Q12", "2026-W01", "2026-03-01x", " 2026",     "2026-03-01T00", "+2026"};
    for (const char* period : garbage) {
        EXPECT_EQ(app::readPeriod(period).refusal, "not YYYY, YYYY-MM, YYYY-MM-DD, YYYY-Qn or a range A..B") << period;
    }
}

TEST(ReportPeriod, FromAndToTakeTheFirstOrTheLastDayOfOneForm) {
    struct Case {
        const char* text;
        PeriodEnd end;
        const char* listed;
    };
    const Case cases[] = {
        {"2026-12", PeriodEnd::first, "2026-12-31 2027-01-01 2100-02-28 2100-03-01 2026-65535-01"},
        {"2100", PeriodEnd::first, "2100-02-28 2100-03-01"},
        {"2000-02", PeriodEnd::last, "1900-02-28 1900-03-01 2000-02-28 2000-02-29"},
        {"1900", PeriodEnd::last, "1900-02-28 1900-03-01"},
        {"2100-02-28", PeriodEnd::first, "2100-02-28 2100-03-01"},
        {"2000-Q1", PeriodEnd::last, "1900-02-28 1900-03-01 2000-02-28 2000-02-29 2000-03-01"},
    };
    for (const Case& c : cases) {
        const app::PeriodReading reading = app::readPeriodEnd(c.text, c.end);
        EXPECT_EQ(reading.refusal, "") << c.text;
        EXPECT_EQ(listedDays(reading.days), c.listed) << c.text;
    }
    EXPECT_EQ(app::readPeriodEnd("2026-13", PeriodEnd::first).refusal, "no month 13 (months are 01 to 12)");
    EXPECT_EQ(app::readPeriodEnd("", PeriodEnd::last).refusal, "it is empty");
    EXPECT_EQ(app::readPeriodEnd("2026..2027", PeriodEnd::first).refusal, "not YYYY, YYYY-MM, YYYY-MM-DD or YYYY-Qn");
}

TEST(ReportPeriod, CommonDaysAreWhatEveryRangeLists) {
    const auto range = [](const char* text) { return app::readPeriod(text).days; };
    EXPECT_EQ(listedDays(app::commonDays(range("2026"), range("..2026-02"))),
              "2026-01-01 2026-01-31 2026-02-01 2026-02-28");
    EXPECT_EQ(listedDays(app::commonDays(range("2026-02..2026-03"), range("2026-Q1"))),
              "2026-02-01 2026-02-28 2026-03-01 2026-03-31");
    EXPECT_EQ(listedDays(app::commonDays(range("2026-01"), range("2026-03"))), "");
    EXPECT_EQ(listedDays(app::commonDays(app::DaySpan{}, range("2024-02-29"))), "2024-02-29");
}

TEST(ReportPeriod, TheDayFormReadsOnlyDaysOfTheCalendar) {
    struct Case {
        const char* text;
        bool valid;
    };
    const Case cases[] = {
        {"2026-03-01", true},  {"2024-02-29", true},  {"2000-02-29", true},  {"0001-01-01", true},
        {"9999-12-31", true},  {"2025-02-29", false}, {"1900-02-29", false}, {"2026-04-31", false},
        {"2026-13-01", false}, {"2026-00-10", false}, {"2026-01-00", false}, {"0000-01-01", false},
        {"2026-3-01", false},  {"26-03-01", false},   {"2026/03/01", false}, {"2026-03-01x", false},
        {"", false},           {"+026-03-01", false}, {"2026-03- 1", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::readPeriodEnd(c.text, PeriodEnd::first).refusal.empty(), c.valid) << c.text;
    }
    const app::DaySpan days = app::readPeriodEnd("2024-02-29", PeriodEnd::first).days;
    EXPECT_EQ(days.first, app::dayKey(2024, 2, 29));
    EXPECT_EQ(days.last, UINT64_MAX);
}

}  // namespace
