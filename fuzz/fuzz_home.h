// A scratch home for a fuzz target that runs the report on a history file:
// made for each input and removed after it, since libFuzzer ends without
// running exit handlers.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"

namespace fuzz {

// A home directory of the run's own.
inline std::string makeWorkDirectory() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/pvtally-fuzz-home.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) fail("cannot make a temporary directory", pattern);
    return pattern;
}

inline void writeHistory(const std::string& path, std::string_view bytes) {
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (fd < 0) fail("cannot write the history file", path + ": " + std::strerror(errno));
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) fail("cannot write the history file", path);
        done += static_cast<std::size_t>(n);
    }
    ::close(fd);
}

// A program end leaves the open history file to the process's exit, which
// here never comes: close it, so that runs do not use up the descriptors.
inline void closeLeftHistory(const std::string& path) {
    struct stat history {};
    if (::stat(path.c_str(), &history) != 0) return;
    DIR* dir = ::opendir("/proc/self/fd");
    if (dir == nullptr) return;
    std::vector<int> left;
    while (dirent* entry = ::readdir(dir)) {
        const int fd = std::atoi(entry->d_name);
        struct stat open {};
        if (fd > 2 && fd != ::dirfd(dir) && ::fstat(fd, &open) == 0 && open.st_ino == history.st_ino &&
            open.st_dev == history.st_dev)
            left.push_back(fd);
    }
    ::closedir(dir);
    for (int fd : left) ::close(fd);
}

}  // namespace fuzz
