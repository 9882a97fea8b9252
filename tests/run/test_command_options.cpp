#include "run/command_options.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "platform/process.h"
#include "platform/standard_output.h"
#include "run/program_run.h"
#include "support/scratch_files.h"
#include "support/screen_cells.h"
#include "support/standard_error.h"

namespace {

using app::RunMode;

app::CommandOptions optionsOf(std::vector<const char*> words) {
    words.insert(words.begin(), "pvtally");
    return app::readCommandOptions(static_cast<int>(words.size()), words.data());
}

std::string joined(const std::vector<std::string>& words) {
    std::string all;
    for (const std::string& word : words) all += (all.empty() ? "" : " ") + word;
    return all;
}

TEST(CommandOptions, AreTakenOutInAnyPlaceAndTheRestKeepsItsOrder) {
    struct Case {
        std::vector<const char*> words;
        RunMode mode;
        const char* parameters;  // what the node address and month options are read from
        const char* message;     // of a usage error
    };
    const Case cases[] = {
        {{}, RunMode::viewer, "", ""},
        {{"2:280/1", "/M3"}, RunMode::viewer, "2:280/1 /M3", ""},
        {{"--help"}, RunMode::help, "", ""},
        {{"-h"}, RunMode::help, "", ""},
        {{"2:280/1", "/M3", "--help"}, RunMode::help, "", ""},
        {{"--version"}, RunMode::version, "", ""},
        {{"/M3", "--version", "2:280/1"}, RunMode::version, "", ""},
        {{"--bogus"}, RunMode::usageError, "", "unknown option '--bogus'"},
        {{"2:280/1", "--x=1"}, RunMode::usageError, "", "unknown option '--x=1'"},
        {{"--help=x"}, RunMode::usageError, "", "option --help takes no value"},
        {{"--version=x"}, RunMode::usageError, "", "option --version takes no value"},
        {{"--\xFF"}, RunMode::usageError, "", "unknown option '--\\xFF'"},
        // The first of them from the left decides.
        {{"--bogus", "--help"}, RunMode::usageError, "", "unknown option '--bogus'"},
        // "--" ends the options: what follows is parameters, whatever it looks like.
        {{"--"}, RunMode::viewer, "", ""},
        {{"--", "2:280/1"}, RunMode::viewer, "2:280/1", ""},
        {{"/M3", "--", "--help", "--"}, RunMode::viewer, "/M3 --help --", ""},
        {{"--help", "--bogus"}, RunMode::help, "", ""},
        {{"--version", "-h"}, RunMode::version, "", ""},
        // Single dashes keep their meaning: a node address in first place,
        // a month option anywhere.
        {{"-X", "-M3"}, RunMode::viewer, "-X -M3", ""},
        {{"-H"}, RunMode::viewer, "-H", ""},
        {{"-"}, RunMode::viewer, "-", ""},
        {{"/X", "-help"}, RunMode::viewer, "/X -help", ""},
    };
    for (const Case& c : cases) {
        const app::CommandOptions options = optionsOf(c.words);
        std::vector<std::string> words(c.words.begin(), c.words.end());
        EXPECT_EQ(options.mode, c.mode) << joined(words);
        if (c.mode == RunMode::viewer) {
            EXPECT_EQ(joined(options.parameters), c.parameters) << joined(words);
        }
        EXPECT_EQ(options.usageMessage, c.message) << joined(words);
        EXPECT_EQ(options.suggestHelp, c.mode == RunMode::usageError) << joined(words);
    }
}

// The runs the options name, with a report's kind, format and destination
// in one.
enum class Mode { viewer, help, version, usageError, print, exportFile, csv, byNode, byNodeCsv };

Mode modeOf(const app::CommandOptions& options) {
    switch (options.mode) {
        case RunMode::viewer: return Mode::viewer;
        case RunMode::help: return Mode::help;
        case RunMode::version: return Mode::version;
        case RunMode::usageError: return Mode::usageError;
        case RunMode::report: break;
    }
    const app::ReportRequest& report = options.report;
    const bool csv = report.format == app::ReportFormat::csv;
    if (report.kind == app::ReportKind::byNode) return csv ? Mode::byNodeCsv : Mode::byNode;
    if (csv) return Mode::csv;
    return report.exportPath.empty() ? Mode::print : Mode::exportFile;
}

constexpr const char* oneAtATime =
    "--print, --export, --csv, --json, --by-node and --by-month go one at a time "
    "(--csv or --json also with --by-node, --by-month or both)";

TEST(CommandOptions, ReportsTheirValuesAndTheirCombinations) {
    struct Case {
        std::vector<const char*> words;
        Mode mode;
        const char* parameters;
        const char* exportPath;
        const char* message;  // of a usage error
    };
    const Case cases[] = {
        {{"--print"}, Mode::print, "", "", ""},
        {{"2:280/1", "--print", "/M3"}, Mode::print, "2:280/1 /M3", "", ""},
        {{"--csv", "/Y2026"}, Mode::csv, "/Y2026", "", ""},
        {{"--by-node"}, Mode::byNode, "", "", ""},
        {{"--by-node", "--csv"}, Mode::byNodeCsv, "", "", ""},
        {{"--csv", "--by-node"}, Mode::byNodeCsv, "", "", ""},
        {{"--print", "--print"}, Mode::print, "", "", ""},
        {{"--export", "out.txt", "2:280/1"}, Mode::exportFile, "2:280/1", "out.txt", ""},
        {{"--export=a b/c.txt"}, Mode::exportFile, "", "a b/c.txt", ""},
        {{"--export", "/M3"}, Mode::exportFile, "", "/M3", ""},  // the value, not a month option
        {{"--export", "a", "--export", "b"}, Mode::exportFile, "", "b", ""},
        {{"--from", "2026-03-01", "--to", "2026-03-31"}, Mode::viewer, "", "", ""},
        {{"--from=2026-03-01", "--to=2026-03-01"}, Mode::viewer, "", "", ""},
        {{"--export", "-"}, Mode::print, "", "", ""},  // standard output, with CR LF
        {{"--export"}, Mode::usageError, "", "", "option --export needs a value"},
        {{"--export="}, Mode::usageError, "", "", "invalid file name --export '': it is empty"},
        {{"--node", "2:280/*", "--node=1.*"}, Mode::viewer, "", "", ""},
        {{"--node"}, Mode::usageError, "", "", "option --node needs a value"},
        {{"--node="}, Mode::usageError, "", "", "invalid node pattern --node '': it is empty"},
        {{"--node", "2:*/1"},
         Mode::usageError,
         "",
         "",
         "invalid node pattern --node '2:*/1': a * stands only for a whole last part: ADDR.*, NET/*, ZONE:NET/*, "
         "ZONE:* or *"},
        {{"--node", "2:0/1"},
         Mode::usageError,
         "",
         "",
         "invalid node pattern --node '2:0/1': it is not a node address"},
        {{"--node", "\xC3("},
         Mode::usageError,
         "",
         "",
         "invalid node pattern --node '\\xC3(': it is not a node address"},
        {{"--home", "/srv/parvolo"}, Mode::viewer, "", "", ""},
        {{"--home="}, Mode::usageError, "", "", "invalid directory --home '': it is empty"},
        {{"--from"}, Mode::usageError, "", "", "option --from needs a value"},
        {{"--print=1"}, Mode::usageError, "", "", "option --print takes no value"},
        {{"--print", "--csv"}, Mode::usageError, "", "", oneAtATime},
        {{"--export", "a", "--by-node"}, Mode::usageError, "", "", oneAtATime},
        {{"--from", "2026-02-30"},
         Mode::usageError,
         "",
         "",
         "invalid date --from '2026-02-30': no day 30 in 2026-02 (it has 28)"},
        {{"--to", "tomorrow"},
         Mode::usageError,
         "",
         "",
         "invalid date --to 'tomorrow': not YYYY, YYYY-MM, YYYY-MM-DD or YYYY-Qn"},
        {{"--from", "2026-13"},
         Mode::usageError,
         "",
         "",
         "invalid date --from '2026-13': no month 13 (months are 01 to 12)"},
        {{"--period", "2026-Q5"},
         Mode::usageError,
         "",
         "",
         "invalid period '2026-Q5': no quarter 5 (quarters are Q1 to Q4)"},
        {{"--period=2026-03..2026-02"},
         Mode::usageError,
         "",
         "",
         "invalid period '2026-03..2026-02': it begins on 2026-03-01, after its end on 2026-02-28"},
        {{"--period", "2026", "--period="}, Mode::usageError, "", "", "invalid period '': it is empty"},
        {{"--period"}, Mode::usageError, "", "", "option --period needs a value"},
        {{"--from", "2026-04", "--to", "2026-03"},
         Mode::usageError,
         "",
         "",
         "invalid date range: --from '2026-04' is after --to '2026-03'"},
        // A period beside them may list nothing: an empty report, no slip.
        {{"--from", "2026-04", "--period", "2026-03", "--csv"}, Mode::csv, "", "", ""},
        {{"--from", "2026-04-01", "--to", "2026-03-31"},
         Mode::usageError,
         "",
         "",
         "invalid date range: --from '2026-04-01' is after --to '2026-03-31'"},
        // An unknown option is found in the pass, before any date is read.
        {{"--from", "x", "--bogus"}, Mode::usageError, "", "", "unknown option '--bogus'"},
        {{"--from", "x", "--help"}, Mode::help, "", "", ""},
    };
    for (const Case& c : cases) {
        const app::CommandOptions options = optionsOf(c.words);
        const std::string label = joined(std::vector<std::string>(c.words.begin(), c.words.end()));
        EXPECT_EQ(modeOf(options), c.mode) << label;
        EXPECT_EQ(options.usageMessage, c.message) << label;
        if (c.mode != Mode::usageError) {
            EXPECT_EQ(joined(options.parameters), c.parameters) << label;
            EXPECT_EQ(options.report.exportPath, c.exportPath) << label;
        }
    }
    const app::CommandOptions values = optionsOf({"--node", "2:280/*", "--export", "-", "--node=1.*", "--home", "/h"});
    EXPECT_EQ(values.nodePatterns, (std::vector<std::string>{"2:280/*", "1.*"}));
    EXPECT_TRUE(values.report.crLf);
    EXPECT_EQ(values.home, "/h");
    EXPECT_FALSE(optionsOf({"--print"}).report.crLf);
    // Every one of --from, --to and --period holds: the days they all let through.
    struct Days {
        std::vector<const char*> words;
        std::uint64_t first, last;
    };
    const Days spans[] = {
        {{"--to", "2026-03-31", "--from", "2025-12-01"}, app::dayKey(2025, 12, 1), app::dayKey(2026, 3, 31)},
        {{"--from", "2026-03", "--to", "2026"}, app::dayKey(2026, 3, 1), app::dayKey(2026, 12, 31)},
        {{"--to", "2024-02"}, 0, app::dayKey(2024, 2, 29)},
        {{"--period", "2026-Q1", "--from", "2026-02-15"}, app::dayKey(2026, 2, 15), app::dayKey(2026, 3, 31)},
        {{"--period", "2026", "--period", "..2026-05", "--to", "2026-06"},
         app::dayKey(2026, 1, 1),
         app::dayKey(2026, 5, 31)},
        {{"--period", "2025-11.."}, app::dayKey(2025, 11, 1), UINT64_MAX},
        {{}, 0, UINT64_MAX},
    };
    for (const Days& c : spans) {
        const app::CommandOptions options = optionsOf(c.words);
        const std::string label = joined(std::vector<std::string>(c.words.begin(), c.words.end()));
        EXPECT_EQ(options.usageMessage, "") << label;
        EXPECT_EQ(options.days.first, c.first) << label;
        EXPECT_EQ(options.days.last, c.last) << label;
    }
    EXPECT_LT(app::dayKey(2025, 12, 31), app::dayKey(2026, 1, 1));
    EXPECT_LT(app::dayKey(2026, 1, 31), app::dayKey(2026, 2, 1));
}

TEST(CommandOptions, GroupRowsByNodeAndMonthAsTextCsvOrJson) {
    using app::ReportFormat;
    using app::ReportKind;
    struct Case {
        std::vector<const char*> words;
        ReportKind kind;
        ReportFormat format;
        const char* message;  // of a usage error
    };
    const Case cases[] = {
        {{"--by-month"}, ReportKind::byMonth, ReportFormat::text, ""},
        {{"--by-month", "--by-node"}, ReportKind::byNodeAndMonth, ReportFormat::text, ""},
        {{"--csv", "--by-month"}, ReportKind::byMonth, ReportFormat::csv, ""},
        {{"--by-node", "--csv", "--by-month"}, ReportKind::byNodeAndMonth, ReportFormat::csv, ""},
        {{"--json"}, ReportKind::records, ReportFormat::json, ""},
        {{"--json", "--by-node"}, ReportKind::byNode, ReportFormat::json, ""},
        {{"--by-month", "--json", "--by-node", "--json"}, ReportKind::byNodeAndMonth, ReportFormat::json, ""},
        {{"--csv", "--json"}, ReportKind::records, ReportFormat::text, oneAtATime},
        {{"--by-month", "--print"}, ReportKind::records, ReportFormat::text, oneAtATime},
        {{"--json", "--export", "a.json"}, ReportKind::records, ReportFormat::text, oneAtATime},
        {{"--by-month=yes"}, ReportKind::records, ReportFormat::text, "option --by-month takes no value"},
        {{"--json="}, ReportKind::records, ReportFormat::text, "option --json takes no value"},
    };
    for (const Case& c : cases) {
        const app::CommandOptions options = optionsOf(c.words);
        const std::string label = joined(std::vector<std::string>(c.words.begin(), c.words.end()));
        EXPECT_EQ(options.usageMessage, c.message) << label;
        if (*c.message != 0) {
            EXPECT_EQ(options.mode, RunMode::usageError) << label;
            continue;
        }
        EXPECT_EQ(options.mode, RunMode::report) << label;
        EXPECT_EQ(options.report.kind, c.kind) << label;
        EXPECT_EQ(options.report.format, c.format) << label;
    }
}

class AnswersWithoutScreen : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        platform::captureStandardOutputForTesting(true);
    }
    void TearDown() override { platform::captureStandardOutputForTesting(false); }
    int run(std::vector<const char*> words) {
        words.insert(words.begin(), "pvtally");
        return app::runProgram(static_cast<int>(words.size()), words.data());
    }
    // Neither the banner nor anything else was drawn.
    static bool screenUntouched() {
        for (int row = 1; row <= 25; ++row) {
            if (!testing_support::trimmedRow(row).empty()) return false;
        }
        return true;
    }
};

