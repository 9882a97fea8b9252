// The end of a run when memory runs out. Each case runs in a fresh process
// (threadsafe death tests), since the memory kept for the end is spent only
// once.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <new>

#include "platform/process.h"

namespace {

// More than any address space holds: always refused.
std::size_t impossibleSize() {
    volatile std::size_t size = std::size_t{1} << 62;
    return size;
}

// Refused requests that throw nothing (the line store's, which then drop
// their line) are only refused, however many; the memory kept for the end
// is still there for the error stop 203 and its ProgramEnd.
[[noreturn]] void refuseThenRunOut() {
    platform::startTestMode();
    for (int i = 0; i < 3; ++i) {
        if (new (std::nothrow) unsigned char[impossibleSize()] != nullptr) _exit(10);
    }
    try {
        unsigned char* never = new unsigned char[impossibleSize()];
        delete[] never;
        _exit(11);
    } catch (const std::bad_alloc&) {
    }
    try {
        platform::errorStop(platform::errorOutOfMemory, "report lines");
    } catch (const platform::ProgramEnd& end) {
        _exit(end.exitCode);
    }
    _exit(12);
}

TEST(ProgramEnd, RefusedRequestsAreOnlyRefusedAndAShortageStillEndsWith203) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reports an impossible request instead of refusing it";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(refuseThenRunOut(), testing::ExitedWithCode(platform::errorOutOfMemory),
                "Error 203: heap overflow error \\(report lines\\)");
}

// The error stop for a shortage gives the memory kept for the end back
// first: with every byte of the address space taken, a request of half
// that block is refused before the stop and granted after it.
[[noreturn]] void exhaustThenStop() {
    platform::startTestMode();
    std::size_t pages = 0;
    std::ifstream("/proc/self/statm") >> pages;
    const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{32} << 20);
    const rlimit bounded{limit, limit};
    if (setrlimit(RLIMIT_AS, &bounded) != 0) _exit(20);
    for (std::size_t chunk = std::size_t{1} << 20; chunk >= 16; chunk /= 2) {
        while (std::malloc(chunk) != nullptr) {
        }
    }
    constexpr std::size_t halfTheBlock = 8 << 10;
    if (std::malloc(halfTheBlock) != nullptr) _exit(21);
    try {
        platform::errorStop(platform::errorOutOfMemory, "report lines");
    } catch (const platform::ProgramEnd& end) {
        _exit(std::malloc(halfTheBlock) != nullptr ? end.exitCode : 22);
    }
    _exit(23);
}

TEST(ProgramEnd, TheShortagesStopGivesBackTheMemoryKeptForTheEnd) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the address sanitizer reserves more address space than any limit leaves";
#endif
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(exhaustThenStop(), testing::ExitedWithCode(platform::errorOutOfMemory),
                "Error 203: heap overflow error \\(report lines\\)");
}

}  // namespace
