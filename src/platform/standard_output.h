// Standard output for what is written without the screen: the reports,
// the usage text. Buffered, so a line costs no system call of its own.
#pragma once

#include <string_view>

#include "platform/dos_files.h"

namespace platform {

// A reader that has gone away ends the run as it ends cat: by SIGPIPE, or
// where that signal is ignored with "write error: Broken pipe" on standard
// error and exit status 1. Any other refusal, a full disk among them, is
// the error stop, which names standardOutputName (process.h) and the
// system's reason.
void writeStandardOutput(std::string_view bytes);
// A line and its end, with one look at the room for both: a report writes
// a million of them.
void writeStandardOutputLine(std::string_view line, std::string_view end);
void flushStandardOutput();

// The kept file (dos_files.h) that standard output writes, as when the
// shell appends a report to the history itself; nothing for any other
// file, a pipe or a terminal, and nothing while it is captured.
const KeptFile* standardOutputKeptFile(const KeptFiles& kept);

// For tests: what was written, instead of descriptor 1.
void captureStandardOutputForTesting(bool capture);
std::string_view capturedStandardOutput();

}  // namespace platform