TEST_F(AnswersWithoutScreen, HelpAndVersionGoToStandardOutputAndEndWithZero) {
    struct Case {
        std::vector<const char*> words;
        std::string output;
    };
    const Case cases[] = {
        {{"--help"}, std::string(app::usageText)},
        {{"2:280/1", "-h"}, std::string(app::usageText)},
        {{"--version"}, "pvtally 1.3\n"},
    };
    for (const Case& c : cases) {
        platform::startTestMode();
        platform::captureStandardOutputForTesting(true);
        EXPECT_EQ(run(c.words), 0) << c.words.back();
        EXPECT_EQ(platform::capturedStandardOutput(), c.output) << c.words.back();
        EXPECT_TRUE(screenUntouched()) << c.words.back();
    }
}

TEST_F(AnswersWithoutScreen, AnUnknownOptionEndsWithTwoBeforeAnythingElse) {
    // No setup file anywhere near: the option is reported first all the same.
    setenv("PARVOLO", "/nonexistent", 1);
    EXPECT_EQ(run({"2:280/1", "--bogus"}), app::usageExitCode);
    unsetenv("PARVOLO");
    EXPECT_EQ(platform::capturedStandardOutput(), "");
    EXPECT_TRUE(screenUntouched());
}

// Parameters that cannot be honoured: a usage error before the setup file
// is looked for and before the screen, in the viewer as in a report.
TEST_F(AnswersWithoutScreen, ParametersThatCannotBeHonouredEndWithTwo) {
    setenv("PARVOLO", "/nonexistent", 1);
    const std::string hint = "\nTry 'pvtally --help'.\n";
    struct Case {
        std::vector<const char*> words;
        std::string message;
    };
    const Case cases[] = {
        {{"--print", "/M3", "/Y2026", "2:280/1"},
         "pvtally: unexpected parameter '2:280/1': the node address comes first" + hint},
        {{"/M3", "2:280/1"}, "pvtally: unexpected parameter '2:280/1': the node address comes first" + hint},
        {{"2:280/1", "/M3", "x\xFF"}, "pvtally: unexpected parameter 'x\\xFF': the node address comes first" + hint},
        {{"--csv", "2:280/1", "--", "--print"},
         "pvtally: unexpected parameter '--print': the node address comes first" + hint},
        {{"--by-node", "2:280/1", "--node", "2:280/2"},
         "pvtally: the node address '2:280/1' and --node go one at a time" + hint},
        {{"1", "--node", "1"}, "pvtally: the node address '1' and --node go one at a time" + hint},
    };
    for (const Case& c : cases) {
        int status = 0;
        const std::string error = testing_support::standardErrorOf([&] { status = run(c.words); });
        EXPECT_EQ(status, app::usageExitCode) << c.message;
        EXPECT_EQ(error, c.message);
        EXPECT_EQ(platform::capturedStandardOutput(), "") << c.message;
        EXPECT_TRUE(screenUntouched()) << c.message;
    }
    unsetenv("PARVOLO");
}

