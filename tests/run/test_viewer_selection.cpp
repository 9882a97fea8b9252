#include "run/viewer_selection.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "billing/node_pattern.h"
#include "billing/report_period.h"
#include "run/startup.h"

namespace {

app::DaySpan span(std::uint16_t y1, std::uint16_t m1, std::uint16_t d1, std::uint16_t y2, std::uint16_t m2,
                  std::uint16_t d2) {
    return app::DaySpan{app::dayKey(y1, m1, d1), app::dayKey(y2, m2, d2)};
}

app::ReportQuery queryOf(std::uint16_t month, std::uint16_t year, app::DaySpan days = {}) {
    app::ReportQuery query;
    query.month = month;
    query.year = year;
    query.days = days;
    return query;
}

class ViewerSelectionTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The own address 2:280/5.
        app::setupRecord.bytes.fill(0);
        const std::uint8_t own[8] = {2, 0, 0x18, 0x01, 5, 0, 0, 0};
        std::copy(own, own + 8, app::setupRecord.bytes.begin() + 2);
    }
};

// The command line's period in the fields' forms, which read back into the
// same days; a month of every year has none and shows as /Mn.
TEST_F(ViewerSelectionTest, ThePeriodShowsInTheFormsOfPeriod) {
    constexpr std::uint64_t open = app::DaySpan{}.last;
    struct Case {
        const char* what;
        app::ReportQuery query;
        const char* shown;
    };
    const Case cases[] = {
        {"every day", queryOf(0, 0), ""},
        {"/Y2026", queryOf(0, 2026), "2026"},
        {"/Y26, the year 26", queryOf(0, 26), "0026"},
        {"/M3 /Y2026", queryOf(3, 2026), "2026-03"},
        {"/M2 /Y2024 of a leap year", queryOf(2, 2024), "2024-02"},
        {"/M3 alone", queryOf(3, 0), "/M3"},
        {"/M3 with days", queryOf(3, 0, span(2025, 6, 1, 2026, 12, 31)), "/M3 2025-06..2026-12"},
        {"a day", queryOf(0, 0, span(2026, 3, 5, 2026, 3, 5)), "2026-03-05"},
        {"a quarter", queryOf(0, 0, span(2026, 1, 1, 2026, 3, 31)), "2026-Q1"},
        {"months", queryOf(0, 0, span(2025, 6, 1, 2025, 8, 31)), "2025-06..2025-08"},
        {"years", queryOf(0, 0, span(2024, 1, 1, 2025, 12, 31)), "2024..2025"},
        {"days", queryOf(0, 0, span(2026, 3, 5, 2026, 4, 2)), "2026-03-05..2026-04-02"},
        {"--from", queryOf(0, 0, app::DaySpan{app::dayKey(2026, 3, 5), open}), "2026-03-05.."},
        {"--to", queryOf(0, 0, app::DaySpan{0, app::dayKey(2025, 12, 31)}), "..2025"},
        {"/Y2026 with --from", queryOf(0, 2026, app::DaySpan{app::dayKey(2026, 2, 10), open}),
         "2026-02-10..2026-12-31"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(app::periodFieldText(c.query).str(), c.shown);
        // Typed again, as another text would be, it names the same days.
        if (c.query.year == 0 && std::string(c.shown).find("/M") == std::string::npos && c.shown[0] != '\0') {
            const app::SelectionReading again = app::readSelection(queryOf(0, 0), c.shown, "");
            ASSERT_FALSE(again.refusal);
            EXPECT_EQ(again.query.days.first, c.query.days.first);
            EXPECT_EQ(again.query.days.last, c.query.days.last);
        }
    }
}

TEST_F(ViewerSelectionTest, TheNodesShowAsPatterns) {
    app::ReportQuery query;
    EXPECT_EQ(app::nodeFieldText(query).str(), "");
    for (const char* typed : {"1", "2:280/12.*", "*"}) {
        query.nodes.patterns.push_back(app::readNodePattern(typed, app::setupRecord.ownAddress()).pattern);
    }
    EXPECT_EQ(app::nodeFieldText(query).str(), "2:280/1 2:280/12.* *");
}

// What is typed is read as the command line reads --period, /Mn, /Yn and --node,
// with the command line's messages; a field left as it showed keeps the
// run's own filters, whatever their form.
TEST_F(ViewerSelectionTest, TheFieldsAreReadAsTheCommandLineReadsThem) {
    const app::ReportQuery now = queryOf(3, 2026);
    struct Case {
        const char* what;
        const char* period;
        const char* nodes;
        std::uint16_t month;
        std::uint16_t year;
        app::DaySpan days;
        std::size_t patterns;
        const char* message;
    };
    const Case cases[] = {
        {"both as shown", "2026-03", "", 3, 2026, {}, 0, ""},
        {"a period", "2025-Q2", "", 0, 0, span(2025, 4, 1, 2025, 6, 30), 0, ""},
        {"a month of every year and days", "/m12 2025..", "", 12, 0, app::DaySpan{app::dayKey(2025, 1, 1)}, 0, ""},
        {"two periods, their common days", "2025 2025-06..", "", 0, 0, span(2025, 6, 1, 2025, 12, 31), 0, ""},
        {"emptied: every day", "", "", 0, 0, {}, 0, ""},
        {"nodes apart by spaces or commas", "2026-03", "12.1, 2:281/*", 3, 2026, {}, 2, ""},
        {"a period that does not read",
         "2025-13",
         "",
         0,
         0,
         {},
         0,
         "invalid period '2025-13': no month 13 (months are 01 to 12)"},
        {"a year option, as /M is read", "/Y2026", "", 0, 2026, {}, 0, ""},
        {"a year's month in options", "/y2025 /M3", "", 3, 2025, {}, 0, ""},
        {"/Y26, the year 26 as stored", "/Y26", "", 0, 26, {}, 0, ""},
        {"a month option that does not read", "/M13", "", 0, 0, {}, 0, "No valid month specified: /M13"},
        {"a year option that does not read", "/Y0", "", 0, 0, {}, 0, "No valid year specified: /Y0"},
        {"a node that does not read",
         "2026-03",
         "1 2:x",
         0,
         0,
         {},
         0,
         "invalid node pattern --node '2:x': it is not a node address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const app::SelectionReading reading = app::readSelection(now, c.period, c.nodes);
        if (c.message[0] != '\0') {
            ASSERT_TRUE(reading.refusal);
            EXPECT_EQ(reading.refusal->message, c.message);
            EXPECT_EQ(reading.refusal->field, std::string(c.what).find("node") != std::string::npos
                                                  ? app::SelectionField::node
                                                  : app::SelectionField::period);
            continue;
        }
        ASSERT_FALSE(reading.refusal) << reading.refusal->message;
        EXPECT_EQ(reading.query.month, c.month);
        EXPECT_EQ(reading.query.year, c.year);
        EXPECT_EQ(reading.query.days.first, c.days.first);
        EXPECT_EQ(reading.query.days.last, c.days.last);
        EXPECT_EQ(reading.query.nodes.patterns.size(), c.patterns);
    }
    // The own address completes a node as for the first parameter.
    const app::SelectionReading point = app::readSelection(now, "2026-03", "12.1");
    ASSERT_EQ(point.query.nodes.patterns.size(), 1u);
    EXPECT_EQ(app::patternText(point.query.nodes.patterns[0]), "2:280/12.1");
}

}  // namespace
