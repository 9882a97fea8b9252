#include "platform/standard_output.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace platform {

namespace {

constexpr int outputDescriptor = 1;
// As cat ends where SIGPIPE is ignored.
constexpr int closedPipeExitCode = failureExitCode;

// 64 KB: a pipe's whole buffer per write.
char buffer[64 * 1024];
std::size_t used = 0;
bool capturing = false;
std::string captured;
bool holding = false;
std::string held;

void handOver(const char* data, std::size_t size) {
    if (capturing) {
        captured.append(data, size);
        return;
    }
    if (holding) {
        held.append(data, size);
        return;
    }
    while (size > 0) {
        // A closed pipe ends the run by its signal, as it ends a tool; a
        // file-size limit is a failed write, told as the error stop.
        const std::ptrdiff_t written = writeHoldingSignals(outputDescriptor, data, size, false);
        if (written >= 0) {
            data += written;
            size -= static_cast<std::size_t>(written);
            continue;
        }
        if (errno == EINTR) continue;
        const int error = errno;
        if (error == EPIPE) {
            writeDiagnostic(std::string("write error: ") + std::strerror(error));
            endProgram(closedPipeExitCode);
        }
        errorStop(errorNumberFor(error, true), std::string(standardOutputName) + ": " + std::strerror(error));
    }
}

bool streamsHeld = false;

struct ExpectedInput {
    char directory[PATH_MAX];
    char name[16];
    char what[32];
};
ExpectedInput expectedInputs[4];
std::size_t expectedCount = 0;

bool isPlainFile(int descriptor) {
    struct stat info {};
    return ::fstat(descriptor, &info) == 0 && S_ISREG(info.st_mode);
}

bool sameFile(const struct stat& one, const struct stat& other) {
    return one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// Whether the expected input's directory holds stream by its name in any
// case, or as written where the directory cannot be read. Without memory
// of the heap.
bool holdsAsInput(const ExpectedInput& input, const struct stat& stream) {
    const char* directory = input.directory[0] != '\0' ? input.directory : ".";
    struct stat info {};
    const int fd = ::open(directory, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        char path[PATH_MAX + sizeof input.name + 1];
        (void)std::snprintf(path, sizeof path, "%s/%s", directory, input.name);
        return ::stat(path, &info) == 0 && sameFile(info, stream);
    }
    bool found = ::fstatat(fd, input.name, &info, 0) == 0 && sameFile(info, stream);
    alignas(dirent64) char entries[8192];
    while (!found) {
        const ssize_t got = ::getdents64(fd, entries, sizeof entries);
        if (got <= 0) break;
        for (ssize_t at = 0; at < got && !found;) {
            dirent64 entry{};
            std::memcpy(&entry, entries + at, std::min(sizeof entry, static_cast<std::size_t>(got - at)));
            found = ::strcasecmp(entry.d_name, input.name) == 0 && ::fstatat(fd, entry.d_name, &info, 0) == 0 &&
                    sameFile(info, stream);
            at += entry.d_reclen;
        }
    }
    ::close(fd);
    return found;
}

// What the expected input is that descriptor writes; nothing for any
// other file, one open only for reading, a pipe or a terminal.
const char* expectedInputAt(int descriptor) {
    if (descriptor == outputDescriptor && capturing) return nullptr;
    const int flags = ::fcntl(descriptor, F_GETFL);
    struct stat stream {};
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY || ::fstat(descriptor, &stream) != 0 || !S_ISREG(stream.st_mode)) {
        return nullptr;
    }
    for (std::size_t i = 0; i < expectedCount; ++i) {
        if (holdsAsInput(expectedInputs[i], stream)) return expectedInputs[i].what;
    }
    return nullptr;
}

// The hold's end: errorIsInput where standard error leads to an input,
// outputInput what standard output leads to, or nothing.
bool settleAs(bool errorIsInput, const char* outputInput) {
    const bool wasHeld = streamsHeld;
    streamsHeld = false;
    setHeldStreamsHook(nullptr);
    if (errorIsInput) {
        withholdDiagnostics();
        withholdScreenText();
        releaseStandardOutput(false);
    } else if (outputInput != nullptr) {
        // The viewer's screen ends as text there when its keys come from
        // no terminal.
        withholdScreenText();
        releaseStandardOutput(false);
        releaseDiagnostics(true);
        char refusal[128];
        (void)std::snprintf(refusal, sizeof refusal, "cannot write %.*s: it is %s",
                            static_cast<int>(standardOutputName.size()), standardOutputName.data(), outputInput);
        writeDiagnostic(refusal);
    } else if (wasHeld) {
        releaseDiagnostics(true);
        releaseScreenText();
        releaseStandardOutput(true);
    }
    if (wasHeld) releaseSignalsFromOutside();
    return errorIsInput || outputInput != nullptr;
}

// An end before the inputs were open.
bool settleAtEnd() { return settleAs(expectedInputAt(STDERR_FILENO) != nullptr, expectedInputAt(outputDescriptor)); }

void copyInto(char* room, std::size_t size, std::string_view text) {
    const std::size_t length = std::min(text.size(), size - 1);
    std::memcpy(room, text.data(), length);
    room[length] = '\0';
}

}  // namespace

