// Files that are not plain files, as export targets: a FIFO must neither
// hold the program nor lose what is written to a reader.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <string>

#include "platform/dos_files.h"
#include "platform/process.h"

namespace fs = std::filesystem;

namespace {

class SpecialFilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::startTestMode();
        root = fs::temp_directory_path() / ("pvtally-special-" + std::to_string(getpid()));
        fs::remove_all(root);
        fs::create_directories(root);
        fifo = (root / "PIPE").string();
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // A blocked open would never come back; the alarm ends the run instead.
        alarm(20);
    }
    void TearDown() override {
        alarm(0);
        fs::remove_all(root);
    }
    fs::path root;
    std::string fifo;
};

TEST_F(SpecialFilesTest, AFifoWithoutAReaderIsRefusedAtOnce) {
    platform::DosFile file;
    const platform::FileResult created = platform::createForWriting(file, fifo, {});
    ASSERT_FALSE(created);
    EXPECT_EQ(created.error->systemError, ENXIO);
    EXPECT_EQ(file.descriptor, -1);
}

TEST_F(SpecialFilesTest, AFifoWithAReaderGetsEveryByte) {
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    platform::DosFile file;
    ASSERT_TRUE(platform::createForWriting(file, fifo, {}));
    const std::string text = "line one\r\nline two\r\n";
    platform::writeBytes(file, text.data(), text.size());
    platform::closeFile(file);
    char got[64] = {};
    EXPECT_EQ(::read(reader, got, sizeof got), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(std::string(got, text.size()), text);
    ::close(reader);
}

// /dev/stdout or /dev/fd/N for a pipe: the link leads to no name of the
// file system, and the pipe is written in place.
TEST_F(SpecialFilesTest, ALinkToAPipeIsWrittenInPlace) {
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    const std::string name = "/dev/fd/" + std::to_string(ends[1]);
    platform::DosFile file;
    const platform::FileResult created = platform::createPathForWriting(file, name, {});
    ASSERT_TRUE(created) << platform::reasonOf(*created.error);
    const std::string text = "to the pipe\r\n";
    platform::writeBytes(file, text.data(), text.size());
    platform::closeFile(file);
    ::close(ends[1]);
    char got[64] = {};
    EXPECT_EQ(::read(ends[0], got, sizeof got), static_cast<ssize_t>(text.size()));
    EXPECT_EQ(std::string(got, text.size()), text);
    ::close(ends[0]);
}

}  // namespace
