#include "platform/terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/presenter.h"
#include "platform/terminal_traits.h"
#include "platform/video.h"

namespace platform {

namespace {

constexpr int inputDescriptor = 0;
constexpr int outputDescriptor = 1;

// Read from signal handlers, so plain flags.
volatile sig_atomic_t started = 0;
volatile sig_atomic_t rawModeSet = 0;
volatile sig_atomic_t givenBack = 0;
volatile sig_atomic_t repaintWanted = 0;
volatile sig_atomic_t interruptArrived = 0;
volatile sig_atomic_t screenTextWritten = 0;
volatile sig_atomic_t screenTextHeld = 0;
volatile sig_atomic_t screenTextLost = 0;  // the failed write's errno; 0 while none failed

int bells = 0;
bool stopsCaught = false;  // SIGTSTP was not ignored at the start: job control

bool inputTty = false;
bool outputTty = false;
// For a stop, and for every end while the screen is in use: the cursor on
// a line of its own below the screen, where the shell's next line goes.
// Formed whenever the height changes, so that a handler only writes it.
char belowScreen[24] = "";
volatile sig_atomic_t endBelowScreen = 0;
volatile sig_atomic_t noticeShown = 0;  // the size notice stands in the screen's place

termios formerSettings{};
termios rawSettings{};
PresentOptions options;
TerminalView view;
std::string pending;
int wakePipe[2] = {-1, -1};

// Every signal whose default action ends the process (but SIGKILL) gives
// the terminal back and then ends it as it would have: these, and the
// real-time signals, whose numbers are known only at run time. The earlier
// action of each is kept to be put back, by signal number.
constexpr int endingSignals[] = {
    SIGTERM,   SIGHUP,  SIGQUIT, SIGSEGV, SIGABRT, SIGBUS,  SIGFPE,    SIGILL,  SIGTRAP, SIGSYS,
    SIGPIPE,   SIGXFSZ, SIGXCPU, SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGIO,
#ifdef SIGSTKFLT
    SIGSTKFLT,
#endif
#ifdef SIGPWR
    SIGPWR,
#endif
};
struct sigaction formerActions[NSIG];
// Built at the start, so that handlers only read them.
sigset_t endingSet;
sigset_t heldSet;
// The signals from outside that holdSignalsFromOutside blocked: one the
// parent left blocked stays so.
sigset_t heldFromOutside;

char plainText[plainTextCapacity];

// Writes everything, through interruptions and a descriptor left
// non-blocking by someone else; false when the output refused it.
// Async-signal-safe.
bool writeAll(int descriptor, const char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(descriptor, data, size);
        if (written > 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd ready{descriptor, POLLOUT, 0};
            ::poll(&ready, 1, 100);
            continue;
        }
        return false;  // the terminal is gone; nothing more can be shown
    }
    return true;
}

void writeText(int descriptor, const char* text) { writeAll(descriptor, text, std::strlen(text)); }

void wake() {
    if (wakePipe[1] < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t ignored = ::write(wakePipe[1], &byte, 1);
}

void readTerminalSize() {
    winsize size{};
    if (::ioctl(outputDescriptor, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0) {
        options.columns = size.ws_col;
        options.rows = size.ws_row;
    } else {
        options.columns = 0;  // unknown: the whole screen is drawn
        options.rows = 0;
    }
}

termios rawFrom(const termios& former) {
    termios raw = former;
    // Every key arrives as typed: Ctrl-C, Ctrl-Z, Ctrl-Y, Ctrl-S and Ctrl-Q too,
    // and Enter as CR.
    raw.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
    raw.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
    raw.c_cflag |= CS8;
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    return raw;
}

// Raised by the instruction itself: held off, they would kill outright.
bool raisedByTheInstruction(int signalNumber) {
    return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE || signalNumber == SIGILL ||
           signalNumber == SIGTRAP || signalNumber == SIGSYS;
}

void buildSignalSets() {
    sigemptyset(&endingSet);
    for (int signalNumber : endingSignals) sigaddset(&endingSet, signalNumber);
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) sigaddset(&endingSet, signalNumber);
    // A signal that lands while a flag and the terminal state it describes
    // change apart (raw but not yet marked so, marked given back but still
    // raw) would find the flag wrong; it waits until both agree.
    heldSet = endingSet;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (raisedByTheInstruction(signalNumber)) sigdelset(&heldSet, signalNumber);
    }
    sigaddset(&heldSet, SIGTSTP);
    sigaddset(&heldSet, SIGCONT);
}

// The ending signals that come from outside the program's own doing.
sigset_t signalsFromOutside() {
    sigset_t fromOutside;
    sigemptyset(&fromOutside);
    for (int signalNumber : endingSignals) {
        if (!raisedByTheInstruction(signalNumber)) sigaddset(&fromOutside, signalNumber);
    }
    for (int signalNumber = SIGRTMIN; signalNumber <= SIGRTMAX; ++signalNumber) sigaddset(&fromOutside, signalNumber);
    sigdelset(&fromOutside, SIGABRT);
    sigdelset(&fromOutside, SIGPIPE);
    sigdelset(&fromOutside, SIGXFSZ);
    sigaddset(&fromOutside, SIGINT);
    return fromOutside;
}

sigset_t holdSignals() {
    sigset_t former;
    ::sigprocmask(SIG_BLOCK, &heldSet, &former);
    return former;
}

void releaseSignals(const sigset_t& former) { ::sigprocmask(SIG_SETMASK, &former, nullptr); }

void enterRawMode() {
    if (!inputTty) return;
    const sigset_t former = holdSignals();
    if (::tcsetattr(inputDescriptor, TCSANOW, &rawSettings) == 0) rawModeSet = 1;
    releaseSignals(former);
}

void leaveRawMode() {
    if (!rawModeSet) return;
    // Keys typed but not read go with the raw mode, so that no half-read
    // sequence reaches the shell.
    ::tcsetattr(inputDescriptor, TCSAFLUSH, &formerSettings);
    ::tcflush(inputDescriptor, TCIFLUSH);
    rawModeSet = 0;
}

// The terminal's own look back: plain renditions, its cursor shape, and for
// a stop or a fatal signal a visible cursor.
void restoreLook(bool showCursor) {
    if (!outputTty) return;
    writeText(outputDescriptor, "\x1b[0m");
    writeText(outputDescriptor, defaultCursorShapeSequence(options.linuxConsole));
    if (showCursor) writeText(outputDescriptor, "\x1b[?25h");
}

void restoreTerminal(bool showCursor) {
    if (!started) return;
    const sigset_t former = holdSignals();
    if (!givenBack) {
        givenBack = 1;
        if (outputTty) {
            restoreLook(showCursor);
            if (noticeShown) {
                writeText(outputDescriptor, "\x1b[2J\x1b[H");  // the size notice goes with the program
            } else if (endBelowScreen) {
                writeText(outputDescriptor, belowScreen);
            }
        }
        leaveRawMode();
    }
    releaseSignals(former);
    // The settings are back before this write: a reader of the screen text
    // that has gone away ends the process at it (SIGPIPE), terminal and all.
    if (!outputTty && !screenTextWritten && !screenTextHeld) {
        screenTextWritten = 1;
        const std::size_t length =
            plainTextOf(videoMemory(colourSegment), screenRows(), options.utf8, plainText, sizeof plainText);
        // Past a file-size limit the write fails (EFBIG) instead of the
        // signal ending the process: the end tells it as a failed write.
        struct sigaction quiet {
        }, sizeAction{};
        quiet.sa_handler = SIG_IGN;
        ::sigaction(SIGXFSZ, &quiet, &sizeAction);
        errno = 0;
        if (!writeAll(outputDescriptor, plainText, length)) screenTextLost = errno != 0 ? errno : EIO;
        ::sigaction(SIGXFSZ, &sizeAction, nullptr);
    }
}

// A fault comes back by itself when its handler returns: the instruction
// runs again.
bool isFault(int signalNumber) {
    return signalNumber == SIGSEGV || signalNumber == SIGBUS || signalNumber == SIGFPE || signalNumber == SIGILL;
}

EndingSignalHook endingSignalHook = nullptr;

void onEndingSignal(int signalNumber, siginfo_t* info, void*) {
    const int savedErrno = errno;
    restoreTerminal(true);
    if (endingSignalHook != nullptr) endingSignalHook();
    ::sigaction(signalNumber, &formerActions[signalNumber], nullptr);
    // Any signal but a fault the processor raised is sent again, now to its
    // former action.
    if (!isFault(signalNumber) || info == nullptr || info->si_code <= 0) (void)::raise(signalNumber);
    errno = savedErrno;
}

void onInterrupt(int) {
    const int savedErrno = errno;
    interruptArrived = 1;
    wake();
    errno = savedErrno;
}

void onResize(int) {
    const int savedErrno = errno;
    repaintWanted = 1;
    wake();
    errno = savedErrno;
}

void installHandler(int signalNumber, void (*handler)(int));

void onStop(int) {
    const int savedErrno = errno;
    const bool active = started && !givenBack;
    if (active) {
        restoreLook(true);
        if (outputTty) writeText(outputDescriptor, belowScreen);
        leaveRawMode();
    }
    // Stop now, as the signal would have, with the terminal as it was.
    (void)::signal(SIGTSTP, SIG_DFL);
    sigset_t stopOnly;
    sigemptyset(&stopOnly);
    sigaddset(&stopOnly, SIGTSTP);
    (void)::raise(SIGTSTP);
    ::sigprocmask(SIG_UNBLOCK, &stopOnly, nullptr);
    // Continued.
    installHandler(SIGTSTP, onStop);
    if (active) {
        enterRawMode();
        repaintWanted = 1;
        wake();
    }
    errno = savedErrno;
}

void onContinue(int) {
    const int savedErrno = errno;
    if (started && !givenBack) {
        enterRawMode();
        repaintWanted = 1;
        wake();
    }
    errno = savedErrno;
}

bool ignoredNow(int signalNumber) {
    struct sigaction current {};
    return ::sigaction(signalNumber, nullptr, &current) == 0 && !(current.sa_flags & SA_SIGINFO) &&
           current.sa_handler == SIG_IGN;
}

void installHandler(int signalNumber, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;  // file reads and writes elsewhere go on undisturbed
    ::sigaction(signalNumber, &action, nullptr);
}

// Once only: a second install would take the first for the former action.
bool endingSignalsCaught = false;

// With interruptToo (no terminal, so no Ctrl-Break to read) SIGINT ends the
// process through the same handler.
void catchEndingSignals(bool interruptToo) {
    if (endingSignalsCaught) return;
    endingSignalsCaught = true;
    buildSignalSets();
    struct sigaction ending {};
    ending.sa_sigaction = onEndingSignal;
    ending.sa_mask = endingSet;
    ending.sa_flags = SA_SIGINFO | SA_RESTART;
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        const bool caught = sigismember(&endingSet, signalNumber) || (interruptToo && signalNumber == SIGINT);
        // A signal the parent set to be ignored (nohup) stays ignored.
        if (!caught || ignoredNow(signalNumber)) continue;
        ::sigaction(signalNumber, &ending, &formerActions[signalNumber]);
    }
}

