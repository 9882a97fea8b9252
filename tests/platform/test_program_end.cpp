// The end of a run when memory has run out. The shortage is played by
// calling the program's own new-handler, as the allocator does when it
// finds nothing; each case runs in a fresh process (threadsafe death
// tests), since the memory kept for the end is spent only once.
#include <gtest/gtest.h>

#include <unistd.h>

#include <new>

#include "platform/process.h"

namespace {

// Exit 203 with the error stop's line when the second shortage finds the
// memory for the end already spent.
[[noreturn]] void runOutOfMemoryTwice() {
    platform::startTestMode();
    const std::new_handler shortage = std::get_new_handler();
    if (shortage == nullptr) _exit(10);
    // The first finds the memory kept for the end: the shortage is
    // reported as usual, and the error stop still ends by its ProgramEnd.
    try {
        shortage();
        _exit(11);
    } catch (const std::bad_alloc&) {
    }
    try {
        platform::errorStop(platform::errorOutOfMemory, "report lines");
        _exit(12);
    } catch (const platform::ProgramEnd& end) {
        if (end.exitCode != platform::errorOutOfMemory) _exit(13);
    }
    // The second has nothing left to throw with: the end needs none.
    shortage();
    _exit(14);
}

TEST(ProgramEnd, WithNoMemoryLeftTheErrorStopStillEndsTheRun) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(runOutOfMemoryTwice(), testing::ExitedWithCode(platform::errorOutOfMemory),
                "Error 203: heap overflow error \\(out of memory\\)");
}

}  // namespace
