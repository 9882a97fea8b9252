#include "platform/dos_files.h"

#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>

#include "platform/code_page.h"
#include "platform/process.h"

namespace platform {

namespace {

// Written bytes are handed to the system in pieces of this size.
constexpr std::size_t writeChunk = 64 * 1024;

ReadHook readHook = nullptr;

FileResult failed(FileStep step, const std::string& path, FileFault fault, int systemError = 0) {
    return FileResult{FileError{step, path, fault, systemError, {}}};
}

FileIdentity identityFrom(const struct stat& info) {
    return FileIdentity{static_cast<std::uint64_t>(info.st_dev), static_cast<std::uint64_t>(info.st_ino)};
}

FileStamp stampFrom(const struct stat& info) {
    return FileStamp{static_cast<std::uint64_t>(info.st_size), static_cast<std::int64_t>(info.st_mtim.tv_sec),
                     static_cast<std::int64_t>(info.st_mtim.tv_nsec), static_cast<std::int64_t>(info.st_ctim.tv_sec),
                     static_cast<std::int64_t>(info.st_ctim.tv_nsec)};
}

// Opened without waiting, so that a FIFO without a reader or a writer
// cannot hold the program; reads and writes then wait as usual.
void waitAgain(int fd) { ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK); }

}  // namespace

// A write to a pipe whose reader has gone, or past the file-size limit,
// raises a signal that would end the program. Held off and then taken, it
// leaves the write short or failing (EPIPE, EFBIG), for the error stop to
// report. A pipe's reader that leaves during a write raises it even when
// some bytes went through, so it is taken after every write.
std::ptrdiff_t writeHoldingSignals(int descriptor, const void* data, std::size_t size, bool holdBrokenPipe) {
    sigset_t raised;
    sigemptyset(&raised);
    if (holdBrokenPipe) sigaddset(&raised, SIGPIPE);
    sigaddset(&raised, SIGXFSZ);
    sigset_t former;
    ::sigprocmask(SIG_BLOCK, &raised, &former);
    const ssize_t n = ::write(descriptor, data, size);
    const int writeErrno = errno;
    const timespec noWait{};
    while (::sigtimedwait(&raised, nullptr, &noWait) > 0) {
    }
    ::sigprocmask(SIG_SETMASK, &former, nullptr);
    errno = writeErrno;
    return n;
}

