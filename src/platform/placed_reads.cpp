/*
 * Reads an open file through pread, because a duplicated descriptor shares its position with the
 * first and pread neither uses nor moves it; failures end the run in errorStop.
 */
#include "platform/placed_reads.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/process.h"

namespace platform {

DosFile sameFileAgain(const DosFile& file) {
    if (file.descriptor < 0) errorStop(errorFileNotOpen, file.name);
    DosFile again;
    again.name = file.name;
    again.descriptor = ::fcntl(file.descriptor, F_DUPFD_CLOEXEC, 0);
    if (again.descriptor < 0) errorStop(errorNumberFor(errno, false), file.name);
    return again;
}

std::size_t readBlockAt(DosFile& file, std::uint64_t offset, void* buffer, std::size_t count) {
    if (file.descriptor < 0) errorStop(errorFileNotOpen, file.name);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // One call may give less than asked, so the next asks for the rest: 100 bytes wanted at
        // 950 of a 1000-byte file give 50, then 0.
        const ssize_t n = ::pread(file.descriptor, bytes + done, count - done, static_cast<off_t>(offset + done));
        if (n < 0) {
            if (errno == EINTR) continue;
            errorStop(errorNumberFor(errno, false), file.name);
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return done;
}

void closeAfterReading(DosFile& file) {
    if (file.descriptor >= 0) ::close(file.descriptor);
    // A second close then does nothing, and a later read stops with errorFileNotOpen.
    file.descriptor = -1;
}

}  // namespace platform
