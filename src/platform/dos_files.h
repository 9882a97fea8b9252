// DOS files on Linux: names in DOS form (dos_names.h), unchecked opens and
// creations that give back what failed, checked reads and writes that end
// the program through the error stop. A file is read as it was when it was
// opened. A plain file created over an existing name replaces it only once
// it is written, synced and closed (file_replacement.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dos_names.h"
#include "platform/file_errors.h"
#include "platform/file_replacement.h"

namespace platform {

// Which file a name leads to: the same file, however it is named.
struct FileIdentity {
    std::uint64_t device = 0;
    std::uint64_t inode = 0;
    friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

// What tells that a file was changed: its size, the time of its last write
// (which a writer may set back) and the time of its last change (which
// none can).
struct FileStamp {
    std::uint64_t size = 0;
    std::int64_t modifiedSeconds = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedSeconds = 0;
    std::int64_t changedNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

// A file the run reads and so never writes, as the run opened it: known
// by its identity under any name, and by its name in its own directory in
// any case, as the case-blind lookup would take that name for it.
struct KeptFile {
    FileIdentity identity;
    std::string name;  // its entry in its directory, as found there
    std::string what;  // for the refusal: "the billing history"
};
using KeptFiles = std::vector<KeptFile>;

struct DosFile {
    int descriptor = -1;
    std::string name;                   // its Linux path in the code page, for the error stop
    std::string path;                   // as the system was given it
    FileIdentity identity;              // of the file opened for reading
    FileStamp stamp;                    // of the file opened for reading, as it was then
    std::uint64_t bytesLeft = 0;        // to read, of the size it had when it was opened
    std::vector<std::uint8_t> pending;  // written but not yet handed to the system
    Replacement replacement;            // where the new file is written, when it replaces a name
};

// Unchecked. Only a plain file is opened for reading.
FileResult openForReading(DosFile& file, std::string_view dosName);
// The same for a Linux path, taken as it is written.
FileResult openPathForReading(DosFile& file, std::string_view path);
// The name is opened as the system opens it for writing, links and
// permissions as it decides. An existing plain file keeps its contents
// until closeFile and a failure before leaves it whole; a file with more
// than one name, or one that cannot be replaced keeping what it was, is
// written in place, as are pipes and devices. A kept file is refused
// (FileFault::keptFile) by its name first and again by what the system
// opened, before anything is emptied or written: a name swapped between
// the two never leads to one. A file the refusal made is removed again.
FileResult createForWriting(DosFile& file, std::string_view dosName, const KeptFiles& kept);
// The same for a Linux path, taken as it is written.
FileResult createPathForWriting(DosFile& file, std::string_view path, const KeptFiles& kept);
// count bytes, or a failure: endedEarly for a file shorter than that.
FileResult readExactly(DosFile& file, void* buffer, std::size_t count);

// Up to count bytes: fewer only at the end of the file as it was at its
// opening; what was written to it since is left. A file that ends before
// is a failure (shrank).
struct BlockRead {
    std::size_t count = 0;
    std::optional<FileError> error;
};
BlockRead readUpTo(DosFile& file, void* buffer, std::size_t count);

// Checked. A write or close that fails is the error stop with the file's
// name and the reason.
std::size_t readBlock(DosFile& file, void* buffer, std::size_t count);  // fewer bytes at the end
void writeBytes(DosFile& file, const void* data, std::size_t count);
void closeFile(DosFile& file);

// One write(2) of the descriptor during which the file-size limit, and a
// pipe whose reader has gone where holdBrokenPipe, raise no signal that
// ends the program: the write comes back short or failing (EFBIG, EPIPE)
// with errno set, for the caller to report.
std::ptrdiff_t writeHoldingSignals(int descriptor, const void* data, std::size_t size, bool holdBrokenPipe);

// What a Linux path leads to, links followed as an opening follows them;
// nothing when there is no such file.
std::optional<FileIdentity> identityOfPath(std::string_view path);

// The kept file that an open descriptor writes, as standard output does
// when the shell sends it to an input (>>BILLHIS.PV); nothing for any
// other file, a pipe, a device or a descriptor open only for reading.
const KeptFile* keptFileAtDescriptor(int descriptor, const KeptFiles& kept);
// The same for standard error, where the diagnostics go (2>>BILLHIS.PV).
const KeptFile* standardErrorKeptFile(const KeptFiles& kept);

// For tests: called before each read of a file's bytes, so that a test may
// change the file between two reads. nullptr for none.
using ReadHook = void (*)();
void setReadHookForTesting(ReadHook hook);

// Reads at a place the caller names, which leave the file's own position
// alone: for records read once and read again when shown.

// The same open file under a descriptor of its own, which stays open when
// the first is closed: it reads the very file that was read, even once
// another takes its name. Checked. Its name, path, identity and stamp are the
// first's.
DosFile sameFileAgain(const DosFile& file);

// The open file's stamp now, to tell it from the one it had when it was
// opened; nothing where the system cannot say.
std::optional<FileStamp> stampNow(const DosFile& file);

// Checked, as readBlock: fewer bytes only where the file ends.
std::size_t readBlockAt(DosFile& file, std::uint64_t offset, void* buffer, std::size_t count);

// A file only read is closed without a check: nothing of it can be lost.
void closeAfterReading(DosFile& file);

}  // namespace platform
