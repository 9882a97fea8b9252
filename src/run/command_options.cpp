#include "run/command_options.h"

#include <algorithm>
#include <array>

#include "billing/node_pattern.h"
#include "platform/terminal_traits.h"
#include "text/shown_value.h"

namespace app {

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

}  // namespace

// The options read so far: what they set at once, and what is checked
// once all are read.
struct OptionReading {
    CommandOptions options;
    Seen seen;
};

namespace {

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
    if (seen.from &&
        !take(readPeriodEnd(seen.fromText, PeriodEnd::first), "invalid date --from " + shown(seen.fromText))) {
        return false;
    }
    const std::uint64_t firstDay = options.days.first;
    if (seen.to && !take(readPeriodEnd(seen.toText, PeriodEnd::last), "invalid date --to " + shown(seen.toText))) {
        return false;
    }
    // A --from after the --to is a slip of its own; a period beside them
    // that lists nothing is only an empty report.
    if (seen.from && seen.to && firstDay > options.days.last) {
        options.usageMessage =
            "invalid date range: --from " + shown(seen.fromText) + " is after --to " + shown(seen.toText);
        return false;
    }
    for (const std::string& period : seen.periods) {
        const PeriodReading reading = readPeriod(period);
        if (!reading.refusal.empty()) {
            options.usageMessage = periodMessage(period, reading);
            return false;
        }
        options.days = commonDays(options.days, reading.days);
    }
    return true;
}

// Any address in place of the own one, whose zone and net are not 0, so
// that a pattern refused here is refused whatever the setup file says.
constexpr NodeAddress anyOwnAddress{1, 1, 1, 0};

bool fail(OptionReading& reading, std::string message, bool suggestHelp) {
    reading.options.mode = RunMode::usageError;
    reading.options.usageMessage = std::move(message);
    reading.options.suggestHelp = suggestHelp;
    return false;
}

// What each option sets; false when the reading ends with it.
bool takeHelp(OptionReading& reading, const std::string&) {
    reading.options.mode = RunMode::help;
    return false;
}
bool takeVersion(OptionReading& reading, const std::string&) {
    reading.options.mode = RunMode::version;
    return false;
}
bool seenNow(bool& seen) {
    seen = true;
    return true;
}
bool takePrint(OptionReading& reading, const std::string&) { return seenNow(reading.seen.print); }
bool takeCsv(OptionReading& reading, const std::string&) { return seenNow(reading.seen.csv); }
bool takeJson(OptionReading& reading, const std::string&) { return seenNow(reading.seen.json); }
bool takeByNode(OptionReading& reading, const std::string&) { return seenNow(reading.seen.byNode); }
bool takeByMonth(OptionReading& reading, const std::string&) { return seenNow(reading.seen.byMonth); }

bool takeExport(OptionReading& reading, const std::string& value) {
    if (value.empty()) return fail(reading, "invalid file name --export '': it is empty", false);
    reading.seen.exportFile = true;
    reading.options.report.exportPath = value == "-" ? std::string() : value;
    reading.options.report.crLf = true;
    return true;
}

bool takeNode(OptionReading& reading, const std::string& value) {
    const PatternReading pattern = readNodePattern(value, anyOwnAddress);
    if (!pattern.ok) {
        return fail(reading, nodePatternMessage(value, pattern), false);
    }
    reading.options.nodePatterns.push_back(value);
    return true;
}

bool takeHome(OptionReading& reading, const std::string& value) {
    if (value.empty()) return fail(reading, "invalid directory --home '': it is empty", false);
    reading.options.home = value;
    return true;
}

bool takeFrom(OptionReading& reading, const std::string& value) {
    reading.seen.fromText = value;
    return seenNow(reading.seen.from);
}

bool takeTo(OptionReading& reading, const std::string& value) {
    reading.seen.toText = value;
    return seenNow(reading.seen.to);
}

bool takePeriod(OptionReading& reading, const std::string& value) {
    reading.seen.periods.push_back(value);
    return true;
}

// In the order of the usage text's list. A line break in a line of the
// list goes on under the line's first text.
constexpr CommandOption optionTable[] = {
    {"--node", "PATTERN", "",
     "the nodes of PATTERN, again for more: a NODE, or one with\n"
     "a * for its last part: 2:280/1.*, 280/*, 2:280/*, 2:*, *",
     &takeNode},
    {"--period", "P", "", "P only: 2026, 2026-03, 2026-03-15, 2026-Q1 or A..B of them", &takePeriod},
    {"--from", "DATE", "", "on or after DATE (YYYY-MM-DD, YYYY-MM, YYYY); --to: up to", &takeFrom},
    {"--to", "DATE", "", "", &takeTo},
    {"--print", "", "", "the report's lines, rule and total, on standard output", &takePrint},
    {"--export", "FILE", "", "the report as F1 writes it (CR LF) into FILE; - for stdout", &takeExport},
    {"--csv", "", "--csv, --json", "CSV rows (entry,node,date,files,amount,record), JSON Lines", &takeCsv},
    {"--json", "", "", "", &takeJson},
    {"--by-node", "", "", "per node: entries, files and exact total; with --csv as CSV", &takeByNode},
    {"--by-month", "", "", "per month, with --by-node per node and month; --csv too", &takeByMonth},
    {"--home", "DIR", "", "Parvolo's home; else PARVOLO, else the current directory", &takeHome},
    {"-h", "", "-h, --help", "this text; --version: the version; -- ends the options", &takeHelp},
    {"--help", "", "", "", &takeHelp},
    {"--version", "", "", "", &takeVersion},
};

