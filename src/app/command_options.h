// The options that begin with "--" (and -h), taken out of the parameters
// before the node address and the month options are read, and the run's
// mode that they decide.
#pragma once

#include <cstdint>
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
};

struct CommandOptions {
    RunMode mode = RunMode::viewer;
    std::string usageMessage;  // for usageError, without "pvtally: "
    bool suggestHelp = false;  // the usage error is a wrong option, not a wrong value
    std::vector<std::string> parameters;  // the rest, in their order
};

// The options of this run; set once before anything else happens.
extern CommandOptions commandOptions;

// The pass over argv (argv[0] is the program). Options are whole argv
// words; the words left are the parameters, split later as DOS split them.
CommandOptions readCommandOptions(int argc, const char* const* argv);

extern const std::string_view usageText;
inline constexpr std::string_view versionLine = "pvtally 1.3";

}  // namespace app
