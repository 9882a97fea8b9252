// A file written over an existing name: the old one stays whole until the
// new one is written and closed, and a failure on the way leaves it as it
// was, with nothing new beside it.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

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
        root = testing_support::freshTestDirectory("pvtally-replace");
    }
    void TearDown() override { fs::remove_all(root); }
    static void write(const fs::path& path, const std::string& bytes) { testing_support::writeWholeFile(path, bytes); }
    static std::string read(const fs::path& path) { return testing_support::readWholeFile(path); }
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
        if (const platform::FileResult created = platform::createForWriting(file, name, {}); !created) {
            return -platform::errorNumberOf(*created.error);
        }
        try {
            platform::writeBytes(file, text.data(), text.size());
            platform::closeFile(file);
        } catch (const platform::ProgramEnd& end) {
            return end.exitCode;
        }
        return 0;
    }
    // The same with the process's files held to 4 KB, as a full disk holds
    // them: a write past that is refused with EFBIG instead of the signal.
    static int writeFileOverLimit(const std::string& name, const std::string& text) {
        rlimit former{};
        if (getrlimit(RLIMIT_FSIZE, &former) != 0) return -1;
        rlimit small = former;
        small.rlim_cur = 4096;
        void (*formerAction)(int) = ::signal(SIGXFSZ, SIG_IGN);
        const int stopped = setrlimit(RLIMIT_FSIZE, &small) == 0 ? writeFile(name, text) : -1;
        setrlimit(RLIMIT_FSIZE, &former);
        ::signal(SIGXFSZ, formerAction);
        return stopped;  // -1 where the limits could not be set
    }
    std::string path(const std::string& name) const { return (root / name).string(); }
    // An access-control list as the system stores it: a version word, then
    // tag, permissions and id of each entry, in the order of their tags.
    struct ListEntry {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t id;
    };
    static std::vector<std::uint8_t> accessList(std::initializer_list<ListEntry> listed) {
        std::vector<std::uint8_t> bytes = {2, 0, 0, 0};
        for (const ListEntry& entry : listed) {
            const std::uint32_t id = entry.tag == 0x02 || entry.tag == 0x08 ? entry.id : 0xFFFFFFFFu;
            const std::uint8_t fields[] = {static_cast<std::uint8_t>(entry.tag),
                                           static_cast<std::uint8_t>(entry.tag >> 8),
                                           static_cast<std::uint8_t>(entry.permissions),
                                           0,
                                           static_cast<std::uint8_t>(id),
                                           static_cast<std::uint8_t>(id >> 8),
                                           static_cast<std::uint8_t>(id >> 16),
                                           static_cast<std::uint8_t>(id >> 24)};
            bytes.insert(bytes.end(), std::begin(fields), std::end(fields));
        }
        return bytes;
    }
    static std::vector<std::uint8_t> attribute(const fs::path& file, const char* name) {
        std::vector<std::uint8_t> value(4096);
        const ssize_t size = ::getxattr(file.c_str(), name, value.data(), value.size());
        value.resize(size < 0 ? 0 : static_cast<std::size_t>(size));
        return value;
    }
    fs::path root;
};

