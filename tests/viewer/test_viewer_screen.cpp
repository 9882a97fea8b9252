#include <gtest/gtest.h>

#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "lists/line_store.h"
#include "lists/list_browser.h"
#include "platform/keyboard.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "platform/video.h"
#include "run/program_run.h"
#include "run/startup.h"
#include "run/viewer_run.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "support/key_strings.h"
#include "support/scratch_files.h"
#include "support/screen_cells.h"
#include "support/standard_error.h"
#include "viewer/viewer_screen.h"
#include "viewer/viewer_views.h"
#include "windows/field_editor.h"
#include "windows/saved_areas.h"
#include "windows/window_stack.h"

namespace fs = std::filesystem;
using testing_support::attributeAt;
using testing_support::charAt;
using testing_support::rowText;
using testing_support::trimmedRow;

namespace {

using Screen = std::array<std::uint8_t, platform::mostVideoBytes>;

Screen snapshot() {
    Screen s{};
    std::memcpy(s.data(), platform::videoMemory(platform::colourSegment), s.size());
    return s;
}

std::uint8_t charOf(const Screen& s, int column, int row) { return s[(row - 1) * 160 + (column - 1) * 2]; }
std::uint8_t attributeOf(const Screen& s, int column, int row) { return s[(row - 1) * 160 + (column - 1) * 2 + 1]; }
std::string textOf(const Screen& s, int row, int first, int last) {
    std::string t;
    for (int c = first; c <= last; ++c) t += static_cast<char>(charOf(s, c, row));
    return t;
}

using testing_support::keys::down;
using testing_support::keys::f1;
using testing_support::keys::f3;
using testing_support::keys::pageDown;
using testing_support::keys::up;

// The exit code of an end that would be normal, what it kept for the end
// caught.
int exitCodeOfNormalEnd() {
    int exitCode = -1;
    testing_support::standardErrorOf([&] {
        try {
            platform::endProgram(0);
        } catch (const platform::ProgramEnd& end) {
            exitCode = end.exitCode;
        }
    });
    return exitCode;
}

Screen whileBrowsing;
Screen whileExporting;
std::vector<std::uint8_t> topWhileExporting;

void snapshotBrowsing(std::uint32_t) { whileBrowsing = snapshot(); }
void snapshotExporting() {
    whileExporting = snapshot();
    topWhileExporting.push_back(windows::windowSlots[1].top);
}

class ViewerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        app::startLowerLayers();
        lists::initLineStore();
        lists::listF1Hook = &app::exportReport;
        views.inputs = platform::KeptFiles{};
        app::viewerViews = &views;
        lists::listF3Hook = &snapshotBrowsing;
        windows::fieldIdleHook = &snapshotExporting;
        topWhileExporting.clear();
        directory = fs::temp_directory_path() / ("pvtally-viewer-" + std::to_string(getpid()));
        fs::remove_all(directory);
        fs::create_directories(directory);
        previous = fs::current_path();
        fs::current_path(directory);
    }
    void TearDown() override {
        fs::current_path(previous);
        fs::remove_all(directory);
        lists::freeLineStore();
        app::viewerViews = nullptr;
    }
    void fill(int count) {
        for (int i = 1; i <= count; ++i) {
            char line[40];
            std::snprintf(line, sizeof line, " %-5d  2:280/1   line", i);
            lists::appendLine(line);
        }
    }
    static std::string read(const fs::path& path) { return testing_support::readWholeFile(path); }
    std::string expectedExport() const {
        std::string out;
        for (std::uint32_t i = 1; i <= lists::lineCount(); ++i) out += lists::getLine(i).str() + "\r\n";
        return out;
    }
    fs::path directory;
    fs::path previous;
    app::ViewerViews views;
};

