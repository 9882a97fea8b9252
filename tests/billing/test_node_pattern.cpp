#include "billing/node_pattern.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::NodeAddress;

const NodeAddress ownAddress{2, 280, 5, 0};

struct Record {
    char name;
    NodeAddress address;
};

const Record records[] = {
    {'A', {2, 280, 1, 0}},
    {'B', {2, 280, 1, 5}},
    {'C', {2, 280, 2, 0}},
    {'D', {2, 281, 1, 0}},
    {'E', {3, 280, 1, 0}},
    {'F', {2, 280, 5, 0}},
    {'G', {2, 280, 5, 7}},
    {'H', {0, 0, 0, 0}},
    {'I', {65535, 65535, 65535, 65531}},
    {'J', {65535, 65535, 65535, 65532}},
};

std::string listed(const app::NodePattern& pattern) {
    std::string names;
    for (const Record& record : records)
        if (app::patternMatches(pattern, record.address)) names += record.name;
    return names;
}

TEST(NodePatterns, ListExactlyTheRecordsTheyName) {
    struct Case {
        const char* typed;
        const char* listed;
    };
    const Case cases[] = {
        {"2:280/1", "A"},  // not its points
        {"2:280/1.5", "B"},
        {"1", "A"},  // completed from the own address
        {"2:280/", "F"},
        {".7", "G"},
        {"2:280/1.*", "AB"},
        {"1.*", "AB"},
        {".*", "FG"},        // the own node and its points
        {"280/*", "ABCFG"},  // a net of the own zone
        {"2:280/*", "ABCFG"},
        {"2:281/*", "D"},
        {"3:280/*", "E"},
        {"2:*", "ABCDFG"},
        {"3:*", "E"},
        {"*", "ABCDEFGHIJ"},
        {"65535:65535/65535.65531", "I"},  // the whole point, not its first digits
        {"65535:65535/65535.*", "IJ"},
        {"65535:*", "IJ"},
        {"4:*", ""},
    };
    for (const Case& c : cases) {
        const app::PatternReading reading = app::readNodePattern(c.typed, ownAddress);
        ASSERT_TRUE(reading.ok) << c.typed << ": " << reading.problem;
        EXPECT_EQ(listed(reading.pattern), c.listed) << c.typed;
    }
}

TEST(NodePatterns, AreWrittenWholeAsTheyCanBeTypedAgain) {
    struct Case {
        const char* typed;
        const char* text;
    };
    const Case cases[] = {
        {"1", "2:280/1"},
        {".7", "2:280/5.7"},
        {"1.*", "2:280/1.*"},
        {"280/*", "2:280/*"},
        {"3:*", "3:*"},
        {"*", "*"},
        {"65535:65535/65535.65531", "65535:65535/65535.65531"},
    };
    for (const Case& c : cases) {
        const app::PatternReading reading = app::readNodePattern(c.typed, ownAddress);
        const std::string text = app::patternText(reading.pattern);
        EXPECT_EQ(text, c.text) << c.typed;
        // Whole, so no other own address changes what it names.
        const app::PatternReading again = app::readNodePattern(text, NodeAddress{9, 9, 9, 9});
        EXPECT_TRUE(again.ok) << c.typed;
        EXPECT_EQ(again.pattern.reach, reading.pattern.reach) << c.typed;
        EXPECT_EQ(app::patternText(again.pattern), text) << c.typed;
    }
}

TEST(NodePatterns, AnyOfSeveralLists) {
    std::vector<app::NodePattern> patterns;
    for (const char* typed : {"2:281/*", "1.*", "3:280/1"})
        patterns.push_back(app::readNodePattern(typed, ownAddress).pattern);
    std::string names;
    for (const Record& record : records)
        if (app::anyPatternMatches(patterns, record.address)) names += record.name;
    EXPECT_EQ(names, "ABDE");
    EXPECT_FALSE(app::anyPatternMatches({}, records[0].address));
}

TEST(NodePatterns, RefusalsSayWhatIsWrong) {
    const std::string wildcard = "a * stands only for a whole last part: ADDR.*, NET/*, ZONE:NET/*, ZONE:* or *";
    struct Case {
        std::string typed;
        std::string problem;
    };
    const Case cases[] = {
        {"", "it is empty"},
        {"2:*/1", wildcard},
        {"*.5", wildcard},
        {"2:280/*.*", wildcard},
        {"*/*", wildcard},
        {"*:280/1", wildcard},
        {"2:280/1.**", wildcard},
        {"x.*", "it is not a node address"},
        {"0:*", "it is not a node address"},    // zone 0
        {"2:0/*", "it is not a node address"},  // net 0
        {":*", "it is not a node address"},
        {"/*", "it is not a node address"},
        {"2:280/1.5.*", "it is not a node address"},
        {"2:280/1/*", "it is not a node address"},
        {"2:280/1.", "it is not a node address"},
        {std::string(300, ' ') + "1", "it is not a node address"},  // not cut into a good one
    };
    for (const Case& c : cases) {
        const app::PatternReading reading = app::readNodePattern(c.typed, ownAddress);
        EXPECT_FALSE(reading.ok) << "[" << c.typed << "]";
        EXPECT_EQ(reading.problem, c.problem) << "[" << c.typed << "]";
    }
}

}  // namespace
