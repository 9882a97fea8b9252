#include "platform/dos_names.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>

#include "platform/code_page.h"

namespace platform {

namespace {

bool exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

bool isShared(const struct stat& directory) { return (directory.st_mode & S_ISVTX) && (directory.st_mode & S_IWOTH); }

// The entries of directory whose names match component without regard to
// case, up to limit of them. In a shared directory an entry of another
// user is passed over: it may have been planted there to be found.
std::vector<std::string> caseBlindMatches(const std::string& directory, const std::string& component,
                                          std::size_t limit) {
    std::vector<std::string> found;
    DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
    if (!dir) return found;
    struct stat info {};
    const bool shared = ::fstat(::dirfd(dir), &info) == 0 && isShared(info);
    const uid_t user = shared ? ::geteuid() : 0;  // asked only where it matters
    while (found.size() < limit) {
        const dirent* entry = ::readdir(dir);
        if (!entry) break;
        if (::strcasecmp(entry->d_name, component.c_str()) != 0) continue;
        if (shared && component != entry->d_name) {
            struct stat owner {};
            if (::fstatat(::dirfd(dir), entry->d_name, &owner, AT_SYMLINK_NOFOLLOW) != 0 || owner.st_uid != user) {
                continue;
            }
        }
        found.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    return found;
}

// The entry of directory whose name matches component without regard to
// case, or the component itself when there is none.
std::string findCaseBlind(const std::string& directory, const std::string& component) {
    std::vector<std::string> found = caseBlindMatches(directory, component, 1);
    return found.empty() ? component : found.front();
}

}  // namespace

std::string mapDosName(std::string_view dosName) {
    std::string path(dosName);
    for (char& c : path) {
        if (c == '\\') c = '/';
    }
    // The name in the locale's encoding; where that does not exist, its bytes
    // as they are, as a name that came in with bytes the locale cannot read.
    std::string converted = toLocaleEncoding(path);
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

std::vector<std::string> caseBlindEntries(const std::string& directory, const std::string& name) {
    return caseBlindMatches(directory, name, SIZE_MAX);
}

}  // namespace platform
