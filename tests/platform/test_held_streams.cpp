// Standard streams that are plain files hold what the run writes until the
// run knows its inputs: then it goes out in the order it came, or nowhere
// where the stream is one of them; signals from outside wait meanwhile.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "support/scratch_files.h"
#include "support/stream_at_file.h"

namespace fs = std::filesystem;

namespace {

using testing_support::StreamAtFile;

int endOf(void (*action)()) {
    try {
        action();
    } catch (const platform::ProgramEnd& end) {
        return end.exitCode;
    }
    return -1;
}

class HeldStreams : public ::testing::Test {
protected:
    fs::path home;
    fs::path elsewhere;

    void SetUp() override {
        platform::startTestMode();
        platform::captureStandardOutputForTesting(false);
        home = testing_support::freshTestDirectory("pvtally-held-streams");
        elsewhere = home / "elsewhere";
        fs::create_directories(elsewhere);
        // The inputs as a home holds them, in a case of its own.
        testing_support::writeWholeFile(home / "BillHis.Pv", "history");
        testing_support::writeWholeFile(home / "SETUP.PV", "setup");
        platform::forgetExpectedInputs();
        platform::expectInput(home.string(), "billhis.pv", "the billing history");
        platform::expectInput(home.string(), "SETUP.PV", "the setup file");
    }
    void TearDown() override {
        platform::forgetExpectedInputs();
        platform::captureStandardOutputForTesting(true);
        fs::remove_all(home);
    }
    std::string read(const fs::path& file) const { return testing_support::readWholeFile(file); }
};

void twoLinesAndAStop() {
    platform::writeDiagnostic("first");
    platform::writeDiagnostic("second", "its own line");
    platform::endProgram(7);
}

TEST_F(HeldStreams, DiagnosticsWaitForTheEndAndComeInTheirOrder) {
    const fs::path log = elsewhere / "log";
    int status = -1;
    std::string seenBeforeTheEnd = "(not asked)";
    {
        const StreamAtFile led(STDERR_FILENO, log);
        ASSERT_TRUE(platform::holdStandardStreams());
        platform::writeDiagnostic("first");
        seenBeforeTheEnd = read(log);
        status = endOf([] {
            platform::writeDiagnostic("second", "its own line");
            platform::endProgram(7);
        });
    }
    EXPECT_EQ(seenBeforeTheEnd, "");
    EXPECT_EQ(read(log), "pvtally: first\npvtally: second\nits own line\n");
    EXPECT_EQ(status, 7);
}

TEST_F(HeldStreams, AnEndWhoseStreamIsAnInputWritesNothingThereAndFails) {
    struct Case {
        const char* label;
        const char* input;  // where the stream leads, in the home
        const char* kept;   // the same file by the name the home holds
    };
    const Case cases[] = {
        {"the history in another case", "BILLHIS.PV", "BillHis.Pv"},
        {"the history by its own name", "BillHis.Pv", "BillHis.Pv"},
        {"the setup file", "SETUP.PV", "SETUP.PV"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A link to the input, as the shell's >> follows it.
        const fs::path link = elsewhere / "link";
        fs::remove(link);
        fs::create_symlink(home / c.kept, link);
        const std::string before = read(home / c.kept);
        for (const int stream : {STDERR_FILENO, STDOUT_FILENO}) {
            SCOPED_TRACE(stream == STDERR_FILENO ? "standard error" : "standard output");
            platform::startTestMode();
            const fs::path log = elsewhere / "log";
            fs::remove(log);
            int status = -1;
            {
                const StreamAtFile other(STDERR_FILENO + STDOUT_FILENO - stream, log);
                const StreamAtFile led(stream, link);
                ASSERT_TRUE(platform::holdStandardStreams());
                platform::writeStandardOutput("held output\n");
                platform::flushStandardOutput();
                status = endOf(twoLinesAndAStop);
            }
            EXPECT_EQ(read(home / c.kept), before);
            EXPECT_EQ(status, platform::failureExitCode);
            if (stream == STDERR_FILENO) {
                EXPECT_EQ(read(log), "");  // the run ends without a word, standard output too
            } else {
                EXPECT_EQ(
                    read(log),
                    "pvtally: first\npvtally: second\nits own line\npvtally: cannot write standard "
                    "output: it is " +
                        std::string(std::string_view(c.kept) == "SETUP.PV" ? "the setup file" : "the billing history") +
                        "\n");
            }
        }
    }
}

TEST_F(HeldStreams, AStreamToAnotherFileGetsEverythingAsWithoutTheHold) {
    const fs::path output = elsewhere / "output";
    const fs::path log = elsewhere / "log";
    int status = -1;
    {
        const StreamAtFile toOutput(STDOUT_FILENO, output);
        const StreamAtFile toLog(STDERR_FILENO, log);
        ASSERT_TRUE(platform::holdStandardStreams());
        platform::writeStandardOutput("help text\n");
        platform::flushStandardOutput();
        status = endOf(twoLinesAndAStop);
    }
    EXPECT_EQ(read(output), "help text\n");
    EXPECT_EQ(read(log), "pvtally: first\npvtally: second\nits own line\n");
    EXPECT_EQ(status, 7);
}

TEST_F(HeldStreams, InputsOpenAndNoStreamAmongThemReleaseWhatWasHeldBeforeWhatFollows) {
    const fs::path log = elsewhere / "log";
    platform::DosFile history;
    ASSERT_TRUE(platform::openPathForReading(history, (home / "BillHis.Pv").string()));
    const platform::KeptFiles inputs{{history.identity, "BillHis.Pv", "the billing history"}};
    bool refused = true;
    {
        const StreamAtFile led(STDERR_FILENO, log);
        ASSERT_TRUE(platform::holdStandardStreams());
        platform::writeDiagnostic("before the inputs");
        refused = platform::settleStandardStreams(inputs, true);
        platform::writeDiagnostic("after them");
    }
    platform::closeAfterReading(history);
    EXPECT_FALSE(refused);
    EXPECT_EQ(read(log), "pvtally: before the inputs\npvtally: after them\n");
}

TEST_F(HeldStreams, OnlyAStreamInAPlainFileIsHeld) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const int formerOutput = ::dup(STDOUT_FILENO);
    const int formerError = ::dup(STDERR_FILENO);
    ::dup2(ends[1], STDOUT_FILENO);
    ::dup2(ends[1], STDERR_FILENO);
    const bool held = platform::holdStandardStreams();
    ::dup2(formerOutput, STDOUT_FILENO);
    ::dup2(formerError, STDERR_FILENO);
    ::close(formerOutput);
    ::close(formerError);
    ::close(ends[0]);
    ::close(ends[1]);
    EXPECT_FALSE(held);
}

volatile sig_atomic_t signalsArrived = 0;
void countSignal(int) { signalsArrived = signalsArrived + 1; }

TEST_F(HeldStreams, ASignalFromOutsideWaitsUntilTheHoldEnds) {
    struct sigaction counting {
    }, former{};
    counting.sa_handler = countSignal;
    sigemptyset(&counting.sa_mask);
    ::sigaction(SIGUSR2, &counting, &former);
    signalsArrived = 0;
    const fs::path log = elsewhere / "log";
    int arrivedWhileHeld = -1;
    {
        const StreamAtFile led(STDERR_FILENO, log);
        ASSERT_TRUE(platform::holdStandardStreams());
        platform::writeDiagnostic("held");
        ::raise(SIGUSR2);
        arrivedWhileHeld = signalsArrived;
        EXPECT_EQ(endOf([] { platform::endProgram(0); }), 0);
    }
    const int arrivedAfter = signalsArrived;
    ::sigaction(SIGUSR2, &former, nullptr);
    EXPECT_EQ(arrivedWhileHeld, 0);
    EXPECT_EQ(arrivedAfter, 1);
    EXPECT_EQ(read(log), "pvtally: held\n");
}

TEST_F(HeldStreams, ASignalLeftBlockedByTheParentStaysBlocked) {
    sigset_t leftBlocked, former, after;
    sigemptyset(&leftBlocked);
    sigaddset(&leftBlocked, SIGUSR1);
    ::sigprocmask(SIG_BLOCK, &leftBlocked, &former);
    {
        const StreamAtFile led(STDERR_FILENO, elsewhere / "log");
        ASSERT_TRUE(platform::holdStandardStreams());
        EXPECT_EQ(endOf([] { platform::endProgram(0); }), 0);
    }
    ::sigprocmask(SIG_SETMASK, &former, &after);
    EXPECT_EQ(sigismember(&after, SIGUSR1), 1);
    EXPECT_EQ(sigismember(&after, SIGTERM), sigismember(&former, SIGTERM));
}

}  // namespace
