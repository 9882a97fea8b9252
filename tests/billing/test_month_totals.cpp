#include "billing/month_totals.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "support/history_files.h"

namespace {

text::Real48 real48Of(double value) {
    const auto bytes = testing_support::real48Bytes(value);
    return text::real48FromBytes(bytes.data());
}

std::string show(const std::vector<app::MonthTotals>& months) {
    std::string out;
    for (const app::MonthTotals& m : months) {
        out += std::to_string(m.year) + "-" + std::to_string(m.month) + " " + std::to_string(m.entries) + " " +
               std::to_string(m.files) + " " + text::centsToText(m.amount).str() + "\n";
    }
    return out;
}

// A pass that adds its records a month's run at a time gives each month
// the figures that adding them one by one gives: in time order, with a
// month coming back after another, with amounts past one word, and with
// month words beyond the calendar.
TEST(MonthTotals, RunsOfAMonthAddUpAsTheRecordsOneByOne) {
    struct Record {
        std::uint16_t year;
        std::uint16_t month;
        std::uint16_t files;
        double amount;
    };
    const std::vector<std::vector<Record>> histories = {
        {},
        {{2026, 3, 1, 0.125}},
        {{2025, 1, 1, 1.5}, {2025, 1, 2, 2.25}, {2025, 2, 3, -0.75}, {2025, 3, 65535, 10}},
        {{2026, 3, 1, 1}, {2025, 12, 2, 2}, {2026, 3, 3, 3}, {2025, 12, 4, 4}, {2026, 3, 5, 5}},
        {{2026, 1, 1, 1.7e38}, {2026, 1, 1, 1.7e38}, {2026, 1, 1, -0.01}, {2026, 2, 1, 1234567890.12}},
        {{2026, 0, 1, 1}, {2026, 65535, 1, 2}, {0, 0, 1, 3}, {2026, 0, 1, 4}},
    };
    for (const std::vector<Record>& records : histories) {
        app::MonthGrouping oneByOne;
        app::MonthGrouping inRuns;
        app::MonthRun run;
        for (const Record& r : records) {
            app::BillingRecord record;
            record.date.year = r.year;
            record.date.month = r.month;
            record.files = r.files;
            record.amount = real48Of(r.amount);
            app::addToMonth(oneByOne, record);
            app::addToMonthRun(inRuns, run, record);
        }
        app::endMonthRun(inRuns, run);
        app::endMonthRun(inRuns, run);  // a second end adds nothing
        EXPECT_EQ(show(app::monthsInOrder(inRuns)), show(app::monthsInOrder(oneByOne)));
    }
}

}  // namespace
