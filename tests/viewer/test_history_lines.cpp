#include "viewer/history_lines.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "billing/billing_record.h"
#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/process.h"
#include "reports/report_lines.h"
#include "support/history_files.h"

namespace {

using testing_support::Entry;
using testing_support::recordBytes;

// A history of count records, each of them different, so a line read from
// the wrong place shows.
std::vector<Entry> variedEntries(std::size_t count) {
    std::vector<Entry> entries;
    for (std::size_t i = 0; i < count; ++i) {
        const auto n = static_cast<std::uint16_t>(i);
        entries.push_back({{2, static_cast<std::uint16_t>(i % 7 + 1), static_cast<std::uint16_t>(i % 1000), 0},
                           static_cast<std::uint16_t>(1990 + i % 30),
                           static_cast<std::uint16_t>(i % 12 + 1),
                           static_cast<std::uint16_t>(i % 28 + 1),
                           n,
                           static_cast<double>(i % 5000) / 4});
    }
    return entries;
}

class HistoryLinesTest : public ::testing::Test {
protected:
    std::filesystem::path directory;
    std::vector<std::uint8_t> bytes;

    void SetUp() override {
        platform::startTestMode();
        platform::setLargestFreeBlockForTesting(std::size_t{1} << 30);
        char pattern[] = "/tmp/pvtally-history-lines-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        directory = pattern;
        lists::initLineStore();
    }
    void TearDown() override {
        lists::freeLineStore();
        platform::setLargestFreeBlockForTesting(std::nullopt);
        std::filesystem::remove_all(directory);
    }

    std::filesystem::path historyPath() const { return directory / "BILLHIS.PV"; }