bool holdStandardStreams() {
    const bool output = isPlainFile(outputDescriptor);
    const bool error = isPlainFile(STDERR_FILENO);
    if (!output && !error) return false;
    streamsHeld = true;
    holdSignalsFromOutside();
    if (output) {
        holdStandardOutput();
        holdScreenText();
    }
    if (error) holdDiagnostics();
    setHeldStreamsHook(&settleAtEnd);
    return true;
}

void expectInput(std::string_view directory, std::string_view name, std::string_view what) {
    // A longer path or name could not be opened: nothing is found there.
    if (expectedCount == std::size(expectedInputs) || directory.size() >= PATH_MAX ||
        name.size() >= sizeof expectedInputs[0].name) {
        return;
    }
    ExpectedInput& input = expectedInputs[expectedCount++];
    copyInto(input.directory, sizeof input.directory, directory);
    copyInto(input.name, sizeof input.name, name);
    copyInto(input.what, sizeof input.what, what);
}

void forgetExpectedInputs() { expectedCount = 0; }

bool settleStandardStreams(const KeptFiles& inputs, bool outputUsed) {
    const KeptFile* output = outputUsed ? standardOutputKeptFile(inputs) : nullptr;
    return settleAs(standardErrorKeptFile(inputs) != nullptr, output != nullptr ? output->what.c_str() : nullptr);
}

void writeStandardOutput(std::string_view bytes) {
    // The waiting bytes go first, which keeps the order even when a piece larger than the buffer
    // bypasses it below.
    if (used + bytes.size() > sizeof buffer) flushStandardOutput();
    if (bytes.size() > sizeof buffer) {
        handOver(bytes.data(), bytes.size());
        return;
    }
    // An empty view may hold a null pointer, which memcpy must not get even for zero bytes.
    if (bytes.empty()) return;
    std::memcpy(buffer + used, bytes.data(), bytes.size());
    used += bytes.size();
}

void writeStandardOutputLine(std::string_view line, std::string_view end) {
    if (used + line.size() + end.size() > sizeof buffer) {
        writeStandardOutput(line);
        writeStandardOutput(end);
        return;
    }
    std::memcpy(buffer + used, line.data(), line.size());
    used += line.size();
    for (const char c : end) buffer[used++] = c;
}

const KeptFile* standardOutputKeptFile(const KeptFiles& kept) {
    if (capturing) return nullptr;
    return keptFileAtDescriptor(outputDescriptor, kept);
}

void flushStandardOutput() {
    // Emptied first: the error stop that a refusal leads to must not try
    // the same bytes again.
    const std::size_t size = used;
    used = 0;
    handOver(buffer, size);
}

void holdStandardOutput() { holding = true; }

void releaseStandardOutput(bool writeKept) {
    holding = false;
    // Taken first: a refusal on the way ends the run, which must not try
    // the same bytes again.
    const std::string kept = std::move(held);
    held.clear();
    if (writeKept) handOver(kept.data(), kept.size());
}

void captureStandardOutputForTesting(bool capture) {
    capturing = capture;
    captured.clear();
    used = 0;
}

// Shows flushed bytes only; the view holds until the next flush or capture call changes the
// string.
std::string_view capturedStandardOutput() { return captured; }

}  // namespace platform
