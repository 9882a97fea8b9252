// A file written over a name: made new beside it, in the same directory,
// and renamed over the name once it is written and synced, so that after a
// failure or a crash the name holds the old file or the new one, whole.
// The new file keeps what the old one was: owner, group, mode, and its
// extended attributes, the access-control list among them.
#pragma once

#include <string>

namespace platform {

struct Replacement {
    int directory = -1;   // where both names are, open; -1 when nothing is replaced
    std::string newName;  // the new file's name there, until the rename
    std::string name;     // the name it takes
};

// The directory a Linux path names its last entry in ("." for none), and
// that entry; false for a path that ends in no entry ("/", "..").
bool splitPath(const std::string& path, std::string& directory, std::string& name);

// A new file for a path that names nothing yet, with the mode a creation
// gives. Its descriptor, or -1 with errno.
int startNewFile(Replacement& replacement, const std::string& path);

// A new file to take the place of the one the system opened as existing,
// found again where path (throughLink: the link that path is) led the
// system. Its descriptor, or -1 when the file cannot be replaced and keep
// all it was: then it is written in place.
int startReplacementOf(Replacement& replacement, int existing, const std::string& path, bool throughLink);

// Syncs the written new file, closes it and renames it over its name, then
// syncs the directory. 0, or the errno of the step that failed, the new
// file then removed.
int finishReplacement(Replacement& replacement, int descriptor);

// The new file goes (its descriptor closed already); the old stays.
void abandonReplacement(Replacement& replacement);

// Removes the new files not renamed yet: the program ends without them.
// Async-signal-safe.
void removeUnfinishedFiles();

}  // namespace platform
