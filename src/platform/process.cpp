#include "platform/process.h"

#include <signal.h>
#include <sys/resource.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <new>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/keyboard.h"
#include "platform/terminal.h"
#include "platform/terminal_traits.h"
#include "platform/video.h"

namespace platform {

namespace {

bool testMode = false;
std::vector<std::string> params;
ErrorLineWriter errorLineWriter = nullptr;
bool testOutputIsTerminal = true;
bool testInputIsTerminal = false;
std::vector<std::string> diagnosticsAtEnd;
bool failedBeforeEnd = false;
bool diagnosticsWithheld = false;
bool diagnosticsHeld = false;
HeldStreamsHook heldStreamsHook = nullptr;

std::optional<std::size_t> freeBlockOverride;
std::size_t measuredFreeBlock = 0;
unsigned requestsSinceMeasure = 0;

// What the system must keep for itself, so that the program can always
// finish its work and give the terminal back.
constexpr std::size_t memoryReserve = 16u << 20;
// Measuring opens and reads /proc, some ten microseconds; 16,384 requests
// between readings keep it off the cost of a line (a list of a million
// lines reads it 61 times), and what as many lines take between two
// readings, under 1.5 MB even as whole texts, stays far below the reserve.
constexpr unsigned requestsPerMeasure = 16384;

// An error stop's line: the number, the description and what failed, a
// name as long as the console's width allows.
constexpr std::size_t errorLineCapacity = 512;

// The end of a run needs a little memory of its own: the exception that
// reports the shortage, the error stop, the ProgramEnd. A block taken before
// main is given back by the error stop for a shortage, so that the end finds
// it; requests refused before that (the line store's, which only drop their
// line) leave it alone. A run that started with too little even for the
// block has a handler instead: its first shortage is the error stop at once,
// and an exit in place of the ProgramEnd.
constexpr std::size_t endReserveBytes = 16u << 10;
void* endReserve = std::malloc(endReserveBytes);
bool endingWithoutMemory = false;

void onShortageWithoutReserve() {
    if (endingWithoutMemory) {
        std::set_new_handler(nullptr);  // the end itself asked for more: the library's own failure
        return;
    }
    endingWithoutMemory = true;
    errorStop(errorOutOfMemory, "out of memory");
}

[[maybe_unused]] const bool shortageHandled =
    endReserve != nullptr || (std::set_new_handler(onShortageWithoutReserve), true);

const char* errorDescription(int errorNumber) {
    switch (errorNumber) {
        case errorFileNotFound: return "file not found";
        case errorPathNotFound: return "path not found";
        case errorTooManyOpenFiles: return "too many open files";
        case errorAccessDenied: return "file access denied";
        case errorDiskRead: return "disk read error";
        case errorDiskWrite: return "disk write error";
        case errorFileNotOpen: return "file not open";
        case errorOutOfMemory: return "heap overflow error";
        case errorFloatingOverflow: return "floating point overflow";
        default: return "error";
    }
}

std::size_t availableMemory() {
    std::size_t available = SIZE_MAX;
    std::ifstream meminfo("/proc/meminfo");
    std::string key;
    std::size_t kilobytes = 0;
    while (meminfo >> key >> kilobytes) {
        if (key == "MemAvailable:") {
            available = kilobytes * 1024;
            break;
        }
        meminfo.ignore(256, '\n');
    }
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        std::size_t pages = 0;
        std::ifstream statm("/proc/self/statm");
        statm >> pages;
        std::size_t used = pages * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        std::size_t left = limit.rlim_cur > used ? limit.rlim_cur - used : 0;
        if (left < available) available = left;
    }
    return available > memoryReserve ? available - memoryReserve : 0;
}

// The program's texts are in the code page; whoever reads standard error
// reads the locale's encoding. ASCII, as every line of a stop for want of
// memory is, goes out as it is and needs no memory.
void writeTextDiagnostic(std::string_view text) {
    for (const char c : text) {
        if (static_cast<unsigned char>(c) >= 128) {
            writeDiagnostic(toLocaleEncoding(text));
            return;
        }
    }
    writeDiagnostic(text);
}

// The one way out. A reason is also written to standard error, after the
// terminal is back, when the screen goes to a file or pipe that no person
// reads.
[[noreturn]] void finishProgram(int exitCode, std::string_view reason, bool reasonInLocale = false) {
    // Taken first: a stream settled on the way ends the run, and that end
    // must not settle it again.
    if (const HeldStreamsHook settle = heldStreamsHook) {
        heldStreamsHook = nullptr;
        if (settle()) exitCode = failureExitCode;
    }
    // Without a started terminal (test mode) these touch nothing.
    presentScreen();
    giveTerminalBack();
    for (const std::string& kept : diagnosticsAtEnd) writeDiagnostic(kept);
    diagnosticsAtEnd.clear();
    if (exitCode == 0 && failedBeforeEnd) exitCode = failureExitCode;
    failedBeforeEnd = false;
    if (!reason.empty() && !standardOutputIsTerminal()) {
        if (reasonInLocale) {
            writeDiagnostic(reason);
        } else {
            writeTextDiagnostic(reason);
        }
    }
    // The console's last output is part of the run: a run whose screen
    // could not be written did not end well.
    if (const int error = screenTextWriteError(); exitCode == 0 && error != 0) {
        writeDiagnostic("Error " + std::to_string(errorDiskWrite) + ": " + errorDescription(errorDiskWrite) + " (" +
                        std::string(standardOutputName) + ": " + std::strerror(error) + ")");
        exitCode = errorDiskWrite;
    }
    if (endingWithoutMemory) std::exit(exitCode);  // no memory to throw with
    throw ProgramEnd{exitCode};
}

}  // namespace

