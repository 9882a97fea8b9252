#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "run/startup.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "support/locale_setting.h"
#include "support/screen_cells.h"
#include "support/standard_error.h"

namespace fs = std::filesystem;
using testing_support::attributeAt;
using testing_support::trimmedRow;

namespace {

struct Outcome {
    bool stopped = false;
    int exitCode = -1;
    text::Text<> nodeText;
    int year = -1;
};

class StartUpTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        screen::initConsole();
        screen::initScreen();
        home = fs::temp_directory_path() / ("pvtally-startup-" + std::to_string(getpid()));
        fs::remove_all(home);
        fs::create_directories(home);
        writeSetup(app::setupRecordSize);
        setenv("PARVOLO", home.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("PARVOLO");
        fs::remove_all(home);
    }
    void writeSetup(std::size_t size, const fs::path& directory = {}, unsigned char node = 5) {
        std::vector<char> bytes(size, 0);
        const unsigned char address[8] = {2, 0, 0x18, 1, node, 0, 0, 0};  // 2:280/5.0
        for (std::size_t i = 0; i < 8 && 2 + i < size; ++i) bytes[2 + i] = static_cast<char>(address[i]);
        std::ofstream((directory.empty() ? home : directory) / "SETUP.PV", std::ios::binary)
            .write(bytes.data(), static_cast<long>(bytes.size()));
    }
    Outcome run(std::vector<const char*> params, const std::optional<std::string>& homeOption = std::nullopt) {
        params.insert(params.begin(), "pvtally");
        platform::setCommandLine(static_cast<int>(params.size()), params.data());
        Outcome outcome;
        try {
            const app::ParameterChoice parameters = app::startUp(homeOption);
            outcome.nodeText = parameters.firstParameter;
            outcome.year = parameters.year;
        } catch (const platform::ProgramEnd& end) {
            outcome.stopped = true;
            outcome.exitCode = end.exitCode;
        }
        return outcome;
    }
    fs::path home;
};

TEST_F(StartUpTest, BannerStandsOnRowsTwoAndThreeInItsColours) {
    Outcome outcome = run({});
    ASSERT_FALSE(outcome.stopped);
    EXPECT_EQ(trimmedRow(1), "");
    EXPECT_EQ(trimmedRow(2), "PVTALLY v1.3 - View Parvolo's billing file.");
    EXPECT_EQ(attributeAt(1, 2), 14);
    EXPECT_EQ(trimmedRow(3), app::noticeLine);
    EXPECT_EQ(attributeAt(1, 3), 11);
    EXPECT_EQ(trimmedRow(4), "");
    EXPECT_EQ(platform::cursorColumn(), 1);
    EXPECT_EQ(platform::cursorRow(), 5);
    EXPECT_EQ(screen::consoleAttribute, 7);
    EXPECT_TRUE(platform::cursorHidden(platform::biosCursorType()));
}

TEST_F(StartUpTest, OwnAddressComesFromTheSetupRecord) {
    ASSERT_FALSE(run({}).stopped);
    app::NodeAddress own = app::setupRecord.ownAddress();
    EXPECT_EQ(own.zone, 2);
    EXPECT_EQ(own.net, 280);
    EXPECT_EQ(own.node, 5);
    EXPECT_EQ(own.point, 0);
}

TEST_F(StartUpTest, HomeDirectoryGetsItsBackslash) {
    struct Case {
        const char* value;
        const char* home;
    };
    const Case cases[] = {
        {"C:\\DATA", "C:\\DATA\\"},
        {"C:\\DATA\\", "C:\\DATA\\"},
        {"\\", "\\"},
        {"c:\\lower", "c:\\lower\\"},
        {"/tmp/no such dir", "/tmp/no such dir\\"},
    };
    for (const Case& c : cases) {
        platform::startTestMode();
        setenv("PARVOLO", c.value, 1);
        Outcome outcome = run({});
        EXPECT_EQ(app::homeDirectory, c.home) << c.value;
        ASSERT_TRUE(outcome.stopped);
        EXPECT_EQ(trimmedRow(5), std::string("Cannot open ") + c.home + "SETUP.PV") << c.value;
    }
}

