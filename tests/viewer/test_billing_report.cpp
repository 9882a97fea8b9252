#include "run/viewer_run.h"
#include "viewer/billing_report.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "billing/billing_record.h"
#include "lists/line_store.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "reports/report_lines.h"
#include "run/command_options.h"
#include "run/startup.h"
#include "screen/console.h"
#include "support/history_files.h"
#include "text/exact_amount.h"

namespace {

using testing_support::Entry;
using testing_support::putRecord;
using testing_support::recordBytes;

// Report lines are written here with "_" for each space.
std::string spaced(std::string s) {
    for (char& c : s) {
        if (c == '_') c = ' ';
    }
    return s;
}

const Entry plain{{2, 280, 1, 0}, 2025, 6, 15, 1, 1.0};

class BillingReportTest : public ::testing::Test {
protected:
    std::filesystem::path directory;

    void SetUp() override {
        platform::startTestMode();
        screen::initConsole();  // the viewer's report stops on its console
        char pattern[] = "/tmp/pvtally-billing-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        app::homeDirectory = directory.string() + "\\";
        app::monthFilter = 0;
        app::setupRecord = app::SetupRecord{};
        const std::uint8_t own[8] = {2, 0, 0x18, 0x01, 5, 0, 0, 0};  // 2:280/5.0
        for (int i = 0; i < 8; ++i) app::setupRecord.bytes[2 + i] = own[i];
    }
    void TearDown() override {
        lists::freeLineStore();
        std::filesystem::remove_all(directory);
    }