void installHandlers() {
    catchEndingSignals(false);
    if (!ignoredNow(SIGINT)) installHandler(SIGINT, onInterrupt);
    stopsCaught = !ignoredNow(SIGTSTP);
    if (stopsCaught) installHandler(SIGTSTP, onStop);
    installHandler(SIGWINCH, onResize);
    installHandler(SIGCONT, onContinue);
}

// A standard descriptor the parent left closed would go to the next file
// opened (the wake pipe, a history file) and be taken for input or output.
// Each gets /dev/null for reading: input there has ended, and output there
// fails as on the closed descriptor.
void claimStandardDescriptors() {
    for (int descriptor = 0; descriptor <= 2; ++descriptor) {
        if (::fcntl(descriptor, F_GETFD) != -1 || errno != EBADF) continue;
        const int opened = ::open("/dev/null", O_RDONLY);  // the lowest free: descriptor itself
        if (opened > descriptor) {
            ::dup2(opened, descriptor);
            ::close(opened);
        }
    }
}

void openWakePipe() {
    if (::pipe(wakePipe) != 0) {
        wakePipe[0] = wakePipe[1] = -1;
        return;
    }
    for (int descriptor : wakePipe) {
        ::fcntl(descriptor, F_SETFL, ::fcntl(descriptor, F_GETFL) | O_NONBLOCK);
        ::fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    }
}

