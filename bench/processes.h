// Other programs as the benchmarks run them: timed whole, fed from a pipe,
// or kept waiting on a terminal of their own while their processor time
// is read.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace bench {

struct ProcessRun {
    double seconds = 0;           // wall time from start to exit
    double processorSeconds = 0;  // user and system time of the process
    int exitCode = -1;            // -1 when it did not exit normally
};

using Environment = std::vector<std::pair<std::string, std::string>>;

// Runs argv with input on standard input (a pipe, closed after it) and
// standard output and error on /dev/null, or on outputFile when given.
ProcessRun runProcess(const std::vector<std::string>& argv, const Environment& environment, std::string_view input,
                      const std::string& outputFile = "");

// The peak resident memory of argv alone, in bytes. A child's peak as the
// system reports it also counts the memory of the process it was forked
// from, so argv is started from a small launcher (this program, run
// afresh with --launch) whose own peak stays below argv's.
double peakResidentBytes(const std::vector<std::string>& argv, const Environment& environment, std::string_view input,
                         const std::string& scratchFile);

// The launcher's side: runs argv and writes its peak in kB to resultFile;
// exits as argv did.
int launchAndReportPeak(const std::string& resultFile, const std::vector<std::string>& argv);

// The current process's own peak resident memory in bytes, not counting
// the process it was started from.
double ownPeakResidentBytes();

// Everything a child prints, with its exit code; for the benchmark's own
// helpers.
std::pair<int, std::string> captureProcess(const std::vector<std::string>& argv);

// The real binary on an 80 x 25 terminal of its own, from its start to
// its first screen (the key line's "Export" written to the terminal), and
// to its end once Escape is typed then; NaN where it cannot be measured.
// The Escape comes with a second one, so that it is not held for a
// sequence that might follow it.
struct TerminalRun {
    double firstScreenSeconds = 0;
    double endSeconds = 0;
};
TerminalRun viewerOnTerminal(const std::string& pvtally, const std::string& home);

// The real binary on an 80 x 25 terminal of its own: opens the export
// dialog with F1, waits settleSeconds, then gives the processor seconds it
// used over the next waitSeconds while the dialog waits for a key; NaN
// when it cannot be measured.
double idleProcessorSeconds(const std::string& pvtally, const std::string& home, double settleSeconds,
                            double waitSeconds);

}  // namespace bench