    // The manager writes the name in upper case; the report asks for it in
    // lower case.
    void writeHistory(const std::vector<std::uint8_t>& bytes) {
        std::ofstream out(directory / "BILLHIS.PV", std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void writeHistory(const std::vector<Entry>& entries) { writeHistory(recordBytes(entries)); }

    static std::vector<std::string> storedLines() {
        std::vector<std::string> lines;
        for (std::uint32_t i = 1; i <= lists::lineCount(); ++i) lines.push_back(lists::getLine(i).str());
        return lines;
    }
    // The entry numbers of the report lines, closing lines left out.
    static std::vector<int> listedEntries() {
        std::vector<int> numbers;
        std::vector<std::string> lines = storedLines();
        for (std::size_t i = 0; i + 2 < lines.size(); ++i) numbers.push_back(std::stoi(lines[i].substr(1, 5)));
        return numbers;
    }
    static std::string totalLine() { return lists::getLine(lists::lineCount()).str(); }

    static std::string screenRow(int row) {
        const std::uint8_t* cells = platform::videoMemory(platform::colourSegment) + (row - 1) * platform::bytesPerRow;
        std::string text;
        for (int column = 0; column < platform::screenColumns; ++column) text += static_cast<char>(cells[2 * column]);
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }
    static bool screenShows(const std::string& message) {
        for (int row = 1; row <= platform::screenRows(); ++row) {
            if (screenRow(row) == message) return true;
        }
        return false;
    }

    // Runs the report expecting a stop; gives its exit code.
    static int stopCode(const text::Text<>& nodeText) {
        try {
            app::buildBillingReport(app::parameterChoiceOf(nodeText, 0), {});
        } catch (const platform::ProgramEnd& end) {
            return end.exitCode;
        }
        return -1;
    }
};

TEST_F(BillingReportTest, WorkedExample) {
    std::vector<Entry> entries(6, plain);
    entries.push_back({{2, 512, 30, 0}, 1994, 3, 5, 3, 12.5});
    entries.push_back({{2, 512, 30, 0}, 1994, 4, 1, 10, 234.5});
    writeHistory(entries);
    app::buildBillingReport(app::parameterChoiceOf("2:512/30", 0), {});
    const std::vector<std::string> expected = {
        spaced("_7______2:512/30____________05-03-1994______3___________12.50"),
        spaced("_8______2:512/30____________01-04-1994______10_________234.50"),
        std::string(53, ' ') + "--------",
        std::string(55, ' ') + "247.0",
    };
    EXPECT_EQ(storedLines(), expected);
}

TEST_F(BillingReportTest, NodeAndMonthFilters) {
    writeHistory(std::vector<Entry>{
        {{2, 280, 1, 0}, 2025, 3, 1, 1, 1},
        {{2, 280, 1, 5}, 2025, 3, 2, 1, 2},
        {{2, 280, 1, 0}, 2026, 4, 3, 1, 4},
        {{2, 280, 2, 0}, 2026, 3, 4, 1, 8},
        {{2, 280, 1, 0}, 2026, 3, 5, 1, 16},
        {{1, 100, 1, 0}, 2026, 12, 6, 1, 32},
        {{2, 280, 5, 7}, 2026, 12, 7, 1, 64},
    });
    struct Case {
        const char* nodeText;
        std::uint16_t month;
        std::vector<int> entries;
        const char* total;
    };
    const Case cases[] = {
        {"", 0, {1, 2, 3, 4, 5, 6, 7}, "127.0"},
        {"2:280/1", 0, {1, 3, 5}, "21.0"},  // not the point 2:280/1.5
        {"2:280/1.5", 0, {2}, "2.0"},
        {"1", 0, {1, 3, 5}, "21.0"},  // completed from the own address
        {".7", 0, {7}, "64.0"},       // the own node's point
        {"1:100/1", 0, {6}, "32.0"},
        {"2:280/9", 0, {}, "0.0"},
        {"", 3, {1, 2, 4, 5}, "27.0"},     // March of every year
        {"/m3", 3, {1, 2, 4, 5}, "27.0"},  // a month option first: no node filter
        {"-M3", 3, {1, 2, 4, 5}, "27.0"},
        {"2:280/1", 3, {1, 5}, "17.0"},
        {"2:280/1", 12, {}, "0.0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nodeText) + " month " + std::to_string(c.month));
        app::monthFilter = c.month;
        app::buildBillingReport(app::parameterChoiceOf(c.nodeText, 0), {});
        EXPECT_EQ(listedEntries(), c.entries);
        std::string total = totalLine();
        EXPECT_EQ(total.substr(total.find_first_not_of(' ')), c.total);
    }
}

// The start keeps only the listed records' number and exact total; their
// totals per node are read again from the places of the report's lines,
// and a history changed since is the error stop for a read error.
TEST_F(BillingReportTest, TotalsPerNodeAreOfTheListedRecordsReadAgain) {
    const std::vector<Entry> entries = {
        {{2, 280, 1, 0}, 2026, 3, 1, 1, 0.125},                                      // half a cent: up
        {{2, 280, 1, 5}, 2026, 3, 2, 2, 2},     {{2, 280, 1, 0}, 2026, 4, 3, 3, 4},  // not listed
        {{2, 280, 2, 0}, 2026, 3, 4, 4, -8.5},  {{2, 280, 1, 0}, 2026, 3, 5, 5, 16.25},
    };
    writeHistory(entries);
    app::monthFilter = 3;
    const app::ViewerReport report = app::buildBillingReport(app::parameterChoiceOf("", 0), {});
    EXPECT_EQ(report.entries, 4u);
    EXPECT_EQ(text::centsToText(report.amount).str(), "9.88");
    const std::vector<app::NodeTotals> nodes = app::totalsOfNodes(app::groupByNode(report));
    struct Expected {
        std::string address;
        std::uint64_t entries, files;
        const char* amount;
    };
    const std::vector<Expected> expected = {
        {"2:280/1", 2, 6, "16.38"}, {"2:280/1.5", 1, 2, "2.00"}, {"2:280/2", 1, 4, "-8.50"}};
    ASSERT_EQ(nodes.size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(expected[i].address);
        EXPECT_EQ(app::wholeNodeAddress(nodes[i].address).str(), expected[i].address);
        EXPECT_EQ(nodes[i].entries, expected[i].entries);
        EXPECT_EQ(nodes[i].files, expected[i].files);
        EXPECT_EQ(text::centsToText(nodes[i].amount).str(), expected[i].amount);
    }
    EXPECT_EQ(app::sumOfNodes(nodes).amount, report.amount);

    const auto stopCodeGrouping = [&report] {
        try {
            app::groupByNode(report);
        } catch (const platform::ProgramEnd& end) {
            return end.exitCode;
        }
        return -1;
    };
    std::vector<Entry> changed = entries;
    changed[3].amount = 8.5;
    writeHistory(changed);
    EXPECT_EQ(stopCodeGrouping(), platform::errorDiskRead) << "a listed record written over";
    writeHistory(std::vector<Entry>(entries.begin(), entries.begin() + 4));
    EXPECT_EQ(stopCodeGrouping(), platform::errorDiskRead) << "cut before the last listed";
    // Its bytes as they were but its time of last write another: a change
    // all the same, which the records' checks cannot see.
    writeHistory(entries);
    const std::filesystem::path history = directory / "BILLHIS.PV";
    std::filesystem::last_write_time(history, std::filesystem::last_write_time(history) - std::chrono::hours(1));
    EXPECT_EQ(stopCodeGrouping(), platform::errorDiskRead) << "written again as it was";
}

TEST_F(BillingReportTest, YearFilterWithAndWithoutMonth) {
    writeHistory(std::vector<Entry>{
        {{2, 280, 1, 0}, 2025, 3, 1, 1, 1},
        {{2, 280, 1, 0}, 2026, 3, 2, 1, 2},
        {{2, 280, 2, 0}, 2026, 4, 3, 1, 4},
        {{2, 280, 1, 0}, 94, 3, 4, 1, 8},  // year 94, not 1994
        {{2, 280, 1, 0}, 1994, 3, 5, 1, 16},
        {{2, 280, 1, 0}, 2026, 12, 6, 1, 32},
    });
    struct Case {
        const char* nodeText;
        std::uint16_t year;
        std::uint16_t month;
        std::vector<int> entries;
    };
    const Case cases[] = {
        {"", 2026, 0, {2, 3, 6}},
        {"", 2026, 3, {2}},  // March of 2026 only, not of 2025
        {"", 0, 3, {1, 2, 4, 5}},
        {"", 94, 0, {4}},
        {"", 1994, 0, {5}},
        {"", 2027, 0, {}},
        {"/Y2026", 2026, 0, {2, 3, 6}},  // a year option first: no node filter
        {"-y2026", 2026, 0, {2, 3, 6}},
        {"2:280/1", 2026, 0, {2, 6}},
        {"2:280/1", 2026, 12, {6}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nodeText) + " year " + std::to_string(c.year) + " month " + std::to_string(c.month));
        app::monthFilter = c.month;
        app::buildBillingReport(app::parameterChoiceOf(c.nodeText, static_cast<std::uint16_t>(c.year)), {});
        EXPECT_EQ(listedEntries(), c.entries);
    }
}

TEST_F(BillingReportTest, DaysFromAndToAreIncludedAndTheTimeIsNot) {
    writeHistory(std::vector<Entry>{
        {{2, 280, 1, 0}, 2026, 2, 28, 1, 1},
        {{2, 280, 1, 0}, 2026, 3, 1, 1, 2},  // 13:45:59, as every fixture record
        {{2, 280, 1, 0}, 2026, 3, 31, 1, 4},
        {{2, 280, 1, 0}, 2026, 4, 1, 1, 8},
        {{2, 280, 1, 0}, 2026, 40, 1, 1, 16},  // a month word beyond the calendar still compares
        {{2, 280, 1, 0}, 2025, 12, 31, 1, 32},
    });
    struct Case {
        app::DaySpan days;
        std::vector<int> entries;
    };
    const Case cases[] = {
        {{app::dayKey(2026, 3, 1), app::dayKey(2026, 3, 31)}, {2, 3}},
        {{app::dayKey(2026, 3, 1), UINT64_MAX}, {2, 3, 4, 5}},
        {{0, app::dayKey(2026, 2, 28)}, {1, 6}},
        {{app::dayKey(2026, 4, 1), app::dayKey(2026, 4, 1)}, {4}},
        {{}, {1, 2, 3, 4, 5, 6}},
    };
    for (const Case& c : cases) {
        app::CommandOptions options;
        options.days = c.days;
        app::buildBillingReport(app::parameterChoiceOf("", 0), options);
        EXPECT_EQ(listedEntries(), c.entries);
    }
}

TEST_F(BillingReportTest, WholeRecordsAcrossBlocks) {
    struct Case {
        std::size_t bytes;
        int records;
    };
    constexpr std::size_t block = app::recordsPerBlock * 28;  // the bytes of one read
    constexpr int blockRecords = static_cast<int>(app::recordsPerBlock);
    const Case cases[] = {{0, 0},
                          {27, 0},
                          {28, 1},
                          {30, 1},
                          {1400, 50},
                          {1427, 50},
                          {1428, 51},
                          {2800, 100},
                          {2829, 101},
                          {block, blockRecords},
                          {block + 27, blockRecords},
                          {2 * block + 56 + 5, 2 * blockRecords + 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        std::vector<Entry> entries;
        for (std::size_t i = 0; i < c.bytes / 28 + 1; ++i) {
            Entry e = plain;
            e.day = static_cast<std::uint16_t>(i % 28 + 1);
            entries.push_back(e);
        }
        std::vector<std::uint8_t> bytes = recordBytes(entries);
        bytes.resize(c.bytes);  // the tail of the extra record makes the odd bytes
        writeHistory(bytes);
        app::buildBillingReport(app::parameterChoiceOf("", 0), {});
        std::vector<int> expected;
        for (int i = 1; i <= c.records; ++i) expected.push_back(i);
        EXPECT_EQ(listedEntries(), expected);
        const std::string total = std::to_string(c.records) + ".0";
        EXPECT_EQ(totalLine(), std::string(60 - total.size(), ' ') + total);
        if (c.records > 0) {
            // The last record read whole is the one shown last.
            std::string last = lists::getLine(static_cast<std::uint32_t>(c.records)).str();
            const int day = (c.records - 1) % 28 + 1;
            std::string date = std::to_string(day);
            if (day < 10) date.insert(0, 1, '0');
            date.append("-06-2025");
            EXPECT_EQ(last.substr(28, 10), date);
        }
    }
}

TEST_F(BillingReportTest, EmptyFileGivesOnlyTheClosingLines) {
    writeHistory(std::vector<std::uint8_t>{});
    app::buildBillingReport(app::parameterChoiceOf("", 0), {});
    EXPECT_EQ(storedLines(),
              (std::vector<std::string>{std::string(53, ' ') + "--------", std::string(57, ' ') + "0.0"}));
}

TEST_F(BillingReportTest, EntryNumbersWrapAfter65535) {
    // Only the last three records are in month 2.
    const std::size_t count = 65537;
    std::vector<std::uint8_t> bytes(count * 28);
    for (std::size_t i = 0; i < count; ++i) {
        Entry e = plain;
        e.month = i + 3 >= count ? 2 : 1;
        putRecord(bytes, i * 28, e);
    }
    writeHistory(bytes);
    app::monthFilter = 2;
    app::buildBillingReport(app::parameterChoiceOf("", 0), {});
    EXPECT_EQ(listedEntries(), (std::vector<int>{65535, 0, 1}));
}

TEST_F(BillingReportTest, LineLayoutEdges) {
    struct Case {
        const char* what;
        Entry entry;
        std::string line;
    };
    const Case cases[] = {
        {"two-digit year moves the rest left",
         {{2, 512, 30, 0}, 94, 3, 5, 3, 12.5},
         "_1______2:512/30____________05-03-94______3___________12.50"},
        {"address cut to 18",
         {{65535, 65535, 65535, 65535}, 2025, 12, 31, 65535, 0.01},
         "_1______65535:65535/65535.__31-12-2025______65535________0.01"},
        {"one million widens the line",
         {{2, 280, 1, 0}, 2026, 1, 9, 0, 1000000},
         "_1______2:280/1_____________09-01-2026______0_______1000000.00"},
        {"one-digit year gets its zero",
         {{1, 2, 3, 4}, 5, 10, 10, 7, 0},
         "_1______1:2/3.4_____________10-10-05______7____________0.00"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeHistory(std::vector<Entry>{c.entry});
        app::buildBillingReport(app::parameterChoiceOf("", 0), {});
        EXPECT_EQ(lists::getLine(1).str(), spaced(c.line));
    }
    EXPECT_EQ(spaced(cases[2].line).size(), 62u);
}

// Many nodes, each met more than once: every line names its own.
TEST_F(BillingReportTest, EveryLineShowsItsOwnAddress) {
    std::vector<Entry> entries;
    std::vector<std::string> expected;
    for (int round = 0; round < 2; ++round) {
        for (std::uint16_t node = 1; node <= 700; ++node) {
            Entry e = plain;
            const auto net = static_cast<std::uint16_t>(280 + node % 3);
            const auto point = static_cast<std::uint16_t>((node + round) % 5);
            e.address = {2, net, node, point};
            entries.push_back(e);
            std::ostringstream text;
            text << "2:" << net << "/" << node;
            if (point != 0) text << "." << point;
            std::string column = text.str();
            column.resize(18, ' ');
            expected.push_back(column);
        }
    }
    writeHistory(entries);
    app::buildBillingReport(app::parameterChoiceOf("", 0), {});
    ASSERT_EQ(lists::lineCount(), entries.size() + 2);
    for (std::size_t i = 0; i < entries.size(); ++i) {
        ASSERT_EQ(lists::getLine(static_cast<std::uint32_t>(i + 1)).str().substr(8, 18), expected[i])
            << "line " << i + 1;
    }
}

TEST_F(BillingReportTest, TotalKeepsOneDecimal) {
    writeHistory(std::vector<Entry>{
        {{2, 280, 1, 0}, 2025, 1, 1, 1, 0.25},
        {{2, 280, 1, 0}, 2025, 1, 2, 1, 0.25},
    });
    app::buildBillingReport(app::parameterChoiceOf("", 0), {});
    std::vector<std::string> lines = storedLines();
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].substr(52), "     0.25");
    EXPECT_EQ(lines[1].substr(52), "     0.25");
    EXPECT_EQ(lines[3], std::string(57, ' ') + "0.5");
}

TEST_F(BillingReportTest, MissingFileStopsBeforeTheAddressIsRead) {
    const text::Text<> nodeTexts[] = {"", "2:280/1", "3:"};
    for (const text::Text<>& nodeText : nodeTexts) {
        SCOPED_TRACE(nodeText.str());
        platform::startTestMode();
        int bells = platform::bellCount();
        EXPECT_EQ(stopCode(nodeText), 1);
        EXPECT_TRUE(screenShows("Cannot find " + directory.string() + "\\BILLHIS.PV"));
        EXPECT_EQ(platform::bellCount(), bells + 1);
    }
}

TEST_F(BillingReportTest, RefusedAddressStops) {
    writeHistory(std::vector<Entry>{plain});
    const char* nodeTexts[] = {"3:", "2:0/1", "2:280/x", "/X", "1:2:3"};
    for (const char* nodeText : nodeTexts) {
        SCOPED_TRACE(nodeText);
        platform::startTestMode();
        int bells = platform::bellCount();
        EXPECT_EQ(stopCode(nodeText), 1);
        EXPECT_TRUE(screenShows(std::string("Incorrect nodenumber: ") + nodeText));
        EXPECT_EQ(platform::bellCount(), bells + 1);
    }
}

}  // namespace
