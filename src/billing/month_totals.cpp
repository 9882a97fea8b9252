#include "billing/month_totals.h"

#include <algorithm>

namespace app {

namespace {

MonthKey keyOf(const MonthTotals& totals, bool byNode) {
    return MonthKey{byNode ? addressKey(totals.address) : 0, std::uint32_t{totals.year} << 16 | totals.month};
}

// The place of the month of key in the grouping, added empty when new;
// address is kept only where the grouping is by node.
std::size_t monthPlace(MonthGrouping& grouping, const MonthKey& key, const NodeAddress& address, std::uint16_t year,
                       std::uint16_t month) {
    const auto [found, added] = grouping.index.try_emplace(key, grouping.months.size());
    if (added) {
        MonthTotals totals;
        if (grouping.byNode) totals.address = address;
        totals.year = year;
        totals.month = month;
        grouping.months.push_back(totals);
    }
    return found->second;
}

}  // namespace

void addToMonth(MonthGrouping& grouping, const BillingRecord& record) {
    const MonthKey key{grouping.byNode ? addressKey(record.address) : 0,
                       std::uint32_t{record.date.year} << 16 | record.date.month};
    if (grouping.last == SIZE_MAX || !(grouping.lastKey == key)) {
        grouping.last = monthPlace(grouping, key, record.address, record.date.year, record.date.month);
        grouping.lastKey = key;
    }
    MonthTotals& totals = grouping.months[grouping.last];
    ++totals.entries;
    totals.files += record.files;
    text::addCents(totals.amount, text::centsOf(record.amount));
}

void endMonthRun(MonthGrouping& grouping, MonthRun& run) {
    if (!run.open) return;
    const MonthKey key{0, std::uint32_t{run.year} << 16 | run.month};
    MonthTotals& totals = grouping.months[monthPlace(grouping, key, NodeAddress{}, run.year, run.month)];
    totals.entries += run.entries;
    totals.files += run.files;
    text::addCents(totals.amount, text::centsOfTotal(run.amount));
    grouping.last = SIZE_MAX;  // addToMonth looks its month up again
    run = MonthRun{};
}

void startMonthRun(MonthGrouping& grouping, MonthRun& run, const BillingRecord& record) {
    endMonthRun(grouping, run);
    run.open = true;
    run.year = record.date.year;
    run.month = record.date.month;
}

std::vector<MonthTotals> monthsInOrder(const MonthGrouping& grouping) {
    std::vector<MonthTotals> months = grouping.months;
    const bool byNode = grouping.byNode;
    std::sort(months.begin(), months.end(), [byNode](const MonthTotals& a, const MonthTotals& b) {
        const MonthKey first = keyOf(a, byNode);
        const MonthKey second = keyOf(b, byNode);
        return first.node != second.node ? first.node < second.node : first.month < second.month;
    });
    return months;
}

}  // namespace app