const CommandOption* findOption(std::string_view name) {
    for (const CommandOption& option : optionTable) {
        if (option.name == name) return &option;
    }
    return nullptr;
}

constexpr std::string_view usageHead =
    "Usage: pvtally [NODE] [/Mn] [/Yn] [--node PATTERN]... [--period P] [--home DIR]\n"
    "       [--from DATE] [--to DATE]\n"
    "       [--print | --export FILE | [--csv | --json] [--by-node] [--by-month]]\n"
    "View Parvolo's billing history in a full-screen list, or write its report.\n"
    "\n"
    "  NODE            zone:net/node.point or PATTERN, in first place: 1, 123/45, .7\n"
    "  /Mn, -Mn        month n (1-12) only; alone, that month of every year\n"
    "  /Yn, -Yn        year n (1-9999) as stored: /Y26 is the year 26, not 2026\n";

constexpr std::string_view usageTail =
    "\n"
    "Keys: arrows, PgUp, PgDn, Home, End; digits, / find; Enter top; F1 export; F2\n"
    "select; Tab, F4 by node, month; F3 a node; Esc ends; Ctrl-Z; ? or F10 all keys.\n"
    "Exit status: 0 done, 1 a stop (a missing file, a bad month, year or node)\n"
    "or a failed export, 2 a usage error; other numbers: the manual, man pvtally.\n";

// The list's labels stand in a column this wide, after two spaces.
constexpr std::size_t labelWidth = 16;

// Hands the usage text to put piece by piece, so that it is made as the
// program is compiled without a std::string, which not every compiler can
// keep in a constant yet.
template <typename Put>
constexpr void writeUsage(Put put) {
    put(usageHead);
    for (const CommandOption& option : optionTable) {
        if (option.usage.empty()) continue;
        put("  ");
        std::size_t width = 0;
        auto label = [&](std::string_view part) {
            put(part);
            width += part.size();
        };
        if (!option.label.empty()) {
            label(option.label);
        } else {
            label(option.name);
            if (!option.valueWord.empty()) {
                label(" ");
                label(option.valueWord);
            }
        }
        for (std::size_t pad = std::max(labelWidth, width + 2) - width; pad > 0; --pad) put(" ");
        for (std::size_t i = 0; i < option.usage.size(); ++i) {
            put(option.usage.substr(i, 1));
            if (option.usage[i] == '\n') {
                for (std::size_t pad = 2 + labelWidth; pad > 0; --pad) put(" ");
            }
        }
        put("\n");
    }
    put(usageTail);
}

// Made as the program is compiled: a run that has no memory to spare can
// still be told its usage.
constexpr std::size_t usageLength = [] {
    std::size_t length = 0;
    writeUsage([&length](std::string_view piece) { length += piece.size(); });
    return length;
}();
constexpr std::array<char, usageLength> usageChars = [] {
    std::array<char, usageLength> chars{};
    std::size_t at = 0;
    writeUsage([&](std::string_view piece) {
        for (const char c : piece) chars[at++] = c;
    });
    return chars;
}();

}  // namespace

const std::span<const CommandOption> commandOptions = optionTable;
const std::string_view usageText(usageChars.data(), usageChars.size());

CommandOptions readCommandOptions(int argc, const char* const* argv) {
    OptionReading reading;
    CommandOptions& options = reading.options;
    for (int i = 1; i < argc; ++i) {
        const std::string_view word = argv[i];
        if (word == "--") {
            for (++i; i < argc; ++i) options.parameters.emplace_back(argv[i]);
            break;
        }
        // --name VALUE or --name=VALUE; an option of one dash only as the
        // whole word.
        const bool isLong = word.substr(0, 2) == "--";
        const std::size_t equals = isLong ? word.find('=') : std::string_view::npos;
        const std::string_view name = word.substr(0, equals);
        const CommandOption* option = findOption(name);
        if (option == nullptr) {
            if (!isLong) {
                options.parameters.emplace_back(word);
                continue;
            }
            fail(reading, "unknown option " + shown(word), true);
            return options;
        }
        std::string value;
        if (!option->valueWord.empty()) {
            if (equals != std::string_view::npos) {
                value = std::string(word.substr(equals + 1));
            } else if (i + 1 < argc) {
                value = argv[++i];
            } else {
                fail(reading, "option " + std::string(name) + " needs a value", true);
                return options;
            }
        } else if (equals != std::string_view::npos) {
            fail(reading, "option " + std::string(name) + " takes no value", true);
            return options;
        }
        if (!option->take(reading, value)) return options;
    }
    options.mode = reportMode(reading.seen, options);
    if (options.mode == RunMode::usageError) return options;
    if (!takeDays(reading.seen, options)) options.mode = RunMode::usageError;
    return options;
}

std::string periodMessage(std::string_view value, const PeriodReading& reading) {
    return "invalid period " + shown(value) + ": " + reading.refusal;
}

std::string nodePatternMessage(std::string_view value, const PatternReading& reading) {
    return "invalid node pattern --node " + shown(value) + ": " + std::string(reading.problem);
}

}  // namespace app
