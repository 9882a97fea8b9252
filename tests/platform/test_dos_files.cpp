#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_files.h"
#include "platform/process.h"
#include "support/locale_setting.h"
#include "support/scratch_files.h"

namespace fs = std::filesystem;

namespace {

class DosFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        root = test_support::freshTestDirectory("pvtally-files");
        fs::create_directories(root / "Data" / "Sub");
        write(root / "Data" / "BILLHIS.PV", "0123456789");
        write(root / "Data" / "Sub" / "Setup.Pv", "x");
    }
    void TearDown() override { fs::remove_all(root); }
    static void write(const fs::path& path, const std::string& bytes) { test_support::writeWholeFile(path, bytes); }
    static std::string read(const fs::path& path) { return test_support::readWholeFile(path); }
    std::string dos(const std::string& relative) const {
        std::string name = root.string() + "\\" + relative;
        for (char& c : name) {
            if (c == '/') c = '\\';
        }
        return name;
    }
    fs::path root;
};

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
    write(root / "Data" / "billhis.pv", "lower");
    EXPECT_EQ(platform::mapDosName(dos("Data\\billhis.pv")), (root / "Data" / "billhis.pv").string());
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
        const test_support::LocaleSetting locale(c.lcAll);
        EXPECT_EQ(platform::mapDosName(dos(c.dosName)), c.expected.string()) << c.lcAll << " " << c.dosName;
    }
    const test_support::LocaleSetting locale("C.UTF-8");
    platform::DosFile file;
    ASSERT_TRUE(platform::createForWriting(file, dos("caf\x82.txt")));
    platform::writeBytes(file, "x", 1);
    platform::closeFile(file);
    EXPECT_TRUE(fs::exists(root / "caf\xC3\xA9.txt"));
    ASSERT_TRUE(platform::openForReading(file, dos("caf\x82\\BILLHIS.PV")));
    platform::closeFile(file);
}

TEST_F(DosFilesTest, ReadingInBlocksAndExactly) {
    platform::DosFile file;
    ASSERT_TRUE(platform::openForReading(file, dos("data\\billhis.pv")));
    EXPECT_EQ(platform::lastResult(), 0);
    char buffer[8];
    EXPECT_EQ(platform::readBlock(file, buffer, 4), 4u);
    EXPECT_EQ(std::string(buffer, 4), "0123");
    EXPECT_EQ(platform::readBlock(file, buffer, 8), 6u);  // fewer at the end
    EXPECT_EQ(platform::readBlock(file, buffer, 8), 0u);
    platform::closeFile(file);

    ASSERT_TRUE(platform::openForReading(file, dos("data\\billhis.pv")));
    char big[11];
    EXPECT_FALSE(platform::readExactly(file, big, sizeof big));  // one byte short
    EXPECT_EQ(platform::lastResult(), platform::errorDiskRead);
    platform::closeFile(file);
}

TEST_F(DosFilesTest, OpeningFailuresLeaveTheirErrorNumbers) {
    mkfifo((root / "fifo").c_str(), 0600);
    struct Case {
        std::string name;
        int result;
    };
    const Case cases[] = {
        {"missing.pv", platform::errorFileNotFound},
        {"nodir\\missing.pv", platform::errorFileNotFound},
        {"data\\billhis.pv\\x", platform::errorPathNotFound},
        {"data", platform::errorAccessDenied},  // a directory holds no records
        {"fifo", platform::errorAccessDenied},  // nor does a pipe, and it must not hang
    };
    for (const Case& c : cases) {
        platform::DosFile file;
        EXPECT_FALSE(platform::openForReading(file, dos(c.name))) << c.name;
        EXPECT_EQ(platform::lastResult(), c.result) << c.name;
    }
}

TEST_F(DosFilesTest, CreatingEmptiesAnExistingFile) {
    platform::DosFile file;
    ASSERT_TRUE(platform::createForWriting(file, dos("data\\billhis.pv")));
    platform::writeBytes(file, "new", 3);
    platform::closeFile(file);
    EXPECT_EQ(read(root / "Data" / "BILLHIS.PV"), "new");
}

TEST_F(DosFilesTest, LargeWritesArriveWhole) {
    std::string line(70, 'x');
    line += "\r\n";
    platform::DosFile file;
    ASSERT_TRUE(platform::createForWriting(file, dos("out.txt")));
    for (int i = 0; i < 5000; ++i) platform::writeBytes(file, line.data(), line.size());
    platform::closeFile(file);
    EXPECT_EQ(fs::file_size(root / "out.txt"), 5000u * line.size());
}

TEST_F(DosFilesTest, CreateFailuresAreUncheckedResults) {
    platform::DosFile file;
    EXPECT_FALSE(platform::createForWriting(file, dos("data")));
    EXPECT_EQ(platform::lastResult(), platform::errorAccessDenied);
    EXPECT_FALSE(platform::createForWriting(file, dos("nodir\\x.txt")));
    EXPECT_EQ(platform::lastResult(), platform::errorFileNotFound);
}

// The reason a person is shown is the system's own for the failing call,
// and a later success leaves none behind.
TEST_F(DosFilesTest, CreateFailuresTellWhyInTheSystemsWords) {
    mkfifo((root / "fifo").c_str(), 0600);
    struct Case {
        std::string name;
        int reason;  // 0: created
    };
    const Case cases[] = {
        {"data", EISDIR},
        {"nodir\\x.txt", ENOENT},
        {"data\\billhis.pv\\x", ENOTDIR},
        {"fifo", ENXIO},  // no reader
        {"new.txt", 0},
        {"data", EISDIR},
        {"data\\billhis.pv", 0},
    };
    for (const Case& c : cases) {
        platform::DosFile file;
        EXPECT_EQ(platform::createForWriting(file, dos(c.name)), c.reason == 0) << c.name;
        EXPECT_EQ(platform::createFailureText(), c.reason == 0 ? "" : std::strerror(c.reason)) << c.name;
        if (c.reason == 0) platform::closeFile(file);
    }
}

TEST_F(DosFilesTest, AFullDiskIsTheErrorStopWithWriteError) {
    platform::DosFile file;
    ASSERT_TRUE(platform::createForWriting(file, "/dev/full"));
    platform::writeBytes(file, "abc", 3);
    try {
        platform::closeFile(file);
        FAIL() << "writing to a full disk did not stop";
    } catch (const platform::ProgramEnd& end) {
        EXPECT_EQ(end.exitCode, platform::errorDiskWrite);
    }
}

TEST(ErrorNumbers, ErrnoMapsOntoThePcNumbers) {
    struct Case {
        int errnoValue;
        bool writing;
        int number;
    };
    const Case cases[] = {
        {ENOENT, false, 2},  {ENOTDIR, false, 3}, {EMFILE, false, 4}, {ENFILE, true, 4},  {EACCES, false, 5},
        {EPERM, true, 5},    {EROFS, true, 5},    {EISDIR, true, 5},  {EIO, false, 100}, {EIO, true, 101},
        {ENOSPC, true, 101},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::errorNumberFor(c.errnoValue, c.writing), c.number) << c.errnoValue;
}

TEST(CommandLine, ParametersAreSplitAgainAtControlCharactersAndBlanks) {
    const char* argv[] = {"pvtally", "2:280/1", "/m3\tx", " lead", "", "a\x01" "b"};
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
        const test_support::LocaleSetting locale(c.lcAll);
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
    platform::setLargestFreeBlockForTesting(std::nullopt);
    EXPECT_GT(platform::largestFreeBlock(), 0u);
}

}  // namespace