void formBelowScreen() {
    const sigset_t former = holdSignals();
    (void)std::snprintf(belowScreen, sizeof belowScreen, "\x1b[%d;1H\r\n", screenRows());
    releaseSignals(former);
}

// The screen's height for the terminal's: its own, within the bounds; a
// terminal too small for any screen, or of unknown size, keeps the height
// the screen has.
int screenRowsFor(int terminalRows) {
    if (terminalRows < fewestScreenRows) return screenRows();
    return terminalRows > mostScreenRows ? mostScreenRows : terminalRows;
}

ScreenHeightHook screenHeightHook = nullptr;
bool followingHeight = false;

void takeScreenRows(int toRows) {
    setScreenRows(toRows);
    if (cursorRow() > toRows) setCursorPosition(cursorColumn(), toRows);
}

// A resize: the screen takes the terminal's new height before it is
// presented, laid out again by whoever plugged in for it.
void followTerminalSize() {
    if (repaintWanted) {
        repaintWanted = 0;
        readTerminalSize();
        view.known = false;
    }
    const int wanted = screenRowsFor(options.rows);
    if (wanted == screenRows() || followingHeight) return;
    followingHeight = true;
    const int from = screenRows();
    if (screenHeightHook != nullptr) {
        screenHeightHook(from, wanted);
    } else {
        takeScreenRows(wanted);
    }
    followingHeight = false;
    formBelowScreen();
}

