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

// A standard stream that is a plain file may be one of the run's inputs
// (2>>BILLHIS.PV), which are not known before they are open: what goes
// there is held in memory until then, the diagnostics, standard output's
// bytes and the last screen's text alike, and meanwhile the signals from
// outside wait (terminal.h), so that no end loses what is held. One fstat
// of each at the start; a terminal, a pipe or a device is written at
// once, as ever. True where anything is held.
bool holdStandardStreams();

// Where an input would be found by an end that comes before the inputs
// are open: name in directory (a Linux path, empty for the current one),
// in any case the directory holds it, and what the refusal calls it. Kept
// in room of their own, for the stop for a shortage of memory too; four
// at most.
void expectInput(std::string_view directory, std::string_view name, std::string_view what);
void forgetExpectedInputs();

// Ends the hold, with inputs open: true where a stream leads to one of
// them. Standard error leading to one withholds every diagnostic and the
// screen's text for the rest of the run (withholdDiagnostics); standard
// output, asked only where outputUsed, has its bytes and the screen's
// text dropped, and standard error says so. Else what was held goes out
// in order. Asked again (a new selection's files) it only tells.
bool settleStandardStreams(const KeptFiles& inputs, bool outputUsed);

// While held, what would be written is kept in memory instead; released,
// it is written, or dropped where standard output leads to an input.
void holdStandardOutput();
void releaseStandardOutput(bool writeKept);

// For tests: what was written, instead of descriptor 1.
void captureStandardOutputForTesting(bool capture);
std::string_view capturedStandardOutput();

}  // namespace platform