namespace {

bool flushPending(DosFile& file) {
    std::size_t done = 0;
    while (done < file.pending.size()) {
        const std::ptrdiff_t n =
            writeHoldingSignals(file.descriptor, file.pending.data() + done, file.pending.size() - done, true);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    file.pending.clear();
    return true;
}

FileResult keptFailure(const std::string& path, const KeptFile& input) {
    FileResult result = failed(FileStep::creating, path, FileFault::keptFile);
    result.error->kept = input.what;
    return result;
}

const KeptFile* keptAs(const FileIdentity& identity, const KeptFiles& kept) {
    for (const KeptFile& input : kept) {
        if (input.identity == identity) return &input;
    }
    return nullptr;
}

// The kept file that the case-blind lookup would take the entry name of
// directory for: the name is the kept file's in any case, and the
// directory holds that file under its own name.
const KeptFile* keptEntry(int directory, const std::string& name, const KeptFiles& kept) {
    for (const KeptFile& input : kept) {
        if (::strcasecmp(name.c_str(), input.name.c_str()) != 0) continue;
        struct stat info {};
        if (::fstatat(directory, input.name.c_str(), &info, 0) == 0 && identityFrom(info) == input.identity) {
            return &input;
        }
    }
    return nullptr;
}

// The same for the entry that path names, its directory opened only to be
// looked in.
const KeptFile* keptEntryAt(const std::string& path, const KeptFiles& kept) {
    std::string directory;
    std::string name;
    if (!splitPath(path, directory, name)) return nullptr;
    const int fd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return nullptr;
    const KeptFile* input = keptEntry(fd, name, kept);
    ::close(fd);
    return input;
}

// The early refusal, by name: a kept file by any name, or an entry the
// lookup would take for one, where the name leads once its links are read
// (a link to a name not made yet among them). What the system then opens
// is looked at again.
const KeptFile* keptByName(const std::string& path, const KeptFiles& kept) {
    if (const std::optional<FileIdentity> identity = identityOfPath(path)) {
        if (const KeptFile* input = keptAs(*identity, kept)) return input;
    }
    std::string place = path;
    for (int links = 0; links < 40; ++links) {
        struct stat entry {};
        if (::lstat(place.c_str(), &entry) != 0 || !S_ISLNK(entry.st_mode)) break;
        char target[4096];
        const ssize_t length = ::readlink(place.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) break;
        const std::string read(target, static_cast<std::size_t>(length));
        const std::size_t slash = place.rfind('/');
        if (read[0] == '/' || slash == std::string::npos) {
            place = read;
        } else {
            place.resize(slash + 1);  // a relative link from the link's directory
            place += read;
        }
    }
    return keptEntryAt(place, kept);
}

// The same for the open file, at the name the system found it by. A file
// that this creation made there (made) is removed again, while it is
// still that file and empty.
const KeptFile* keptAtPlaceOf(int fd, bool made, const KeptFiles& kept) {
    char target[4096];
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    const ssize_t length = ::readlink(self.c_str(), target, sizeof target);
    if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) return nullptr;
    std::string directory;
    std::string name;
    if (!splitPath(std::string(target, static_cast<std::size_t>(length)), directory, name)) return nullptr;
    const int directoryFd = ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directoryFd < 0) return nullptr;
    const KeptFile* input = keptEntry(directoryFd, name, kept);
    struct stat opened {};
    struct stat named {};
    if (input && made && ::fstat(fd, &opened) == 0 && opened.st_size == 0 &&
        ::fstatat(directoryFd, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        identityFrom(named) == identityFrom(opened)) {
        ::unlinkat(directoryFd, name.c_str(), 0);
    }
    ::close(directoryFd);
    return input;
}

// Every way in which it fails returns at once after the failing call, so
// errno still tells why. path is where the file is made.
FileResult createFile(DosFile& file, const std::string& path, const KeptFiles& kept) {
    file = DosFile{};
    file.name = fromLocaleEncoding(path);
    file.path = path;
    if (const KeptFile* input = keptByName(path, kept)) return keptFailure(path, *input);
    struct stat entry {};
    if (::lstat(path.c_str(), &entry) != 0) {
        if (errno != ENOENT) return failed(FileStep::creating, path, FileFault::refused, errno);
        // Nothing by that name: the new file is made beside it and named so
        // at the close.
        file.descriptor = startNewFile(file.replacement, path);
        if (file.descriptor < 0) return failed(FileStep::creating, path, FileFault::refused, errno);
        if (const KeptFile* input = keptEntry(file.replacement.directory, file.replacement.name, kept)) {
            ::close(file.descriptor);
            file.descriptor = -1;
            abandonReplacement(file.replacement);
            return keptFailure(path, *input);
        }
        return {};
    }
    // As a shell's ">" opens it, but not emptied yet: the system follows a
    // link only where it lets this user follow it, and creates what a
    // dangling link leads to (or a name gone since) only where it may.
    constexpr int writing = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    int fd = ::open(path.c_str(), writing);
    bool made = false;
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.c_str(), writing | O_CREAT, 0666);
        made = fd >= 0;
    }
    if (fd < 0) return failed(FileStep::creating, path, FileFault::refused, errno);
    waitAgain(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(FileStep::creating, path, FileFault::refused, error);
    }
    // What the system opened, which the name may no longer lead to.
    const KeptFile* input = keptAs(identityFrom(opened), kept);
    if (!input && S_ISREG(opened.st_mode)) input = keptAtPlaceOf(fd, made, kept);
    if (input) {
        ::close(fd);
        return keptFailure(path, *input);
    }
    if (S_ISREG(opened.st_mode)) {
        const int replacing = startReplacementOf(file.replacement, fd, path, S_ISLNK(entry.st_mode));
        if (replacing >= 0) {
            ::close(fd);
            file.descriptor = replacing;
            return {};
        }
        // Written in place, as ">" writes it.
        if (::ftruncate(fd, 0) != 0) {
            const int error = errno;
            ::close(fd);
            return failed(FileStep::creating, path, FileFault::refused, error);
        }
    }
    file.descriptor = fd;
    return {};
}

}  // namespace

FileResult openForReading(DosFile& file, std::string_view dosName) {
    return openPathForReading(file, mapDosName(dosName));
}

FileResult openPathForReading(DosFile& file, std::string_view path) {
    file = DosFile{};
    file.path = path;
    file.name = fromLocaleEncoding(file.path);
    const int fd = ::open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return failed(FileStep::opening, file.path, FileFault::refused, errno);
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        const int error = errno;
        ::close(fd);
        return failed(FileStep::opening, file.path, FileFault::refused, error);
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        if (S_ISDIR(info.st_mode)) return failed(FileStep::opening, file.path, FileFault::refused, EISDIR);
        return failed(FileStep::opening, file.path, FileFault::notARegularFile);
    }
    waitAgain(fd);
    file.descriptor = fd;
    file.identity = identityFrom(info);
    file.stamp = stampFrom(info);
    file.bytesLeft = static_cast<std::uint64_t>(info.st_size);
    return {};
}

