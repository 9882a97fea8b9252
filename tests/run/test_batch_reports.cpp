// The reports written without the screen, run as the program runs them,
// with standard output caught.
#include "run/batch_reports.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "lists/line_store.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "run/program_run.h"
#include "run/startup.h"
#include "run/viewer_run.h"
#include "support/history_files.h"
#include "support/scratch_files.h"
#include "support/screen_cells.h"
#include "support/standard_error.h"
#include "viewer/billing_report.h"

namespace fs = std::filesystem;
using testing_support::Entry;

namespace {

class BatchReports : public ::testing::Test {
protected:
    fs::path home;
    fs::path previous;

    void SetUp() override {
        platform::startTestMode();
        platform::captureStandardOutputForTesting(true);
        char pattern[] = "/tmp/pvtally-batch-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        previous = fs::current_path();
        fs::current_path(home);
        setenv("PARVOLO", home.c_str(), 1);
    }
    void TearDown() override {
        platform::captureStandardOutputForTesting(false);
        unsetenv("PARVOLO");
        fs::current_path(previous);
        fs::remove_all(home);
    }
    int run(std::vector<const char*> words) {
        platform::startTestMode();
        platform::captureStandardOutputForTesting(true);
        words.insert(words.begin(), "pvtally");
        return app::runProgram(static_cast<int>(words.size()), words.data());
    }
    static std::string output() { return std::string(platform::capturedStandardOutput()); }
    static std::vector<std::string> outputLines() {
        std::vector<std::string> lines;
        std::istringstream in(output());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }
    std::string fileText(const fs::path& path) { return testing_support::readWholeFile(path); }
    static bool screenUntouched() {
        for (int row = 1; row <= 25; ++row) {
            if (!testing_support::trimmedRow(row).empty()) return false;
        }
        return true;
    }
};

const std::vector<Entry> history = {
    {{2, 280, 1, 0}, 2025, 3, 5, 3, 12.5},
    {{2, 512, 30, 0}, 2026, 3, 1, 1, 1.0},
    {{2, 280, 12, 3}, 2026, 3, 17, 14, 234.5},
    {{2, 280, 1, 0}, 94, 12, 3, 2, 0.75},
    {{65535, 65535, 65535, 65535}, 2026, 4, 30, 65535, 1000000.0},
};

TEST_F(BatchReports, PrintGivesTheExportsLinesWithLineFeeds) {
    testing_support::writeHome(home, history);
    ASSERT_EQ(run({"--print"}), 0);
    const std::string printed = output();
    EXPECT_EQ(printed,
              " 1      2:280/1             05-03-2025      3           12.50\n"
              " 2      2:512/30            01-03-2026      1            1.00\n"
              " 3      2:280/12.3          17-03-2026      14         234.50\n"
              " 4      2:280/1             03-12-94      2            0.75\n"
              " 5      65535:65535/65535.  30-04-2026      65535   1000000.00\n"
              "                                                     --------\n"
              "                                                   1000248.8\n");
    EXPECT_TRUE(screenUntouched());

    // The same run with --export: the same lines, ended by CR LF.
    ASSERT_EQ(run({"--export", "out.txt"}), 0);
    EXPECT_EQ(output(), "");
    std::string crlf;
    for (char c : printed) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(fileText(home / "out.txt"), crlf);
}

// Keys typed at a terminal with the screen going to a pipe or a file and
// no report asked for: the --print report. Keys from a pipe keep the
// screen; a report asked for is the one written.
TEST_F(BatchReports, AScreenToNoTerminalWithKeysFromOneIsThePrintReport) {
    testing_support::writeHome(home, history);
    const auto reportOf = [&](std::vector<const char*> words) {
        EXPECT_EQ(run(std::move(words)), 0);
        return output();
    };
    const std::string printed = reportOf({"--print"});
    const std::string march = reportOf({"--print", "/M3"});
    const std::string byNode = reportOf({"--by-node"});
    const std::string screen;  // nothing on standard output: the screen is drawn
    struct Case {
        const char* label;
        bool inputTerminal;
        bool outputTerminal;
        std::vector<const char*> words;
        const std::string& expected;
    };
    const Case cases[] = {
        {"pvtally | less", true, false, {}, printed},
        {"pvtally /M3 > file", true, false, {"/M3"}, march},
        {"a report asked for", true, false, {"--by-node"}, byNode},
        {"on a terminal", true, true, {}, screen},
        {"keys from a pipe, output to a file", false, false, {}, screen},
        {"keys from a pipe, on a terminal", false, true, {}, screen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        platform::startTestMode();
        platform::captureStandardOutputForTesting(true);
        platform::setStandardInputIsTerminalForTesting(c.inputTerminal);
        platform::setStandardOutputIsTerminalForTesting(c.outputTerminal);
        std::vector<const char*> words = c.words;
        words.insert(words.begin(), "pvtally");
        EXPECT_EQ(app::runProgram(static_cast<int>(words.size()), words.data()), 0);
        EXPECT_EQ(output(), c.expected);
        EXPECT_EQ(screenUntouched(), !c.expected.empty());
    }
}

// An amount of 21 digits makes a line longer than the line store keeps;
// the export holds the stored line, and so do the reports. Its total,
// with one decimal less, still fits its line.
TEST_F(BatchReports, ALineLongerThanAStoredLineIsCutAsTheStoreCutsIt) {
    testing_support::writeHome(home, {{{2, 280, 1, 0}, 2026, 3, 5, 3, 0x1p67}});
    ASSERT_EQ(run({"--print"}), 0);
    const std::string printed = outputLines().at(0);
    EXPECT_EQ(printed.size(), static_cast<std::size_t>(lists::lineTextLength));
    EXPECT_EQ(outputLines().back(), std::string(51, ' ') + "147573952590000000000.0");
    app::buildBillingReport(app::parameterChoiceOf("", 0), {});
    EXPECT_EQ(printed, lists::getLine(1).str());
    lists::freeLineStore();
    ASSERT_EQ(run({"--export", "out.txt"}), 0);
    EXPECT_EQ(fileText(home / "out.txt").substr(0, printed.size() + 2), printed + "\r\n");
}

// A total too long for its line is never cut: the report ends with the
// error stop for an overflow, and so does the viewer, before its screen.
TEST_F(BatchReports, ATotalTooLongForItsLineIsTheOverflowStop) {
    testing_support::writeHome(home, {{{2, 280, 1, 0}, 2026, 3, 5, 3, 1e22}});
    EXPECT_EQ(run({"--print"}), platform::errorFloatingOverflow);
    EXPECT_EQ(run({}), platform::errorFloatingOverflow);
    testing_support::writeHome(home, {{{2, 280, 1, 0}, 2026, 3, 5, 3, 0x1p70}});  // 75 characters
    ASSERT_EQ(run({"--print"}), 0);
    EXPECT_EQ(outputLines().back(), std::string(51, ' ') + "1180591620720000000000.0");
}

TEST_F(BatchReports, FiltersApplyAsInTheViewer) {
    testing_support::writeHome(home, history);
    struct Case {
        std::vector<const char*> words;
        std::vector<int> entries;
    };
    const Case cases[] = {
        {{"--print", "2:280/1"}, {1, 4}},
        {{"2:280/1", "--print"}, {1, 4}},  // the address is the first parameter left
        {{"--print", "/M3"}, {1, 2, 3}},
        {{"--print", "/Y2026"}, {2, 3, 5}},
        {{"--print", "/Y2026", "/M3"}, {2, 3}},
        {{"--print", "/Y94"}, {4}},
        {{"--print", "--node", "2:280/*"}, {1, 3, 4}},
        {{"--print", "--node", "2:280/1", "--node=2:512/30"}, {1, 2, 4}},
        {{"--print", "2:*", "/M3"}, {1, 2, 3}},  // a pattern in first place
        {{"--print", "--", "2:280/1"}, {1, 4}},
        {{"--print", "--node", "65535:*", "/Y2026"}, {5}},
        {{"--print", "--from", "2026-03-01", "--to", "2026-03-17"}, {2, 3}},
        {{"--print", "--from=2026-03-02"}, {3, 5}},
        {{"--print", "--to", "2025-12-31"}, {1, 4}},
        {{"--print", "--from", "2026-01-01", "/M4"}, {5}},
        {{"--print", "--to", "2026-03-16", "/Y2026"}, {2}},
    };
    for (const Case& c : cases) {
        std::string label;
        for (const char* w : c.words) label += std::string(w) + " ";
        ASSERT_EQ(run(c.words), 0) << label;
        std::vector<std::string> lines = outputLines();
        ASSERT_GE(lines.size(), 2u) << label;
        std::vector<int> entries;
        for (std::size_t i = 0; i + 2 < lines.size(); ++i) entries.push_back(std::stoi(lines[i].substr(1, 5)));
        EXPECT_EQ(entries, c.entries) << label;
    }
}

TEST_F(BatchReports, CsvRowsHoldTheRecordsValues) {
    testing_support::writeHome(home, history);
    ASSERT_EQ(run({"--csv", "/M3"}), 0);
    EXPECT_EQ(output(),
              "entry,node,date,files,amount,record\n"
              "1,2:280/1,2025-03-05,3,12.50,1\n"
              "2,2:512/30,2026-03-01,1,1.00,2\n"
              "3,2:280/12.3,2026-03-17,14,234.50,3\n");
    ASSERT_EQ(run({"--csv", "/Y94"}), 0);
    EXPECT_EQ(outputLines().at(1), "4,2:280/1,0094-12-03,2,0.75,4");  // the year with four digits
    ASSERT_EQ(run({"--csv", "/M4"}), 0);
    EXPECT_EQ(outputLines().at(1), "5,65535:65535/65535.65535,2026-04-30,65535,1000000.00,5");  // never cut
}

// Past 65,535 records the entry number wraps as the report's does; the
// record's place goes on, so each row keeps a key of its own.
TEST_F(BatchReports, CsvRecordsKeepTheirPlaceWhereEntryNumbersWrap) {
    std::vector<Entry> entries(65537, Entry{{2, 280, 1, 0}, 2026, 1, 1, 1, 0.01});
    entries.back() = Entry{{0, 0, 0, 0}, 2026, 1, 2, 1, -0.001};
    testing_support::writeHome(home, entries);
    ASSERT_EQ(run({"--csv", "--from", "2026-01-02"}), 0);
    EXPECT_EQ(outputLines().at(1), "1,0:0/0,2026-01-02,1,0.00,65537");  // never -0.00
    ASSERT_EQ(run({"--csv"}), 0);
    const std::vector<std::string> lines = outputLines();
    ASSERT_EQ(lines.size(), 65538u);
    EXPECT_EQ(lines.at(65535), "65535,2:280/1,2026-01-01,1,0.01,65535");
    EXPECT_EQ(lines.at(65536), "0,2:280/1,2026-01-01,1,0.01,65536");
}

// A node billed far more than another, then the other many times: every
// addition of the reals to the large total would round up, yet the
// report's own total line is the sum of the nodes, as the total of
// --by-node is, to the cent, and 2^40 keeps its twelve digits.
TEST_F(BatchReports, ByNodeTotalIsTheExactSumOfItsRows) {
    std::vector<Entry> entries{{{2, 280, 9, 0}, 2026, 1, 1, 1, 1099511627776.0}};  // 2^40
    for (int i = 0; i < 100; ++i) entries.push_back({{2, 280, 1, 0}, 2026, 1, 2, 2, 1.0});
    entries.push_back({{1, 999, 1, 0}, 2026, 1, 3, 7, 0.5});
    testing_support::writeHome(home, entries);

    ASSERT_EQ(run({"--print"}), 0);
    const std::string reportTotal = outputLines().back().substr(outputLines().back().find_first_not_of(' '));
    EXPECT_EQ(reportTotal, "1099511627880.5");

    ASSERT_EQ(run({"--by-node"}), 0);
    const std::vector<std::string> lines = {
        "Node                     Entries         Files            Amount",
        "1:999/1                        1             7              0.50",
        "2:280/1                      100           200            100.00",
        "2:280/9                        1             1  1099511627780.00",
        "--------------------  ----------  ------------  ----------------",
        "Total                        102           208  1099511627880.50",
    };
    EXPECT_EQ(outputLines(), lines);

    ASSERT_EQ(run({"--csv", "--by-node"}), 0);
    EXPECT_EQ(output(),
              "node,entries,files,amount\n"
              "1:999/1,1,7,0.50\n"
              "2:280/1,100,200,100.00\n"
              "2:280/9,1,1,1099511627780.00\n");
}

TEST_F(BatchReports, ByNodeSortsByEachWordAsANumber) {
    testing_support::writeHome(home, {
                                         {{2, 280, 10, 0}, 2026, 1, 1, 1, 1},
                                         {{2, 280, 9, 1}, 2026, 1, 1, 1, 1},
                                         {{10, 1, 1, 0}, 2026, 1, 1, 1, 1},
                                         {{2, 280, 9, 0}, 2026, 1, 1, 1, 1},
                                         {{2, 280, 10, 0}, 2026, 1, 1, 1, 1},
                                         {{2, 28, 100, 0}, 2026, 1, 1, 1, 1},
                                     });
    ASSERT_EQ(run({"--by-node", "--csv"}), 0);
    EXPECT_EQ(output(),
              "node,entries,files,amount\n"
              "2:28/100,1,1,1.00\n"
              "2:280/9,1,1,1.00\n"
              "2:280/9.1,1,1,1.00\n"
              "2:280/10,2,2,2.00\n"
              "10:1/1,1,1,1.00\n");
}

TEST_F(BatchReports, StopsWriteNothingAndLeaveTheScreenAlone) {
    struct Case {
        std::vector<const char*> words;
        bool setupFile;
        bool historyFile;
    };
    const Case cases[] = {
        {{"--print"}, false, false},
        {{"--csv"}, true, false},
        {{"--by-node", "2:0/1"}, true, true},
        {{"--print", "/Y0"}, true, true},
        {{"--export", "out.txt", "/M13"}, true, true},
        {{"--export", "out.txt", "2:0/1"}, true, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(home);
        fs::create_directories(home);
        testing_support::writeHome(home, history);
        if (!c.historyFile) fs::remove(home / "BILLHIS.PV");
        if (!c.setupFile) fs::remove(home / "SETUP.PV");
        std::string label;
        for (const char* w : c.words) label += std::string(w) + " ";
        EXPECT_EQ(run(c.words), platform::failureExitCode) << label;
        EXPECT_EQ(output(), "") << label;
        EXPECT_TRUE(screenUntouched()) << label;
        EXPECT_FALSE(fs::exists(home / "out.txt")) << label << ": no export on a stop";
    }
}

TEST_F(BatchReports, AnExportToTheDashGoesToStandardOutputAsTheFileWould) {
    testing_support::writeHome(home, history);
    ASSERT_EQ(run({"--export", "out.txt", "/M3"}), 0);
    ASSERT_EQ(run({"--export", "-", "/M3"}), 0);
    EXPECT_EQ(output(), fileText(home / "out.txt"));
    EXPECT_NE(output().find("\r\n"), std::string::npos);
    EXPECT_FALSE(fs::exists(home / "-"));
}

TEST_F(BatchReports, TheHomeOptionWinsOverTheEnvironment) {
    const fs::path other = home / "other home";
    fs::create_directories(other);
    testing_support::writeHome(home, history);
    testing_support::writeHome(other, {{{3, 1, 1, 0}, 2026, 5, 1, 1, 2.5}});
    ASSERT_EQ(run({"--csv", "--home", other.c_str()}), 0);
    EXPECT_EQ(output(), "entry,node,date,files,amount,record\n1,3:1/1,2026-05-01,1,2.50,1\n");
    unsetenv("PARVOLO");
    ASSERT_EQ(run({"--csv", "--home=other home"}), 0);  // relative to the current directory
    EXPECT_EQ(outputLines().size(), 2u);
    ASSERT_EQ(run({"--csv"}), 0);  // unset: the current directory
    EXPECT_EQ(outputLines().size(), history.size() + 1);
}

TEST_F(BatchReports, AnExportThatCannotBeCreatedEndsWithOne) {
    testing_support::writeHome(home, history);
    EXPECT_EQ(run({"--export", (home / "no such directory" / "out.txt").c_str()}), platform::failureExitCode);
    EXPECT_EQ(output(), "");
    // A Linux path: not cut to 12 characters, no "\" read as a directory.
    EXPECT_EQ(run({"--export", "a long name with spaces\\and a backslash.txt"}), 0);
    EXPECT_TRUE(fs::exists(home / "a long name with spaces\\and a backslash.txt"));
}

// A history cut short between two reads of the reader gives no report:
// the read error, why on standard error, and an export's old file whole
// with nothing new beside it.
fs::path shrinkingHistory;
int readsOfTheHistory = 0;

void cutTheHistoryAtTheSecondRead() {
    if (++readsOfTheHistory == 2) fs::resize_file(shrinkingHistory, fs::file_size(shrinkingHistory) / 3);
}

TEST_F(BatchReports, AHistoryThatShrinksWhileItIsReadIsAFailure) {
    shrinkingHistory = home / "BILLHIS.PV";
    // Enough records for several reads.
    const std::vector<Entry> many(3 * app::recordsPerBlock, Entry{{2, 280, 1, 0}, 2026, 3, 5, 3, 12.5});
    for (const char* option : {"--print", "--by-node", "--export"}) {
        testing_support::writeHome(home, many);
        testing_support::writeWholeFile(home / "old.txt", "old report\r\n");
        readsOfTheHistory = 0;
        platform::setReadHookForTesting(&cutTheHistoryAtTheSecondRead);
        int status = 0;
        const std::string said = testing_support::standardErrorOf([&] {
            status = std::string(option) == "--export" ? run({option, "old.txt"}) : run({option});
        });
        platform::setReadHookForTesting(nullptr);
        platform::removeUnfinishedFiles();  // as the program's exit does
        EXPECT_EQ(status, platform::errorDiskRead) << option;
        EXPECT_NE(said.find("pvtally: " + shrinkingHistory.string() + " shrank while it was read\n"), std::string::npos)
            << option << ": " << said;
        EXPECT_EQ(fileText(home / "old.txt"), "old report\r\n") << option;
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(home)) names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"BILLHIS.PV", "SETUP.PV", "old.txt"})) << option;
    }
}

}  // namespace
