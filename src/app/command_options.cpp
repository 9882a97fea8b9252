#include "app/command_options.h"

namespace app {

const std::string_view usageText =
    "Usage: pvtally [NODE] [/Mn] [/Yn] [--from DATE] [--to DATE]\n"
    "               [--print | --export FILE | --csv | --by-node [--csv]]\n"
    "View Parvolo's billing history in a full-screen list, or write its report.\n"
    "\n"
    "  NODE           zone:net/node.point, first parameter only; parts left out\n"
    "                 come from the own address in SETUP.PV: 1, 123/45, .7\n"
    "  /Mn, -Mn       month n (1-12) only; alone, that month of every year\n"
    "  /Yn, -Yn       year n (1-9999) only, as the history stores it\n"
    "  --from DATE    entries on or after DATE (YYYY-MM-DD); --to: on or before\n"
    "  --print        the report's lines, rule and total, on standard output\n"
    "  --export FILE  the report into FILE as F1 writes it (CR LF)\n"
    "  --csv          entry,node,date,files,amount rows on standard output\n"
    "  --by-node      per node: entries, files and total; with --csv as CSV\n"
    "  -h, --help     this text; --version: the version\n"
    "\n"
    "Keys in the list: arrows, PgUp, PgDn, Home, End scroll; digits find an\n"
    "entry; Enter goes to the first line; F1 exports; Esc ends; Ctrl-C breaks.\n"
    "PARVOLO names Parvolo's home directory (unset: the current directory).\n"
    "Exit status: 0 done, 1 a stop (a missing file, a bad month, year or node)\n"
    "or a failed export, 2 a usage error; other numbers: see the manual.\n"
    "Manual: man pvtally\n";

namespace {

bool isLeapYear(unsigned year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

unsigned daysInMonth(unsigned year, unsigned month) {
    constexpr unsigned days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && isLeapYear(year) ? 29 : days[month - 1];
}

bool readDigits(std::string_view text, unsigned& value) {
    value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    return true;
}

// The options seen so far, before the combination is checked.
struct Seen {
    bool print = false;
    bool exportFile = false;
    bool csv = false;
    bool byNode = false;
    std::string fromText;
    std::string toText;
    bool from = false;
    bool to = false;
};

RunMode reportMode(const Seen& seen, CommandOptions& options) {
    const int reports = seen.print + seen.exportFile + seen.byNode + (seen.csv && !seen.byNode);
    if (reports > 1) {
        options.usageMessage = "--print, --export, --csv and --by-node go one at a time (--csv also with --by-node)";
        options.suggestHelp = true;
        return RunMode::usageError;
    }
    if (reports == 0) return RunMode::viewer;
    options.report.kind = seen.byNode ? ReportKind::byNode : ReportKind::records;
    options.report.format = seen.csv ? ReportFormat::csv : ReportFormat::text;
    return RunMode::report;
}

bool takeDate(const char* option, const std::string& text, std::optional<CalendarDate>& date,
              CommandOptions& options) {
    date = readCalendarDate(text);
    if (date) return true;
    options.usageMessage = std::string("invalid date ") + option + " " + text;
    return false;
}

}  // namespace

std::optional<CalendarDate> readCalendarDate(std::string_view text) {
    if (text.size() != 10 || text[4] != '-' || text[7] != '-') return std::nullopt;
    unsigned year = 0, month = 0, day = 0;
    if (!readDigits(text.substr(0, 4), year) || !readDigits(text.substr(5, 2), month) ||
        !readDigits(text.substr(8, 2), day))
        return std::nullopt;
    if (year < 1 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month)) return std::nullopt;
    return CalendarDate{static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month),
                        static_cast<std::uint16_t>(day)};
}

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
        const bool takesValue = name == "--export" || name == "--from" || name == "--to";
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
                                                         name == "--by-node" || name == "--version")) {
            return fail("option " + std::string(name) + " takes no value", true);
        }
        if (name == "--version") {
            options.mode = RunMode::version;
            return options;
        } else if (name == "--print") {
            seen.print = true;
        } else if (name == "--csv") {
            seen.csv = true;
        } else if (name == "--by-node") {
            seen.byNode = true;
        } else if (name == "--export") {
            if (value.empty()) return fail("option --export needs a file name", true);
            seen.exportFile = true;
            options.report.exportPath = value;
        } else if (name == "--from") {
            seen.from = true;
            seen.fromText = value;
        } else if (name == "--to") {
            seen.to = true;
            seen.toText = value;
        } else {
            return fail("unknown option " + std::string(word), true);
        }
    }
    options.mode = reportMode(seen, options);
    if (options.mode == RunMode::usageError) return options;
    if ((seen.from && !takeDate("--from", seen.fromText, options.from, options)) ||
        (seen.to && !takeDate("--to", seen.toText, options.to, options))) {
        options.mode = RunMode::usageError;
        return options;
    }
    if (options.from && options.to && dayKey(*options.from) > dayKey(*options.to)) {
        return fail("invalid date range: --from " + seen.fromText + " is after --to " + seen.toText, false);
    }
    return options;
}

}  // namespace app
