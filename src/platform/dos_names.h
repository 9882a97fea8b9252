// DOS names on Linux: "\" separates directories, and a name that does not
// exist as written is looked up without regard to case, as DOS did.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The Linux path of a DOS name: in the locale's encoding, or as its bytes
// are where only that exists, and with case-blind lookup of each component
// that does not exist as written. In a shared directory (world-writable and
// sticky, as /tmp) anyone may plant a name, so there the lookup takes only
// the user's own entries.
std::string mapDosName(std::string_view dosName);

// The entries of directory (a Linux path, empty for the current one) that
// the lookup could take for name, by their names as found: the name as
// written and every entry equal to it without regard to case, those of
// other users passed over in a shared directory as the lookup passes them.
std::vector<std::string> caseBlindEntries(const std::string& directory, const std::string& name);

}  // namespace platform
