// The options that begin with "--" (and -h), taken out of the parameters
// before the node address and the month and year options are read: what
// the run does, and for a report, which report goes where.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "billing/report_query.h"
#include "platform/process.h"
#include "reports/report_request.h"
#include "version.h"

namespace app {

using platform::usageExitCode;

enum class RunMode : std::uint8_t {
    viewer,  // the full screen
    help,    // the usage text, nothing else
    version,
    usageError,  // a message on standard error and exit status 2
    report,      // a report written without the screen
};

struct CommandOptions {
    RunMode mode = RunMode::viewer;
    ReportRequest report;                   // for RunMode::report
    DaySpan days;                           // the days that --from, --to and every --period let through
    std::vector<std::string> nodePatterns;  // of --node, as typed
    std::optional<std::string> home;        // of --home, in the locale's encoding
    std::string usageMessage;               // for usageError, without "pvtally: "
    bool suggestHelp = false;               // the usage error is a wrong option, not a wrong value
    std::vector<std::string> parameters;    // the rest, in their order
};

// The pass over argv (argv[0] is the program). Options are whole argv
// words up to a "--"; the words left are the parameters, which
// platform::setCommandLine splits again at every character up to 32.
CommandOptions readCommandOptions(int argc, const char* const* argv);

// One option of the command line. The reading of argv, the usage text,
// and through it the bash completion, follow from the table of them, so
// that an option is added in one place.
struct OptionReading;
struct CommandOption {
    std::string_view name;       // "--export", "-h"
    std::string_view valueWord;  // its value in the usage text, "FILE"; empty when it takes none
    std::string_view label;      // of its line in the usage text, when not its name and value word
    std::string_view usage;      // the rest of that line; empty when another's line tells of it
    bool (*take)(OptionReading& reading, const std::string& value);  // false when the reading ends with it
};
extern const std::span<const CommandOption> commandOptions;

// What the command line says of a --period value that names no days and
// of a --node pattern that does not read, for any reader of them.
std::string periodMessage(std::string_view value, const PeriodReading& reading);
std::string nodePatternMessage(std::string_view value, const PatternReading& reading);

// The answer to --help: the synopsis and the parameters, then a line of
// each option as the table has it.
extern const std::string_view usageText;
inline constexpr std::string_view versionLine = "pvtally " PVTALLY_VERSION;

}  // namespace app
