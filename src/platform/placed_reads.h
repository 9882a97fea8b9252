// Reads of an open file at a place the caller names, which leave the file's
// own position alone: for records read once and read again when shown.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/dos_files.h"

namespace platform {

// The same open file under a descriptor of its own, which stays open when
// the first is closed: it reads the very file that was read, even once
// another takes its name. Checked.
DosFile sameFileAgain(const DosFile& file);

// Checked, as readBlock: fewer bytes only where the file ends.
std::size_t readBlockAt(DosFile& file, std::uint64_t offset, void* buffer, std::size_t count);

// A file only read is closed without a check: nothing of it can be lost.
void closeAfterReading(DosFile& file);

}  // namespace platform
