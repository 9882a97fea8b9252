// A standard stream led to a file for a test, as the shell's >> leads it.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace testing_support {

// Descriptor `stream` leads to `file`, opened as the shell's >> opens it
// (made where it is missing), until the end of the scope.
struct StreamAtFile {
    int stream;
    int former;
    StreamAtFile(int streamDescriptor, const std::filesystem::path& file)
        : stream(streamDescriptor), former(::dup(stream)) {
        std::fflush(nullptr);
        const int opened = ::open(file.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0644);
        ::dup2(opened, stream);
        ::close(opened);
    }
    ~StreamAtFile() {
        ::dup2(former, stream);
        ::close(former);
    }
    StreamAtFile(const StreamAtFile&) = delete;
    StreamAtFile& operator=(const StreamAtFile&) = delete;
};

}  // namespace testing_support