TEST_F(ReplacingFilesTest, TheOldFileStaysWholeUntilTheNewOneIsClosed) {
    write(root / "REPORT.TXT", oldReport);
    platform::DosFile file;
    ASSERT_TRUE(platform::createForWriting(file, path("REPORT.TXT"), {}));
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

// A link to a link, in other directories and relative to each: the file at
// the end of the chain is the one replaced, whole or not at all.
TEST_F(ReplacingFilesTest, ALinkToALinkReplacesTheFileAtItsEnd) {
    fs::create_directories(root / "a");
    fs::create_directories(root / "b");
    write(root / "b" / "real.txt", oldReport);
    fs::create_symlink("real.txt", root / "b" / "second");
    fs::create_symlink("../b/second", root / "a" / "first");

    const int stopped = writeFileOverLimit(path("a/first"), std::string(20000, 'x'));
    EXPECT_EQ(stopped, platform::errorDiskWrite);
    EXPECT_EQ(read(root / "b" / "real.txt"), oldReport);

    EXPECT_EQ(writeFile(path("a/first"), "through two links"), 0);
    EXPECT_EQ(read(root / "b" / "real.txt"), "through two links");
    EXPECT_EQ(fs::read_symlink(root / "a" / "first"), "../b/second");
    EXPECT_EQ(fs::read_symlink(root / "b" / "second"), "real.txt");
    EXPECT_EQ(entries(), (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(std::distance(fs::directory_iterator(root / "b"), fs::directory_iterator()), 2);
}

// As ">" writes it: every name of the file sees the new report, and no
// name is turned into a file of its own.
TEST_F(ReplacingFilesTest, AFileWithMoreNamesIsWrittenInPlace) {
    write(root / "REPORT.TXT", oldReport);
    fs::create_hard_link(root / "REPORT.TXT", root / "OTHER.TXT");
    EXPECT_EQ(writeFile(path("REPORT.TXT"), "new"), 0);
    EXPECT_EQ(read(root / "REPORT.TXT"), "new");
    EXPECT_EQ(read(root / "OTHER.TXT"), "new");
    EXPECT_EQ(fs::hard_link_count(root / "REPORT.TXT"), 2u);
    EXPECT_EQ(entries(), (std::set<std::string>{"OTHER.TXT", "REPORT.TXT"}));
}

// An extended attribute and an access-control list (which the system keeps
// as one) stay with the name, and so does the mode that shows the list's
// mask; a list that the new file would inherit from its directory does not
// come to a file that had none.
TEST_F(ReplacingFilesTest, TheReplacedFileKeepsItsAttributesAndItsList) {
    write(root / "REPORT.TXT", oldReport);
    write(root / "PLAIN.TXT", oldReport);
    const std::string note = "billing, December";
    if (::setxattr(path("REPORT.TXT").c_str(), "user.pvtally.note", note.data(), note.size(), 0) != 0) {
        GTEST_SKIP() << "this file system keeps no user attributes here: " << std::strerror(errno);
    }
    // 0640 and user 54321 may read and write: the list's mask makes it 0660.
    fs::permissions(root / "REPORT.TXT", static_cast<fs::perms>(0640));
    const std::vector<std::uint8_t> list =
        accessList({{0x01, 6, 0}, {0x02, 6, 54321}, {0x04, 4, 0}, {0x10, 6, 0}, {0x20, 0, 0}});
    ASSERT_EQ(::setxattr(path("REPORT.TXT").c_str(), "system.posix_acl_access", list.data(), list.size(), 0), 0)
        << std::strerror(errno);
    ASSERT_EQ(modeOf(root / "REPORT.TXT"), 0660u);
    const std::vector<std::uint8_t> inherited =
        accessList({{0x01, 7, 0}, {0x02, 7, 54322}, {0x04, 7, 0}, {0x10, 7, 0}, {0x20, 7, 0}});
    ASSERT_EQ(::setxattr(root.c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0), 0);
    const mode_t plainMode = modeOf(root / "PLAIN.TXT");

    EXPECT_EQ(writeFile(path("REPORT.TXT"), "new"), 0);
    EXPECT_EQ(writeFile(path("PLAIN.TXT"), "new"), 0);
    EXPECT_EQ(read(root / "REPORT.TXT"), "new");
    EXPECT_EQ(attribute(root / "REPORT.TXT", "user.pvtally.note"), std::vector<std::uint8_t>(note.begin(), note.end()));
    EXPECT_EQ(attribute(root / "REPORT.TXT", "system.posix_acl_access"), list);
    EXPECT_EQ(modeOf(root / "REPORT.TXT"), 0660u);
    EXPECT_EQ(read(root / "PLAIN.TXT"), "new");
    EXPECT_EQ(attribute(root / "PLAIN.TXT", "system.posix_acl_access"), std::vector<std::uint8_t>());
    EXPECT_EQ(modeOf(root / "PLAIN.TXT"), plainMode);
    EXPECT_EQ(entries(), (std::set<std::string>{"PLAIN.TXT", "REPORT.TXT"}));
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

        const int stopped = writeFileOverLimit(path("REPORT.TXT"), text);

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
            if (!platform::createForWriting(file, name, {})) std::exit(1);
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
    if (!platform::createForWriting(file, name, {})) _exit(1);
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