void present(bool bell) {
    if (!started || givenBack || !outputTty) return;
    if (repaintWanted) {
        repaintWanted = 0;
        readTerminalSize();
        view.known = false;
    }
    options.screenRows = screenRows();
    pending.clear();
    const CursorView cursor = cursorViewOf(cursorColumn(), cursorRow(), biosCursorType());
    presentChanges(view, videoMemory(colourSegment), cursor, options, pending);
    if (bell) pending.push_back('\a');
    writeAll(outputDescriptor, pending.data(), pending.size());
    noticeShown = view.noticeColumns != 0;
}

}  // namespace

void setEndingSignalHook(EndingSignalHook hook) {
    endingSignalHook = hook;
    catchEndingSignals(!started);
}

void startTerminal() {
    if (started) return;
    claimStandardDescriptors();
    inputTty = ::isatty(inputDescriptor) == 1;
    outputTty = ::isatty(outputDescriptor) == 1;

    const TerminalEnvironment environment = currentEnvironment();
    const TerminalTraits traits = traitsFor(environment, terminfoColoursFor(environment));
    setVideoMode(traits.colour ? 3 : 7);
    options.utf8 = traits.utf8;
    options.colour = traits.colour;
    options.brightColours = traits.brightColours;
    options.linuxConsole = traits.linuxConsole;
    readTerminalSize();
    view = TerminalView{};
    pending.reserve(1 << 15);

    if (inputTty && ::tcgetattr(inputDescriptor, &formerSettings) == 0) {
        rawSettings = rawFrom(formerSettings);
    } else {
        inputTty = false;
    }
    openWakePipe();
    givenBack = 0;
    screenTextWritten = 0;
    started = 1;
    installHandlers();
    setScreenRows(screenRowsFor(options.rows));
    formBelowScreen();
    enterRawMode();
}

void presentScreen() {
    if (started && !givenBack && outputTty) followTerminalSize();
    present(false);
}

void setScreenHeightHook(ScreenHeightHook hook) { screenHeightHook = hook; }

void setEndBelowScreen(bool below) { endBelowScreen = below ? 1 : 0; }

void ringBell() {
    ++bells;
    present(true);
}

int bellCount() { return bells; }

void resetBellCount() { bells = 0; }

void giveTerminalBack() { restoreTerminal(false); }

void withholdScreenText() { screenTextWritten = 1; }

int screenTextWriteError() { return screenTextLost; }

void holdScreenText() { screenTextHeld = 1; }

void releaseScreenText() { screenTextHeld = 0; }

void holdSignalsFromOutside() {
    const sigset_t fromOutside = signalsFromOutside();
    sigset_t former;
    ::sigprocmask(SIG_BLOCK, &fromOutside, &former);
    sigemptyset(&heldFromOutside);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) {
        if (sigismember(&fromOutside, signalNumber) == 1 && sigismember(&former, signalNumber) == 0) {
            sigaddset(&heldFromOutside, signalNumber);
        }
    }
}

void releaseSignalsFromOutside() {
    ::sigprocmask(SIG_UNBLOCK, &heldFromOutside, nullptr);
    sigemptyset(&heldFromOutside);
}

bool terminalActive() { return started && !givenBack && (inputTty || outputTty); }

void suspendProgram() {
    if (!started || givenBack || !inputTty || !stopsCaught) return;
    // The whole job, as the terminal's own Ctrl-Z stops it: a parent that
    // waits for the program (a script around it) stops too, and the shell
    // gets its prompt back. The handler gives the terminal back first.
    ::kill(0, SIGTSTP);
}

bool screenHiddenBySize() {
    if (!started || givenBack || !outputTty) return false;
    if (repaintWanted) readTerminalSize();  // a resize not yet presented counts already
    PresentOptions atTheNewHeight = options;
    atTheNewHeight.screenRows = screenRowsFor(options.rows);
    return !screenFits(atTheNewHeight);
}

bool keysFromInput() { return started; }

bool inputIsTerminal() { return inputTty; }

bool inputIsUtf8() { return options.utf8; }

int signalWakeDescriptor() { return wakePipe[0]; }

void clearSignalWakes() {
    if (wakePipe[0] < 0) return;
    char bytes[64];
    while (::read(wakePipe[0], bytes, sizeof bytes) > 0) {
    }
}

bool takeInterruptSignal() {
    if (!interruptArrived) return false;
    interruptArrived = 0;
    return true;
}

}  // namespace platform
