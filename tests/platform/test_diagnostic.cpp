// The line a script sees on standard error: whole, once, only when the
// screen does not reach a person, and no end of the process when nobody
// reads it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/process.h"
#include "support/locale_setting.h"
#include "support/standard_error.h"

namespace {

using testing_support::standardErrorOf;

// Each test runs calls under standardErrorOf, or in a child process, and compares what reached
// standard error with the whole expected text. After startTestMode, stopProgram, errorStop and
// endProgram leave by throwing ProgramEnd, so a test can catch it and read the exit code. Lines
// and failures kept for the end are held by the platform layer until one of these calls writes
// them, so the order of calls within a case matters. Whether standard output counts as a terminal
// is set by hand and decides if a stop's own reason is written.
TEST(Diagnostic, IsOneLineAfterTheProgramName) {
    EXPECT_EQ(standardErrorOf([] { platform::writeDiagnostic("Cannot open SETUP.PV"); }),
              "pvtally: Cannot open SETUP.PV\n");
    EXPECT_EQ(standardErrorOf([] {
                  platform::writeDiagnostic("first");
                  platform::writeDiagnostic("");
              }),
              "pvtally: first\npvtally: \n");
}

// Runs in the child of a death test and reports by exit code: 0 when the line was attempted and
// the default SIGPIPE action is in place afterwards, 10 when no pipe could be made, 11 when
// another action was left behind.
[[noreturn]] void writeToAClosedPipe() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) _exit(10);
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDERR_FILENO);
    // An ignored SIGPIPE is inherited from the parent process. Setting the default here makes sure
    // an unguarded write would really end the child.
    signal(SIGPIPE, SIG_DFL);
    platform::writeDiagnostic("nobody reads this");
    struct sigaction after {};
    sigaction(SIGPIPE, nullptr, &after);
    _exit(after.sa_handler == SIG_DFL ? 0 : 11);  // the former action is back
}

TEST(Diagnostic, AClosedStandardErrorDoesNotEndTheProcess) {
    // In this style the child starts the test binary anew and runs just this test, instead of
    // going on from a fork of a process that may have threads.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(writeToAClosedPipe(), testing::ExitedWithCode(0), "");
}

// The error line writer is a plain function pointer and can carry no state, so the lines are
// collected here. Each case clears them before it ends the program.
std::vector<std::string> consoleLines;
void keepConsoleLine(std::string_view line) { consoleLines.emplace_back(line); }

enum class Ending { stop, errorStop, normal };

// The exit status of the end, caught.
int exitCodeOf(Ending ending) {
    try {
        switch (ending) {
            case Ending::stop: platform::stopProgram("Cannot find BILLHIS.PV");
            case Ending::errorStop: platform::errorStop(platform::errorDiskWrite, "R.TXT");
            case Ending::normal: platform::endProgram(0);
        }
    } catch (const platform::ProgramEnd& end) {
        return end.exitCode;
    }
    return -1;
}

struct EndingCase {
    const char* label;
    Ending ending;
    bool consoleWriter;   // the console layer has plugged in its error line
    bool outputTerminal;  // standard output is a terminal
    int exitCode;
    const char* standardError;
};

