// DOS files on Linux: names in DOS form ("\" separates directories, a name
// that does not exist as written is looked up without regard to case),
// unchecked opens that leave a result code, checked reads and writes that
// end the program through the error stop. A plain file created over an
// existing name replaces it only once it is written and closed.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

struct DosFile {
    int descriptor = -1;
    std::string name;                 // as the program formed it, for messages
    std::vector<std::uint8_t> pending;  // written but not yet handed to the system
    std::string replacing;  // the path the new file is renamed to at its close; empty when written in place
    std::string newPath;    // the new file beside it, until then
};

// The result code of the last unchecked operation: 0, or an error number.
int lastResult();

// Unchecked.
bool openForReading(DosFile& file, std::string_view dosName);
// An existing plain file (or one a link leads to) keeps its contents until
// closeFile; a failure before leaves it whole. Anything else is written in
// place.
bool createForWriting(DosFile& file, std::string_view dosName);
// The same for a Linux path, taken as it is written.
bool createPathForWriting(DosFile& file, std::string_view path);
// Why the last create failed, in the C library's words; empty after one
// that succeeded.
std::string createFailureText();
bool readExactly(DosFile& file, void* buffer, std::size_t count);  // short read: result 100

// Checked.
std::size_t readBlock(DosFile& file, void* buffer, std::size_t count);  // fewer bytes at the end
void writeBytes(DosFile& file, const void* data, std::size_t count);
void closeFile(DosFile& file);

// Removes the new files that were to replace others and are not closed
// yet; the program ends without them. Async-signal-safe.
void removeUnfinishedFiles();

// The Linux path of a DOS name: in the locale's encoding, or as its bytes
// are where only that exists, and with case-blind lookup of each component
// that does not exist as written.
std::string mapDosName(std::string_view dosName);

// errno to the PC's error numbers.
int errorNumberFor(int errnoValue, bool writing);

}  // namespace platform