// The completion reads the options from --help: an option followed by a
// space and a word in capitals takes a value.
bool shownWithAValue(std::string_view text, std::string_view name) {
    for (std::size_t at = text.find(name); at != std::string_view::npos; at = text.find(name, at + 1)) {
        const std::size_t after = at + name.size();
        const bool wholeName = (at == 0 || text[at - 1] == ' ' || text[at - 1] == '[') &&
                               (after == text.size() || text[after] == ' ' || text[after] == ',');
        if (wholeName && after + 1 < text.size() && text[after] == ' ' && text[after + 1] >= 'A' &&
            text[after + 1] <= 'Z') {
            return true;
        }
    }
    return false;
}

TEST(UsageText, NamesEveryOptionOfTheTableAsItIsRead) {
    for (const app::CommandOption& option : app::commandOptions) {
        const std::string name(option.name);
        EXPECT_NE(app::usageText.find(name), std::string_view::npos) << name;
        EXPECT_EQ(shownWithAValue(app::usageText, name), !option.valueWord.empty()) << name;
        if (!option.valueWord.empty()) {
            EXPECT_NE(app::usageText.find(name + " " + std::string(option.valueWord)), std::string_view::npos) << name;
        }
    }
    for (const char* word : {"/Mn", "/Yn", "--", "PARVOLO", "man pvtally", "Exit status"}) {
        EXPECT_NE(app::usageText.find(word), std::string_view::npos) << word;
    }
    for (std::string_view rest = app::usageText; !rest.empty();) {
        const std::size_t end = rest.find('\n');
        ASSERT_NE(end, std::string_view::npos) << "every line ends";
        EXPECT_LE(end, 79u) << rest.substr(0, end);
        rest.remove_prefix(end + 1);
    }
}

