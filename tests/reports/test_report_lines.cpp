#include "reports/report_lines.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "billing/billing_record.h"
#include "billing/node_address.h"
#include "platform/process.h"
#include "reports/report_fields.h"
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

// The runs of other characters than spaces in text, in order.
std::vector<std::string> piecesOf(std::string_view text) {
    std::vector<std::string> pieces;
    for (std::size_t at = text.find_first_not_of(' '); at != std::string_view::npos;
         at = text.find_first_not_of(' ', at)) {
        const std::size_t end = std::min(text.find(' ', at), text.size());
        pieces.emplace_back(text.substr(at, end - at));
        at = end;
    }
    return pieces;
}

bool fitsShape(const std::string& text, const app::FieldShape& shape) { return app::fitsShape(text, shape); }

// What a find counts on in a line whose date has the usual width: its runs
// of characters other than spaces are its fields' texts, in order, each
// within its field's shape; an amount told usual from one byte is usual,
// and usual amounts of one kind have one text.
TEST(ReportLines, AUsualLineIsItsFieldsTextsApart) {
    std::mt19937_64 rng(28);
    const std::array<std::uint16_t, 10> edges = {0, 1, 9, 10, 99, 100, 999, 1000, 9999, 65535};
    auto word = [&](std::uint16_t low, std::uint16_t high) {
        if (rng() % 4 == 0) return edges[rng() % edges.size()];
        return static_cast<std::uint16_t>(low + rng() % (high - low + 1u));
    };
    std::vector<text::Real48> amounts = {
        realOf(0, 0, false),          realOf(0, 5, true),          realOf(129 + 8, ~std::uint64_t{0}, false),
        realOf(129 + 9, 0, false),    realOf(129 + 9, 0, true),    realOf(129 + 9, 0x7FFFFFFFFF, false),
        realOf(129 - 8, 0x123, true), realOf(129 + 60, 77, false), realOf(255, 0x7FFFFFFFFF, true),
    };
    std::vector<std::string> kindTexts(app::usualAmountKinds);
    int failures = 0;
    const auto fail = [&failures](const std::string& what) {
        if (++failures <= 10) ADD_FAILURE() << what;
    };
    for (int i = 0; i < 30000; ++i) {
        app::BillingRecord record;
        record.address = {word(0, 4), word(0, 999), word(0, 999), static_cast<std::uint16_t>(i % 3 ? 0 : word(0, 99))};
        record.date = {static_cast<std::uint16_t>(1000 + rng() % 9000), static_cast<std::uint16_t>(word(1, 12) % 100),
                       static_cast<std::uint16_t>(word(1, 31) % 100)};
        record.files = word(1, 20);
        const int exponentByte = rng() % 8 == 0 ? static_cast<int>(rng() % 256) : 120 + static_cast<int>(rng() % 20);
        record.amount = i < static_cast<int>(amounts.size())
                            ? amounts[i]
                            : realOf(exponentByte, rng() & ((std::uint64_t{1} << 39) - 1), rng() % 5 == 0);
        const auto entry = static_cast<std::uint16_t>(rng());
        ASSERT_TRUE(app::hasUsualWidth(record.date));
        const std::string line(app::keptPart(app::reportLine(record, entry)));
        const std::vector<std::string> fields = {
            app::numberFieldText(entry).str(), app::addressFieldText(record.address).str(),
            app::usualDateFieldText(record.date).str(), app::numberFieldText(record.files).str(),
            app::usualAmountFieldText(record.amount).str()};
        std::vector<std::string> shown;
        for (const std::string& field : fields)
            if (!field.empty()) shown.push_back(field);
        if (piecesOf(line) != shown) fail("[" + line + "] is not its fields' texts apart");
        if (!fitsShape(fields[0], app::numberFieldShape) || !fitsShape(fields[3], app::numberFieldShape) ||
            !fitsShape(fields[1], app::addressFieldShape) || !fitsShape(fields[2], app::usualDateFieldShape) ||
            !fitsShape(fields[4], app::amountFieldShape))
            fail("a field of [" + line + "] outside its shape");
        const std::optional<app::UsualAmount> usual = app::usualAmountOf(record.amount);
        if (app::isUsualAtOnce(record.amount) && !usual) fail("[" + fields[4] + "] told usual at once, and is not");
        if (!usual) continue;
        if (!fitsShape(fields[4], app::usualAmountFieldShape)) fail("[" + fields[4] + "] outside the usual shape");
        std::string& kept = kindTexts[app::usualAmountKind(*usual)];
        if (kept.empty()) kept = fields[4];
        if (kept != fields[4]) fail("[" + fields[4] + "] and [" + kept + "] of one kind");
    }
    EXPECT_EQ(failures, 0);
    // The shapes' bounds are met: the longest address is cut, the longest
    // usual amount, the longest date.
    EXPECT_EQ(app::addressFieldText({65535, 65535, 65535, 65535}).str(), "65535:65535/65535.");
    EXPECT_TRUE(app::fitsShape("-999.99", app::usualAmountFieldShape));
    EXPECT_FALSE(app::fitsShape("1000.00", app::usualAmountFieldShape));
    EXPECT_FALSE(app::fitsShape("123456", app::addressFieldShape));
    EXPECT_TRUE(app::fitsShape("12345:1", app::addressFieldShape));
    EXPECT_FALSE(app::fitsShape("2:1 ", app::addressFieldShape));
}

}  // namespace
