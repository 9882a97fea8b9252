// The options that begin with "--" (and -h), taken out of the parameters
// before the node address and the month and year options are read: what
// the run does, and for a report, which report goes where.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "billing/report_query.h"
#include "reports/report_request.h"
#include "version.h"
#include "platform/process.h"

namespace app {

using platform::usageExitCode;

enum class RunMode : std::uint8_t {
    viewer,      // the full screen
    help,        // the usage text, nothing else
    version,
    usageError,  // a message on standard error and exit status 2
    report,      // a report written without the screen
};

struct CommandOptions {
    RunMode mode = RunMode::viewer;
    ReportRequest report;  // for RunMode::report
    DaySpan days;  // the days that --from, --to and every --period let through
    std::vector<std::string> nodePatterns;  // of --node, as typed
    std::optional<std::string> home;        // of --home, in the locale's encoding
    std::string usageMessage;  // for usageError, without "pvtally: "
    bool suggestHelp = false;  // the usage error is a wrong option, not a wrong value
    std::vector<std::string> parameters;  // the rest, in their order
};

// The pass over argv (argv[0] is the program). Options are whole argv
// words up to a "--"; the words left are the parameters, which
// platform::setCommandLine splits again at every character up to 32.
CommandOptions readCommandOptions(int argc, const char* const* argv);

extern const std::string_view usageText;
inline constexpr std::string_view versionLine = "pvtally " PVTALLY_VERSION;

}  // namespace app