TEST_F(ViewerTest, ScreenAsLaidOutWhileBrowsing) {
    fill(40);
    platform::scriptKeys(f3 + "\x1b");
    const std::string notice = "every node, every day: 40 entries, total 1.00";
    app::runViewerScreen(notice);
    const Screen& s = whileBrowsing;

    // Title panel in the highlight colours, the title and the notice inside
    // it, the notice over the whole of columns 3 to 78.
    EXPECT_EQ(charOf(s, 1, 1), 0xDA);
    EXPECT_EQ(charOf(s, 80, 1), 0xBF);
    EXPECT_EQ(textOf(s, 2, 3, 45), "PVTALLY v1.3 - View Parvolo's billing file.");
    EXPECT_EQ(textOf(s, 3, 3, 78), notice + std::string(76 - notice.size(), ' '));
    EXPECT_EQ(attributeOf(s, 3, 3), 0x71);
    EXPECT_EQ(attributeOf(s, 78, 3), 0x71);
    EXPECT_EQ(charOf(s, 79, 3), ' ');
    EXPECT_EQ(attributeOf(s, 40, 2), 0x71);
    EXPECT_EQ(charOf(s, 1, 4), 0xC0);  // the panel's bottom edge outside window 1
    EXPECT_EQ(charOf(s, 2, 4), 0xC4);

    // Shade, the rule of row 24 and the key line.
    EXPECT_EQ(charOf(s, 1, 10), 0xB1);
    EXPECT_EQ(attributeOf(s, 1, 10), 0x07);
    EXPECT_EQ(charOf(s, 1, 24), 0xC4);
    EXPECT_EQ(attributeOf(s, 1, 24), 0x01);
    EXPECT_EQ(textOf(s, 25, 2, 10), "F1 Export");
    EXPECT_EQ(attributeOf(s, 2, 25), 0x07);
    EXPECT_EQ(attributeOf(s, 5, 25), 0x08);  // "Export" lies in the shadow

    // Window 1: frame on row 4 over the panel, header, rule, list.
    EXPECT_EQ(charOf(s, 3, 4), 0xD5);
    EXPECT_EQ(charOf(s, 77, 4), 0xB8);
    EXPECT_EQ(charOf(s, 3, 24), 0xD4);
    EXPECT_EQ(attributeOf(s, 3, 4), 0x0B);
    EXPECT_EQ(textOf(s, 5, 4, 3 + static_cast<int>(app::columnHeader.size())), app::columnHeader);
    EXPECT_EQ(attributeOf(s, 6, 5), 0x03);
    EXPECT_EQ(textOf(s, 6, 4, 75), std::string(72, '\xC4'));
    EXPECT_EQ(attributeOf(s, 4, 6), 0x01);
    EXPECT_EQ(textOf(s, 7, 4, 12), "  1      ");
    EXPECT_EQ(attributeOf(s, 4, 7), 0x71);  // the bar on line 1
    EXPECT_EQ(attributeOf(s, 4, 8), 0x03);
    EXPECT_EQ(textOf(s, 23, 4, 8), "  17 ");

    // Shadow right of and below the window.
    for (int row = 5; row <= 24; ++row) {
        EXPECT_EQ(attributeOf(s, 78, row) & 0x7F, 0x08) << row;
        EXPECT_EQ(attributeOf(s, 79, row) & 0x7F, 0x08) << row;
    }
    EXPECT_EQ(attributeOf(s, 80, 10), 0x07);
    EXPECT_EQ(attributeOf(s, 79, 25), 0x08);
    EXPECT_EQ(attributeOf(s, 4, 25), 0x07);
}

TEST_F(ViewerTest, EscapeClosesWindowOneAndGivesTheScreenBack) {
    fill(3);
    platform::scriptKeys("\x1b");
    app::runViewerScreen();
    EXPECT_FALSE(windows::windowSlots[1].isOpen);
    EXPECT_EQ(windows::windowSlots[1].top, 4);
    EXPECT_EQ(charOf(snapshot(), 3, 4), 0xC4);  // the panel's edge is back
    EXPECT_EQ(charOf(snapshot(), 40, 12), 0xB1);
    EXPECT_EQ(attributeAt(78, 10), 0x07);
    EXPECT_EQ(windows::savedAreaCount(), 1) << "the title panel's copy stays";
}

TEST_F(ViewerTest, EnterBringsTheBarBackToTheFirstLine) {
    fill(40);
    platform::scriptKeys(pageDown + pageDown + "\r" + f3 + "\x1b");
    app::runViewerScreen();
    EXPECT_EQ(textOf(whileBrowsing, 7, 4, 8), "  1  ");
    EXPECT_EQ(attributeOf(whileBrowsing, 4, 7), 0x71);
}

