#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "support/locale_setting.h"
#include "support/scratch_files.h"
#include "support/standard_error.h"

namespace fs = std::filesystem;

namespace {

class DosFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        root = testing_support::freshTestDirectory("pvtally-files");
        fs::create_directories(root / "Data" / "Sub");
        // The reading tests count on these ten bytes, as in 4 + 6 or one short of 11, so a change
        // of length here breaks their figures.
        write(root / "Data" / "BILLHIS.PV", "0123456789");
        write(root / "Data" / "Sub" / "Setup.Pv", "x");
    }
    void TearDown() override {
        // The hook is global, and a failed ASSERT leaves a test before its own reset. Clearing it
        // here keeps it from changing files under the next test.
        platform::setReadHookForTesting(nullptr);
        fs::remove_all(root);
    }
    static void write(const fs::path& path, const std::string& bytes) { testing_support::writeWholeFile(path, bytes); }
    static std::string read(const fs::path& path) { return testing_support::readWholeFile(path); }
    // Gives the full name in DOS form: with a root of /tmp/x, data\a becomes \tmp\x\data\a. Letter
    // case and bytes above 0x7F pass as written, so the tests control both.
    std::string dos(const std::string& relative) const {
        std::string name = root.string() + "\\" + relative;
        for (char& c : name) {
            if (c == '/') c = '\\';
        }
        return name;
    }
    fs::path root;
};

