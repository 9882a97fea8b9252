#include "platform/dos_files.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/code_page.h"
#include "platform/process.h"
#include "platform/terminal.h"

namespace platform {

namespace {

int result = 0;
int createErrno = 0;

// Written bytes are handed to the system in pieces of this size.
constexpr std::size_t writeChunk = 64 * 1024;

bool exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

// The entry of directory whose name matches component without regard to
// case, or the component itself when there is none.
std::string findCaseBlind(const std::string& directory, const std::string& component) {
    DIR* dir = opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return component;
    std::string found = component;
    while (dirent* entry = readdir(dir)) {
        if (strcasecmp(entry->d_name, component.c_str()) == 0) {
            found = entry->d_name;
            break;
        }
    }
    closedir(dir);
    return found;
}

// New files not yet renamed over their names, removed when the program ends
// before their close. Fixed places, so that a signal handler may read them.
constexpr int unfinishedPlaces = 4;
char unfinished[unfinishedPlaces][PATH_MAX] = {};

void rememberUnfinished(const std::string& path) {
    static bool removedAtExit = false;
    if (!removedAtExit) removedAtExit = std::atexit(removeUnfinishedFiles) == 0;
    setEndingSignalHook(removeUnfinishedFiles);
    if (path.size() >= PATH_MAX) return;
    for (char* place : unfinished) {
        if (place[0] == '\0') {
            // The first byte last: a handler never sees half a name.
            std::memcpy(place + 1, path.c_str() + 1, path.size());
            std::atomic_signal_fence(std::memory_order_seq_cst);
            place[0] = path[0];
            return;
        }
    }
}

void forgetUnfinished(const std::string& path) {
    for (char* place : unfinished) {
        if (path == place) place[0] = '\0';
    }
}

// Where a name finally leads: links followed to the name of a file that
// need not exist yet. Empty when the chain cannot be followed (a loop, an
// unreadable link); such a name is written in place and fails as before.
std::string linkTarget(std::string path) {
    constexpr int mostLinks = 40;  // as the system follows them
    for (int hop = 0; hop < mostLinks; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        char target[PATH_MAX];
        const ssize_t length = ::readlink(path.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) return {};
        std::string next(target, static_cast<std::size_t>(length));
        const std::size_t slash = path.rfind('/');
        if (next[0] != '/' && slash != std::string::npos) next = path.substr(0, slash + 1) + next;
        path = next;
    }
    return {};
}

mode_t creationMask() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The directory part of a path, with its "/"; empty for the current one.
std::string directoryPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// In a shared directory (sticky, as /tmp) only the file's owner, the
// directory's owner or a privileged user may replace a file; anyone else
// who may write it writes it in place.
bool mayBeReplaced(const std::string& target, const struct stat& file) {
    const std::string directory = directoryPart(target);
    struct stat info {};
    if (::stat(directory.empty() ? "." : directory.c_str(), &info) != 0 || !(info.st_mode & S_ISVTX)) return true;
    const uid_t user = ::geteuid();
    return user == 0 || file.st_uid == user || info.st_uid == user;
}

// Opens a new file beside target, to be renamed over it at the close: the
// same directory, so that the rename cannot cross file systems. It takes
// over an existing file's owner where the system allows and its mode.
bool startReplacement(DosFile& file, const std::string& target, const struct stat* existing) {
    std::string newPath = directoryPart(target) + ".pvtally-XXXXXX";
    const int fd = ::mkostemp(newPath.data(), O_CLOEXEC);
    if (fd < 0) return false;
    mode_t mode = 0666 & ~creationMask();
    if (existing != nullptr) {
        // Where the system refuses, another owner's file becomes ours, as a
        // copy would.
        if (::fchown(fd, existing->st_uid, existing->st_gid) != 0) {
            [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), existing->st_gid);
        }
        mode = existing->st_mode & 07777;
    }
    if (::fchmod(fd, mode) != 0) {
        const int error = errno;
        ::close(fd);
        ::unlink(newPath.c_str());
        errno = error;
        return false;
    }
    file.descriptor = fd;
    file.replacing = target;
    file.newPath = newPath;
    rememberUnfinished(newPath);
    return true;
}

// The new file goes; what it was to replace stays as it was.
void abandonReplacement(DosFile& file) {
    if (file.newPath.empty()) return;
    ::unlink(file.newPath.c_str());
    forgetUnfinished(file.newPath);
    file.newPath.clear();
}

// A write to a pipe whose reader has gone, or past the file-size limit,
// raises a signal that would end the program. Held off and then taken, it
// leaves the write short or failing (EPIPE, EFBIG), for the error stop to
// report. A pipe's reader that leaves during a write raises it even when
// some bytes went through, so it is taken after every write.
ssize_t writeHoldingSignals(int descriptor, const void* data, std::size_t size) {
    sigset_t raised;
    sigemptyset(&raised);
    sigaddset(&raised, SIGPIPE);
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

bool flushPending(DosFile& file) {
    std::size_t done = 0;
    while (done < file.pending.size()) {
        ssize_t n = writeHoldingSignals(file.descriptor, file.pending.data() + done, file.pending.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    file.pending.clear();
    return true;
}

// Reads until count bytes or the end; -1 on a failure, errno kept.
long readFully(DosFile& file, void* buffer, std::size_t count) {
    std::size_t done = 0;
    auto* bytes = static_cast<std::uint8_t*>(buffer);
    while (done < count) {
        ssize_t n = ::read(file.descriptor, bytes + done, count - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    return static_cast<long>(done);
}

}  // namespace

int lastResult() { return result; }

void removeUnfinishedFiles() {
    for (char* place : unfinished) {
        if (place[0] != '\0') ::unlink(place);
        place[0] = '\0';
    }
}

int errorNumberFor(int errnoValue, bool writing) {
    switch (errnoValue) {
        case ENOENT: return errorFileNotFound;
        case ENOTDIR: return errorPathNotFound;
        case EMFILE:
        case ENFILE: return errorTooManyOpenFiles;
        case EACCES:
        case EPERM:
        case EROFS:
        case EISDIR: return errorAccessDenied;
        default: return writing ? errorDiskWrite : errorDiskRead;
    }
}

std::string mapDosName(std::string_view dosName) {
    std::string path(dosName);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // The name in the locale's encoding; where that does not exist, its bytes
    // as they are, as a name that came in with bytes the locale cannot read.
    const std::string converted = toLocaleEncoding(path);
    if (path.empty() || exists(converted)) return converted;
    if (converted != path && exists(path)) return path;

    std::string mapped;
    std::size_t start = 0;
    if (path[0] == '/') {
        mapped = "/";
        start = 1;
    }
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        std::string component = path.substr(start, slash == std::string::npos ? std::string::npos : slash - start);
        if (!component.empty()) {
            const std::string local = toLocaleEncoding(component);
            std::string candidate = mapped + local;
            if (!exists(candidate)) {
                const bool asItIs = local != component && exists(mapped + component);
                candidate = mapped + (asItIs ? component : findCaseBlind(mapped, local));
            }
            mapped = candidate;
        }
        if (slash == std::string::npos) break;
        if (!mapped.empty() && mapped.back() != '/') mapped += '/';
        start = slash + 1;
    }
    return mapped;
}

bool openForReading(DosFile& file, std::string_view dosName) {
    file = DosFile{};
    file.name = std::string(dosName);
    std::string path = mapDosName(dosName);
    // Non-blocking, so that a FIFO without a writer cannot hold the open.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        result = errorNumberFor(errno, false);
        return false;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        // Only plain files hold records; DOS had no directories, pipes or
        // devices to open as data files.
        ::close(fd);
        result = errorAccessDenied;
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.descriptor = fd;
    result = 0;
    return true;
}

namespace {

// Every way in which it fails returns at once after the failing call, so
// errno still tells why. name is what messages show; path is where the
// file is made.
bool createFile(DosFile& file, std::string_view name, const std::string& path) {
    file = DosFile{};
    file.name = std::string(name);
    const std::string target = linkTarget(path);
    struct stat info {};
    const bool found = !target.empty() && lstat(target.c_str(), &info) == 0;
    // A link may lead out of the file system (/dev/stdout to a pipe):
    // missing to the chain of names, yet there for the system.
    struct stat reached {};
    const bool missing = !target.empty() && !found && errno == ENOENT && ::stat(path.c_str(), &reached) != 0;
    if (missing || (found && S_ISREG(info.st_mode) && mayBeReplaced(target, info))) {
        if (found) {
            // Only a file that could be written in place may be replaced.
            const int probe = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
            if (probe < 0) {
                result = errorNumberFor(errno, true);
                return false;
            }
            ::close(probe);
        }
        if (startReplacement(file, target, found ? &info : nullptr)) {
            result = 0;
            return true;
        }
        // A directory that takes no new file still lets its files be
        // written in place, as before.
        if (!found || (errno != EACCES && errno != EPERM)) {
            result = errorNumberFor(errno, true);
            return false;
        }
    }
    // Non-blocking, so that a FIFO without a reader fails at once instead
    // of holding the program; writes then block as usual.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NONBLOCK, 0666);
    if (fd < 0) {
        result = errorNumberFor(errno, true);
        return false;
    }
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    file.descriptor = fd;
    result = 0;
    return true;
}

// Both ways of naming the file keep the reason of a failure.
bool createAndKeepReason(DosFile& file, std::string_view name, const std::string& path) {
    const bool created = createFile(file, name, path);
    createErrno = created ? 0 : errno;
    return created;
}

}  // namespace

bool createForWriting(DosFile& file, std::string_view dosName) {
    return createAndKeepReason(file, dosName, mapDosName(dosName));
}

bool createPathForWriting(DosFile& file, std::string_view path) {
    return createAndKeepReason(file, path, std::string(path));
}

std::string createFailureText() { return createErrno == 0 ? std::string() : std::strerror(createErrno); }

bool readExactly(DosFile& file, void* buffer, std::size_t count) {
    if (file.descriptor < 0) {
        result = errorFileNotOpen;
        return false;
    }
    long n = readFully(file, buffer, count);
    if (n < 0) {
        result = errorNumberFor(errno, false);
        return false;
    }
    result = static_cast<std::size_t>(n) == count ? 0 : errorDiskRead;
    return result == 0;
}

std::size_t readBlock(DosFile& file, void* buffer, std::size_t count) {
    if (file.descriptor < 0) errorStop(errorFileNotOpen, file.name);
    long n = readFully(file, buffer, count);
    if (n < 0) errorStop(errorNumberFor(errno, false), file.name);
    return static_cast<std::size_t>(n);
}

void writeBytes(DosFile& file, const void* data, std::size_t count) {
    if (file.descriptor < 0) errorStop(errorFileNotOpen, file.name);
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    file.pending.insert(file.pending.end(), bytes, bytes + count);
    if (file.pending.size() >= writeChunk && !flushPending(file)) {
        int number = errorNumberFor(errno, true);
        ::close(file.descriptor);
        file.descriptor = -1;
        abandonReplacement(file);
        errorStop(number, file.name);
    }
}

void closeFile(DosFile& file) {
    if (file.descriptor < 0) errorStop(errorFileNotOpen, file.name);
    bool flushed = flushPending(file);
    int number = flushed ? 0 : errorNumberFor(errno, true);
    int closed = ::close(file.descriptor);
    if (flushed && closed != 0) number = errorNumberFor(errno, true);
    file.descriptor = -1;
    if (!file.newPath.empty()) {
        if (number == 0 && ::rename(file.newPath.c_str(), file.replacing.c_str()) != 0) {
            number = errorNumberFor(errno, true);
        }
        if (number != 0) abandonReplacement(file);
        forgetUnfinished(file.newPath);
        file.newPath.clear();
    }
    if (number != 0) errorStop(number, file.name);
}

}  // namespace platform
