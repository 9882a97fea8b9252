// The options that begin with "--" (and -h), taken out of the parameters
// before the node address and the month and year options are read, and
// the run's mode that they decide.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr int usageExitCode = 2;

enum class RunMode : std::uint8_t {
    viewer,      // the full screen
    help,        // the usage text, nothing else
    version,
    usageError,  // a message on standard error and exit status 2
    print,       // the report's lines on standard output
    exportFile,  // the report into a file as F1 writes it
    csv,         // the listed records as CSV rows
    byNode,      // one line per node
    byNodeCsv,
};

struct CalendarDate {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
};

struct CommandOptions {
    RunMode mode = RunMode::viewer;
    std::string exportPath;  // a Linux path, not a DOS name
    std::optional<CalendarDate> from;
    std::optional<CalendarDate> to;
    std::string usageMessage;  // for usageError, without "pvtally: "
    bool suggestHelp = false;  // the usage error is a wrong option, not a wrong value
    std::vector<std::string> parameters;  // the rest, in their order
};

// The options of this run; set once before anything else happens.
extern CommandOptions commandOptions;

// The pass over argv (argv[0] is the program). Options are whole argv
// words; the words left are the parameters, split later as DOS split them.
CommandOptions readCommandOptions(int argc, const char* const* argv);

// A YYYY-MM-DD that names a day of the calendar.
std::optional<CalendarDate> readCalendarDate(std::string_view text);

// Days in the order of year, month and day, compared as numbers; a
// record's words may lie beyond any calendar.
inline std::uint64_t dayKey(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    return std::uint64_t{year} << 32 | std::uint64_t{month} << 16 | day;
}
inline std::uint64_t dayKey(const CalendarDate& date) { return dayKey(date.year, date.month, date.day); }

// A report written without the screen: nothing may touch the terminal.
bool isBatchMode(RunMode mode);
bool batchRun();

extern const std::string_view usageText;
inline constexpr std::string_view versionLine = "pvtally 1.3";

}  // namespace app