// A home named in bytes that do not come back whole from the code page
// (a byte that is no UTF-8, or characters whose code-page bytes spell
// another) would open another directory, one that may exist: in a UTF-8
// locale it is refused, whether PARVOLO or --home names it. Elsewhere the
// bytes pass as they are, and a name the code page keeps is the home.
TEST_F(StartUpTest, AHomeIsTheDirectoryItsBytesNameOrRefused) {
    struct Case {
        const char* lcAll;
        std::string name;   // under home
        std::string decoy;  // the directory the name would come out as, with another setup file
        bool byOption;
        bool refused;
    };
    const Case cases[] = {
        {"C.UTF-8", "caf\xE9", "caf\xCE\x98", false, true},
        {"C.UTF-8", "caf\xE9", "caf\xCE\x98", true, true},
        {"C.UTF-8", "\xE2\x95\x94\xE2\x8C\x90", "\xC9\xA9", false, true},  // U+2554 U+2310, as U+0269
        {"C", "caf\xE9", "caf\xCE\x98", false, false},
        {"C", "caf\xE9", "caf\xCE\x98", true, false},
        {"C.UTF-8", "caf\xC3\xA9", "caf\x82", false, false},
        {"C.UTF-8", "caf\xC3\xA9", "caf\x82", true, false},
    };
    for (const Case& c : cases) {
        const std::string label = std::string(c.lcAll) + (c.byOption ? " --home " : " PARVOLO=") + c.name;
        SCOPED_TRACE(label);
        const testing_support::LocaleSetting locale(c.lcAll);
        const fs::path named = home / c.name;
        const fs::path decoy = home / c.decoy;
        fs::create_directories(named);
        fs::create_directories(decoy);
        writeSetup(app::setupRecordSize, named, 7);
        writeSetup(app::setupRecordSize, decoy, 9);
        platform::startTestMode();
        screen::initConsole();
        screen::initScreen();
        if (c.byOption) {
            setenv("PARVOLO", decoy.c_str(), 1);
        } else {
            setenv("PARVOLO", named.c_str(), 1);
        }
        app::setupRecord = {};
        Outcome outcome;
        const std::string said = testing_support::standardErrorOf(
            [&] { outcome = run({}, c.byOption ? std::optional<std::string>(named.string()) : std::nullopt); });
        if (c.refused) {
            EXPECT_TRUE(outcome.stopped);
            EXPECT_EQ(outcome.exitCode, platform::failureExitCode);
            const std::string shown = platform::escapedForMessage(named.string(), true);
            EXPECT_EQ(said, std::string("pvtally: ") + (c.byOption ? "--home" : "PARVOLO") +
                                " is no UTF-8 name the code page keeps: " + shown + "\n");
            EXPECT_EQ(app::setupRecord.ownAddress().node, 0) << "no setup file read";
        } else {
            EXPECT_FALSE(outcome.stopped);
            EXPECT_EQ(said, "");
            EXPECT_EQ(app::setupRecord.ownAddress().node, 7) << "the named directory's setup file";
        }
        fs::remove_all(named);
        fs::remove_all(decoy);
    }
}

TEST_F(StartUpTest, UnsetHomeMeansTheCurrentDirectory) {
    unsetenv("PARVOLO");
    fs::path before = fs::current_path();
    fs::current_path(home);
    Outcome outcome = run({});
    fs::current_path(before);
    EXPECT_FALSE(outcome.stopped);
    EXPECT_EQ(app::homeDirectory, "");
}

