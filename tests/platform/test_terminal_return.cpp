// The terminal's settings come back on the way out even when that way
// ends the process, and a terminal that hangs up ends the program as its
// hangup signal does. Run in fresh processes (threadsafe death tests),
// since the terminal layer only starts outside test mode.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <string>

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

// Whether process is asleep in a write, as read from /proc.
bool blockedInWrite(pid_t process) {
    std::ifstream syscall("/proc/" + std::to_string(process) + "/syscall");
    long number = -1;
    syscall >> number;
    return number == SYS_write;
}

// The give-back is caught half way by SIGTERM: its first write hangs on a
// terminal whose output nobody reads, and the signal is sent then. The
// signal still ends the process, and the terminal must have its settings
// back. Exit 0 when it does.
[[noreturn]] void terminateDuringTheGiveBack() {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(10);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios before{};
    if (slave < 0 || tcgetattr(slave, &before) != 0) _exit(11);
    int ready[2];
    if (pipe(ready) != 0) _exit(12);

    const pid_t program = fork();
    if (program == 0) {
        dup2(slave, 0);
        dup2(slave, 1);
        platform::startTerminal();
        // Fill the terminal's output, so that the next write waits: to the
        // last byte, and again after a pause until nothing more goes in,
        // since the system moves some of it on to the other side a moment
        // after it first refuses.
        fcntl(1, F_SETFL, fcntl(1, F_GETFL) | O_NONBLOCK);
        const char junk[256] = {};
        for (bool tookSome = true; tookSome; usleep(20000)) {
            tookSome = false;
            for (std::size_t size : {sizeof junk, std::size_t{1}}) {
                while (write(1, junk, size) > 0) tookSome = true;
            }
        }
        fcntl(1, F_SETFL, fcntl(1, F_GETFL) & ~O_NONBLOCK);
        if (write(ready[1], "r", 1) != 1) _exit(13);
        platform::giveTerminalBack();
        _exit(14);  // SIGTERM ends it first
    }
    char byte = 0;
    if (program < 0 || read(ready[0], &byte, 1) != 1) _exit(15);
    for (int tries = 0; tries < 500 && !blockedInWrite(program); ++tries) usleep(10000);
    kill(program, SIGTERM);
    // Now the terminal's output is read, so that every write goes through.
    int status = 0;
    for (;;) {
        char drained[4096];
        pollfd readable{master, POLLIN, 0};
        if (poll(&readable, 1, 10) > 0 && read(master, drained, sizeof drained) <= 0) _exit(16);
        const pid_t ended = waitpid(program, &status, WNOHANG);
        if (ended == program) break;
        if (ended < 0) _exit(17);
    }
    if (!WIFSIGNALED(status) || WTERMSIG(status) != SIGTERM) _exit(18);
    termios after{};
    if (tcgetattr(slave, &after) != 0) _exit(19);
    _exit(sameSettings(before, after) ? 0 : 1);
}

TEST(TerminalReturn, ASignalDuringTheGiveBackStillFindsTheSettingsBack) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(terminateDuringTheGiveBack(), testing::ExitedWithCode(0), "");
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

// Ctrl-Z in a program on a pseudo-terminal, in a process group of its own
// as a shell's job: stopped, the terminal has its settings back, its own
// cursor shown, and the cursor stands on a line below the screen; on the
// continue raw mode is back and the next present draws everything. Where
// stops are ignored (no job control) nothing stops. Exit 0 when all holds.
[[noreturn]] void ctrlZ(bool stopsIgnored) {
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) _exit(10);
    const int slave = open(ptsname(master), O_RDWR | O_NOCTTY);
    termios before{};
    if (slave < 0 || tcgetattr(slave, &before) != 0) _exit(11);

    const pid_t program = fork();
    if (program == 0) {
        setpgid(0, 0);
        if (stopsIgnored) signal(SIGTSTP, SIG_IGN);
        dup2(slave, 0);
        dup2(slave, 1);
        platform::startTerminal();
        platform::presentScreen();
        platform::suspendProgram();
        termios now{};
        if (tcgetattr(0, &now) != 0 || (now.c_lflag & ECHO)) _exit(20);  // raw again
        platform::presentScreen();
        platform::giveTerminalBack();
        _exit(0);
    }
    if (program < 0) _exit(12);
    std::string output;
    std::size_t atStop = std::string::npos;
    int status = 0;
    for (;;) {
        char bytes[4096];
        pollfd readable{master, POLLIN, 0};
        if (poll(&readable, 1, 10) > 0) {
            const ssize_t got = read(master, bytes, sizeof bytes);
            if (got <= 0) _exit(13);
            output.append(bytes, static_cast<std::size_t>(got));
            continue;
        }
        const pid_t changed = waitpid(program, &status, WNOHANG | WUNTRACED);
        if (changed < 0) _exit(14);
        if (changed == 0) continue;
        if (WIFSTOPPED(status)) {
            if (stopsIgnored || WSTOPSIG(status) != SIGTSTP) _exit(15);
            // What it wrote before it stopped.
            for (pollfd left{master, POLLIN, 0}; poll(&left, 1, 50) > 0;) {
                const ssize_t got = read(master, bytes, sizeof bytes);
                if (got <= 0) _exit(13);
                output.append(bytes, static_cast<std::size_t>(got));
            }
            termios stopped{};
            if (tcgetattr(slave, &stopped) != 0 || !sameSettings(before, stopped)) _exit(16);
            atStop = output.size();
            const std::size_t shape = output.rfind("\x1b[0 q");
            if (shape == std::string::npos || output.find("\x1b[?25h\x1b[25;1H\r", shape) == std::string::npos) {
                _exit(17);
            }
            kill(program, SIGCONT);
            continue;
        }
        break;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) _exit(18);
    if (stopsIgnored != (atStop == std::string::npos)) _exit(19);
    if (!stopsIgnored && output.find("\x1b[2J", atStop) == std::string::npos) _exit(21);  // drawn whole again
    _exit(0);
}

TEST(TerminalReturn, CtrlZStopsTheJobWithTheTerminalBackAndTheContinueDrawsAll) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ctrlZ(false), testing::ExitedWithCode(0), "");
    EXPECT_EXIT(ctrlZ(true), testing::ExitedWithCode(0), "");
}

}  // namespace
