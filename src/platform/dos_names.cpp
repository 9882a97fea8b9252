#include "platform/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/code_page.h"

namespace platform {

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool isShared(const struct stat& directory) { return (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH); }

// The entry of directory whose name matches component without regard to
// case, or the component itself when there is none. In a shared directory
// an entry of another user is passed over: it may have been planted there
// to be found.
std::string findCaseBlind(const std::string& directory, const std::string& component) {
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return component;
    struct stat info {};
    const bool shared = ::fstat(::dirfd(dir), &info) == 0 && isShared(info);
    const uid_t user = ::geteuid();
    std::string found = component;
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, component.c_str()) != 0) continue;
        if (shared) {
            struct stat owner {};
            if (::fstatat(::dirfd(dir), entry->d_name, &owner, AT_SYMLINK_NOFOLLOW) != 0 || owner.st_uid != user) {
                continue;
            }
        }
        found = entry->d_name;
        break;
    }
    ::closedir(dir);
    return found;
}

}  // namespace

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

}  // namespace platform
