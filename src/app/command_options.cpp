#include "app/command_options.h"

#include "app/startup.h"

namespace app {

CommandOptions commandOptions;

static_assert(titleLine.substr(9, 3) == versionLine.substr(8), "the banner and --version name one version");

const std::string_view usageText =
    "Usage: pvtally [NODE] [/Mn]\n"
    "View Parvolo's billing history in a full-screen list.\n"
    "\n"
    "  NODE           zone:net/node.point, first parameter only; parts left out\n"
    "                 come from the own address in SETUP.PV: 1, 123/45, .7\n"
    "  /Mn, -Mn       month n (1-12) of every year only; the last one counts\n"
    "  -h, --help     this text\n"
    "  --version      the version\n"
    "\n"
    "Keys in the list: arrows, PgUp, PgDn, Home, End scroll; digits find an\n"
    "entry; Enter goes to the first line; F1 exports; Esc ends; Ctrl-C breaks.\n"
    "\n"
    "PARVOLO names Parvolo's home directory (unset: the current directory).\n"
    "Exit status: 0 done, 2 a usage error; other numbers: see the manual.\n"
    "Manual: man pvtally\n";

CommandOptions readCommandOptions(int argc, const char* const* argv) {
    CommandOptions options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "-h" || word == "--help") {
            options.mode = RunMode::help;
            return options;
        }
        if (word == "--version") {
            options.mode = RunMode::version;
            return options;
        }
        if (word.substr(0, 2) == "--") {
            options.mode = RunMode::usageError;
            options.usageMessage = "unknown option " + std::string(word);
            options.suggestHelp = true;
            return options;
        }
        options.parameters.emplace_back(word);
    }
    return options;
}

}  // namespace app