    // The history written and opened; the listed places become the store's
    // lines, as the report lists them. Its time of last write is a day ago,
    // so that any write after shows in it.
    void listPlaces(const std::vector<Entry>& entries, const std::vector<std::uint64_t>& places) {
        bytes = recordBytes(entries);
        std::ofstream(historyPath(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        std::filesystem::last_write_time(historyPath(),
                                         std::filesystem::file_time_type::clock::now() - std::chrono::hours(24));
        auto lines = std::make_unique<app::HistoryLines>();
        ASSERT_TRUE(platform::openForReading(lines->file, historyPath().string()));
        lines->size = bytes.size();
        lists::setLineLayout(app::historyLineLayout(std::move(lines)));
        for (const std::uint64_t place : places) {
            lists::appendKeyedLine(app::historyLineKey(place, recordAt(place)));
        }
    }
    const std::uint8_t* recordAt(std::uint64_t place) const { return bytes.data() + place * app::billingRecordSize; }
    std::string expectedLine(std::uint64_t place) const {
        return std::string(app::keptPart(
            app::reportLine(app::billingRecordFromBytes(recordAt(place)), static_cast<std::uint16_t>(place + 1))));
    }

    static int stopCodeReading(std::uint32_t line) {
        try {
            lists::getLine(line);
        } catch (const platform::ProgramEnd& end) {
            return end.exitCode;
        }
        return -1;
    }
};

// Read in any order, over the reads' blocks and the entry numbers' wrap
// from 65535 to 0, a line is its record's report line.
TEST_F(HistoryLinesTest, LinesAreTheirRecordsReportLines) {
    const std::vector<std::uint64_t> places = {0,     1,     2339,  2340,  2341,  4679, 4680,
                                               65534, 65535, 65536, 65537, 69999, 70000};
    listPlaces(variedEntries(70001), places);
    ASSERT_EQ(lists::lineCount(), places.size());
    for (const std::uint32_t line : {13u, 1u, 9u, 2u, 4u, 3u, 5u, 10u, 8u, 7u, 11u, 6u, 12u, 1u}) {
        SCOPED_TRACE(line);
        EXPECT_EQ(lists::getLine(line).str(), expectedLine(places[line - 1]));
    }
    EXPECT_EQ(lists::getLine(9).str().substr(0, 7), " 0     ");
}

// Whether the line's word number search.word begins with search.wanted.
bool wordStarts(std::string_view text, const void* context) {
    const auto& search = *static_cast<const lists::WordSearch*>(context);
    std::size_t begin = 0;
    for (unsigned word = 1;; ++word) {
        begin = text.find_first_not_of(' ', begin);
        if (begin == std::string_view::npos) return false;
        if (word == search.word) break;
        begin = text.find(' ', begin);
    }
    const std::string_view word = text.substr(begin, text.find(' ', begin) - begin);
    return word.size() >= search.wanted.size() && word.substr(0, search.wanted.size()) == search.wanted;
}

// The entry numbers' search, told from the keys, finds the lines a look at
// each laid-out line finds: every third record of a history whose numbers
// wrap twice.
TEST_F(HistoryLinesTest, EntryNumberSearchFromTheKeysFindsWhatTheLinesShow) {
    std::vector<std::uint64_t> places;
    for (std::uint64_t place = 2; place < 140000; place += 3) places.push_back(place);
    listPlaces(variedEntries(140000), places);
    struct Case {
        std::uint32_t from;
        std::string_view wanted;
    };
    const Case cases[] = {
        {1, "1"},     {1, "65535"}, {1, "6553"},  {21845, "6553"}, {1, "65536"},    {1, "0"},
        {21800, "0"}, {1, "00"},    {1, "07"},    {1, "9"},        {40000, "9999"}, {1, "123456"},
        {1, "A"},     {1, "1 "},    {46660, "3"}, {46666, "1"},    {46667, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.wanted) + " from " + std::to_string(c.from));
        const lists::WordSearch search{1, c.wanted};
        EXPECT_EQ(lists::findLine(c.from, search), lists::findLine(c.from, wordStarts, &search));
    }
    // Another word than the number is looked at in the laid-out lines.
    const lists::WordSearch node{2, "2:3/5"};
    const std::uint32_t found = lists::findLine(2, node);
    EXPECT_NE(found, 0u);
    EXPECT_EQ(found, lists::findLine(2, wordStarts, &node));
}

// The text in upper case.
std::string upperCase(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return upper;
}

// The find, which the history's lines answer from the records' fields,
// finds from every line what a look at each laid-out line finds, from the
// line on and then from the top once round: over pieces of each field,
// texts across fields, the entry numbers' ends and wrap, records of other
// widths, amounts of every kind, spaces alone, the empty text and a text
// longer than a line.
TEST_F(HistoryLinesTest, AFindFindsWhatALookAtEveryLaidOutLineFinds) {
    std::vector<Entry> entries = variedEntries(65540);
    entries[3] = {{65535, 65535, 65535, 65535}, 2021, 3, 4, 65535, -1234.5};  // the address cut at 18 columns
    entries[4] = {{0, 0, 0, 0}, 10000, 1, 2, 7, 7.25};                        // a year past 9999
    entries[5] = {{2, 280, 1, 0}, 2024, 1, 100, 3, 12.5};                     // a day past 99
    entries[6] = {{2, 280, 1, 0}, 2024, 2, 3, 3, 1e30};                       // an amount cut at the line's end
    entries[7] = {{1, 120, 3, 0}, 2024, 2, 3, 4, -0.001};                     // "-0.00"
    entries[8] = {{1, 120, 3, 0}, 2024, 2, 3, 4, 999.99};
    entries[9] = {{1, 120, 3, 0}, 2024, 2, 3, 4, 512};
    entries[10] = {{1, 120, 3, 0}, 2024, 2, 3, 4, -0.5};
    entries[65535] = {{3, 634, 0, 0}, 2025, 12, 31, 12, 100};  // entry number 0
    const std::vector<std::uint64_t> places = {0,  1,  2,    3,    4,     5,     6,     7,     8,     9,
                                               10, 11, 2340, 2341, 23405, 65533, 65534, 65535, 65536, 65537};
    listPlaces(entries, places);
    const auto n = static_cast<std::uint32_t>(places.size());
    std::vector<std::string> shown;
    for (std::uint32_t line = 1; line <= n; ++line) shown.push_back(upperCase(lists::getLine(line).view()));
    const std::string wanted[] = {
        "1",
        "65535",
        "65535 ",
        " 0 ",
        "65535:65535/65535.",
        "65535:65535/65535.6",  // cut off the line
        "5535.",
        "0:0",
        "2:28",
        "-1234.50",
        "1234.5",
        "-",
        ".",
        "-0.00",
        "-0.50",
        " 0.50",
        "999.99",
        "512.00",
        "0000000000",
        "1000000",
        "04-03-2021",
        "-03-",
        "2-10000",
        "10000   ",
        "100-01",
        "31-12-2025",
        "12-2025      12",
        "2025      13",
        "3:634/0",
        "3:634/0 ",
        "3:634/0   31",
        "1  2:",
        "2:3/",
        "  ",
        std::string(13, ' '),
        std::string(40, ' '),
        "7.25",
        "12.50",
        " 12.50",
        "12.50 ",
        " 12.5",
        "2.50 ",
        " 2.50",
        " 65535:",
        "31-12 ",
        "0 0",
        "00 00",
        "1 2 3 4 5 6 7 8 9",
        "A",
        "2:280/1 A",
        "",
        std::string(76, '1'),
        std::string(shown[0]),
        std::string(shown[0]) + " ",
    };
    for (const std::string& text : wanted) {
        for (std::uint32_t from = 1; from <= n; ++from) {
            SCOPED_TRACE("[" + text + "] from " + std::to_string(from));
            std::uint32_t expected = 0;
            for (std::uint32_t step = 0; step < n && expected == 0; ++step) {
                const std::uint32_t line = (from - 1 + step) % n + 1;
                if (shown[line - 1].find(text) != std::string::npos) expected = line;
            }
            EXPECT_EQ(lists::findTextRound(from, text::Text<>(text)), expected);
        }
    }
}

// A record changed since it was listed, though the history's times say
// nothing (the key's check tells): a find that comes to it is the error
// stop, as a line laid out from it is; one that finds a line before it is
// not.
TEST_F(HistoryLinesTest, AFindThatComesToAChangedRecordIsAReadError) {
    listPlaces(variedEntries(5000), {});
    std::array<std::uint8_t, app::billingRecordSize> other;
    std::memcpy(other.data(), recordAt(4000), other.size());
    other[20] ^= 1;  // the number of files
    for (const std::uint64_t place : {10, 2500, 3000, 4000, 4999}) {
        lists::appendKeyedLine(app::historyLineKey(place, place == 4000 ? other.data() : recordAt(place)));
    }
    const auto stopCodeFinding = [](std::uint32_t from, const char* text) {
        try {
            return static_cast<int>(lists::findTextRound(from, text::Text<>(text)));
        } catch (const platform::ProgramEnd& end) {
            return -end.exitCode;
        }
    };
    const std::string beforeIt = expectedLine(3000).substr(8, 20);
    EXPECT_EQ(stopCodeFinding(1, beforeIt.c_str()), 3);
    EXPECT_EQ(stopCodeFinding(1, "99999"), -platform::errorDiskRead);
    EXPECT_EQ(stopCodeFinding(5, "99999"), -platform::errorDiskRead);
}

// What happens to the history while it is shown: any change, records
// appended or cut off, a record written over, listed or not, is the error
// stop for a read error when a line is read from it again.
TEST_F(HistoryLinesTest, AHistoryChangedUnderTheLinesIsAReadError) {
    struct Case {
        const char* name;
        std::uintmax_t newSize;  // 0: as it is
        std::int64_t rewritten;  // the place of a record written over, or -1
        std::uint32_t readLine;
        int exitCode;  // -1: the line reads as it was listed
    };
    const Case cases[] = {
        {"records appended", 6000 * 28, -1, 3, platform::errorDiskRead},
        {"a record cut in half", 5000 * 28 - 14, -1, 3, platform::errorDiskRead},
        {"cut before the listed record", 100 * 28, -1, 2, platform::errorDiskRead},
        {"cut after the listed record", 4000 * 28, -1, 1, platform::errorDiskRead},
        {"the listed record written over", 0, 2500, 2, platform::errorDiskRead},
        {"another record of its read written over", 0, 2501, 2, platform::errorDiskRead},
        {"nothing changed", 0, -1, 2, -1},
    };
    const std::vector<std::uint64_t> places = {10, 2500, 4999};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        lists::initLineStore();
        listPlaces(variedEntries(5000), places);
        if (c.newSize != 0) std::filesystem::resize_file(historyPath(), c.newSize);
        if (c.rewritten >= 0) {
            std::fstream file(historyPath(), std::ios::binary | std::ios::in | std::ios::out);
            file.seekp(c.rewritten * 28 + 20);
            file.put('\x7F');  // the number of files
        }
        if (c.exitCode < 0) {
            EXPECT_EQ(lists::getLine(c.readLine).str(), expectedLine(places[c.readLine - 1]));
        } else {
            EXPECT_EQ(stopCodeReading(c.readLine), c.exitCode);
        }
    }
}

// A listed record written over with bytes chosen to pass its line check,
// and the time of last write set back to what it was: the time of last
// change still tells, and the line is the error stop, never the new amount.
TEST_F(HistoryLinesTest, ARecordWrittenOverPastItsCheckIsAReadError) {
    const std::uint64_t place = 4999;
    listPlaces(variedEntries(5000), {10, place});
    std::array<std::uint8_t, app::billingRecordSize> chosen;
    std::memcpy(chosen.data(), recordAt(place), chosen.size());
    const lists::LineKey key = app::historyLineKey(place, recordAt(place));
    std::uint32_t variant = 1;
    for (; variant < (1u << 24); ++variant) {
        chosen[23] = static_cast<std::uint8_t>(variant);
        chosen[24] = static_cast<std::uint8_t>(variant >> 8);
        chosen[25] = static_cast<std::uint8_t>(variant >> 16);
        if (std::memcmp(chosen.data(), recordAt(place), chosen.size()) != 0 &&
            app::historyLineKey(place, chosen.data()) == key) {
            break;
        }
    }
    ASSERT_LT(variant, 1u << 24) << "no bytes of the same check";
    struct stat before {};
    ASSERT_EQ(::stat(historyPath().c_str(), &before), 0);
    // The next write must fall in a later tick of the file system's clock.
    const std::filesystem::path probe = directory / "probe";
    for (int i = 0; i < 1000; ++i) {
        std::ofstream(probe) << i;
        struct stat made {};
        ASSERT_EQ(::stat(probe.c_str(), &made), 0);
        if (made.st_ctim.tv_sec != before.st_ctim.tv_sec || made.st_ctim.tv_nsec != before.st_ctim.tv_nsec) break;
        usleep(1000);
    }
    {
        std::fstream file(historyPath(), std::ios::binary | std::ios::in | std::ios::out);
        file.seekp(static_cast<std::streamoff>(place * app::billingRecordSize));
        file.write(reinterpret_cast<const char*>(chosen.data()), static_cast<std::streamsize>(chosen.size()));
    }
    const timespec times[2] = {before.st_atim, before.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, historyPath().c_str(), times, 0), 0);
    EXPECT_EQ(stopCodeReading(2), platform::errorDiskRead);
}

}  // namespace
