// Each month's entries, files and exact amount over the records added, or
// each node's and month's: the figures of --by-month.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <unordered_map>
#include <vector>

#include "billing/billing_record.h"
#include "billing/node_address.h"
#include "text/exact_amount.h"

namespace app {

struct MonthTotals {
    NodeAddress address;  // 0:0/0 when the months are not split by node
    std::uint16_t year = 0;
    std::uint16_t month = 0;  // the record's word, within the calendar or not
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    text::Cents amount;
};

// A node's and a month's words together.
struct MonthKey {
    std::uint64_t node = 0;   // addressKey, or 0
    std::uint32_t month = 0;  // year and month
    bool operator==(const MonthKey&) const = default;
};
struct MonthKeyHash {
    std::size_t operator()(const MonthKey& key) const {
        return std::hash<std::uint64_t>{}(key.node * 0x9E3779B97F4A7C15u ^ key.month);
    }
};

// One entry per month, or per node and month; first seen, first stored.
struct MonthGrouping {
    bool byNode = false;
    std::vector<MonthTotals> months;
    std::unordered_map<MonthKey, std::size_t, MonthKeyHash> index;
    MonthKey lastKey;
    std::size_t last = SIZE_MAX;  // a history bills a node many times a month, often in a row
};

void addToMonth(MonthGrouping& grouping, const BillingRecord& record);

// The records of one month in a row, added up apart and put into the
// grouping as one when the month changes: a pass over a history in time
// order then looks at the grouping once a month, not once a record.
struct MonthRun {
    bool open = false;
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    text::CentsTotal amount;
};
// Puts what the run holds into the grouping; at the end of a pass.
void endMonthRun(MonthGrouping& grouping, MonthRun& run);
// The run ended and one begun for the record's month.
void startMonthRun(MonthGrouping& grouping, MonthRun& run, const BillingRecord& record);
// Inline: a pass over millions of records makes it, and seldom starts a run.
inline void addToMonthRun(MonthGrouping& grouping, MonthRun& run, const BillingRecord& record) {
    if (!run.open || run.year != record.date.year || run.month != record.date.month) {
        startMonthRun(grouping, run, record);
    }
    ++run.entries;
    run.files += record.files;
    text::addToTotal(run.amount, record.amount);
}

// In the order of node, then of year and month.
std::vector<MonthTotals> monthsInOrder(const MonthGrouping& grouping);

}  // namespace app