// Each part that exists must come back in its spelling on disk: DATA\SUB\SETUP.PV becomes
// Data/Sub/Setup.Pv, with directories corrected as well as the file.
TEST_F(DosFilesTest, NamesAreFoundWhateverTheirCase) {
    struct Case {
        std::string dosName;
        fs::path expected;
    };
    const Case cases[] = {
        {"Data\\BILLHIS.PV", root / "Data" / "BILLHIS.PV"},
        {"data\\billhis.pv", root / "Data" / "BILLHIS.PV"},
        {"DATA\\SUB\\SETUP.PV", root / "Data" / "Sub" / "Setup.Pv"},
        {"data\\sub\\setup.pv", root / "Data" / "Sub" / "Setup.Pv"},
        // A name that does not exist keeps its last part as written.
        {"data\\New.Txt", root / "Data" / "New.Txt"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::mapDosName(dos(c.dosName)), c.expected.string()) << c.dosName;
}

TEST_F(DosFilesTest, ExactNameWinsOverCaseBlindMatch) {
    // Now two names differ only in case. A search that ignored case from the start could return
    // either, depending on the order in which the directory lists them.
    write(root / "Data" / "billhis.pv", "lower");
    EXPECT_EQ(platform::mapDosName(dos("Data\\billhis.pv")), (root / "Data" / "billhis.pv").string());
}

// In a shared directory (world-writable and sticky, as /tmp) another user
// may plant a name in another case: the lookup takes only the user's own.
TEST_F(DosFilesTest, CaseBlindLookupPassesOverOthersNamesInASharedDirectory) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can make a file of another user here";
    constexpr uid_t otherUser = 54321;
    fs::create_directories(root / "shared");
    fs::create_directories(root / "open");
    for (const char* directory : {"shared", "open"}) {
        write(root / directory / "REPORT.TXT", "planted");
        ASSERT_EQ(::lchown((root / directory / "REPORT.TXT").c_str(), otherUser, otherUser), 0);
        fs::create_symlink("REPORT.TXT", root / directory / "LINK.TXT");
        ASSERT_EQ(::lchown((root / directory / "LINK.TXT").c_str(), otherUser, otherUser), 0);
        write(root / directory / "OWN.TXT", "mine");
    }
    ASSERT_EQ(::chmod((root / "shared").c_str(), 01777), 0);
    ASSERT_EQ(::chmod((root / "open").c_str(), 0777), 0);
    struct Case {
        std::string dosName;
        fs::path expected;
    };
    const Case cases[] = {
        {"shared\\report.txt", root / "shared" / "report.txt"},
        {"shared\\link.txt", root / "shared" / "link.txt"},
        {"shared\\REPORT.TXT", root / "shared" / "REPORT.TXT"},  // as typed: the user's own choice
        {"shared\\own.txt", root / "shared" / "OWN.TXT"},
        {"open\\report.txt", root / "open" / "REPORT.TXT"},  // not sticky: as DOS did
        {"open\\link.txt", root / "open" / "LINK.TXT"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(platform::mapDosName(dos(c.dosName)), c.expected.string()) << c.dosName;
        // A home file is opened by the one entry its directory's look
        // finds, or as typed where there is none: the same file.
        const std::size_t slash = c.dosName.find('\\');
        const std::string typed = c.dosName.substr(slash + 1);
        const std::vector<std::string> entries =
            platform::caseBlindEntries((root / c.dosName.substr(0, slash)).string(), typed);
        ASSERT_LE(entries.size(), 1u) << c.dosName;
        EXPECT_EQ(c.expected.filename().string(), entries.empty() ? typed : entries.front()) << c.dosName;
    }
}

// The entries a name may be taken for, by their names in the directory:
// as written and in every other case, in the current directory too.
TEST_F(DosFilesTest, CaseBlindEntriesAreNamedAsFound) {
    write(root / "Data" / "billhis.pv", "lower");
    std::vector<std::string> entries = platform::caseBlindEntries((root / "Data").string(), "Billhis.Pv");
    std::sort(entries.begin(), entries.end());
    EXPECT_EQ(entries, (std::vector<std::string>{"BILLHIS.PV", "billhis.pv"}));
    EXPECT_EQ(platform::caseBlindEntries((root / "Data" / "Sub").string(), "SETUP.PV"),
              std::vector<std::string>{"Setup.Pv"});
    EXPECT_EQ(platform::caseBlindEntries((root / "Data").string(), "none.pv"), std::vector<std::string>{});
    const fs::path previous = fs::current_path();
    fs::current_path(root / "Data" / "Sub");
    EXPECT_EQ(platform::caseBlindEntries("", "setup.pv"), std::vector<std::string>{"Setup.Pv"});
    fs::current_path(previous);
}

// The same file by any name and through links; another file, or none, is
// not.
TEST_F(DosFilesTest, AFileIsKnownAgainByItsIdentity) {
    fs::create_symlink("Data/BILLHIS.PV", root / "link");
    fs::create_symlink("link", root / "link2");
    // The same ten bytes in another file: the identity must tell them apart, so contents cannot be
    // what is compared.
    write(root / "Data" / "copy.pv", "0123456789");
    platform::DosFile file;
    ASSERT_TRUE(platform::openForReading(file, dos("data\\billhis.pv")));
    // Copied while the file is open, since the comparisons below run after closeFile.
    const platform::FileIdentity history = file.identity;
    platform::closeFile(file);
    struct Case {
        fs::path path;
        bool same;
    };
    const Case cases[] = {
        {root / "Data" / "BILLHIS.PV", true},
        {root / "link2", true},
        {root / "Data" / "Sub" / ".." / "." / "BILLHIS.PV", true},
        {root / "Data" / "copy.pv", false},
        {root / "Data", false},
    };
    for (const Case& c : cases) {
        const std::optional<platform::FileIdentity> identity = platform::identityOfPath(c.path.string());
        ASSERT_TRUE(identity.has_value()) << c.path;
        EXPECT_EQ(*identity == history, c.same) << c.path;
    }
    // A missing path gives an empty optional, not a stop, so callers have to test it before use.
    EXPECT_FALSE(platform::identityOfPath((root / "missing.pv").string()).has_value());
}

// Names travel in the code page (0x82 is e acute); the system's own are in
// the locale's encoding. A name whose bytes the locale cannot read is
// found as it is.
TEST_F(DosFilesTest, NamesReachTheSystemInTheLocalesEncoding) {
    fs::create_directories(root / "caf\xC3\xA9");
    write(root / "caf\xC3\xA9" / "Billhis.pv", "utf-8");
    fs::create_directories(root / "Latin\xE9");
    write(root / "Latin\xE9" / "BILLHIS.PV", "latin-1");
    struct Case {
        const char* lcAll;
        std::string dosName;
        fs::path expected;
    };
    const Case cases[] = {
        {"C.UTF-8", "caf\x82\\billhis.pv", root / "caf\xC3\xA9" / "Billhis.pv"},
        {"C.UTF-8", "CAF\x82\\new\x82.txt", root / "caf\xC3\xA9" / "new\xC3\xA9.txt"},
        {"C.UTF-8", "Latin\xE9\\billhis.pv", root / "Latin\xE9" / "BILLHIS.PV"},
        {"C.UTF-8", "Latin\xE9\\BILLHIS.PV", root / "Latin\xE9" / "BILLHIS.PV"},
        {"C", "caf\xC3\xA9\\billhis.pv", root / "caf\xC3\xA9" / "Billhis.pv"},
        {"C", "caf\x82\\billhis.pv", root / "caf\x82" / "billhis.pv"},
    };
    for (const Case& c : cases) {
        const testing_support::LocaleSetting locale(c.lcAll);
        EXPECT_EQ(platform::mapDosName(dos(c.dosName)), c.expected.string()) << c.lcAll << " " << c.dosName;
    }
    const testing_support::LocaleSetting locale("C.UTF-8");
    platform::DosFile file;
    ASSERT_TRUE(platform::createForWriting(file, dos("caf\x82.txt"), {}));
    platform::writeBytes(file, "x", 1);
    platform::closeFile(file);
    EXPECT_TRUE(fs::exists(root / "caf\xC3\xA9.txt"));
    ASSERT_TRUE(platform::openForReading(file, dos("caf\x82\\BILLHIS.PV")));
    platform::closeFile(file);
}

// Ten bytes read as 4, then 6 of the 8 asked for, then 0: a short count is no error, and 0 means
// the end. readExactly is stricter and makes a failure of one missing byte.
TEST_F(DosFilesTest, ReadingInBlocksAndExactly) {
    platform::DosFile file;
    ASSERT_TRUE(platform::openForReading(file, dos("data\\billhis.pv")));
    char buffer[8];
    EXPECT_EQ(platform::readBlock(file, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(platform::readBlock(file, buffer, 8), 6u);  // fewer at the end
    EXPECT_EQ(platform::readBlock(file, buffer, 8), 0u);
    platform::closeFile(file);

    ASSERT_TRUE(platform::openForReading(file, dos("data\\billhis.pv")));
    char big[11];
    const platform::FileResult read = platform::readExactly(file, big, sizeof big);  // one byte short
    ASSERT_FALSE(read);
    EXPECT_EQ(platform::errorNumberOf(*read.error), platform::errorDiskRead);
    platform::closeFile(file);
}

// What failed comes back with the path the system was given and why.
// A file is read as it was at its opening: what is appended meanwhile waits
// for the next run, and a file cut short while it is read is a failure,
// never an end.
fs::path changedFile;
// "append" makes the file grow; another value cuts it to 3 bytes.
std::string changeBetweenReads;
int readsSeen = 0;

// Called by the reading code as the read hook. It acts on the second read only, when 4 bytes have
// already been delivered, so readsSeen must be back at 0 before each file is opened.
void changeTheFileAtTheSecondRead() {
    if (++readsSeen != 2) return;
    if (changeBetweenReads == "append") {
        std::ofstream(changedFile, std::ios::binary | std::ios::app) << "appended";
    } else {
        fs::resize_file(changedFile, 3);
    }
}

TEST_F(DosFilesTest, AFileIsReadAsItWasWhenItWasOpened) {
    changedFile = root / "Data" / "BILLHIS.PV";
    platform::setReadHookForTesting(&changeTheFileAtTheSecondRead);
    struct Case {
        const char* change;
        std::size_t readable;  // bytes before the end, or the failure
        bool shrank;
    };
    // Appending makes the file 18 bytes long, yet only the 10 present at opening may be read.
    // Cutting it to 3 puts its end before the 4 bytes already delivered, so the next read must
    // report a failure instead of an end.
    const Case cases[] = {{"append", 10, false}, {"truncate", 4, true}};
    for (const Case& c : cases) {
        // The round before changed the length, so the file is written afresh before it is opened;
        // otherwise the second row would start from 18 bytes.
        write(changedFile, "0123456789");
        changeBetweenReads = c.change;
        readsSeen = 0;
        platform::DosFile file;
        ASSERT_TRUE(platform::openForReading(file, dos("data\\billhis.pv")));
        char buffer[8];
        std::size_t total = 0;
        platform::BlockRead read;
        // The count is added before the error is looked at, so total includes what was delivered
        // ahead of a failure. Either a count of 0 or an error ends the loop.
        do {
            read = platform::readUpTo(file, buffer, 4);
            total += read.count;
        } while (read.count != 0 && !read.error);
        EXPECT_EQ(total, c.readable) << c.change;
        EXPECT_EQ(read.error.has_value(), c.shrank) << c.change;
        if (read.error) {
            EXPECT_EQ(read.error->fault, platform::FileFault::shrank);
            EXPECT_EQ(read.error->path, changedFile.string());
            EXPECT_EQ(platform::errorNumberOf(*read.error), platform::errorDiskRead);
            EXPECT_EQ(platform::reasonOf(*read.error), "shrank while it was read");
        }
        platform::closeFile(file);
    }

    // The checked read stops with the read error.
    write(changedFile, "0123456789");
    changeBetweenReads = "truncate";
    readsSeen = 0;
    platform::DosFile file;
    ASSERT_TRUE(platform::openForReading(file, dos("data\\billhis.pv")));
    char buffer[4];
    EXPECT_EQ(platform::readBlock(file, buffer, sizeof buffer), 4u);
    try {
        platform::readBlock(file, buffer, sizeof buffer);
        // ADD_FAILURE lets the test go on to reset the hook below, where FAIL would return at
        // once.
        ADD_FAILURE() << "a file cut short while it was read did not stop";
    } catch (const platform::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, platform::errorDiskRead);
    }
    platform::setReadHookForTesting(nullptr);
}

TEST_F(DosFilesTest, OpeningFailuresSayWhereAndWhy) {
    mkfifo((root / "fifo").c_str(), 0600);
    struct Case {
        std::string name;
        fs::path path;
        int number;
        std::string reason;
    };
    // A missing directory gives ENOENT and so the file-not-found number; only a file used as a
    // directory gives ENOTDIR and path-not-found. The paths expected are the mapped ones, with
    // BILLHIS.PV in its case on disk and the part behind it as typed.
    const Case cases[] = {
        {dos("missing.pv"), root / "missing.pv", platform::errorFileNotFound, std::strerror(ENOENT)},
        {dos("nodir\\missing.pv"), root / "nodir" / "missing.pv", platform::errorFileNotFound, std::strerror(ENOENT)},
        {dos("data\\billhis.pv\\x"), root / "Data" / "BILLHIS.PV" / "x", platform::errorPathNotFound,
         std::strerror(ENOTDIR)},
        // A directory holds no records, nor does a pipe, which must not hang.
        {dos("data"), root / "Data", platform::errorAccessDenied, std::strerror(EISDIR)},
        {dos("fifo"), root / "fifo", platform::errorAccessDenied, "not a regular file"},
        {"\\dev\\zero", "/dev/zero", platform::errorAccessDenied, "not a regular file"},
    };
    for (const Case& c : cases) {
        platform::DosFile file;
        const platform::FileResult opened = platform::openForReading(file, c.name);
        ASSERT_FALSE(opened) << c.name;
        EXPECT_EQ(opened.error->step, platform::FileStep::opening) << c.name;
        EXPECT_EQ(opened.error->path, c.path.string()) << c.name;
        EXPECT_EQ(platform::errorNumberOf(*opened.error), c.number) << c.name;
        EXPECT_EQ(platform::reasonOf(*opened.error), c.reason) << c.name;
        // After a failed opening the descriptor is -1, so there is nothing for the caller to
        // close.
        EXPECT_EQ(file.descriptor, -1) << c.name;
    }
}

TEST_F(DosFilesTest, CreatingEmptiesAnExistingFile) {
    platform::DosFile file;
    ASSERT_TRUE(platform::createForWriting(file, dos("data\\billhis.pv"), {}));
    platform::writeBytes(file, "new", 3);
    platform::closeFile(file);
    EXPECT_EQ(read(root / "Data" / "BILLHIS.PV"), "new");
}

// A kept file is refused by any name that leads to it and by any case of
// its name beside it, made or not, through a link or not; nothing is
// emptied, and nothing is left where the refusal made a file.
TEST_F(DosFilesTest, KeptFilesAreNeverWritten) {
    platform::DosFile history;
    ASSERT_TRUE(platform::openForReading(history, dos("data\\billhis.pv")));
    const platform::KeptFiles kept{{history.identity, "BILLHIS.PV", "the history"}};
    platform::closeAfterReading(history);
    fs::create_hard_link(root / "Data" / "BILLHIS.PV", root / "second.pv");
    fs::create_symlink(root / "Data" / "billhis.pv", root / "dangling");
    fs::create_symlink("Data/BILLHIS.PV", root / "link");
    struct Case {
        fs::path path;
        bool refused;
    };
    const Case cases[] = {
        {root / "Data" / "BILLHIS.PV", true},          {root / "second.pv", true},           {root / "link", true},
        {root / "Data" / "billhis.pv", true},          {root / "Data" / "BillHis.Pv", true}, {root / "dangling", true},
        {root / "Data" / "Sub" / "billhis.pv", false}, {root / "billhis.pv", false},
    };
    for (const Case& c : cases) {
        platform::DosFile file;
        const platform::FileResult created = platform::createPathForWriting(file, c.path.string(), kept);
        EXPECT_EQ(!created, c.refused) << c.path;
        if (created) {
            platform::writeBytes(file, "x", 1);
            platform::closeFile(file);
            fs::remove(c.path);
        } else {
            EXPECT_EQ(created.error->fault, platform::FileFault::keptFile) << c.path;
            EXPECT_EQ(platform::reasonOf(*created.error), "it is the history") << c.path;
            EXPECT_EQ(file.descriptor, -1) << c.path;
        }
        EXPECT_EQ(read(root / "Data" / "BILLHIS.PV"), "0123456789") << c.path;
        std::vector<std::string> entries;
        for (const fs::directory_entry& entry : fs::directory_iterator(root / "Data")) {
            entries.push_back(entry.path().filename().string());
        }
        std::sort(entries.begin(), entries.end());
        EXPECT_EQ(entries, (std::vector<std::string>{"BILLHIS.PV", "Sub"})) << c.path;
    }
}

TEST_F(DosFilesTest, LargeWritesArriveWhole) {
    std::string line(70, 'x');
    line += "\r\n";
    platform::DosFile file;
    ASSERT_TRUE(platform::createForWriting(file, dos("out.txt"), {}));
    for (int i = 0; i < 5000; ++i) platform::writeBytes(file, line.data(), line.size());
    platform::closeFile(file);
    EXPECT_EQ(fs::file_size(root / "out.txt"), 5000u * line.size());
}

TEST_F(DosFilesTest, CreateFailuresAreUncheckedResults) {
    platform::DosFile file;
    const platform::FileResult directory = platform::createForWriting(file, dos("data"), {});
    ASSERT_FALSE(directory);
    EXPECT_EQ(platform::errorNumberOf(*directory.error), platform::errorAccessDenied);
    const platform::FileResult missing = platform::createForWriting(file, dos("nodir\\x.txt"), {});
    ASSERT_FALSE(missing);
    EXPECT_EQ(platform::errorNumberOf(*missing.error), platform::errorFileNotFound);
    EXPECT_EQ(missing.error->step, platform::FileStep::creating);
    EXPECT_EQ(missing.error->path, (root / "nodir" / "x.txt").string());
}

// The reason a person is shown is the system's own for the failing call.
TEST_F(DosFilesTest, CreateFailuresTellWhyInTheSystemsWords) {
    mkfifo((root / "fifo").c_str(), 0600);
    struct Case {
        std::string name;
        int reason;  // 0: created
    };
    const Case cases[] = {
        {"data", EISDIR}, {"nodir\\x.txt", ENOENT}, {"data\\billhis.pv\\x", ENOTDIR}, {"fifo", ENXIO},  // no reader
        {"new.txt", 0},   {"data", EISDIR},         {"data\\billhis.pv", 0},
    };
    for (const Case& c : cases) {
        platform::DosFile file;
        const platform::FileResult created = platform::createForWriting(file, dos(c.name), {});
        EXPECT_EQ(created.ok(), c.reason == 0) << c.name;
        if (created) {
            platform::closeFile(file);
        } else {
            EXPECT_EQ(platform::reasonOf(*created.error), std::strerror(c.reason)) << c.name;
        }
    }
}

// The error stop names the file and the reason, for a write that fails
// on the way as for the last one at the close.
TEST_F(DosFilesTest, AFullDiskIsTheErrorStopWithWriteErrorAndItsReason) {
    for (const std::size_t size : {std::size_t{3}, std::size_t{200000}}) {
        SCOPED_TRACE(size);
        platform::DosFile file;
        ASSERT_TRUE(platform::createForWriting(file, "/dev/full", {}));
        const std::string bytes(size, 'x');
        int exitCode = -1;
        const std::string said = testing_support::standardErrorOf([&] {
            try {
                platform::writeBytes(file, bytes.data(), bytes.size());
                platform::closeFile(file);
            } catch (const platform::ProgramEnd& end) {
                exitCode = end.exitCode;
            }
        });
        EXPECT_EQ(exitCode, platform::errorDiskWrite);
        EXPECT_EQ(said,
                  std::string("pvtally: Error 101: disk write error (/dev/full: ") + std::strerror(ENOSPC) + ")\n");
    }
}

TEST(ErrorNumbers, ErrnoMapsOntoThePcNumbers) {
    struct Case {
        int errnoValue;
        bool writing;
        int number;
    };
    const Case cases[] = {
        {ENOENT, false, 2}, {ENOTDIR, false, 3}, {EMFILE, false, 4},  {ENFILE, true, 4},
        {EACCES, false, 5}, {EPERM, true, 5},    {EROFS, true, 5},    {EISDIR, true, 5},
        {EIO, false, 100},  {EIO, true, 101},    {ENOSPC, true, 101},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::errorNumberFor(c.errnoValue, c.writing), c.number) << c.errnoValue;
}

TEST(CommandLine, ParametersAreSplitAgainAtControlCharactersAndBlanks) {
    const char* argv[] = {"pvtally",
                          "2:280/1",
                          "/m3\tx",
                          " lead",
                          "",
                          "a\x01"
                          "b"};
    platform::setCommandLine(6, argv);
    ASSERT_EQ(platform::paramCount(), 6);
    EXPECT_EQ(platform::paramStr(1), "2:280/1");
    EXPECT_EQ(platform::paramStr(2), "/m3");
    EXPECT_EQ(platform::paramStr(3), "x");
    EXPECT_EQ(platform::paramStr(4), "lead");
    EXPECT_EQ(platform::paramStr(5), "a");
    EXPECT_EQ(platform::paramStr(6), "b");
    EXPECT_EQ(platform::paramStr(7), "");
    EXPECT_EQ(platform::paramStr(0), "");
}

TEST(CommandLine, ParametersAndTheEnvironmentComeInTheCodePage) {
    const char* argv[] = {"pvtally", "caf\xC3\xA9", "x\xE2\x82\xAC"};
    ::setenv("PVTALLY_TEST_NAME", "/tmp/caf\xC3\xA9", 1);
    struct Case {
        const char* lcAll;
        std::string first;
        std::string home;
    };
    const Case cases[] = {
        {"C.UTF-8", "caf\x82", "/tmp/caf\x82"},
        {"C", "caf\xC3\xA9", "/tmp/caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        // The locale must be set before setCommandLine as well as before the values are read. The
        // same argv and environment bytes then give 0x82 under C.UTF-8 and stay C3 A9 under C.
        const testing_support::LocaleSetting locale(c.lcAll);
        platform::setCommandLine(3, argv);
        EXPECT_EQ(platform::paramStr(1), c.first) << c.lcAll;
        EXPECT_EQ(platform::paramStr(2), "x\xE2\x82\xAC") << c.lcAll;  // no such character: as it came
        EXPECT_EQ(platform::environmentValue("PVTALLY_TEST_NAME"), c.home) << c.lcAll;
    }
    ::unsetenv("PVTALLY_TEST_NAME");
}

TEST(FreeMemory, TestsCanSetTheFigure) {
    platform::startTestMode();
    platform::setLargestFreeBlockForTesting(500);
    EXPECT_EQ(platform::largestFreeBlock(), 500u);
    // nullopt takes the fixed figure away again. What remains depends on the machine, so only a
    // value above 0 can be expected.
    platform::setLargestFreeBlockForTesting(std::nullopt);
    EXPECT_GT(platform::largestFreeBlock(), 0u);
}

}  // namespace
