// A standard stream that the shell led to an input is found once the
// history is open and before a record of it is read, in the viewer's run
// and the report's alike.
#include "run/run_inputs.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "run/program_run.h"
#include "support/history_files.h"
#include "support/scratch_files.h"
#include "support/standard_error.h"
#include "support/stream_at_file.h"

namespace fs = std::filesystem;
using testing_support::Entry;

namespace {

int readsOfTheHome = 0;
void countRead() { ++readsOfTheHome; }

using testing_support::StreamAtFile;

class RunInputs : public ::testing::Test {
protected:
    fs::path home;

    void SetUp() override {
        home = testing_support::freshTestDirectory("pvtally-run-inputs");
        const std::vector<Entry> entries(3, Entry{{2, 280, 1, 0}, 2026, 3, 5, 3, 12.5});
        testing_support::writeHome(home, entries);
        setenv("PARVOLO", home.c_str(), 1);
    }
    void TearDown() override {
        platform::setReadHookForTesting(nullptr);
        unsetenv("PARVOLO");
        fs::remove_all(home);
    }
    static int run(std::vector<const char*> words) {
        platform::startTestMode();
        // Standard output as the shell opened it, not caught.
        platform::captureStandardOutputForTesting(false);
        platform::setStandardOutputIsTerminalForTesting(false);
        words.insert(words.begin(), "pvtally");
        return app::runProgram(static_cast<int>(words.size()), words.data());
    }
};

struct StreamCase {
    const char* label;
    std::vector<const char*> words;
    int stream;
    const char* input;
    const char* said;  // on standard error, where that is no input
};

TEST_F(RunInputs, AStreamLedToAnInputEndsTheRunBeforeARecordIsRead) {
    const StreamCase cases[] = {
        {"report, standard output to the history",
         {"--print"},
         STDOUT_FILENO,
         "BILLHIS.PV",
         "pvtally: cannot write standard output: it is the billing history\n"},
        {"viewer, standard output to the setup file",
         {"/M3"},
         STDOUT_FILENO,
         "SETUP.PV",
         "pvtally: cannot write standard output: it is the setup file\n"},
        {"report, standard error to the history", {"--csv"}, STDERR_FILENO, "BILLHIS.PV", ""},
        {"report with an export, standard error to the setup file",
         {"--export", "out.txt"},
         STDERR_FILENO,
         "SETUP.PV",
         ""},
        {"viewer, standard error to the history", {}, STDERR_FILENO, "BILLHIS.PV", ""},
        {"a bad address after, standard error to the history", {"--print", "9:9/x"}, STDERR_FILENO, "BILLHIS.PV", ""},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.label);
        const std::string before = testing_support::readWholeFile(home / c.input);
        const fs::path previous = fs::current_path();
        fs::current_path(home);
        readsOfTheHome = 0;
        platform::setReadHookForTesting(&countRead);
        int status = -1;
        const std::string said = testing_support::standardErrorOf([&] {
            const StreamAtFile led(c.stream, home / c.input);
            status = run(c.words);
        });
        platform::setReadHookForTesting(nullptr);
        fs::current_path(previous);
        EXPECT_EQ(status, platform::failureExitCode);
        EXPECT_EQ(readsOfTheHome, 1) << "the setup file's one read, and none of the history";
        EXPECT_EQ(said, c.said);
        EXPECT_EQ(testing_support::readWholeFile(home / c.input), before);
        EXPECT_FALSE(fs::exists(home / "out.txt"));
    }
}

// Standard output that is no input does not stop a run that exports to a
// file and so never writes there, even where it leads to an input.
TEST_F(RunInputs, AnExportToAFileLeavesStandardOutputAlone) {
    const std::string before = testing_support::readWholeFile(home / "BILLHIS.PV");
    const fs::path previous = fs::current_path();
    fs::current_path(home);
    int status = -1;
    {
        const StreamAtFile led(STDOUT_FILENO, home / "BILLHIS.PV");
        status = run({"--export", "out.txt"});
    }
    fs::current_path(previous);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(testing_support::readWholeFile(home / "BILLHIS.PV"), before);
    EXPECT_TRUE(fs::exists(home / "out.txt"));
}

}  // namespace
