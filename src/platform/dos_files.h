// DOS files on Linux: names in DOS form ("\" separates directories, a name
// that does not exist as written is looked up without regard to case),
// unchecked opens that leave a result code, checked reads and writes that
// end the program through the error stop.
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
};

// The result code of the last unchecked operation: 0, or an error number.
int lastResult();

// Unchecked.
bool openForReading(DosFile& file, std::string_view dosName);
bool createForWriting(DosFile& file, std::string_view dosName);  // an existing file is emptied
bool readExactly(DosFile& file, void* buffer, std::size_t count);  // short read: result 100

// Checked.
std::size_t readBlock(DosFile& file, void* buffer, std::size_t count);  // fewer bytes at the end
void writeBytes(DosFile& file, const void* data, std::size_t count);
void closeFile(DosFile& file);

// The Linux path of a DOS name, with case-blind lookup of each component
// that does not exist as written.
std::string mapDosName(std::string_view dosName);

// errno to the PC's error numbers.
int errorNumberFor(int errnoValue, bool writing);

}  // namespace platform