TEST_F(ViewerTest, DigitsMoveTheBarToTheEntry) {
    fill(40);
    platform::scriptKeys("3" + f3 + "\x1b");  // from line 1 the next entry starting with 3 is 3
    app::runViewerScreen();
    EXPECT_EQ(attributeOf(whileBrowsing, 4, 9), 0x71);
    EXPECT_EQ(textOf(whileBrowsing, 9, 4, 8), "  3  ");
}

TEST_F(ViewerTest, ExportWritesEveryStoredLineWithCrLf) {
    fill(25);
    platform::scriptKeys(down + f1 + "REPORT.TXT\r" + f3 + "\x1b");
    app::runViewerScreen();
    EXPECT_EQ(read(directory / "REPORT.TXT"), expectedExport());
    // The list is as it was: the bar still on line 2.
    EXPECT_EQ(attributeOf(whileBrowsing, 4, 8), 0x71);
    EXPECT_EQ(windows::windowSlots[1].top, 4);
}

TEST_F(ViewerTest, DialogDimsWindowOneAndSwitchesItsTop) {
    fill(5);
    platform::scriptKeys(f1 + "\x1b" + f3 + "\x1b");
    app::runViewerScreen();
    const Screen& s = whileExporting;
    EXPECT_EQ(topWhileExporting.front(), 4);
    EXPECT_EQ(textOf(s, 10, 42, 49), " Export ");
    EXPECT_EQ(attributeOf(s, 42, 10), 0x1E);
    EXPECT_EQ(textOf(s, 12, 29, 47), "Export to filename:");
    EXPECT_EQ(charOf(s, 3, 4), 0xD5);
    EXPECT_EQ(attributeOf(s, 3, 4), 0x01);  // window 1 dim
    EXPECT_EQ(charOf(s, 40, 4), 0xCD);
    EXPECT_EQ(attributeOf(s, 3, 12), 0x01);
    EXPECT_EQ(attributeOf(s, 51, 12) & 0x7F, 0x08);  // the dialog's shadow
    // After it: window 1 bright again, header and rule untouched.
    EXPECT_EQ(attributeOf(whileBrowsing, 3, 4), 0x0B);
    EXPECT_EQ(attributeOf(whileBrowsing, 3, 12), 0x0B);
    EXPECT_EQ(textOf(whileBrowsing, 5, 4, 3 + static_cast<int>(app::columnHeader.size())), app::columnHeader);
    EXPECT_EQ(textOf(whileBrowsing, 6, 4, 75), std::string(72, '\xC4'));
    EXPECT_EQ(charOf(whileBrowsing, 40, 12), ' ');
}

TEST_F(ViewerTest, EscapeInTheDialogWritesNothing) {
    fill(5);
    platform::scriptKeys(f1 + "NAME.TXT\x1b" + "\x1b");
    app::runViewerScreen();
    EXPECT_TRUE(fs::is_empty(directory));
}

TEST_F(ViewerTest, ExportingTwiceWithOneNameReplacesTheFile) {
    fill(30);
    platform::scriptKeys(f1 + "R.TXT\r" + "\x1b");
    app::runViewerScreen();
    std::ofstream(directory / "R.TXT", std::ios::app) << "stale tail that must go";
    lists::freeLineStore();
    lists::initLineStore();
    fill(2);
    platform::scriptKeys(f1 + "R.TXT\r" + "\x1b");
    app::runViewerScreen();
    EXPECT_EQ(read(directory / "R.TXT"), expectedExport());
}

// A Linux name, longer than the field's twelve cells: up to 255
// characters, as long as a name in a directory may be.
TEST_F(ViewerTest, NamesUpTo255CharactersAreTyped) {
    const std::string forty = "report-2026-03-from-every-node-00001.txt";
    const std::string longest = std::string(254, 'A') + "C";
    struct Case {
        std::string typed;
        std::string written;
    };
    const Case cases[] = {
        {forty, forty},
        // In overwrite mode every character past the last replaces it.
        {std::string(254, 'A') + "BC", longest},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.written.size());
        lists::freeLineStore();
        lists::initLineStore();
        fill(2);
        platform::scriptKeys(f1 + c.typed + "\r" + "\x1b");
        app::runViewerScreen();
        EXPECT_EQ(read(directory / c.written), expectedExport());
    }
}

