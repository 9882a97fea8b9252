#include "platform/file_replacement.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

#include "platform/terminal.h"

namespace platform {

namespace {

// ".pvtally-" and six letters or digits, as mkstemp names them; the manual
// names the pattern, for a file that a SIGKILL leaves behind.
constexpr char newNamePrefix[] = ".pvtally-";
constexpr std::size_t newNameLetters = 6;
constexpr std::size_t newNameLength = sizeof newNamePrefix - 1 + newNameLetters;

// New files not yet renamed, removed when the program ends before: fixed
// places that a signal's handler may read. A place is taken once its
// directory is set, after its name.
struct UnfinishedFile {
    std::atomic<int> directory{-1};
    char name[newNameLength + 1] = {};
};
std::array<UnfinishedFile, 4> unfinished;

void rememberUnfinished(int directory, const std::string& name) {
    static bool removedAtExit = false;
    if (!removedAtExit) removedAtExit = std::atexit(removeUnfinishedFiles) == 0;
    setEndingSignalHook(removeUnfinishedFiles);
    for (UnfinishedFile& place : unfinished) {
        if (place.directory.load() == -1) {
            std::memcpy(place.name, name.c_str(), newNameLength + 1);
            place.directory.store(directory);
            return;
        }
    }
}

void forgetUnfinished(int directory, const std::string& name) {
    for (UnfinishedFile& place : unfinished) {
        if (place.directory.load() == directory && name == place.name) place.directory.store(-1);
    }
}

std::string newFileName() {
    static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    unsigned char random[newNameLetters] = {};
    if (::getrandom(random, sizeof random, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof random)) {
        // Any letters will do: a name that is taken is drawn again.
        static unsigned counter = static_cast<unsigned>(::getpid());
        for (unsigned char& byte : random) byte = static_cast<unsigned char>(counter++ * 131u);
    }
    std::string name = newNamePrefix;
    for (const unsigned char byte : random) name += letters[byte % (sizeof letters - 1)];
    return name;
}

// Made with O_EXCL, so that it is always a file of our own, and taken
// among the unfinished ones with every signal held off: an ending signal
// never finds the file there without its name.
int createNewFile(int directory, std::string& name, mode_t mode) {
    sigset_t every;
    sigset_t before;
    ::sigfillset(&every);
    ::sigprocmask(SIG_BLOCK, &every, &before);
    int fd = -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        name = newFileName();
        fd = ::openat(directory, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd >= 0 || errno != EEXIST) break;
    }
    const int error = errno;
    if (fd >= 0) rememberUnfinished(directory, name);
    ::sigprocmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return fd;
}

// Read access lets the directory be synced; without it, it is only used.
int openDirectory(const std::string& directory) {
    const int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 || errno != EACCES) return fd;
    return ::open(directory.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
}

bool start(Replacement& replacement, const std::string& path) {
    std::string directory;
    if (!splitPath(path, directory, replacement.name)) {
        errno = EISDIR;
        return false;
    }
    replacement.directory = openDirectory(directory);
    return replacement.directory >= 0;
}

void closeDirectory(Replacement& replacement) {
    if (replacement.directory >= 0) ::close(replacement.directory);
    replacement = Replacement{};
}

// The names of a file's extended attributes; none where the file system
// keeps none.
std::optional<std::vector<std::string>> attributeNames(int fd) {
    const ssize_t size = ::flistxattr(fd, nullptr, 0);
    if (size < 0) return errno == ENOTSUP ? std::optional(std::vector<std::string>()) : std::nullopt;
    std::vector<char> list(static_cast<std::size_t>(size));
    const ssize_t got = ::flistxattr(fd, list.data(), list.size());
    if (got < 0) return std::nullopt;
    std::vector<std::string> names;
    for (std::size_t at = 0; at < static_cast<std::size_t>(got); at += names.back().size() + 1) {
        names.emplace_back(list.data() + at);
    }
    return names;
}

// Every extended attribute, the access-control list (system.posix_acl_access)
// among them; what the new file inherited and the old one lacks goes.
bool copyAttributes(int from, int to) {
    const std::optional<std::vector<std::string>> names = attributeNames(from);
    if (!names) return false;
    for (const std::string& name : *names) {
        const ssize_t size = ::fgetxattr(from, name.c_str(), nullptr, 0);
        if (size < 0) return false;
        std::vector<char> value(static_cast<std::size_t>(size));
        const ssize_t got = ::fgetxattr(from, name.c_str(), value.data(), value.size());
        if (got < 0 || ::fsetxattr(to, name.c_str(), value.data(), static_cast<std::size_t>(got), 0) != 0) return false;
    }
    const std::optional<std::vector<std::string>> inherited = attributeNames(to);
    if (!inherited) return false;
    for (const std::string& name : *inherited) {
        if (std::find(names->begin(), names->end(), name) == names->end() && ::fremovexattr(to, name.c_str()) != 0) {
            return false;
        }
    }
    return true;
}

// Owner and group first (a change of owner clears the set-user-ID bit),
// then the attributes, then the mode, which also sets the list's mask as
// it was.
bool takeOver(int fd, int existing, const struct stat& old) {
    struct stat made {};
    if (::fstat(fd, &made) != 0) return false;
    if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        return false;
    }
    return copyAttributes(existing, fd) && ::fchmod(fd, old.st_mode & 07777) == 0;
}