FileResult createForWriting(DosFile& file, std::string_view dosName, const KeptFiles& kept) {
    return createFile(file, mapDosName(dosName), kept);
}

FileResult createPathForWriting(DosFile& file, std::string_view path, const KeptFiles& kept) {
    return createFile(file, std::string(path), kept);
}

BlockRead readUpTo(DosFile& file, void* buffer, std::size_t count) {
    if (file.descriptor < 0) return BlockRead{0, FileError{FileStep::reading, file.path, FileFault::notOpen, 0, {}}};
    const std::size_t wanted = count < file.bytesLeft ? count : static_cast<std::size_t>(file.bytesLeft);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    BlockRead read;
    while (read.count < wanted) {
        if (readHook) readHook();
        const ssize_t n = ::read(file.descriptor, bytes + read.count, wanted - read.count);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            read.error = FileError{
                FileStep::reading, file.path, n < 0 ? FileFault::refused : FileFault::shrank, n < 0 ? errno : 0, {}};
            break;
        }
        read.count += static_cast<std::size_t>(n);
    }
    file.bytesLeft -= read.count;
    return read;
}

FileResult readExactly(DosFile& file, void* buffer, std::size_t count) {
    if (file.descriptor >= 0 && file.bytesLeft < count) {
        return failed(FileStep::reading, file.path, FileFault::endedEarly);
    }
    const BlockRead read = readUpTo(file, buffer, count);
    return FileResult{read.error};
}

std::size_t readBlock(DosFile& file, void* buffer, std::size_t count) {
    if (file.descriptor < 0) errorStop(errorFileNotOpen, file.name);
    const BlockRead read = readUpTo(file, buffer, count);
    if (read.error) errorStop(errorNumberOf(*read.error), file.name);
    return read.count;
}

void writeBytes(DosFile& file, const void* data, std::size_t count) {
    if (file.descriptor < 0) errorStop(errorFileNotOpen, file.name);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    file.pending.insert(file.pending.end(), bytes, bytes + count);
    if (file.pending.size() >= writeChunk && !flushPending(file)) {
        const int failure = errno;
        ::close(file.descriptor);
        file.descriptor = -1;
        abandonReplacement(file.replacement);
        errorStop(errorNumberFor(failure, true), file.name + ": " + std::strerror(failure));
    }
}

void closeFile(DosFile& file) {
    if (file.descriptor < 0) errorStop(errorFileNotOpen, file.name);
    int failure = flushPending(file) ? 0 : errno;
    const int descriptor = file.descriptor;
    file.descriptor = -1;
    if (file.replacement.directory >= 0) {
        if (failure == 0) {
            failure = finishReplacement(file.replacement, descriptor);
        } else {
            ::close(descriptor);
            abandonReplacement(file.replacement);
        }
    } else if (::close(descriptor) != 0 && failure == 0) {
        failure = errno;
    }
    if (failure != 0) errorStop(errorNumberFor(failure, true), file.name + ": " + std::strerror(failure));
}

std::optional<FileIdentity> identityOfPath(std::string_view path) {
    struct stat info {};
    if (::stat(std::string(path).c_str(), &info) != 0) return std::nullopt;
    return identityFrom(info);
}

const KeptFile* keptFileAtDescriptor(int descriptor, const KeptFiles& kept) {
    // A closed standard output gives its number to the next file opened,
    // an input read here, through which no write can go.
    const int flags = ::fcntl(descriptor, F_GETFL);
    if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return nullptr;
    struct stat info {};
    if (::fstat(descriptor, &info) != 0) return nullptr;
    return keptAs(identityFrom(info), kept);
}

const KeptFile* standardErrorKeptFile(const KeptFiles& kept) { return keptFileAtDescriptor(STDERR_FILENO, kept); }

std::optional<FileStamp> stampNow(const DosFile& file) {
    struct stat info {};
    if (file.descriptor < 0 || ::fstat(file.descriptor, &info) != 0) return std::nullopt;
    return stampFrom(info);
}

void setReadHookForTesting(ReadHook hook) { readHook = hook; }

DosFile sameFileAgain(const DosFile& file) {
    if (file.descriptor < 0) errorStop(errorFileNotOpen, file.name);
    DosFile again;
    again.name = file.name;
    again.path = file.path;
    again.identity = file.identity;
    again.stamp = file.stamp;
    again.descriptor = ::fcntl(file.descriptor, F_DUPFD_CLOEXEC, 0);
    if (again.descriptor < 0) errorStop(errorNumberFor(errno, false), file.name);
    return again;
}

std::size_t readBlockAt(DosFile& file, std::uint64_t offset, void* buffer, std::size_t count) {
    if (file.descriptor < 0) errorStop(errorFileNotOpen, file.name);
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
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
    file.descriptor = -1;
}

}  // namespace platform
