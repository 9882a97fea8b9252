#include "reports/report_lines.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "billing/billing_record.h"
#include "billing/node_address.h"
#include "platform/process.h"
#include "text/number_text.h"

namespace {

// The line as its columns are described: the entry number left-aligned in
// five, the address cut or padded to 18, the date's words with at least two
// digits each, the files left-aligned in five, the amount right-aligned in
// at least nine; cut to 75.
std::string describedLine(const app::BillingRecord& record, std::uint16_t entry) {
    auto leftAligned = [](unsigned value) {
        std::string s = std::to_string(value);
        return s.size() < 5 ? s + std::string(5 - s.size(), ' ') : s;
    };
    auto twoDigits = [](unsigned value) { return value < 10 ? "0" + std::to_string(value) : std::to_string(value); };
    std::string address = app::formatNodeAddress(record.address).str();
    address.resize(18, ' ');
    std::string amount = text::realToText(record.amount, 2).str();
    if (amount.size() < 9) amount.insert(0, 9 - amount.size(), ' ');
    const std::string line = " " + leftAligned(entry) + "  " + address + "  " + twoDigits(record.date.day) + "-" +
                             twoDigits(record.date.month) + "-" + twoDigits(record.date.year) + "      " +
                             leftAligned(record.files) + "   " + amount;
    return line.substr(0, 75);
}

text::Real48 realOf(int exponentByte, std::uint64_t fraction, bool negative) {
    text::Real48 r;
    r.bytes[0] = static_cast<std::uint8_t>(exponentByte);
    for (std::size_t i = 0; i < 5; ++i) r.bytes[i + 1] = static_cast<std::uint8_t>(fraction >> (8 * i));
    r.bytes[5] = static_cast<std::uint8_t>((r.bytes[5] & 0x7F) | (negative ? 0x80 : 0));
    return r;
}

// Lines of every width the date and the numbers can give, through one
// layout as a report makes them, over more addresses than it keeps: the
// lines whose columns have their usual places and the others alike. Each
// holds only the characters a find counts on a record's line to hold.
TEST(ReportLines, EveryLineIsLaidOutAsItsColumnsAreDescribed) {
    platform::startTestMode();
    std::mt19937_64 rng(75);
    const std::array<std::uint16_t, 12> edges = {0, 1, 9, 10, 31, 99, 100, 999, 1000, 9999, 10000, 65535};
    auto word = [&](std::uint16_t usualLow, std::uint16_t usualHigh) {
        if (rng() % 4 == 0) return edges[rng() % edges.size()];
        return static_cast<std::uint16_t>(usualLow + rng() % (usualHigh - usualLow + 1u));
    };
    std::vector<app::NodeAddress> addresses;
    for (int i = 0; i < 600; ++i) {
        addresses.push_back(
            {word(1, 4), word(1, 999), word(1, 999), static_cast<std::uint16_t>(i % 3 == 0 ? word(1, 99) : 0)});
    }
    app::ReportLayout layout;
    text::Text<> line;
    int failures = 0;
    for (int i = 0; i < 20000; ++i) {
        app::BillingRecord record;
        record.address = addresses[rng() % (i < 10000 ? 40 : addresses.size())];
        record.date.year = word(1990, 2099);
        record.date.month = word(1, 12);
        record.date.day = word(1, 31);
        record.files = word(1, 20);
        const int exponentByte = rng() % 8 == 0 ? static_cast<int>(rng() % 256) : 120 + static_cast<int>(rng() % 40);
        record.amount = realOf(exponentByte, rng() & ((std::uint64_t{1} << 39) - 1), rng() % 5 == 0);
        const auto entry = static_cast<std::uint16_t>(rng() % 3 == 0 ? edges[rng() % edges.size()] : rng());
        app::layOutReportLine(record, entry, layout, line);
        const std::string expected = describedLine(record, entry);
        if (std::string(app::keptPart(line)) != expected && ++failures <= 10)
            ADD_FAILURE() << "got      [" << std::string(app::keptPart(line)) << "]\nexpected [" << expected << "]";
        if (line.view().find_first_not_of(app::recordLineCharacters) != std::string_view::npos && ++failures <= 10)
            ADD_FAILURE() << "a character no record's line holds in [" << line.str() << "]";
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace
