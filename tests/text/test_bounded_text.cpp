#include "text/bounded_text.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

using text::Text;

TEST(BoundedText, LaidOutInPlaceCountsOnlyTheSetLength) {
    Text<8> t;
    std::memcpy(t.data(), "ABCDEFGH", 8);
    t.setLength(3);
    EXPECT_EQ(t, "ABC");
    t.append('x');
    EXPECT_EQ(t, "ABCx");
    t.setLength(8);
    EXPECT_EQ(t.view(), "ABCxEFGH");
    t.setLength(0);
    EXPECT_TRUE(t.empty());
}

// Past the length lies storage never written: reading or writing there is
// a fault of the caller, caught in debug builds.
TEST(BoundedTextDeathTest, PositionsOutsideTheTextAreCaught) {
#ifdef NDEBUG
    GTEST_SKIP() << "the checks are in debug builds only";
#else
    Text<8> t("AB");
    EXPECT_EQ(t.at(2), 'B');
    EXPECT_DEATH(t.at(3), "position");
    EXPECT_DEATH(t.at(0), "position");
    EXPECT_DEATH(t.setAt(3, 'C'), "position");
    EXPECT_DEATH(t.setLength(9), "n <= N");
#endif
}

}  // namespace
