// The viewer's totals by node (Tab) and one node's entries (Enter there,
// F3 on an entry), run as the program runs them with keys from a script:
// what each list holds is read back from its F1 export, against the
// reports without the screen.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "run/program_run.h"
#include "support/history_files.h"
#include "support/key_strings.h"
#include "support/scratch_files.h"
#include "support/screen_cells.h"

namespace fs = std::filesystem;
using testing_support::Entry;
using namespace testing_support::keys;

namespace {

// Three nodes; 2:280/1 three times, once in another March.
const std::vector<Entry> history = {
    {{2, 280, 1, 0}, 2025, 3, 5, 3, 12.5},     {{2, 512, 30, 0}, 2026, 3, 1, 1, 1.0},
    {{2, 280, 12, 3}, 2026, 3, 17, 14, 234.5}, {{2, 280, 1, 0}, 1994, 12, 3, 2, 0.75},
    {{2, 280, 1, 0}, 2026, 4, 30, 5, 10.1},
};

class NodeViews : public ::testing::Test {
protected:
    fs::path home;
    fs::path previous;

    void SetUp() override {
        char pattern[] = "/tmp/pvtally-views-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        home = pattern;
        previous = fs::current_path();
        fs::current_path(home);
        setenv("PARVOLO", home.c_str(), 1);
        testing_support::writeHome(home, history);
    }
    void TearDown() override {
        platform::captureStandardOutputForTesting(false);
        unsetenv("PARVOLO");
        fs::current_path(previous);
        fs::remove_all(home);
    }
    static int run(std::vector<const char*> words, const std::string& keys = {}) {
        platform::startTestMode();
        platform::captureStandardOutputForTesting(true);
        platform::scriptKeys(keys);
        words.insert(words.begin(), "pvtally");
        return app::runProgram(static_cast<int>(words.size()), words.data());
    }
    // A report without the screen, its lines ended as an export ends them.
    static std::string exported(std::vector<const char*> words) {
        EXPECT_EQ(run(std::move(words)), 0);
        std::string crlf;
        for (const char c : std::string(platform::capturedStandardOutput())) {
            if (c == '\n') crlf += '\r';
            crlf += c;
        }
        return crlf;
    }
    std::string file(const char* name) const { return testing_support::readWholeFile(home / name); }
};

TEST_F(NodeViews, TabShowsTheTotalsByNodeAndF1ExportsThemAsByNode) {
    ASSERT_EQ(run({}, tab + f1 + "T.TXT\r" + escape + escape), 0);
    // Back in the report's list: its notice on row 3 at the end.
    const std::string notice = "every node, every day: 5 entries, total 258.85";
    EXPECT_EQ(testing_support::rowText(3, 3, 78), notice + std::string(76 - notice.size(), ' '));
    EXPECT_EQ(file("T.TXT"), exported({"--by-node"}));
    EXPECT_EQ(file("T.TXT"),
              "Node                     Entries         Files            Amount\r\n"
              "2:280/1                        3            10             23.35\r\n"
              "2:280/12.3                     1            14            234.50\r\n"
              "2:512/30                       1             1              1.00\r\n"
              "--------------------  ----------  ------------  ----------------\r\n"
              "Total                          5            25            258.85\r\n");
}

TEST_F(NodeViews, TheTotalsOfASelectionAndOfNone) {
    ASSERT_EQ(run({"/M3"}, tab + f1 + "M.TXT\r" + escape + escape), 0);
    EXPECT_EQ(file("M.TXT"), exported({"--by-node", "/M3"}));
    ASSERT_EQ(run({"2:999/1"}, tab + f1 + "E.TXT\r" + escape + escape), 0);
    EXPECT_EQ(file("E.TXT"), exported({"--by-node", "2:999/1"}));
}

// Enter or F3 on a node's line of the totals: that node's entries, as the
// report for that node alone, with the period kept; Escape goes back one
// step to the totals on the line it was on, and the rule and the sum open
// nothing.
TEST_F(NodeViews, EnterOnANodeShowsItsEntriesAndEscapeGoesBackToItsLine) {
    struct Case {
        const char* label;
        std::vector<const char*> words;
        std::string keys;  // in the totals
        std::vector<const char*> alone;
    };
    const Case cases[] = {
        {"Enter on the first", {}, enter, {"--print", "2:280/1"}},
        {"F3 on the second", {}, down + f3, {"--print", "2:280/12.3"}},
        {"back to the line, Enter again", {}, down + enter + escape + enter, {"--print", "2:280/12.3"}},
        {"in March", {"/M3"}, enter, {"--print", "2:280/1", "/M3"}},
        {"the sum opens nothing, the third after it", {}, end + enter + f3 + up + up + enter, {"--print", "2:512/30"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        fs::remove(home / "N.TXT");
        ASSERT_EQ(run(c.words, tab + c.keys + f1 + "N.TXT\r" + escape + escape + escape), 0);
        EXPECT_EQ(file("N.TXT"), exported(c.alone));
    }
}

// F3 on an entry of the report: its node's entries; Escape back to the
// report on the same line, so F3 there again opens the same node.
TEST_F(NodeViews, F3OnAnEntryShowsItsNodeAndEscapeGoesBackToTheSameLine) {
    ASSERT_EQ(run({}, down + f3 + f1 + "F.TXT\r" + escape + f3 + f1 + "G.TXT\r" + escape + escape), 0);
    EXPECT_EQ(file("F.TXT"), exported({"--print", "2:512/30"}));
    EXPECT_EQ(file("G.TXT"), file("F.TXT"));
    // On the rule or the total: nothing, F1 exports the report.
    ASSERT_EQ(run({}, end + f3 + f1 + "R.TXT\r" + escape), 0);
    EXPECT_EQ(file("R.TXT"), exported({"--print"}));
}

}  // namespace
