// A file operation that failed, as a value: what was tried, on which path,
// and why, so that a message can say it.
#pragma once

#include <optional>
#include <string>

namespace platform {

enum class FileStep { opening, reading, creating };

// Why, where the C library's error number alone does not say it.
enum class FileFault {
    refused,          // the system refused; systemError says why
    notARegularFile,  // a pipe or a device: it holds no records
    endedEarly,       // fewer bytes than were asked for
    shrank,           // it ended before the size it had when it was opened
    notOpen,
    tooLong,   // a name longer than the program's names: cut, it would name another file
    keptFile,  // a file the run reads, which it never writes; kept says which
};

struct FileError {
    FileStep step = FileStep::opening;
    std::string path;  // as the system was given it
    FileFault fault = FileFault::refused;
    int systemError = 0;  // errno, for a refusal
    std::string kept;     // for keptFile: what it is ("the billing history")
};

// What an unchecked operation gives back: success, or what failed.
struct FileResult {
    std::optional<FileError> error;
    bool ok() const { return !error.has_value(); }
    explicit operator bool() const { return ok(); }
};

// errno to the PC's error numbers.
int errorNumberFor(int errnoValue, bool writing);
// The PC's error number of a failure.
int errorNumberOf(const FileError& error);
// Why it failed, in a few words: the C library's own for its errors
// ("Permission denied", "Is a directory"), else ours ("not a regular file").
std::string reasonOf(const FileError& error);

}  // namespace platform