// The export's outcome on row 25 after "F1 Export", in the colours the
// hint shows (under window 1's shadow), with a bell for a failure; the list
// goes on either way.
TEST_F(ViewerTest, TheExportTellsItsOutcomeAfterTheHint) {
    struct Case {
        const char* label;
        std::string keys;  // after F1
        std::string outcome;
        int bells;
    };
    const std::string noSuchFile = std::strerror(ENOENT);
    fs::create_directory(directory / "DIR");
    const Case cases[] = {
        {"created", "R.TXT\r", "Exported 3 lines to R.TXT", 0},
        {"a directory", "DIR\r", std::string("Cannot create DIR: ") + std::strerror(EISDIR), 1},
        {"a missing directory", "NODIR\\R.TXT\r", "Cannot create NODIR\\R.TXT: " + noSuchFile, 1},
        {"Escape", "R.TXT\x1b", "", 0},
        {"an empty name", "\r", "", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        platform::startTestMode();
        fs::remove(directory / "R.TXT");
        lists::freeLineStore();
        lists::initLineStore();
        fill(3);
        platform::scriptKeys(f1 + c.keys + f3 + "\x1b");
        app::runViewerScreen();
        const Screen& s = whileBrowsing;
        // No outcome: the list's key help stands there.
        std::string row = c.outcome.empty() ? std::string(app::reportKeyHelp) : c.outcome;
        row.resize(68, ' ');
        EXPECT_EQ(textOf(s, 25, 13, 80), row);
        EXPECT_EQ(textOf(s, 25, 1, 12), " F1 Export  ");
        for (int column = 13; column <= 80; ++column) {
            EXPECT_EQ(attributeOf(s, column, 25), column <= 79 ? attributeOf(s, 5, 25) : attributeOf(s, 2, 25))
                << column;
        }
        EXPECT_EQ(platform::bellCount(), c.bells);
        EXPECT_EQ(attributeOf(s, 4, 7), 0x71) << "back in the list";
        EXPECT_EQ(exitCodeOfNormalEnd(), c.bells == 1 ? platform::failureExitCode : 0) << "the keys are a script's";
        // Window 1 gone, its shadow lifted: the text in the hint's own colours.
        EXPECT_EQ(rowText(25, 13, 80), row);
        EXPECT_EQ(attributeAt(13, 25), attributeAt(2, 25));
        if (c.bells == 0 && !c.outcome.empty()) {
            EXPECT_EQ(read(directory / "R.TXT"), expectedExport());
        }
    }
    EXPECT_TRUE(fs::is_empty(directory / "DIR"));
    EXPECT_FALSE(fs::exists(directory / "NODIR"));
}

// A list that memory cut short is exported as it is, and the outcome, with
// a bell, and standard error at the end say the lines it lacks: the file
// alone would not tell. The run ends as a failure.
TEST_F(ViewerTest, AnExportOfAListCutShortSaysWhatItLacks) {
    fill(3);
    platform::setLargestFreeBlockForTesting(lists::minimumFreeBlock);
    fill(2);
    platform::setLargestFreeBlockForTesting(std::nullopt);
    platform::scriptKeys(f1 + "R.TXT\r" + f3 + "\x1b");
    app::runViewerScreen();
    std::string row = "Exported 3 lines, 2 lacking (no memory), to R.TXT";
    row.resize(68, ' ');
    EXPECT_EQ(textOf(whileBrowsing, 25, 13, 80), row);
    EXPECT_EQ(platform::bellCount(), 1);
    EXPECT_EQ(read(directory / "R.TXT"), expectedExport());
    int exitCode = -1;
    const std::string written = testing_support::standardErrorOf([&] {
        try {
            platform::endProgram(0);
        } catch (const platform::ProgramEnd& end) {
            exitCode = end.exitCode;
        }
    });
    EXPECT_EQ(exitCode, platform::failureExitCode);
    EXPECT_EQ(written, "pvtally: R.TXT lacks the last 2 of 5 lines: memory ran short\n");
}

// Views that the run has told nothing of its inputs refuse every name, so
// that no input is ever written.
TEST_F(ViewerTest, ViewsWithoutTheRunsInputsRefuseEveryName) {
    views = app::ViewerViews{};
    fill(3);
    platform::scriptKeys(f1 + "R.TXT\r" + f3 + "\x1b");
    app::runViewerScreen();
    std::string row = "Cannot create R.TXT: no input of the run is known yet";
    row.resize(68, ' ');
    EXPECT_EQ(textOf(whileBrowsing, 25, 13, 80), row);
    EXPECT_FALSE(fs::exists(directory / "R.TXT"));
    EXPECT_EQ(exitCodeOfNormalEnd(), platform::failureExitCode);
}

TEST_F(ViewerTest, TheOutcomeStaysUntilTheDialogOpensAgain) {
    fill(3);
    platform::scriptKeys(f1 + "R.TXT\r" + down + f1 + "\x1b" + f3 + "\x1b");
    app::runViewerScreen();
    std::string help(app::reportKeyHelp);
    help.resize(68, ' ');
    EXPECT_EQ(textOf(whileExporting, 25, 13, 80), help) << "the key help again as the dialog opens";
    EXPECT_EQ(textOf(whileBrowsing, 25, 13, 80), help) << "Escape writes nothing there";
    EXPECT_EQ(read(directory / "R.TXT"), expectedExport());
}

// --- The screen at other heights than 25 rows, and laid out again at a
// new height while it stands.

// What the hooks of F3 and of the field's wait do, one step a call: a
// resize or a snapshot.
std::vector<std::function<void()>> steps;
std::size_t nextStep = 0;
std::vector<Screen> snapshots;
void takeStep() {
    if (nextStep < steps.size()) steps[nextStep++]();
}
void takeStepWithLine(std::uint32_t) { takeStep(); }
std::function<void()> resizeTo(int rows) {
    return [rows] { app::layOutAgain(platform::screenRows(), rows); };
}
void takeSnapshot() { snapshots.push_back(snapshot()); }
void waitAKey() {}

std::string repeated(const std::string& key, int times) {
    std::string keys;
    for (int i = 0; i < times; ++i) keys += key;
    return keys;
}

class HeightTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        steps.clear();
        nextStep = 0;
        snapshots.clear();
        lists::listF3Hook = &takeStepWithLine;
        windows::fieldIdleHook = &takeStep;
    }
    // The screen of a run of 60 lines at rows rows from the start, the keys
    // typed and the first snapshot that the steps take.
    Screen freshAt(int rows, const std::string& keys, std::vector<std::function<void()>> run) {
        lists::freeLineStore();
        lists::initLineStore();
        fill(60);
        platform::startTestMode();
        app::startLowerLayers();
        platform::setScreenRows(rows);
        views = app::ViewerViews{};
        views.inputs = platform::KeptFiles{};
        app::viewerViews = &views;
        lists::listF1Hook = &app::exportReport;
        lists::listF3Hook = &takeStepWithLine;
        windows::fieldIdleHook = &takeStep;
        steps = std::move(run);
        nextStep = 0;
        snapshots.clear();
        platform::scriptKeys(keys);
        app::runViewerScreen();
        return snapshots.empty() ? Screen{} : snapshots.front();
    }
};