void endProgram(int exitCode) { finishProgram(exitCode, {}); }

void stopProgram(std::string_view message) { finishProgram(failureExitCode, message); }

void stopProgramSaying(std::string_view diagnostic) { finishProgram(failureExitCode, diagnostic, true); }

void setErrorLineWriter(ErrorLineWriter writer) { errorLineWriter = writer; }

bool screenShown() { return errorLineWriter != nullptr; }

void errorStop(int errorNumber, std::string_view what) {
    if (errorNumber == errorOutOfMemory) {
        std::free(endReserve);
        endReserve = nullptr;
    }
    // Formed in place: the stop for a shortage of memory needs none.
    char line[errorLineCapacity];
    int length = what.empty()
                     ? std::snprintf(line, sizeof line, "Error %d: %s", errorNumber, errorDescription(errorNumber))
                     : std::snprintf(line, sizeof line, "Error %d: %s (%.*s)", errorNumber,
                                     errorDescription(errorNumber), static_cast<int>(what.size()), what.data());
    if (length < 0) length = 0;
    if (length >= static_cast<int>(sizeof line)) length = sizeof line - 1;
    const std::string_view text(line, static_cast<std::size_t>(length));
    if (!screenShown()) {
        writeTextDiagnostic(text);
        endProgram(errorNumber);
    }
    errorLineWriter(text);
    finishProgram(errorNumber, text);
}

void withholdDiagnostics() {
    diagnosticsWithheld = true;
    releaseDiagnostics(false);
}

namespace {

// In one write, so that lines of processes sharing the stream stay whole.
// A reader that has gone away, or a file past its size limit, gets
// nothing, and the run goes on to give the terminal back.
void sendToStandardError(iovec* parts, int count) {
    struct sigaction quiet {
    }, formerPipe{}, formerSize{};
    quiet.sa_handler = SIG_IGN;
    ::sigaction(SIGPIPE, &quiet, &formerPipe);
    ::sigaction(SIGXFSZ, &quiet, &formerSize);
    ssize_t written;
    do {
        written = ::writev(STDERR_FILENO, parts, count);
    } while (written < 0 && errno == EINTR);
    ::sigaction(SIGXFSZ, &formerSize, nullptr);
    ::sigaction(SIGPIPE, &formerPipe, nullptr);
}

// Held diagnostics as they will go out, one after the other, with where
// each ends. Room of their own: the stop for a shortage of memory is held
// too and has none to ask for. The few lines of a run's start fit many
// times over; one past the room is lost.
char heldBytes[16 * 1024];
std::size_t heldBytesUsed = 0;
std::size_t heldEnds[64];
std::size_t heldCount = 0;

void holdDiagnostic(const iovec* parts, int count) {
    std::size_t size = 0;
    for (int i = 0; i < count; ++i) size += parts[i].iov_len;
    if (heldCount == std::size(heldEnds) || size > sizeof heldBytes - heldBytesUsed) return;
    for (int i = 0; i < count; ++i) {
        if (parts[i].iov_len == 0) continue;  // an empty view may have no place at all
        std::memcpy(heldBytes + heldBytesUsed, parts[i].iov_base, parts[i].iov_len);
        heldBytesUsed += parts[i].iov_len;
    }
    heldEnds[heldCount++] = heldBytesUsed;
}

}  // namespace

