// The process besides files and screen: its parameters (paramStr), the
// environment, memory (largestFreeBlock), the exit statuses, and
// endProgram with the stops, the ways a run ends.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// Thrown by endProgram once the terminal has been given back; the entry
// point returns its code, and unit tests catch it.
struct ProgramEnd {
    int exitCode;
};

// Presents the screen, gives the terminal back and ends the program.
[[noreturn]] void endProgram(int exitCode);

// The exit code of a run that failed: a stop, or an export that a script
// asked for and did not get.
inline constexpr int failureExitCode = 1;

// A stop on bad input or a missing file, its message already on the
// console. Without a terminal on standard output the message also goes to
// standard error. Ends with failureExitCode.
[[noreturn]] void stopProgram(std::string_view message);
// The same where the words for standard error are not the console's, as
// a parameter quoted as it came: diagnostic in the locale's bytes.
[[noreturn]] void stopProgramSaying(std::string_view diagnostic);

// Error numbers of the PC convention; an error stop ends with its number.
inline constexpr int errorFileNotFound = 2;
inline constexpr int errorPathNotFound = 3;
inline constexpr int errorTooManyOpenFiles = 4;
inline constexpr int errorAccessDenied = 5;
inline constexpr int errorDiskRead = 100;
inline constexpr int errorDiskWrite = 101;
inline constexpr int errorFileNotOpen = 103;
inline constexpr int errorOutOfMemory = 203;
inline constexpr int errorFloatingOverflow = 205;

// A command line the program does not take; the number of a file not
// found too, as the error stops have it.
inline constexpr int usageExitCode = 2;
inline constexpr int ctrlBreakExitCode = 255;

// Every exit status of the program and what it means. README.md's table
// gives these words, and the manual and the usage text these numbers.
struct ExitStatus {
    int code;
    std::string_view meaning;
};
inline constexpr ExitStatus exitStatuses[] = {
    {0, "done"},
    {failureExitCode,
     "a stop: a missing, unreadable or short file, an input the home holds under two cases, "
     "a bad month or year option, a refused node address, "
     "too many windows; an export that could not be created or a standard output or error that is an input; "
     "a closed pipe where SIGPIPE is ignored; a list that memory cut short"},
    {usageExitCode, "a usage error; also the error stop for a file not found"},
    {errorPathNotFound, "path not found"},
    {errorTooManyOpenFiles, "too many open files"},
    {errorAccessDenied, "access denied"},
    {errorDiskRead, "disk read error"},
    {errorDiskWrite, "disk write error, a full disk among them"},
    {errorFileNotOpen, "file not open"},
    {errorOutOfMemory, "no memory for the report"},
    {errorFloatingOverflow, "a total too long for the report's total line"},
    {ctrlBreakExitCode,
     "Ctrl-Break: Ctrl-C, or SIGINT from outside, in the viewer (a report without the screen "
     "ends by SIGINT, 130 in the shell, as tools do)"},
};
static_assert(usageExitCode == errorFileNotFound, "exit status 2 stands for both, as the table says");

// What the error stop names when standard output refuses a write, the
// reports' or the last screen's.
inline constexpr std::string_view standardOutputName = "standard output";

// One line on the console naming the error number and what failed, then
// the number as exit code. Without a terminal on standard output the line
// also goes to standard error.
[[noreturn]] void errorStop(int errorNumber, std::string_view what);

// The console layer plugs in how the error stop's line reaches the screen
// when it starts; until then it goes to standard error only.
using ErrorLineWriter = void (*)(std::string_view line);
void setErrorLineWriter(ErrorLineWriter writer);

// Whether this run shows the screen: from the console's start on, which a
// run without the screen never makes. The one answer for every stop that
// must know where its message goes.
bool screenShown();

// One line "pvtally: message" on standard error, and nextLine, when not
// empty, as a line of its own after it, in a single write so that lines of
// processes sharing the stream stay whole. A stream that is gone is not an
// error of the run. The bytes are the locale's; every one that is no text
// there, a control byte or a line end among them, goes out as \xHH.
void writeDiagnostic(std::string_view message, std::string_view nextLine = {});

// Standard error found to lead to a file the run only reads, as when the
// shell appends it to the history (2>>BILLHIS.PV; standardErrorKeptFile,
// dos_files.h): nothing more goes there for the rest of the run, the lines
// kept for its end and the stops' lines among them. Only the exit status
// tells.
void withholdDiagnostics();

// While held, diagnostics are kept in memory, in order, not written:
// standard error is a file not yet known to be no input (standard
// streams held, standard_output.h). Released, they are written as they
// came, or dropped where standard error leads to an input.
void holdDiagnostics();
void releaseDiagnostics(bool writeHeld);

// Plugged in while the standard streams are held: every end asks it first,
// before anything of the end is written, to settle them as the run's
// inputs would be found; true where a stream led to one, which ends the
// run with failureExitCode.
using HeldStreamsHook = bool (*)();
void setHeldStreamsHook(HeldStreamsHook hook);

// A diagnostic kept until the program ends, then written once the terminal
// is back, so that it never lands in the middle of the screen. Its text is
// the program's, in the code page, and goes out in the locale's encoding,
// as do the messages of stops and error stops.
void writeDiagnosticAtEnd(std::string_view message);
// The same for a message in the locale's bytes, as a path from the system
// is: written as it is, with what is no text there escaped.
void writeLocaleDiagnosticAtEnd(std::string_view message);

// A failure that does not stop the run, as an export that a script asked
// for and did not get: its message is kept as writeDiagnosticAtEnd keeps
// one (once, however often the same failure comes), and a run that then
// ends with 0 ends with failureExitCode instead.
void writeFailureAtEnd(std::string_view message);

// Whether the screen goes to a terminal; when it does not, stops also say
// why on standard error, where a script or cron sees it.
// Test mode answers what the test set, a terminal at its start.
bool standardOutputIsTerminal();
void setStandardOutputIsTerminalForTesting(bool isTerminal);

// Whether the keys come from a terminal, asked before any terminal starts.
// Test mode answers what the test set, a script (no terminal) at its start.
bool standardInputIsTerminal();
void setStandardInputIsTerminalForTesting(bool isTerminal);

// The parameters: argv split again at characters up to 32, numbered from 1.
// They and the environment's values come in the code page.
void setCommandLine(int argc, const char* const* argv);
int paramCount();
std::string paramStr(int index);
// The same parameter in the locale's encoding, as it came, for messages.
std::string paramBytes(int index);

// An environment variable, or nothing when it is not set.
std::optional<std::string> environmentValue(const char* name);
// The same as it came, in the locale's bytes.
std::optional<std::string> environmentBytes(const char* name);

// The largest block the line store and the saved areas may take: what the
// system has available, less a reserve. Tests can set the figure. The
// system is asked again every so many requests; one answer may serve
// several, as a run of lines appended together.
std::size_t largestFreeBlock(std::size_t requests = 1);
void setLargestFreeBlockForTesting(std::optional<std::size_t> bytes);

// Test mode: screen in memory, keys from a script, no terminal; a program
// end throws ProgramEnd without touching a terminal.
void startTestMode();
bool inTestMode();

}  // namespace platform