std::string rowOf(const Screen& s, int row) { return textOf(s, row, 1, 80); }

TEST_F(HeightTest, AtFortyRowsTheKeyLineAndTheListsBottomStandAtTheBottom) {
    fill(60);
    platform::setScreenRows(40);
    steps = {takeSnapshot};
    platform::scriptKeys(f3 + "\x1b");
    app::runViewerScreen();
    ASSERT_EQ(snapshots.size(), 1u);
    const Screen& s = snapshots.front();
    EXPECT_EQ(charOf(s, 1, 38), 0xB1) << "the shade down to row 38";
    EXPECT_EQ(charOf(s, 1, 39), 0xC4);
    EXPECT_EQ(attributeOf(s, 1, 39), 0x01);
    EXPECT_EQ(charOf(s, 3, 39), 0xD4) << "window 1's bottom edge on the rule's row";
    EXPECT_EQ(textOf(s, 40, 2, 10), "F1 Export");
    EXPECT_EQ(textOf(s, 40, 13, 13 + static_cast<int>(app::reportKeyHelp.size()) - 1), app::reportKeyHelp);
    EXPECT_EQ(attributeOf(s, 5, 40), 0x08) << "\"Export\" in the shadow";
    EXPECT_EQ(attributeOf(s, 78, 39) & 0x7F, 0x08);
    EXPECT_EQ(textOf(s, 38, 4, 8), "  32 ") << "32 rows of the list";
    EXPECT_EQ(std::string(1, static_cast<char>(charOf(s, 74, 39))), "\x19") << "the down mark";
    EXPECT_EQ(windows::windowSlots[1].bottom, 39);
}