TEST(Diagnostic, EveryEndSaysWhyOnceWhereAScriptLooks) {
    const char* const errorLine = "Error 101: disk write error (R.TXT)";
    const std::string errorDiagnostic = std::string("pvtally: ") + errorLine + "\n";
    const EndingCase cases[] = {
        {"stop, screen on a terminal", Ending::stop, true, true, 1, ""},
        {"stop, screen to a file", Ending::stop, true, false, 1, "pvtally: Cannot find BILLHIS.PV\n"},
        {"error stop, screen on a terminal", Ending::errorStop, true, true, 101, ""},
        {"error stop, screen to a file", Ending::errorStop, true, false, 101, errorDiagnostic.c_str()},
        {"error stop before the console, terminal", Ending::errorStop, false, true, 101, errorDiagnostic.c_str()},
        {"error stop before the console, file", Ending::errorStop, false, false, 101, errorDiagnostic.c_str()},
        {"normal end, screen to a file", Ending::normal, true, false, 0, ""},
    };
    for (const EndingCase& c : cases) {
        SCOPED_TRACE(c.label);
        platform::startTestMode();
        platform::setStandardOutputIsTerminalForTesting(c.outputTerminal);
        platform::setErrorLineWriter(c.consoleWriter ? &keepConsoleLine : nullptr);
        consoleLines.clear();
        int exitCode = -1;
        const std::string written = standardErrorOf([&] { exitCode = exitCodeOf(c.ending); });
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(written, c.standardError);
        if (c.ending == Ending::errorStop && c.consoleWriter) {
            EXPECT_EQ(consoleLines, std::vector<std::string>{errorLine}) << "the console's line, unchanged";
        }
    }
    platform::setErrorLineWriter(nullptr);
}

// Kept lines wait for the end, whichever it is and wherever the screen
// goes, and come before the end's own reason.
TEST(Diagnostic, KeptLinesComeAtTheEndOnce) {
    for (const bool outputTerminal : {true, false}) {
        SCOPED_TRACE(outputTerminal ? "terminal" : "file");
        platform::startTestMode();
        platform::setStandardOutputIsTerminalForTesting(outputTerminal);
        std::string whileRunning;
        const std::string atEnd = standardErrorOf([&] {
            // The inner capture shows that keeping a line writes nothing yet; the outer one
            // collects what the stop writes.
            whileRunning = standardErrorOf([] {
                platform::writeDiagnosticAtEnd("cannot create A: Is a directory");
                platform::writeDiagnosticAtEnd("cannot create B: No such file or directory");
            });
            try {
                platform::stopProgram("Cannot find BILLHIS.PV");
            } catch (const platform::ProgramEnd&) {
            }
        });
        EXPECT_EQ(whileRunning, "");
        // A terminal silences only the stop's own reason. The kept lines reach standard error in
        // both cases, in the order they were kept.
        EXPECT_EQ(atEnd, std::string("pvtally: cannot create A: Is a directory\n"
                                     "pvtally: cannot create B: No such file or directory\n") +
                             (outputTerminal ? "" : "pvtally: Cannot find BILLHIS.PV\n"));
        // There is no startTestMode before this second end, so lines still held from the first
        // would show up here.
        const std::string secondEnd = standardErrorOf([] {
            try {
                platform::endProgram(0);
            } catch (const platform::ProgramEnd&) {
            }
        });
        EXPECT_EQ(secondEnd, "") << "written once";
    }
}

// Standard error that leads to an input gets nothing once that is known:
// neither a line written at once, nor one kept for the end, nor a stop's
// or an error stop's reason; the end keeps its status.
TEST(Diagnostic, WithheldStandardErrorGetsNothingMore) {
    struct Case {
        const char* label;
        Ending ending;
        int exitCode;
    };
    const Case cases[] = {
        {"stop", Ending::stop, 1},
        {"error stop", Ending::errorStop, 101},
        {"normal end", Ending::normal, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        platform::startTestMode();
        platform::setStandardOutputIsTerminalForTesting(false);
        platform::writeFailureAtEnd("cannot create A: Is a directory");
        int exitCode = -1;
        const std::string written = standardErrorOf([&] {
            platform::writeDiagnostic("before");
            platform::withholdDiagnostics();
            platform::writeDiagnostic("after", "and its next line");
            platform::writeDiagnosticAtEnd("kept for the end");
            exitCode = exitCodeOf(c.ending);
        });
        EXPECT_EQ(written, "pvtally: before\n");
        EXPECT_EQ(exitCode, c.exitCode);
    }
    platform::startTestMode();
    EXPECT_EQ(standardErrorOf([] { platform::writeDiagnostic("next run"); }), "pvtally: next run\n")
        << "a new run writes again";
}

// A failure kept for the end is written as a kept line and turns a normal
// end into a failed one; an end that has its own code keeps it. Once.
TEST(Diagnostic, AFailureKeptForTheEndEndsTheRunWithOne) {
    struct Case {
        int endCode;
        int exitCode;
    };
    const Case cases[] = {{0, platform::failureExitCode}, {platform::errorDiskWrite, platform::errorDiskWrite}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.endCode);
        platform::startTestMode();
        platform::writeFailureAtEnd("cannot create A: Is a directory");
        const auto endWith = [](int code) {
            int exitCode = -1;
            const std::string written = standardErrorOf([&] {
                try {
                    platform::endProgram(code);
                } catch (const platform::ProgramEnd& end) {
                    exitCode = end.exitCode;
                }
            });
            return std::make_pair(exitCode, written);
        };
        EXPECT_EQ(endWith(c.endCode),
                  std::make_pair(c.exitCode, std::string("pvtally: cannot create A: Is a directory\n")));
        EXPECT_EQ(endWith(0), std::make_pair(0, std::string())) << "the failure counts once";
    }
}