TEST_F(StartUpTest, SetupFileStops) {
    struct Case {
        std::size_t size;  // 0: no file at all
        bool stops;
        const char* message;
    };
    const Case cases[] = {
        {0, true, "Cannot open "},
        {app::setupRecordSize - 1, true, "Cannot read "},
        {app::setupRecordSize, false, ""},
        {app::setupRecordSize + 100, false, ""},
    };
    for (const Case& c : cases) {
        platform::startTestMode();
        fs::remove(home / "SETUP.PV");
        if (c.size) writeSetup(c.size);
        int bells = platform::bellCount();
        Outcome outcome = run({"/M13"});  // the setup file is checked before the month
        if (!c.stops) {
            EXPECT_EQ(trimmedRow(5), "No valid month specified: /M13") << c.size;
            continue;
        }
        ASSERT_TRUE(outcome.stopped) << c.size;
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(platform::bellCount(), bells + 1);
        EXPECT_EQ(trimmedRow(5), c.message + app::homeDirectory.str() + "SETUP.PV");
        EXPECT_EQ(platform::biosCursorType().startLine, 6) << "the normal cursor is back";
    }
}

TEST_F(StartUpTest, MonthOptions) {
    struct Case {
        std::vector<const char*> params;
        int month;  // -1: stops with the month message for the parameter bad
        const char* bad;
        const char* nodeText;
    };
    const Case cases[] = {
        {{}, 0, "", ""},
        {{"/m3"}, 3, "", "/m3"},
        {{"/M3"}, 3, "", "/M3"},
        {{"-M3"}, 3, "", "-M3"},
        {{"/M03"}, 3, "", "/M03"},
        {{"/M+3"}, 3, "", "/M+3"},
        {{"-m12"}, 12, "", "-m12"},
        {{"/M3", "/M5"}, 5, "", "/M3"},
        {{"/M3", "2:280/1"}, 3, "", "/M3"},
        {{"2:280/1", "/M3"}, 3, "", "2:280/1"},
        {{"2:280/1", "/X"}, 0, "", "2:280/1"},
        {{"/M13"}, -1, "/M13", ""},
        {{"/M0"}, -1, "/M0", ""},
        {{"/M257"}, -1, "/M257", ""},
        {{"/M-1"}, -1, "/M-1", ""},
        {{"/Mx"}, -1, "/Mx", ""},
        {{"/M"}, -1, "/M", ""},
        {{"2:280/1", "/M13"}, -1, "/M13", ""},
        {{"/M3", "/m99", "/M4"}, -1, "/m99", ""},
        {{"/M$C"}, 12, "", "/M$C"},
        // Numbers whose low 16 bits are a month are none, however written.
        {{"/M65539"}, -1, "/M65539", ""},
        {{"/M-65533"}, -1, "/M-65533", ""},
        {{"/M+65539"}, -1, "/M+65539", ""},
        {{"/M$10003"}, -1, "/M$10003", ""},
        {{"/M-$FFFD"}, -1, "/M-$FFFD", ""},
        {{"/M4294967299"}, -1, "/M4294967299", ""},
    };
    for (const Case& c : cases) {
        platform::startTestMode();
        int bells = platform::bellCount();
        Outcome outcome = run(c.params);
        std::string label = c.params.empty() ? "(none)" : c.params[0];
        if (c.month < 0) {
            ASSERT_TRUE(outcome.stopped) << label;
            EXPECT_EQ(outcome.exitCode, 1);
            EXPECT_EQ(trimmedRow(5), std::string("No valid month specified: ") + c.bad) << label;
            EXPECT_EQ(platform::bellCount(), bells) << "the month message has no bell";
        } else {
            ASSERT_FALSE(outcome.stopped) << label;
            EXPECT_EQ(app::monthFilter, c.month) << label;
            EXPECT_EQ(outcome.nodeText, c.nodeText) << label;
        }
    }
}

