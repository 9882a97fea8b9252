// Standard output for the reports without the screen: every byte in
// order however it was split, a full disk as the error stop 101 with the
// system's reason, a reader that has gone as the end cat makes.
#include "platform/standard_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <thread>

#include "platform/process.h"
#include "support/standard_error.h"

namespace {

// Runs action with standard output on descriptor target; gives the exit
// code of a program end, or -1.
int withStandardOutputOn(int target, void (*action)()) {
    const int former = dup(STDOUT_FILENO);
    dup2(target, STDOUT_FILENO);
    int exitCode = -1;
    try {
        action();
    } catch (const platform::ProgramEnd& end) {
        exitCode = end.exitCode;
    }
    dup2(former, STDOUT_FILENO);
    close(former);
    return exitCode;
}

std::string pieces;  // what the writes below hand over, in order

void writePieces() {
    platform::writeStandardOutput("first line\n");
    platform::writeStandardOutput(std::string(70000, 'x'));  // more than the buffer at once
    for (int i = 0; i < 5000; ++i) platform::writeStandardOutput("0123456789abcdef\n");
    platform::writeStandardOutput("");
    platform::writeStandardOutput("last");
    platform::flushStandardOutput();
}

TEST(StandardOutput, EveryByteArrivesInOrder) {
    platform::startTestMode();
    pieces = "first line\n" + std::string(70000, 'x');
    for (int i = 0; i < 5000; ++i) pieces += "0123456789abcdef\n";
    pieces += "last";

    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        for (ssize_t n; (n = read(ends[0], buffer, sizeof buffer)) > 0;)
            received.append(buffer, static_cast<std::size_t>(n));
    });
    EXPECT_EQ(withStandardOutputOn(ends[1], writePieces), -1);
    close(ends[1]);
    reader.join();
    close(ends[0]);
    EXPECT_EQ(received.size(), pieces.size());
    EXPECT_TRUE(received == pieces);
}

void writeALot() {
    for (int i = 0; i < 100000; ++i) platform::writeStandardOutput("a line of a report\n");
    platform::flushStandardOutput();
}

TEST(StandardOutput, AFullDiskIsTheErrorStop) {
    platform::startTestMode();
    const int full = open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    const std::string said = testing_support::standardErrorOf(
        [&] { EXPECT_EQ(withStandardOutputOn(full, writeALot), platform::errorDiskWrite); });
    EXPECT_EQ(said, "pvtally: Error 101: disk write error (standard output: No space left on device)\n");
    close(full);
}

// A file past the process's size limit: the signal, at its default action,
// would end the process (status 153 in the shell); the write fails instead
// and the run ends with the error stop and its reason. In a child, which
// the signal would end.
[[noreturn]] void writePastAFileSizeLimit() {
    platform::startTestMode();
    FILE* const file = std::tmpfile();
    if (file == nullptr) _exit(10);
    ::signal(SIGXFSZ, SIG_DFL);
    rlimit limit{};
    if (getrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
    limit.rlim_cur = 64 * 1024;
    if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(11);
    int exitCode = -1;
    const std::string said =
        testing_support::standardErrorOf([&] { exitCode = withStandardOutputOn(fileno(file), writeALot); });
    if (exitCode != platform::errorDiskWrite) _exit(12);
    _exit(said == "pvtally: Error 101: disk write error (standard output: File too large)\n" ? 0 : 13);
}

TEST(StandardOutput, AFileSizeLimitIsTheErrorStopWithItsReason) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(writePastAFileSizeLimit(), testing::ExitedWithCode(0), "");
}

TEST(StandardOutput, AReaderThatHasGoneEndsTheRunAsItEndsCat) {
    platform::startTestMode();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    // Where SIGPIPE is ignored the write fails instead of ending the
    // process; the run still ends, without the error stop, and says why.
    struct sigaction ignore {
    }, former{};
    ignore.sa_handler = SIG_IGN;
    sigaction(SIGPIPE, &ignore, &former);
    const std::string said =
        testing_support::standardErrorOf([&] { EXPECT_EQ(withStandardOutputOn(ends[1], writeALot), 1); });
    EXPECT_EQ(said, "pvtally: write error: Broken pipe\n");
    sigaction(SIGPIPE, &former, nullptr);
    close(ends[1]);
}

}  // namespace
