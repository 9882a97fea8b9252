#include "billing/report_query.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "billing/node_pattern.h"

namespace {

// A pass over the history asks listsEveryRecord once and then no longer
// asks for each record: it must be true only where every record is listed.
TEST(ReportQuery, OnlyAQueryWithoutAnyFilterListsEveryRecord) {
    const app::ReportQuery open;
    EXPECT_TRUE(app::listsEveryRecord(open));
    std::vector<app::BillingRecord> records(4);
    records[1].date = {65535, 65535, 65535, 23, 59, 59};
    records[2].address = {65535, 65535, 65535, 65535};
    records[3].date = {2026, 12, 31, 0, 0, 0};
    for (const app::BillingRecord& record : records) EXPECT_TRUE(app::listsRecord(open, record));

    struct Case {
        const char* what;
        app::ReportQuery query;
    };
    std::vector<Case> cases(5, Case{"", open});
    cases[0].what = "a month";
    cases[0].query.month = 3;
    cases[1].what = "a year";
    cases[1].query.year = 2026;
    cases[2].what = "a node";
    cases[2].query.nodes.patterns.push_back(app::readNodePattern("2:280/1", {2, 280, 5, 0}).pattern);
    cases[3].what = "a first day";
    cases[3].query.days.first = app::dayKey(2026, 1, 1);
    cases[4].what = "a last day";
    cases[4].query.days.last = app::dayKey(2026, 1, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(app::listsEveryRecord(c.query));
    }
}

}  // namespace
