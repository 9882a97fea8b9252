#include "platform/standard_output.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/dos_files.h"
#include "platform/process.h"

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

void handOver(const char* data, std::size_t size) {
    if (capturing) {
        captured.append(data, size);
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

}  // namespace

void writeStandardOutput(std::string_view bytes) {
    if (used + bytes.size() > sizeof buffer) flushStandardOutput();
    if (bytes.size() > sizeof buffer) {
        handOver(bytes.data(), bytes.size());
        return;
    }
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

void captureStandardOutputForTesting(bool capture) {
    capturing = capture;
    captured.clear();
    used = 0;
}

std::string_view capturedStandardOutput() { return captured; }

}  // namespace platform
