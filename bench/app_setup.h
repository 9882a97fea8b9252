// The system's modules started as the run starts them, in test mode (no
// terminal, keys from a script, the screen in memory), on a chosen home.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bench {

// With the viewer's views set as its run sets them.
void startModules();

// The home directory, its setup file and no month filter, as startUp
// leaves them.
void useHome(const std::string& directory);

// Window 1 as the viewer screen sets it while the list is browsed.
void setListWindow();

// The line store holding the report lines of the first count records of
// the home's history (no closing lines), kept as the viewer keeps them: by
// their places, laid out from the history when read.
void fillStore(const std::string& directory, std::size_t count);
// The same for the records at places, in their order (a place may come
// again).
void fillStoreWith(const std::string& directory, const std::vector<std::uint64_t>& places);

// Gives freed memory back to the system, so that the next build finds the
// heap as a fresh process does and pays for its pages again.
void releaseFreedMemory();

}  // namespace bench