// Laid out again, the screen is the one a run started at that height shows
// with the bar on the same line: 25 to 40 rows keeps the first line shown,
// 40 to 24 scrolls the bar's line up onto the last row.
TEST_F(HeightTest, AResizeShowsWhatAStartAtTheNewHeightShows) {
    // From line 3 shown, the bar on line 19.
    const Screen at40 = freshAt(40, repeated(down, 33) + repeated(up, 15) + f3 + "\x1b", {takeSnapshot});
    const Screen at24 = freshAt(24, repeated(down, 18) + f3 + "\x1b", {takeSnapshot});
    freshAt(25, pageDown + down + down + f3 + f3 + f3 + f3 + "\x1b",
            {resizeTo(40), takeSnapshot, resizeTo(24), takeSnapshot});
    ASSERT_EQ(snapshots.size(), 2u);
    EXPECT_EQ(textOf(snapshots[0], 7, 4, 8), "  3  ");
    EXPECT_EQ(attributeOf(snapshots[0], 4, 23), 0x71) << "the bar on line 19";
    for (int row = 1; row <= 40; ++row) EXPECT_EQ(rowOf(snapshots[0], row), rowOf(at40, row)) << "40 rows: row " << row;
    EXPECT_EQ(snapshots[0], at40) << "and the colours too";
    for (int row = 1; row <= 24; ++row) EXPECT_EQ(rowOf(snapshots[1], row), rowOf(at24, row)) << "24 rows: row " << row;
    EXPECT_TRUE(std::equal(snapshots[1].begin(), snapshots[1].begin() + 24 * 160, at24.begin()));
    EXPECT_EQ(attributeOf(snapshots[1], 4, 22), 0x71) << "the bar on line 19, the last row";
}

// Under the export dialog the list is drawn at the new height too, the
// dialog where it stands, the name typed kept; closed, the list goes on.
TEST_F(HeightTest, AResizeUnderTheExportDialog) {
    const Screen at40 = freshAt(40, f1 + "ab" + "\x1b" + "\x1b", {waitAKey, takeSnapshot});
    freshAt(25, f1 + "ab" + "\x1b" + f3 + "\x1b", {resizeTo(40), takeSnapshot, takeSnapshot, takeSnapshot});
    ASSERT_GE(snapshots.size(), 3u);
    for (int row = 1; row <= 40; ++row) EXPECT_EQ(rowOf(snapshots[0], row), rowOf(at40, row)) << "row " << row;
    EXPECT_EQ(snapshots[0], at40) << "and the colours too";
    EXPECT_EQ(textOf(snapshots[0], 38, 4, 8), "  32 ");
    EXPECT_EQ(windows::windowSlots[1].bottom, 39);
    EXPECT_EQ(textOf(snapshots[2], 38, 4, 8), "  32 ") << "the list after the dialog";
    EXPECT_EQ(attributeOf(snapshots[2], 3, 39), 0x0B) << "its frame bright again";
}

class RunTest : public ViewerTest {
protected:
    void SetUp() override {
        ViewerTest::SetUp();
        lists::freeLineStore();
        std::vector<char> setup(app::setupRecordSize, 0);
        setup[2] = 2;
        setup[4] = 0x18;
        setup[5] = 1;
        setup[6] = 5;
        std::ofstream(directory / "SETUP.PV", std::ios::binary).write(setup.data(), static_cast<long>(setup.size()));
        // One record: 2:280/1, 5 March 1994, 3 files, 12.50.
        const unsigned char record[28] = {2, 0, 0x18, 1, 1, 0, 0, 0, 0xCA, 7, 3, 0, 5, 0,
                                          0, 0, 0,    0, 0, 0, 3, 0, 0x84, 0, 0, 0, 0, 0x48};
        std::ofstream(directory / "billhis.pv", std::ios::binary).write(reinterpret_cast<const char*>(record), 28);
        setenv("PARVOLO", directory.c_str(), 1);
    }
    void TearDown() override {
        unsetenv("PARVOLO");
        fs::current_path(previous);
        fs::remove_all(directory);
    }
};

