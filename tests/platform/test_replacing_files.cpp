// A file written over an existing name: the old one stays whole until the
// new one is written and closed, and a failure on the way leaves it as it
// was, with nothing new beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/terminal.h"
#include "support/scratch_files.h"

namespace fs = std::filesystem;

namespace {

const std::string oldReport = "old report\r\n";

class ReplacingFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        root = test_support::freshTestDirectory("pvtally-replace");
    }
    void TearDown() override { fs::remove_all(root); }
    static void write(const fs::path& path, const std::string& bytes) { test_support::writeWholeFile(path, bytes); }
    static std::string read(const fs::path& path) { return test_support::readWholeFile(path); }
    std::set<std::string> entries() const {
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(root)) names.insert(entry.path().filename().string());
        return names;
    }
    static mode_t modeOf(const fs::path& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0);
        return info.st_mode & 07777;
    }
    // Writes text to name through the checked operations; the error
    // number when the program stops on the way, else 0.
    static int writeFile(const std::string& name, const std::string& text) {
        platform::DosFile file;
        if (!platform::createForWriting(file, name)) return -platform::lastResult();
        try {
            platform::writeBytes(file, text.data(), text.size());
            platform::closeFile(file);
        } catch (const platform::ProgramEnd& end) {
            return end.exitCode;
        }
        return 0;
    }
    std::string path(const std::string& name) const { return (root / name).string(); }
    fs::path root;
};

TEST_F(ReplacingFilesTest, TheOldFileStaysWholeUntilTheNewOneIsClosed) {
    write(root / "REPORT.TXT", oldReport);
    platform::DosFile file;
    ASSERT_TRUE(platform::createForWriting(file, path("REPORT.TXT")));
    EXPECT_EQ(read(root / "REPORT.TXT"), oldReport);
    platform::writeBytes(file, "new\r\n", 5);
    EXPECT_EQ(read(root / "REPORT.TXT"), oldReport);
    platform::closeFile(file);
    EXPECT_EQ(read(root / "REPORT.TXT"), "new\r\n");
    EXPECT_EQ(entries(), std::set<std::string>{"REPORT.TXT"});
}

TEST_F(ReplacingFilesTest, TheReplacedFileKeepsItsPermissionBits) {
    for (mode_t mode : {0600, 0640, 0604, 0755}) {
        write(root / "REPORT.TXT", oldReport);
        fs::permissions(root / "REPORT.TXT", static_cast<fs::perms>(mode));
        EXPECT_EQ(writeFile(path("REPORT.TXT"), "new"), 0);
        EXPECT_EQ(read(root / "REPORT.TXT"), "new");
        EXPECT_EQ(modeOf(root / "REPORT.TXT"), mode) << std::oct << mode;
    }
    EXPECT_EQ(entries(), std::set<std::string>{"REPORT.TXT"});
}

TEST_F(ReplacingFilesTest, ANewFileHasTheModeACreationGives) {
    const mode_t former = ::umask(027);
    EXPECT_EQ(writeFile(path("NEW.TXT"), "new"), 0);
    ::umask(former);
    EXPECT_EQ(modeOf(root / "NEW.TXT"), 0640u);
}

// A link stays a link; the file it leads to is replaced, or made where the
// link leads nowhere yet.
TEST_F(ReplacingFilesTest, LinksAreFollowed) {
    fs::create_directories(root / "real");
    write(root / "real" / "REPORT.TXT", oldReport);
    fs::create_symlink("real/REPORT.TXT", root / "LINK.TXT");
    fs::create_symlink(root / "real" / "LATER.TXT", root / "AHEAD.TXT");
    EXPECT_EQ(writeFile(path("LINK.TXT"), "through the link"), 0);
    EXPECT_EQ(writeFile(path("AHEAD.TXT"), "made"), 0);
    EXPECT_TRUE(fs::is_symlink(root / "LINK.TXT"));
    EXPECT_TRUE(fs::is_symlink(root / "AHEAD.TXT"));
    EXPECT_EQ(read(root / "real" / "REPORT.TXT"), "through the link");
    EXPECT_EQ(read(root / "real" / "LATER.TXT"), "made");
    EXPECT_EQ(entries(), (std::set<std::string>{"AHEAD.TXT", "LINK.TXT", "real"}));
}