// In a shared directory (sticky, as /tmp) only the file's owner, the
// directory's owner or a privileged user may rename over a file.
bool mayRenameOver(int directory, const struct stat& file) {
    struct stat info {};
    if (::fstat(directory, &info) != 0) return false;
    const uid_t user = ::geteuid();
    return !(info.st_mode & S_ISVTX) || user == 0 || file.st_uid == user || info.st_uid == user;
}

}  // namespace

bool splitPath(const std::string& path, std::string& directory, std::string& name) {
    const std::size_t slash = path.rfind('/');
    directory = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    name = slash == std::string::npos ? path : path.substr(slash + 1);
    return !name.empty() && name != "." && name != "..";
}

int startNewFile(Replacement& replacement, const std::string& path) {
    if (!start(replacement, path)) {
        const int error = errno;
        closeDirectory(replacement);
        errno = error;
        return -1;
    }
    // The mode and any default access-control list as the system gives
    // them to a file made by that name.
    const int fd = createNewFile(replacement.directory, replacement.newName, 0666);
    if (fd < 0) {
        const int error = errno;
        closeDirectory(replacement);
        errno = error;
        return -1;
    }
    return fd;
}

int startReplacementOf(Replacement& replacement, int existing, const std::string& path, bool throughLink) {
    struct stat old {};
    if (::fstat(existing, &old) != 0 || !S_ISREG(old.st_mode) || old.st_nlink != 1) return -1;
    // Through a link, the file is where the system found it: its own name
    // for the open file, never the link read by us.
    std::string where = path;
    if (throughLink) {
        char target[4096];
        const std::string self = "/proc/self/fd/" + std::to_string(existing);
        const ssize_t length = ::readlink(self.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) == sizeof target) return -1;
        where.assign(target, static_cast<std::size_t>(length));
    }
    if (!start(replacement, where)) {
        closeDirectory(replacement);
        return -1;
    }
    // The same file under that name, and one that may be renamed over.
    struct stat named {};
    if (::fstatat(replacement.directory, replacement.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) != 0 ||
        named.st_dev != old.st_dev || named.st_ino != old.st_ino || !mayRenameOver(replacement.directory, old)) {
        closeDirectory(replacement);
        return -1;
    }
    const int fd = createNewFile(replacement.directory, replacement.newName, 0600);
    if (fd < 0) {
        closeDirectory(replacement);
        return -1;
    }
    if (!takeOver(fd, existing, old)) {
        ::close(fd);
        abandonReplacement(replacement);
        return -1;
    }
    return fd;
}

int finishReplacement(Replacement& replacement, int descriptor) {
    int failure = ::fsync(descriptor) == 0 ? 0 : errno;
    if (::close(descriptor) != 0 && failure == 0) failure = errno;
    if (failure == 0 && ::renameat(replacement.directory, replacement.newName.c_str(), replacement.directory,
                                   replacement.name.c_str()) != 0) {
        failure = errno;
    }
    if (failure != 0) {
        abandonReplacement(replacement);
        return failure;
    }
    forgetUnfinished(replacement.directory, replacement.newName);
    // The rename made lasting. A directory opened only to be used (no read
    // access) or a file system that cannot sync one is no failure.
    if (::fsync(replacement.directory) != 0 && errno != EBADF && errno != EINVAL) failure = errno;
    closeDirectory(replacement);
    return failure;
}

void abandonReplacement(Replacement& replacement) {
    if (replacement.directory < 0) return;
    if (!replacement.newName.empty()) {
        ::unlinkat(replacement.directory, replacement.newName.c_str(), 0);
        forgetUnfinished(replacement.directory, replacement.newName);
    }
    closeDirectory(replacement);
}

void removeUnfinishedFiles() {
    for (UnfinishedFile& place : unfinished) {
        const int directory = place.directory.exchange(-1);
        if (directory >= 0) ::unlinkat(directory, place.name, 0);
    }
}

}  // namespace platform