TEST_F(StartUpTest, YearOptionsAndTheOrderOfTheirStops) {
    struct Case {
        std::vector<const char*> params;
        int year;
        int month;
        const char* stop;  // the message of a stop, or empty
    };
    const Case cases[] = {
        {{"/Y2026"}, 2026, 0, ""},
        {{"/y2026"}, 2026, 0, ""},
        {{"-Y94"}, 94, 0, ""},
        {{"-y+2026"}, 2026, 0, ""},
        {{"/Y1"}, 1, 0, ""},
        {{"/Y9999"}, 9999, 0, ""},
        {{"/Y2025", "/M3", "/Y2026"}, 2026, 3, ""},  // the last one counts
        {{"2:280/1", "/M3", "-Y2026"}, 2026, 3, ""},
        {{"/Y0"}, 0, 0, "No valid year specified: /Y0"},
        {{"/Y10000"}, 0, 0, "No valid year specified: /Y10000"},
        {{"/Y-1"}, 0, 0, "No valid year specified: /Y-1"},
        {{"/Y"}, 0, 0, "No valid year specified: /Y"},
        {{"/Yx"}, 0, 0, "No valid year specified: /Yx"},
        {{"/Y99999"}, 0, 0, "No valid year specified: /Y99999"},
        // Numbers whose low 16 bits are a year are none, however written.
        {{"/Y67562"}, 0, 0, "No valid year specified: /Y67562"},
        {{"/Y-63510"}, 0, 0, "No valid year specified: /Y-63510"},
        {{"/Y$107EA"}, 0, 0, "No valid year specified: /Y$107EA"},
        {{"-y+67562"}, 0, 0, "No valid year specified: -y+67562"},
        {{"/Y$7EA"}, 2026, 0, ""},
        // One pass over both kinds: the first bad one from the left.
        {{"/Y0", "/M13"}, 0, 0, "No valid year specified: /Y0"},
        {{"/M13", "/Y0"}, 0, 0, "No valid month specified: /M13"},
        {{"/M3", "/Y2026", "/m0", "/Y0"}, 0, 0, "No valid month specified: /m0"},
        {{"2:0/1", "/Y0"}, 0, 0, "No valid year specified: /Y0"},  // before the node address
    };
    for (const Case& c : cases) {
        platform::startTestMode();
        std::string label;
        for (const char* p : c.params) label += std::string(p) + " ";
        Outcome outcome = run(c.params);
        if (*c.stop) {
            ASSERT_TRUE(outcome.stopped) << label;
            EXPECT_EQ(trimmedRow(5), c.stop) << label;
        } else {
            ASSERT_FALSE(outcome.stopped) << label;
            EXPECT_EQ(outcome.year, c.year) << label;
            EXPECT_EQ(app::monthFilter, c.month) << label;
            EXPECT_EQ(outcome.nodeText, c.params[0]) << label;
        }
    }
}

TEST_F(StartUpTest, StopWithMessageWritesOneLineAndRestoresTheCursor) {
    screen::hideCursor();
    screen::placeCursor(1, 5);
    int bells = platform::bellCount();
    try {
        app::stopWithMessage("Gone", true);
        FAIL();
    } catch (const platform::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, 1);
    }
    EXPECT_EQ(trimmedRow(5), "Gone");
    EXPECT_EQ(platform::cursorRow(), 6);
    EXPECT_EQ(platform::bellCount(), bells + 1);
    EXPECT_FALSE(platform::cursorHidden(platform::biosCursorType()));
}

// With the screen going to a file the message also reaches standard
// error, once and without the bell; on a terminal the screen alone shows it.
TEST_F(StartUpTest, StopWithMessageTellsStandardErrorWhenTheScreenIsNoTerminal) {
    for (const bool outputTerminal : {false, true}) {
        SCOPED_TRACE(outputTerminal ? "terminal" : "file");
        platform::startTestMode();
        platform::setStandardOutputIsTerminalForTesting(outputTerminal);
        int exitCode = -1;
        const std::string written = testing_support::standardErrorOf([&] {
            try {
                app::stopWithMessage("Cannot find C:\\PV\\BILLHIS.PV", true);
            } catch (const platform::ProgramEnd& end) {
                exitCode = end.exitCode;
            }
        });
        EXPECT_EQ(exitCode, 1);
        EXPECT_EQ(written, outputTerminal ? "" : "pvtally: Cannot find C:\\PV\\BILLHIS.PV\n");
        EXPECT_EQ(trimmedRow(1), "Cannot find C:\\PV\\BILLHIS.PV");
    }
}

}  // namespace
