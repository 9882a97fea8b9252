// The line a script sees on standard error: whole, once, and no end of the
// process when nobody reads it.
#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <string>

#include "platform/process.h"

namespace {

// Standard error into a pipe for the length of one call.
std::string standardErrorOf(void (*action)()) {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return "(no pipe)";
    const int formerError = dup(STDERR_FILENO);
    dup2(pipeEnds[1], STDERR_FILENO);
    close(pipeEnds[1]);
    action();
    dup2(formerError, STDERR_FILENO);
    close(formerError);
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(pipeEnds[0], buffer, sizeof buffer)) > 0;) text.append(buffer, static_cast<std::size_t>(got));
    close(pipeEnds[0]);
    return text;
}

TEST(Diagnostic, IsOneLineAfterTheProgramName) {
    EXPECT_EQ(standardErrorOf([] { platform::writeDiagnostic("Cannot open SETUP.PV"); }),
              "pvtally: Cannot open SETUP.PV\n");
    EXPECT_EQ(standardErrorOf([] {
                  platform::writeDiagnostic("first");
                  platform::writeDiagnostic("");
              }),
              "pvtally: first\npvtally: \n");
}

[[noreturn]] void writeToAClosedPipe() {
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) _exit(10);
    close(pipeEnds[0]);
    dup2(pipeEnds[1], STDERR_FILENO);
    signal(SIGPIPE, SIG_DFL);
    platform::writeDiagnostic("nobody reads this");
    struct sigaction after {};
    sigaction(SIGPIPE, nullptr, &after);
    _exit(after.sa_handler == SIG_DFL ? 0 : 11);  // the former action is back
}

TEST(Diagnostic, AClosedStandardErrorDoesNotEndTheProcess) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(writeToAClosedPipe(), testing::ExitedWithCode(0), "");
}

}  // namespace