void writeDiagnostic(std::string_view message, std::string_view nextLine) {
    if (diagnosticsWithheld) return;
    // A byte a terminal would act on, or that is no text where it is read,
    // goes out escaped: a message carries names and values of any bytes.
    // Checked without memory first: the stop for a shortage of memory has
    // none, and its lines are plain ASCII.
    const bool utf8 = localeIsUtf8(currentEnvironment());
    std::string escapedMessage, escapedNextLine;
    if (needsEscapeForMessage(message, utf8)) message = escapedMessage = escapedForMessage(message, utf8);
    if (needsEscapeForMessage(nextLine, utf8)) nextLine = escapedNextLine = escapedForMessage(nextLine, utf8);
    // Not formed in memory.
    char prefix[] = "pvtally: ";
    char lineEnd[] = "\n";
    iovec parts[] = {{prefix, sizeof prefix - 1},
                     {const_cast<char*>(message.data()), message.size()},
                     {lineEnd, sizeof lineEnd - 1},
                     {const_cast<char*>(nextLine.data()), nextLine.size()},
                     {lineEnd, nextLine.empty() ? 0 : sizeof lineEnd - 1}};
    constexpr int partCount = sizeof parts / sizeof parts[0];
    if (diagnosticsHeld) {
        holdDiagnostic(parts, partCount);
        return;
    }
    sendToStandardError(parts, partCount);
}

void holdDiagnostics() { diagnosticsHeld = true; }

void releaseDiagnostics(bool writeHeld) {
    diagnosticsHeld = false;
    std::size_t start = 0;
    for (std::size_t i = 0; writeHeld && i < heldCount; ++i) {
        iovec line{heldBytes + start, heldEnds[i] - start};
        sendToStandardError(&line, 1);
        start = heldEnds[i];
    }
    heldBytesUsed = 0;
    heldCount = 0;
}

void setHeldStreamsHook(HeldStreamsHook hook) { heldStreamsHook = hook; }

// Kept in the locale's bytes, as they will be written.
void writeDiagnosticAtEnd(std::string_view message) { diagnosticsAtEnd.push_back(toLocaleEncoding(message)); }

void writeLocaleDiagnosticAtEnd(std::string_view message) { diagnosticsAtEnd.emplace_back(message); }

void writeFailureAtEnd(std::string_view message) {
    const std::string kept = toLocaleEncoding(message);
    if (std::find(diagnosticsAtEnd.begin(), diagnosticsAtEnd.end(), kept) == diagnosticsAtEnd.end())
        diagnosticsAtEnd.push_back(kept);
    failedBeforeEnd = true;
}

bool standardOutputIsTerminal() {
    if (testMode) return testOutputIsTerminal;
    return ::isatty(STDOUT_FILENO) == 1;
}

void setStandardOutputIsTerminalForTesting(bool isTerminal) { testOutputIsTerminal = isTerminal; }

bool standardInputIsTerminal() {
    if (testMode) return testInputIsTerminal;
    return ::isatty(STDIN_FILENO) == 1;
}

void setStandardInputIsTerminalForTesting(bool isTerminal) { testInputIsTerminal = isTerminal; }

void setCommandLine(int argc, const char* const* argv) {
    params.clear();
    for (int i = 1; i < argc; ++i) {
        std::string word;
        for (const char* p = argv[i]; *p; ++p) {
            if (static_cast<unsigned char>(*p) <= 32) {
                if (!word.empty()) params.push_back(word);
                word.clear();
            } else {
                word += *p;
            }
        }
        if (!word.empty()) params.push_back(word);
    }
}

int paramCount() { return static_cast<int>(params.size()); }

std::string paramStr(int index) {
    if (index < 1 || index > paramCount()) return {};
    return fromLocaleEncoding(params[static_cast<std::size_t>(index - 1)]);
}

std::string paramBytes(int index) {
    if (index < 1 || index > paramCount()) return {};
    return params[static_cast<std::size_t>(index - 1)];
}

std::optional<std::string> environmentValue(const char* name) {
    std::optional<std::string> value = environmentBytes(name);
    if (value) value = fromLocaleEncoding(*value);
    return value;
}

std::optional<std::string> environmentBytes(const char* name) {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
}

std::size_t largestFreeBlock(std::size_t requests) {
    if (freeBlockOverride) return *freeBlockOverride;
    if (requestsSinceMeasure == 0) measuredFreeBlock = availableMemory();
    requestsSinceMeasure = requests >= requestsPerMeasure - requestsSinceMeasure
                               ? 0
                               : static_cast<unsigned>(requestsSinceMeasure + requests);
    return measuredFreeBlock;
}

void setLargestFreeBlockForTesting(std::optional<std::size_t> bytes) { freeBlockOverride = bytes; }

void startTestMode() {
    testMode = true;
    resetVideo();
    resetBellCount();
    resetKeyboard();
    testOutputIsTerminal = true;
    testInputIsTerminal = false;
    diagnosticsAtEnd.clear();
    failedBeforeEnd = false;
    diagnosticsWithheld = false;
    releaseDiagnostics(false);
    heldStreamsHook = nullptr;
    freeBlockOverride.reset();
    requestsSinceMeasure = 0;
}

bool inTestMode() { return testMode; }

}  // namespace platform
