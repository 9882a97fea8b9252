// A home directory so long that a file name no longer fits after it in a
// text: the cut name would be some other file, and must not be read.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "lists/line_store.h"
#include "platform/process.h"
#include "run/startup.h"
#include "run/viewer_run.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "support/screen_cells.h"
#include "viewer/billing_report.h"

namespace fs = std::filesystem;
using testing_support::rowText;

namespace {

constexpr std::size_t recordSize = 28;

enum class Expected { report, setupStop, historyStop };

struct Case {
    const char* what;
    std::size_t parvoloLength;
    bool parvoloIsAFile;                 // else a directory
    std::vector<std::string> fileNames;  // in that directory; each gets setup bytes
    Expected expected;
};

class LongHomeTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        screen::initConsole();
        screen::initScreen();
        char pattern[] = "/tmp/pvtally-long-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        base = pattern;
    }
    void TearDown() override {
        unsetenv("PARVOLO");
        lists::freeLineStore();
        fs::remove_all(base);
    }
    // A path of exactly length characters under base, through directories
    // of at most 100 characters; the directories above it are made.
    std::string pathOfLength(std::size_t length) const {
        std::string path = base.string();
        while (path.size() < length) {
            std::size_t part = length - path.size() - 1;
            if (part > 100) part = 100;
            if (length - path.size() - 1 - part == 1) --part;  // no room left for a one-character tail
            if (!fs::exists(path)) fs::create_directory(path);
            path += "/" + std::string(part, 'h');
        }
        return path;
    }
    // 13800 bytes: a setup record, and 492 whole billing records too.
    static void writeSetupBytes(const fs::path& path) {
        std::vector<char> bytes(app::setupRecordSize, 0);
        const unsigned char own[8] = {2, 0, 0x18, 1, 5, 0, 0, 0};
        for (int i = 0; i < 8; ++i) bytes[2 + i] = static_cast<char>(own[i]);
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    struct Outcome {
        bool stopped = false;
        int exitCode = -1;
        bool inSetup = false;
    };
    static Outcome run() {
        const char* argv[] = {"pvtally"};
        platform::setCommandLine(1, argv);
        Outcome outcome;
        try {
            outcome.inSetup = true;
            const app::ParameterChoice parameters = app::startUp(std::nullopt);
            outcome.inSetup = false;
            app::buildBillingReport(parameters, {});
        } catch (const platform::ProgramEnd& end) {
            outcome.stopped = true;
            outcome.exitCode = end.exitCode;
        }
        return outcome;
    }
    fs::path base;
};

TEST_F(LongHomeTest, OnlyNamesThatFitWholeAreRead) {
    // The temporary base is short enough for every length below.
    const Case cases[] = {
        // 244 + "\" + "billhis.pv" is 255: both names whole.
        {"both names fit exactly", 244, false, {"SETUP.PV", "BILLHIS.PV"}, Expected::report},
        // 246 + "\" + "SETUP.PV" is 255, but the history's name is cut to "billhis.".
        {"history name cut", 246, false, {"SETUP.PV", "BILLHIS.PV", "BILLHIS."}, Expected::historyStop},
        // 249 + "\" + "SETUP.PV" is cut to "SETUP", and the history's to "billh".
        {"setup name cut", 249, false, {"SETUP.PV", "BILLHIS.PV", "SETUP", "BILLH"}, Expected::setupStop},
        // No room for the "\": the cut name is the home itself.
        {"home fills the text", 255, true, {}, Expected::setupStop},
        // Cut to its first 255 characters, the home names a file.
        {"home longer than a text", 300, false, {"SETUP.PV", "BILLHIS.PV"}, Expected::setupStop},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(base);
        fs::create_directory(base);
        const std::string home = pathOfLength(c.parvoloLength);
        ASSERT_EQ(home.size(), c.parvoloLength);
        if (c.parvoloIsAFile) {
            writeSetupBytes(home);
        } else {
            fs::create_directories(home);
            for (const std::string& name : c.fileNames) writeSetupBytes(fs::path(home) / name);
        }
        if (c.parvoloLength > 255) writeSetupBytes(home.substr(0, 255));
        setenv("PARVOLO", home.c_str(), 1);
        lists::freeLineStore();

        const Outcome outcome = run();
        if (c.expected == Expected::report) {
            EXPECT_FALSE(outcome.stopped);
            EXPECT_EQ(lists::lineCount(), app::setupRecordSize / recordSize + 2);
            continue;
        }
        EXPECT_TRUE(outcome.stopped);
        if (!outcome.stopped) continue;
        EXPECT_EQ(outcome.exitCode, 1);
        EXPECT_EQ(outcome.inSetup, c.expected == Expected::setupStop);
        EXPECT_EQ(rowText(5).substr(0, 12), c.expected == Expected::setupStop ? "Cannot open " : "Cannot find ");
        EXPECT_EQ(lists::lineCount(), 0u);
    }
}

}  // namespace
