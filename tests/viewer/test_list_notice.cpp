// The notice on row 3: what the list holds, in words, within its 76 columns.
#include "viewer/list_notice.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::CalendarDate;
using app::dayKey;

TEST(ListNotice, TheSelectionNamesTheNodeOrEveryNode) {
    app::NodeSelection every;
    EXPECT_EQ(app::selectionText(every).str(), "every node");
    using app::PatternReach;
    struct Case {
        std::vector<app::NodePattern> patterns;
        const char* text;
    };
    const Case cases[] = {
        {{{PatternReach::node, {2, 280, 1, 0}}}, "node 2:280/1"},
        {{{PatternReach::node, {2, 280, 5, 1}}}, "node 2:280/5.1"},
        {{{PatternReach::node, {0, 0, 0, 0}}}, "node 0:0/0"},
        {{{PatternReach::points, {2, 280, 1, 0}}}, "nodes 2:280/1.*"},
        {{{PatternReach::net, {2, 280, 0, 0}}, {PatternReach::zone, {1, 0, 0, 0}}}, "nodes 2:280/*, 1:*"},
        {{{PatternReach::node, {2, 280, 1, 0}}, {PatternReach::every, {}}}, "every node"},
    };
    for (const Case& c : cases) EXPECT_EQ(app::selectionText(app::NodeSelection{c.patterns}).str(), c.text);
}

struct PeriodCase {
    std::uint16_t month;
    std::uint16_t year;
    std::uint64_t first;
    std::uint64_t last;
    const char* expected;
};

constexpr std::uint64_t open = 0;
constexpr std::uint64_t openEnd = UINT64_MAX;
constexpr std::uint64_t day(std::uint16_t y, std::uint16_t m, std::uint16_t d) { return dayKey(y, m, d); }

const PeriodCase periodCases[] = {
    {0, 0, open, openEnd, "every day"},
    {0, 2026, open, openEnd, "2026"},
    {3, 0, open, openEnd, "March of every year"},
    {3, 2026, open, openEnd, "March 2026"},
    {0, 0, day(2026, 3, 5), openEnd, "from 2026-03-05"},
    {0, 0, open, day(2026, 3, 31), "up to 2026-03-31"},
    {0, 0, day(2026, 3, 5), day(2026, 3, 5), "2026-03-05"},
    {0, 0, day(2026, 3, 1), day(2026, 3, 31), "March 2026"},
    {0, 0, day(2024, 2, 1), day(2024, 2, 29), "February 2024"},
    {0, 0, day(2024, 2, 1), day(2024, 2, 28), "2024-02-01 to 2024-02-28"},
    {0, 0, day(2026, 1, 1), day(2026, 12, 31), "2026"},
    {0, 0, day(2026, 1, 1), day(2026, 3, 31), "2026-01-01 to 2026-03-31"},
    {0, 0, day(2025, 12, 1), day(2026, 1, 31), "2025-12-01 to 2026-01-31"},
    {0, 2026, day(2026, 3, 5), openEnd, "2026, from 2026-03-05"},
    {0, 0, day(2026, 4, 1), day(2026, 3, 1), "no day"},
    {0, 94, open, openEnd, "94"},
};

TEST(ListNotice, ThePeriodInTheWordsOfWhatItNames) {
    for (const PeriodCase& c : periodCases) {
        app::ReportQuery query;
        query.month = c.month;
        query.year = c.year;
        query.days = app::DaySpan{c.first, c.last};
        EXPECT_EQ(app::periodText(query).str(), c.expected) << c.expected;
    }
}

TEST(ListNotice, FiguresAfterTheWordsAndNeverCut) {
    struct Case {
        std::uint64_t entries;
        const char* total;
        const char* expected;
    };
    const Case cases[] = {
        {320, "1638.60", "every node, every day: 320 entries, total 1638.60"},
        {1, "0.05", "every node, every day: 1 entry, total 0.05"},
        {0, "0.00", "every node, every day: no entries, total 0.00"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::listNotice("every node", "every day", c.entries, c.total).str(), c.expected);
    }
    // Too long for the row: the words are cut, the figures stay whole.
    const std::string words(80, 'w');
    const std::string notice = app::listNotice(words, "2026", 1234567, "98765432.10").str();
    EXPECT_EQ(notice.size(), app::noticeWidth);
    EXPECT_EQ(notice.substr(notice.size() - 40), "w...: 1234567 entries, total 98765432.10");
}

// Where memory ran short the list holds only the first of the entries: the
// notice says how many of all, and the total stays that of all.
TEST(ListNotice, AShortageSaysHowManyEntriesAreListed) {
    struct Case {
        std::uint64_t entries;
        std::uint64_t listed;
        std::string figures;
    };
    const Case cases[] = {
        {320, 200, "memory ran short: first 200 of 320 entries, total 16.60"},
        {320, 320, "memory ran short: first 320 of 320 entries, total 16.60"},
        {1, 0, "memory ran short: none of 1 entry, total 16.60"},
        {0, 0, "memory ran short: no entries, total 16.60"},
    };
    for (const Case& c : cases) {
        const std::string notice = app::listNotice("node 2:280/1", "2026", c.entries, "16.60", c.listed).str();
        EXPECT_EQ(notice, "node 2:280/1, 2026: " + c.figures);
    }
    // The row is 76 wide: the words give way to the figures.
    const std::string wide = app::listNotice("every node", "every day", 21428571, "0.00", 13860864).str();
    EXPECT_EQ(wide, "every n...: memory ran short: first 13860864 of 21428571 entries, total 0.00");
}

}  // namespace
