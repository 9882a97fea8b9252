// The end of a run when memory runs out. Each case runs in a fresh process
// (threadsafe death tests), since the memory kept for the end is spent only
// once.
#include <gtest/gtest.h>

#include <unistd.h>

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

}  // namespace