// Each option as the reading of the command line takes it: without its
// value, or with one it does not take.
TEST(CommandOptions, ReadEveryOptionOfTheTableAsItSays) {
    for (const app::CommandOption& option : app::commandOptions) {
        const std::string name(option.name);
        const std::string withValue = name + "=x";
        const app::CommandOptions alone = optionsOf({name.c_str()});
        const app::CommandOptions valued = optionsOf({withValue.c_str()});
        if (!option.valueWord.empty()) {
            EXPECT_EQ(alone.usageMessage, "option " + name + " needs a value");
        } else if (option.name.substr(0, 2) != "--") {
            EXPECT_EQ(joined(valued.parameters), withValue) << "a parameter";
        } else {
            EXPECT_EQ(valued.usageMessage, "option " + name + " takes no value");
        }
        EXPECT_NE(alone.usageMessage.substr(0, 14), "unknown option") << name;
    }
}

// The words of each tag of the manual's OPTIONS section, the line after
// each .TP, in plain text: "--from", "date", "--to", "date".
std::vector<std::vector<std::string>> manualOptionTags() {
    std::istringstream in(testing_support::readWholeFile(std::string(PVTALLY_SOURCE_DIR) + "/doc/pvtally.1"));
    std::vector<std::vector<std::string>> tags;
    bool inOptions = false;
    bool tagNext = false;
    for (std::string line; std::getline(in, line);) {
        if (line.rfind(".SH ", 0) == 0) inOptions = line == ".SH OPTIONS";
        if (inOptions && tagNext) {
            std::string plain;
            for (std::size_t i = line.find(' ') + 1; i < line.size(); ++i) {
                if (line[i] == '\\' && i + 1 < line.size() && line[i + 1] == 'f') {
                    i += 2;  // a change of font
                } else if (line[i] == ',') {
                    plain += ' ';
                } else if (line[i] != '\\' && line[i] != '"') {
                    plain += line[i];
                }
            }
            std::istringstream words(plain);
            tags.emplace_back();
            for (std::string word; words >> word;) tags.back().push_back(word);
        }
        tagNext = inOptions && line == ".TP";
    }
    return tags;
}

bool isValueWord(const std::string& word) { return !word.empty() && word[0] >= 'a' && word[0] <= 'z'; }

// Every option of the table has its tag, with a value where it takes one;
// every option a tag names is one of the table.
TEST(Manual, ListsEveryOptionOfTheTableAndNoOther) {
    const std::vector<std::vector<std::string>> tags = manualOptionTags();
    for (const app::CommandOption& option : app::commandOptions) {
        int found = 0;
        for (const std::vector<std::string>& tag : tags) {
            for (std::size_t i = 0; i < tag.size(); ++i) {
                if (tag[i] != option.name) continue;
                ++found;
                EXPECT_EQ(i + 1 < tag.size() && isValueWord(tag[i + 1]), !option.valueWord.empty()) << option.name;
            }
        }
        EXPECT_EQ(found, 1) << option.name;
    }
    for (const std::vector<std::string>& tag : tags) {
        for (const std::string& word : tag) {
            if (word.rfind("--", 0) != 0 || word == "--") continue;
            bool known = false;
            for (const app::CommandOption& option : app::commandOptions) known = known || option.name == word;
            EXPECT_TRUE(known) << word << " is in the manual, not in the table";
        }
    }
}

}  // namespace
