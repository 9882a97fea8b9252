#include "processes.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <spawn.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

namespace bench {

namespace {

using Clock = std::chrono::steady_clock;

double secondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

// Runs in a forked child and does not return. The char pointers point into argv, which stays alive
// until execvp replaces the process. If that fails, _exit leaves without running the exit handlers
// or flushing the stdio buffers copied from the parent, and 127 becomes the exit code.
[[noreturn]] void execOrDie(const std::vector<std::string>& argv, const Environment& environment) {
    for (const auto& [name, value] : environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    execvp(args[0], args.data());
    _exit(127);
}

// A write to a pipe or terminal may take only part of the bytes, so the loop drops what was
// accepted and offers the rest.
void writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = write(fd, bytes.data(), bytes.size());
        if (n <= 0) return;  // the child went away early: it read what it wanted
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
}

// Reads whatever the terminal has for up to seconds, so the child never
// blocks on a full terminal.
void drainFor(int fd, double seconds) {
    const auto start = Clock::now();
    char buffer[4096];
    for (;;) {
        const double left = seconds - secondsSince(start);
        if (left <= 0) return;
        pollfd p{fd, POLLIN, 0};
        // The cast cuts off fractions of a millisecond, and the added 1 keeps the timeout from
        // becoming 0 and the loop from spinning: 0.0004 s left gives 0 + 1 = 1 ms.
        const int ready = poll(&p, 1, static_cast<int>(left * 1000) + 1);
        if (ready > 0) {
            // End of file or an error means the child's side is closed, so the drain may end
            // before its time is up.
            if (read(fd, buffer, sizeof buffer) <= 0) return;
        }
    }
}

// Processor time of a process in seconds: the scheduler's nanoseconds
// where the kernel keeps them, else the clock ticks of /proc/PID/stat.
double processorSeconds(pid_t pid) {
    std::ifstream schedstat("/proc/" + std::to_string(pid) + "/schedstat");
    double nanoseconds = 0;
    if (schedstat >> nanoseconds) return nanoseconds / 1e9;
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return std::numeric_limits<double>::quiet_NaN();
    // Fields after the command name, which ends at the last ')'.
    std::istringstream fields(line.substr(line.rfind(')') + 2));
    std::string field;
    double utime = 0;
    double stime = 0;
    // Counting starts at 3 because the process id and the command name, fields 1 and 2, were cut
    // off. Fields 14 and 15 are user and system time.
    for (int i = 3; fields >> field; ++i) {
        if (i == 14) utime = std::stod(field);
        if (i == 15) {
            stime = std::stod(field);
            break;
        }
    }
    // Both are in clock ticks: 120 and 30 at 100 ticks a second give 1.5 s.
    return (utime + stime) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace

// Spawned without copying this process's memory map, so that a large
// benchmark process does not slow the start of the child it times.
ProcessRun runProcess(const std::vector<std::string>& argv, const Environment& environment, std::string_view input,
                      const std::string& outputFile) {
    ProcessRun run;
    int toChild[2];
    if (pipe(toChild) != 0) return run;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_addclose(&actions, toChild[0]);
    posix_spawn_file_actions_addclose(&actions, toChild[1]);
    if (outputFile.empty()) {
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    } else {
        posix_spawn_file_actions_addopen(&actions, 1, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    }
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);

    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view variable(*e);
        const std::string_view name = variable.substr(0, variable.find('='));
        bool replaced = false;
        for (const auto& entry : environment) replaced = replaced || entry.first == name;
        if (!replaced) variables.emplace_back(variable);
    }
    for (const auto& [name, value] : environment) variables.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    signal(SIGPIPE, SIG_IGN);
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    close(toChild[0]);
    if (spawned != 0) {
        close(toChild[1]);
        return run;
    }
    writeAll(toChild[1], input);
    close(toChild[1]);
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    run.seconds = secondsSince(start);
    run.processorSeconds = static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    if (WIFEXITED(status)) run.exitCode = WEXITSTATUS(status);
    return run;
}

double peakResidentBytes(const std::vector<std::string>& argv, const Environment& environment, std::string_view input,
                         const std::string& scratchFile) {
    std::vector<std::string> launched{"/proc/self/exe", "--launch", scratchFile};
    launched.insert(launched.end(), argv.begin(), argv.end());
    std::remove(scratchFile.c_str());
    const ProcessRun run = runProcess(launched, environment, input);
    std::ifstream result(scratchFile);
    double kb = 0;
    if (run.exitCode != 0 || !(result >> kb)) return std::numeric_limits<double>::quiet_NaN();
    return kb * 1024.0;
}

int launchAndReportPeak(const std::string& resultFile, const std::vector<std::string>& argv) {
    const pid_t pid = fork();
    if (pid == 0) execOrDie(argv, {});
    int status = 0;
    rusage usage{};
    wait4(pid, &status, 0, &usage);
    // Linux gives ru_maxrss in kB; peakResidentBytes reads this number back and multiplies it by
    // 1024.
    std::ofstream(resultFile) << usage.ru_maxrss << '\n';
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

double ownPeakResidentBytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        // Skips the six characters of the label; stod passes over the blanks and stops before the
        // unit, so "VmHWM:  1234 kB" gives 1234 * 1024 = 1263616 bytes.
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;  // in kB
    }
    return std::numeric_limits<double>::quiet_NaN();
}

std::pair<int, std::string> captureProcess(const std::vector<std::string>& argv) {
    int fromChild[2];
    if (pipe(fromChild) != 0) return {-1, ""};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(fromChild[1], 1);
        close(fromChild[0]);
        close(fromChild[1]);
        execOrDie(argv, {});
    }
    close(fromChild[1]);
    std::string output;
    char buffer[4096];
    for (ssize_t n; (n = read(fromChild[0], buffer, sizeof buffer)) > 0;)
        output.append(buffer, static_cast<std::size_t>(n));
    close(fromChild[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TerminalRun viewerOnTerminal(const std::string& pvtally, const std::string& home) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    // Spawned on the terminal's other end rather than forked, so that the
    // benchmark's own large memory does not slow the start it times.
    const int terminal = posix_openpt(O_RDWR | O_NOCTTY);
    if (terminal < 0 || grantpt(terminal) != 0 || unlockpt(terminal) != 0) {
        if (terminal >= 0) close(terminal);
        return {nan, nan};
    }
    // The size is set before the child starts, so its first query already finds 80 x 25.
    ioctl(terminal, TIOCSWINSZ, &size);
    const std::string other = ptsname(terminal);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Spawn attributes take effect before file actions, so this open happens in the new session
    // and can make the terminal the controlling one.
    posix_spawn_file_actions_addopen(&actions, 0, other.c_str(), O_RDWR, 0);
    posix_spawn_file_actions_adddup2(&actions, 0, 1);
    posix_spawn_file_actions_adddup2(&actions, 0, 2);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);  // the terminal becomes its own
    std::vector<std::string> variables;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string_view variable(*e);
        if (variable.rfind("PARVOLO=", 0) != 0 && variable.rfind("TERM=", 0) != 0) variables.emplace_back(variable);
    }
    variables.push_back("PARVOLO=" + home);
    variables.push_back("TERM=xterm");
    std::vector<char*> envp;
    for (auto& v : variables) envp.push_back(v.data());
    envp.push_back(nullptr);
    char* args[] = {const_cast<char*>(pvtally.c_str()), nullptr};
    const auto start = Clock::now();
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, pvtally.c_str(), &actions, &attributes, args, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0) {
        close(terminal);
        return {nan, nan};
    }

    TerminalRun run{nan, nan};
    std::string seen;
    char buffer[4096];
    for (;;) {
        pollfd p{terminal, POLLIN, 0};
        // The ten seconds apply to each wait for output, not to the whole start.
        if (poll(&p, 1, 10000) <= 0) break;
        const ssize_t n = read(terminal, buffer, sizeof buffer);
        if (n <= 0) break;
        seen.append(buffer, static_cast<std::size_t>(n));
        // Searches all output so far, because the word may be split between two reads.
        if (seen.find("Export") != std::string::npos) {
            run.firstScreenSeconds = secondsSince(start);
            break;
        }
    }
    if (!std::isnan(run.firstScreenSeconds)) {
        writeAll(terminal, "\033\033");
        // Read on until the terminal closes, so the child never blocks on it.
        for (;;) {
            pollfd p{terminal, POLLIN, 0};
            if (poll(&p, 1, 10000) <= 0) break;
            if (read(terminal, buffer, sizeof buffer) <= 0) break;
        }
    }
    int status = 0;
    // A viewer that showed no first screen was sent no Escape, so it is told to end before the
    // blocking wait.
    if (std::isnan(run.firstScreenSeconds)) kill(pid, SIGTERM);
    waitpid(pid, &status, 0);
    // Counted from the same start as the first screen, and left NaN unless the viewer exited with
    // 0.
    if (!std::isnan(run.firstScreenSeconds) && WIFEXITED(status) && WEXITSTATUS(status) == 0)
        run.endSeconds = secondsSince(start);
    close(terminal);
    return run;
}

double idleProcessorSeconds(const std::string& pvtally, const std::string& home, double settleSeconds,
                            double waitSeconds) {
    winsize size{};
    size.ws_col = 80;
    size.ws_row = 25;
    int terminal = -1;
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, &size);
    if (pid < 0) return std::numeric_limits<double>::quiet_NaN();
    if (pid == 0) execOrDie({pvtally}, {{"PARVOLO", home}, {"TERM", "xterm"}});

    drainFor(terminal, settleSeconds);  // the first screen
    writeAll(terminal, "\033OP");       // F1: the export dialog
    drainFor(terminal, settleSeconds);
    const double before = processorSeconds(pid);
    drainFor(terminal, waitSeconds);
    const double after = processorSeconds(pid);

    // Escape closes the dialog, a second one ends the viewer.
    writeAll(terminal, "\033");
    drainFor(terminal, 0.2);
    writeAll(terminal, "\033");
    drainFor(terminal, 0.5);
    int status = 0;
    if (waitpid(pid, &status, WNOHANG) == 0) {
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
    close(terminal);
    return after - before;
}

}  // namespace bench