// A stop's message and a kept line are the program's texts, in the code
// page: a reader of standard error gets them in the locale's encoding, and
// where that has no such character, as C has none from 0x80, the byte
// escaped.
TEST(Diagnostic, TheProgramsTextsReachStandardErrorInTheLocalesEncoding) {
    struct Case {
        const char* lcAll;
        const char* written;
    };
    const Case cases[] = {
        {"C.UTF-8",
         "pvtally: cannot create caf\xC3\xA9.TXT: Is a directory\npvtally: Cannot open caf\xC3\xA9\\SETUP.PV\n"},
        {"C", "pvtally: cannot create caf\\x82.TXT: Is a directory\npvtally: Cannot open caf\\x82\\SETUP.PV\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lcAll);
        const testing_support::LocaleSetting locale(c.lcAll);
        platform::startTestMode();
        platform::setStandardOutputIsTerminalForTesting(false);
        const std::string written = standardErrorOf([] {
            platform::writeDiagnosticAtEnd("cannot create caf\x82.TXT: Is a directory");
            try {
                platform::stopProgram("Cannot open caf\x82\\SETUP.PV");
            } catch (const platform::ProgramEnd&) {
            }
        });
        EXPECT_EQ(written, c.written);
    }
}

// Whatever bytes a message carries (a name, a value typed), none reaches
// standard error as a control byte or as a byte that is no text in the
// locale: each goes out as \xHH, a line end too; text stays as it is.
TEST(Diagnostic, EveryByteThatIsNoTextIsEscaped) {
    struct Case {
        const char* lcAll;
        std::string message;
        std::string nextLine;
        std::string written;
    };
    const Case cases[] = {
        {"C.UTF-8", "title \x1b]0;x\x07 set", "", "pvtally: title \\x1B]0;x\\x07 set\n"},
        {"C.UTF-8", "two\nlines\r\x7f", "", "pvtally: two\\x0Alines\\x0D\\x7F\n"},
        {"C.UTF-8", "caf\xC3\xA9 \xFF \xC2\x9B[2J \xE2\x82", "",
         "pvtally: caf\xC3\xA9 \\xFF \\xC2\\x9B[2J \\xE2\\x82\n"},
        {"C", "caf\xC3\xA9", "", "pvtally: caf\\xC3\\xA9\n"},
        {"C.UTF-8", "unknown option '--x'", "Try 'pvtally --help'.",
         "pvtally: unknown option '--x'\nTry 'pvtally --help'.\n"},
        {"C.UTF-8", "a", "hint \x1b[2J", "pvtally: a\nhint \\x1B[2J\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const testing_support::LocaleSetting locale(c.lcAll);
        EXPECT_EQ(standardErrorOf([&] { platform::writeDiagnostic(c.message, c.nextLine); }), c.written);
    }
}

}  // namespace