// The file-size limit stands for a disk that fills up half way.
TEST_F(ReplacingFilesTest, AWriteThatFailsHalfWayLeavesTheOldFileAndNothingBeside) {
    struct Case {
        const char* what;
        bool existing;
        std::size_t size;  // more than the limit: one flush, or several
    };
    const Case cases[] = {
        {"over a file, failing at the close", true, 20000},
        {"over a file, failing while written", true, 300000},
        {"a new name", false, 300000},
    };
    for (const Case& c : cases) {
        fs::remove(root / "REPORT.TXT");
        if (c.existing) write(root / "REPORT.TXT", oldReport);
        const std::string text(c.size, 'x');

        rlimit former{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &former), 0);
        rlimit small = former;
        small.rlim_cur = 4096;
        void (*formerAction)(int) = ::signal(SIGXFSZ, SIG_IGN);
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        const int stopped = writeFile(path("REPORT.TXT"), text);
        setrlimit(RLIMIT_FSIZE, &former);
        ::signal(SIGXFSZ, formerAction);

        EXPECT_EQ(stopped, platform::errorDiskWrite) << c.what;
        if (c.existing) {
            EXPECT_EQ(read(root / "REPORT.TXT"), oldReport) << c.what;
            EXPECT_EQ(entries(), std::set<std::string>{"REPORT.TXT"}) << c.what;
        } else {
            EXPECT_EQ(entries(), std::set<std::string>{}) << c.what;
        }
    }
}

TEST_F(ReplacingFilesTest, AProgramThatEndsBeforeTheCloseLeavesTheOldFile) {
    GTEST_FLAG_SET(death_test_style, "fast");  // forked here: the child works in this test's directory
    write(root / "REPORT.TXT", oldReport);
    const std::string name = path("REPORT.TXT");
    EXPECT_EXIT(
        {
            platform::DosFile file;
            if (!platform::createForWriting(file, name)) std::exit(1);
            platform::writeBytes(file, "half", 4);
            std::exit(3);
        },
        ::testing::ExitedWithCode(3), "");
    EXPECT_EQ(read(root / "REPORT.TXT"), oldReport);
    EXPECT_EQ(entries(), std::set<std::string>{"REPORT.TXT"});
}

// The terminal layer's handler of a signal that ends the process removes
// the new file before the signal ends it. No terminal: the screen text the
// give-back writes goes nowhere.
[[noreturn]] void endBySignalWhileWriting(const std::string& name) {
    const int nowhere = ::open("/dev/null", O_RDWR);
    ::dup2(nowhere, 0);
    ::dup2(nowhere, 1);
    platform::startTerminal();
    platform::DosFile file;
    if (!platform::createForWriting(file, name)) _exit(1);
    platform::writeBytes(file, "half", 4);
    ::raise(SIGTERM);
    _exit(2);
}

TEST_F(ReplacingFilesTest, ASignalThatEndsTheProgramBeforeTheCloseLeavesTheOldFile) {
    GTEST_FLAG_SET(death_test_style, "fast");  // forked here: the child works in this test's directory
    write(root / "REPORT.TXT", oldReport);
    EXPECT_EXIT(endBySignalWhileWriting(path("REPORT.TXT")), ::testing::KilledBySignal(SIGTERM), "");
    EXPECT_EQ(read(root / "REPORT.TXT"), oldReport);
    EXPECT_EQ(entries(), std::set<std::string>{"REPORT.TXT"});
}

TEST_F(ReplacingFilesTest, ADirectoryIsRefusedAsBefore) {
    fs::create_directories(root / "ADIR");
    EXPECT_EQ(writeFile(path("ADIR"), "x"), -platform::errorAccessDenied);
    EXPECT_TRUE(fs::is_empty(root / "ADIR"));
    EXPECT_EQ(entries(), std::set<std::string>{"ADIR"});
}

}  // namespace
