#include "platform/file_errors.h"

#include <cerrno>
#include <cstring>

#include "platform/process.h"

namespace platform {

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
        // Only here does writing matter: ENOSPC gives errorDiskWrite when writing, errorDiskRead
        // otherwise.
        default: return writing ? errorDiskWrite : errorDiskRead;
    }
}

int errorNumberOf(const FileError& error) {
    switch (error.fault) {
        case FileFault::refused: return errorNumberFor(error.systemError, error.step == FileStep::creating);
        // DOS had no directories, pipes or devices to open as data files.
        case FileFault::notARegularFile: return errorAccessDenied;
        case FileFault::endedEarly:
        case FileFault::shrank: return errorDiskRead;
        case FileFault::notOpen: return errorFileNotOpen;
        case FileFault::tooLong: return errorNumberFor(ENAMETOOLONG, error.step == FileStep::creating);
        case FileFault::keptFile: return errorAccessDenied;
    }
    return errorDiskRead;
}

std::string reasonOf(const FileError& error) {
    switch (error.fault) {
        case FileFault::refused: return std::strerror(error.systemError);
        case FileFault::notARegularFile: return "not a regular file";
        case FileFault::endedEarly: return "too short";
        case FileFault::shrank: return "shrank while it was read";
        case FileFault::notOpen: return "not open";
        case FileFault::tooLong: return "too long a name";
        case FileFault::keptFile: return "it is " + error.kept;
    }
    return {};
}

}  // namespace platform
