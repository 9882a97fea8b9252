#include "run/command_options.h"

#include "billing/node_pattern.h"
#include "platform/terminal_traits.h"
#include "text/shown_value.h"

namespace app {

const std::string_view usageText =
    "Usage: pvtally [NODE] [/Mn] [/Yn] [--node PATTERN]... [--period P] [--home DIR]\n"
    "       [--from DATE] [--to DATE]\n"
    "       [--print | --export FILE | [--csv | --json] [--by-node] [--by-month]]\n"
    "View Parvolo's billing history in a full-screen list, or write its report.\n"
    "\n"
    "  NODE            zone:net/node.point or PATTERN, in first place: 1, 123/45, .7\n"
    "  /Mn, -Mn        month n (1-12) only; alone, that month of every year\n"
    "  /Yn, -Yn        year n (1-9999) as stored: /Y26 is the year 26, not 2026\n"
    "  --node PATTERN  the nodes of PATTERN, again for more: a NODE, or one with\n"
    "                  a * for its last part: 2:280/1.*, 280/*, 2:280/*, 2:*, *\n"
    "  --period P      P only: 2026, 2026-03, 2026-03-15, 2026-Q1 or A..B of them\n"
    "  --from DATE     on or after DATE (YYYY-MM-DD, YYYY-MM, YYYY); --to: up to\n"
    "  --print         the report's lines, rule and total, on standard output\n"
    "  --export FILE   the report as F1 writes it (CR LF) into FILE; - for stdout\n"
    "  --csv, --json   CSV rows (entry,node,date,files,amount,record), JSON Lines\n"
    "  --by-node       per node: entries, files and exact total; with --csv as CSV\n"
    "  --by-month      per month, with --by-node per node and month; --csv too\n"
    "  --home DIR      Parvolo's home; else PARVOLO, else the current directory\n"
    "  -h, --help      this text; --version: the version; -- ends the options\n"
    "\n"
    "Keys in the list: arrows, PgUp, PgDn, Home, End scroll; digits find an\n"
    "entry; Enter goes to the first line; F1 exports; Esc ends; Ctrl-C breaks.\n"
    "Exit status: 0 done, 1 a stop (a missing file, a bad month, year or node)\n"
    "or a failed export, 2 a usage error; other numbers: the manual, man pvtally.\n";

namespace {

// The options seen so far, before the combination is checked.
struct Seen {
    bool print = false;
    bool exportFile = false;
    bool csv = false;
    bool json = false;
    bool byNode = false;
    bool byMonth = false;
    std::string fromText;
    std::string toText;
    bool from = false;
    bool to = false;
    std::vector<std::string> periods;
};

RunMode reportMode(const Seen& seen, CommandOptions& options) {
    const bool grouped = seen.byNode || seen.byMonth;
    const int reports = seen.print + seen.exportFile + (seen.csv || seen.json || grouped);
    if (reports > 1 || (seen.csv && seen.json)) {
        options.usageMessage =
            "--print, --export, --csv, --json, --by-node and --by-month go one at a time "
            "(--csv or --json also with --by-node, --by-month or both)";
        options.suggestHelp = true;
        return RunMode::usageError;
    }
    if (reports == 0) return RunMode::viewer;
    options.report.kind = seen.byNode && seen.byMonth ? ReportKind::byNodeAndMonth
                          : seen.byNode               ? ReportKind::byNode
                          : seen.byMonth              ? ReportKind::byMonth
                                                      : ReportKind::records;
    options.report.format = seen.csv ? ReportFormat::csv : seen.json ? ReportFormat::json : ReportFormat::text;
    return RunMode::report;
}

// A value as the messages show it, in the locale's own terms.
std::string shown(std::string_view value) {
    return text::shownValue(value, platform::localeIsUtf8(platform::currentEnvironment()));
}

// The days of --from, --to and each --period together; false with the
// message when one of them names no days.
bool takeDays(const Seen& seen, CommandOptions& options) {
    const auto take = [&options](const PeriodReading& reading, const std::string& what) {
        if (!reading.refusal.empty()) {
            options.usageMessage = what + ": " + reading.refusal;
            return false;
        }
        options.days = commonDays(options.days, reading.days);
        return true;
    };
    if (seen.from && !take(readPeriodEnd(seen.fromText, PeriodEnd::first), "invalid date --from " + shown(seen.fromText))) {
        return false;
    }
    const std::uint64_t firstDay = options.days.first;
    if (seen.to && !take(readPeriodEnd(seen.toText, PeriodEnd::last), "invalid date --to " + shown(seen.toText))) {
        return false;
    }
    // A --from after the --to is a slip of its own; a period beside them
    // that lists nothing is only an empty report.
    if (seen.from && seen.to && firstDay > options.days.last) {
        options.usageMessage = "invalid date range: --from " + shown(seen.fromText) + " is after --to " + shown(seen.toText);
        return false;
    }
    for (const std::string& period : seen.periods) {
        if (!take(readPeriod(period), "invalid period " + shown(period))) return false;
    }
    return true;
}

// Any address in place of the own one, whose zone and net are not 0, so
// that a pattern refused here is refused whatever the setup file says.
constexpr NodeAddress anyOwnAddress{1, 1, 1, 0};

}  // namespace

CommandOptions readCommandOptions(int argc, const char* const* argv) {
    CommandOptions options;
    Seen seen;
    auto fail = [&options](std::string message, bool suggestHelp) {
        options.mode = RunMode::usageError;
        options.usageMessage = std::move(message);
        options.suggestHelp = suggestHelp;
        return options;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") {
            for (++i; i < argc; ++i) options.parameters.emplace_back(argv[i]);
            break;
        }
        if (word == "-h" || word == "--help") {
            options.mode = RunMode::help;
            return options;
        }
        if (word.substr(0, 2) != "--") {
            options.parameters.emplace_back(word);
            continue;
        }
        // --name VALUE or --name=VALUE.
        const std::size_t equals = word.find('=');
        const std::string_view name = word.substr(0, equals);
        const bool takesValue = name == "--export" || name == "--from" || name == "--to" || name == "--period" ||
                                name == "--node" || name == "--home";
        std::string value;
        if (takesValue) {
            if (equals != std::string_view::npos) {
                value = std::string(word.substr(equals + 1));
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                return fail("option " + std::string(name) + " needs a value", true);
            }
        } else if (equals != std::string_view::npos && (name == "--print" || name == "--csv" ||
                                                         name == "--json" || name == "--by-node" ||
                                                         name == "--by-month" || name == "--version")) {
            return fail("option " + std::string(name) + " takes no value", true);
        }
        if (name == "--version") {
            options.mode = RunMode::version;
            return options;
        } else if (name == "--print") {
            seen.print = true;
        } else if (name == "--csv") {
            seen.csv = true;
        } else if (name == "--json") {
            seen.json = true;
        } else if (name == "--by-node") {
            seen.byNode = true;
        } else if (name == "--by-month") {
            seen.byMonth = true;
        } else if (name == "--export") {
            if (value.empty()) return fail("invalid file name --export '': it is empty", false);
            seen.exportFile = true;
            options.report.exportPath = value == "-" ? std::string() : value;
            options.report.crLf = true;
        } else if (name == "--node") {
            const PatternReading reading = readNodePattern(value, anyOwnAddress);
            if (!reading.ok) return fail("invalid node pattern --node " + shown(value) + ": " + std::string(reading.problem), false);
            options.nodePatterns.push_back(value);
        } else if (name == "--home") {
            if (value.empty()) return fail("invalid directory --home '': it is empty", false);
            options.home = value;
        } else if (name == "--from") {
            seen.from = true;
            seen.fromText = value;
        } else if (name == "--to") {
            seen.to = true;
            seen.toText = value;
        } else if (name == "--period") {
            seen.periods.push_back(value);
        } else {
            return fail("unknown option " + shown(word), true);
        }
    }
    options.mode = reportMode(seen, options);
    if (options.mode == RunMode::usageError) return options;
    if (!takeDays(seen, options)) options.mode = RunMode::usageError;
    return options;
}

}  // namespace app