TEST_F(RunTest, EscapeEndsTheRunWithTheTitlePanelLeftStanding) {
    platform::scriptKeys(f1 + "OUT.TXT\r" + "\x1b");
    const char* argv[] = {"pvtally"};
    EXPECT_EQ(app::runProgram(1, argv), 0);
    EXPECT_EQ(rowText(2, 3, 45), "PVTALLY v1.3 - View Parvolo's billing file.");
    EXPECT_EQ(attributeAt(10, 2), 0x71);
    for (int row = 5; row <= 25; ++row) {
        EXPECT_EQ(rowText(row), std::string(80, ' ')) << row;
        EXPECT_EQ(attributeAt(1, row), 0x07);
        EXPECT_EQ(attributeAt(80, row), 0x07);
    }
    EXPECT_FALSE(platform::cursorHidden(platform::biosCursorType()));
    EXPECT_EQ(platform::biosCursorType().startLine, 6);
    EXPECT_EQ(read(directory / "OUT.TXT"),
              " 1      2:280/1             05-03-1994      3           12.50\r\n"
              "                                                     --------\r\n"
              "                                                        12.5\r\n");
}

// Keys that come from no terminal are a script's: a file it asked for and
// did not get makes the end a failure, told on standard error once the
// terminal is back. One that works ends as always.
TEST_F(RunTest, AScriptedExportThatCannotCreateItsFileEndsTheRunWithOne) {
    struct Case {
        std::string keys;
        int exitCode;
        std::string standardError;
    };
    fs::create_directory(directory / "DIR");
    const Case cases[] = {
        {f1 + "OUT.TXT\r\x1b", 0, ""},
        {f1 + "DIR\r\x1b", 1, std::string("pvtally: cannot create DIR: ") + std::strerror(EISDIR) + "\n"},
        {f1 + "DIR\r" + f1 + "OUT.TXT\r" + f1 + "NODIR\\X\r\x1b", 1,
         std::string("pvtally: cannot create DIR: ") + std::strerror(EISDIR) + "\n" +
             "pvtally: cannot create NODIR\\X: " + std::strerror(ENOENT) + "\n"},
        {f1 + "\x1b\x1b", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        platform::startTestMode();
        platform::scriptKeys(c.keys);
        const char* argv[] = {"pvtally"};
        int exitCode = -1;
        const std::string written = testing_support::standardErrorOf([&] { exitCode = app::runProgram(1, argv); });
        EXPECT_EQ(exitCode, c.exitCode);
        EXPECT_EQ(written, c.standardError);
    }
    EXPECT_EQ(read(directory / "OUT.TXT"),
              " 1      2:280/1             05-03-1994      3           12.50\r\n"
              "                                                     --------\r\n"
              "                                                        12.5\r\n");
}

// A report that memory cut short says so on its notice, and the run ends
// with a failure and the shortage on standard error; an export of it
// holds what the list holds.
TEST_F(RunTest, AReportCutShortByMemorySaysSo) {
    platform::setLargestFreeBlockForTesting(lists::minimumFreeBlock);
    platform::scriptKeys(f1 + "OUT.TXT\r\x1b");
    const char* argv[] = {"pvtally"};
    int exitCode = -1;
    const std::string written = testing_support::standardErrorOf([&] { exitCode = app::runProgram(1, argv); });
    platform::setLargestFreeBlockForTesting(std::nullopt);
    EXPECT_EQ(exitCode, platform::failureExitCode);
    EXPECT_EQ(rowText(3, 3, 71), "every node, every day: memory ran short: none of 1 entry, total 12.50");
    EXPECT_EQ(written,
              "pvtally: memory ran short: no entry of the report is listed, of 1\n"
              "pvtally: OUT.TXT lacks the last 3 of 3 lines: memory ran short\n");
    EXPECT_EQ(read(directory / "OUT.TXT"), "");
}

TEST_F(RunTest, AMissingSetupFileEndsBeforeTheScreenIsDrawn) {
    fs::remove(directory / "SETUP.PV");
    platform::scriptKeys("\x1b");
    const char* argv[] = {"pvtally"};
    EXPECT_EQ(app::runProgram(1, argv), 1);
    EXPECT_EQ(trimmedRow(5), "Cannot open " + directory.string() + "\\SETUP.PV");
    EXPECT_EQ(charAt(1, 1), ' ');
}

}  // namespace
