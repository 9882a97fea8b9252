// The terminal's settings come back on the way out even when that way
// ends the process, and a terminal that hangs up ends the program as its
// hangup signal does. Run in fresh processes (threadsafe death tests),
// since the terminal layer only starts outside test mode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>

#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "platform/video.h"

namespace {

bool sameSettings(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0;
}

// Keys from a pseudo-terminal, the screen text to a pipe whose reader is
// gone. The program is started and ends; exit 0 when it died of SIGPIPE
// and left the terminal as it found it.
[[noreturn]] void endIntoAClosedPipe() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(10);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios before{};
    if (slave < 0 || tcgetattr(slave, &before) != 0) _exit(11);
    int out[2];
    if (pipe(out) != 0) _exit(12);
    close(out[0]);

    const pid_t program = fork();
    if (program == 0) {
        dup2(slave, 0);
        dup2(out[1], 1);
        signal(SIGPIPE, SIG_DFL);
        platform::startTerminal();
        platform::videoMemory(platform::colourSegment)[0] = 'x';  // some text to write
        platform::giveTerminalBack();
        _exit(13);  // the write to the closed pipe never returns
    }
    int status = 0;
    if (program < 0 || waitpid(program, &status, 0) != program) _exit(14);
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGPIPE) _exit(15);
    termios after{};
    if (tcgetattr(slave, &after) != 0) _exit(16);
    _exit(sameSettings(before, after) ? 0 : 1);
}

TEST(TerminalReturn, SettingsAreBackBeforeTheScreenTextMeetsAClosedPipe) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(endIntoAClosedPipe(), testing::ExitedWithCode(0), "");
}

// Keys and screen on a pseudo-terminal whose other side then closes, as
// when a terminal window is closed; the terminal is not the process's
// controlling one, so no signal comes from the system.
[[noreturn]] void readAfterHangup(bool hangupIgnored) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(10);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    if (slave < 0) _exit(11);
    dup2(slave, 0);
    dup2(slave, 1);
    signal(SIGHUP, hangupIgnored ? SIG_IGN : SIG_DFL);
    platform::startTerminal();
    close(master);
    const std::uint8_t key = platform::readKey();
    _exit(key == 27 ? 0 : 1);  // only reached when the hangup is ignored
}

TEST(TerminalReturn, AHangupEndsTheProgramAsItsSignalDoes) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(readAfterHangup(false), testing::KilledBySignal(SIGHUP), "");
    // Ignored, as under nohup: the input has ended and reads give Escape.
    EXPECT_EXIT(readAfterHangup(true), testing::ExitedWithCode(0), "");
}

// A parent may start the program with standard descriptors closed. Each
// case closes some and starts the terminal: no descriptor of the program's
// own (here the wake pipe) takes their place, and a closed standard input
// is input that has ended, so a key read gives Escape at once.
[[noreturn]] void startWithClosed(bool input, bool output, bool errors) {
    alarm(5);  // a key read that waits for ever ends by SIGALRM
    const int devNull = open("/dev/null", O_WRONLY);
    if (devNull < 0) _exit(10);
    dup2(devNull, 1);  // the screen text goes nowhere
    close(devNull);
    if (input) close(0);
    if (output) close(1);
    if (errors) close(2);
    platform::startTerminal();
    if (platform::signalWakeDescriptor() <= 2) _exit(1);
    if (input && platform::readKey() != 27) _exit(2);
    _exit(0);
}

TEST(TerminalReturn, ClosedStandardDescriptorsAreNotTakenAndClosedInputHasEnded) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    struct Case {
        bool input, output, errors;
    };
    const Case cases[] = {{true, false, false}, {false, true, false}, {false, false, true}, {true, true, true}};
    for (const Case& c : cases) {
        EXPECT_EXIT(startWithClosed(c.input, c.output, c.errors), testing::ExitedWithCode(0), "")
            << "closed: input " << c.input << ", output " << c.output << ", errors " << c.errors;
    }
}

}  // namespace
