#include "billing/node_address.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/process.h"

namespace {

using app::NodeAddress;

class NodeAddresses : public ::testing::Test {
protected:
    void SetUp() override { platform::startTestMode(); }
};

std::string show(const NodeAddress& a) {
    return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) + "." +
           std::to_string(a.point);
}

const NodeAddress ownAddress{2, 280, 5, 0};

TEST_F(NodeAddresses, TypedAddressesAreCompletedFromTheDefaults) {
    struct Case {
        const char* typed;
        NodeAddress expected;
    };
    const Case cases[] = {
        {"2:280/1", {2, 280, 1, 0}},
        {"2:280/1.5", {2, 280, 1, 5}},
        {"2:280/0", {2, 280, 0, 0}},  // node 0 is allowed
        {"1", {2, 280, 1, 0}},
        {"123/45", {2, 123, 45, 0}},
        {".7", {2, 280, 5, 7}},       // the own node's point 7
        {"2:281", {2, 280, 281, 0}},  // without "/" the number after the zone is the node
        {"2:280/", {2, 280, 5, 0}},
        {"$10/$FF.$a", {2, 16, 255, 10}},
        {"+3:+9/-0.-0", {3, 9, 0, 0}},  // signs on numbers a word holds
        {"3:+$FFFF/65535.65535", {3, 65535, 65535, 65535}},
        {"3:$FFFF/65535.65535", {3, 65535, 65535, 65535}},
        {" 2: 99/ 3. 4", {2, 99, 3, 4}},  // leading spaces belong to the number syntax
        {"7:1/2.0", {7, 1, 2, 0}},
    };
    for (const auto& c : cases) {
        const app::ParsedAddress parsed = app::parseNodeAddress(c.typed, ownAddress);
        EXPECT_TRUE(parsed.ok) << "[" << c.typed << "]";
        EXPECT_EQ(show(parsed.address), show(c.expected)) << "[" << c.typed << "]";
    }
}

TEST_F(NodeAddresses, EmptyTextIsTheNullAddress) {
    const app::ParsedAddress parsed = app::parseNodeAddress("", ownAddress);
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(show(parsed.address), "0:0/0.0");
}

TEST_F(NodeAddresses, MalformedAddressesAreRefused) {
    const char* refused[] = {
        "3:",       // nothing after the zone
        "0:280/1",  // zone 0
        // Numbers a word does not hold, however written, never wrap.
        "65536:280/1",
        "65538:280/1",
        "2:65536/1",
        "2:280/65537",
        "2:280/1.65536",
        "65536",
        "2:280/$10001",
        "2:280/$FFFFFFFF",
        "2:$10000/1",
        "2:280/+65537",
        "2:280/ 65537",
        "-1",
        "2:280/-1",
        "-2:280/1",
        "2:-280/1",
        "2:280/1.-1",
        "2:280/-$1",
        "2:280/-65535",
        "2:0/1",   // net 0
        ":280/1",  // empty zone
        "/1",      // empty net
        "x:280/1",
        "2:x/1",
        "2:280/x",
        "2:280/1.x",
        "2:280/1.",  // empty point
        ".",
        "1:2:3",      // the node part 2:3 is not a number
        "2.5:280/1",  // everything after the first "." is the point
        "2:280/1/2",
        "2:280/1 ",    // a trailing space is malformed
        "2147483648",  // out of the syntax's range
        "2:280/1.2.3",
        "1..2",
    };
    for (const char* typed : refused) EXPECT_FALSE(app::parseNodeAddress(typed, ownAddress).ok) << "[" << typed << "]";
}

TEST_F(NodeAddresses, ZoneWithoutNetIsRefused) {
    const NodeAddress noNet{2, 0, 5, 0};
    EXPECT_FALSE(app::parseNodeAddress("2:7", noNet).ok);
    EXPECT_FALSE(app::parseNodeAddress("7", noNet).ok);  // the default zone needs a net as well
    EXPECT_TRUE(app::parseNodeAddress("280/7", noNet).ok);
    // Without a zone there is nothing to be missing.
    const NodeAddress nothing{0, 0, 0, 0};
    const app::ParsedAddress parsed = app::parseNodeAddress("7", nothing);
    EXPECT_TRUE(parsed.ok);
    EXPECT_EQ(show(parsed.address), "0:0/7.0");
    // A written net must not be 0 even where no zone would catch it.
    EXPECT_FALSE(app::parseNodeAddress("0/7", nothing).ok);
    EXPECT_TRUE(app::parseNodeAddress("3/7", nothing).ok);
}

TEST_F(NodeAddresses, Formatting) {
    struct Case {
        NodeAddress address;
        const char* expected;
    };
    const Case cases[] = {
        {{2, 280, 1, 0}, "2:280/1"},
        {{2, 280, 1, 5}, "2:280/1.5"},
        {{2, 280, 0, 0}, "2:280/0"},  // the node is written even when 0
        {{0, 280, 1, 0}, "280/1"},
        {{0, 0, 7, 0}, "7"},
        {{2, 0, 0, 0}, "2:"},
        {{0, 0, 0, 3}, ".3"},
        {{0, 0, 0, 0}, ""},
        {{2, 0, 5, 0}, "2:5"},
        {{65535, 65535, 65535, 65535}, "65535:65535/65535.65"},  // the first 20 characters
    };
    for (const auto& c : cases) EXPECT_EQ(app::formatNodeAddress(c.address).str(), c.expected) << show(c.address);
}

TEST_F(NodeAddresses, ReadFromLittleEndianBytes) {
    const std::uint8_t bytes[8] = {0x02, 0x00, 0x18, 0x01, 0x34, 0x12, 0xFF, 0xFF};
    EXPECT_EQ(show(app::nodeAddressFromBytes(bytes)), "2:280/4660.65535");
}

TEST_F(NodeAddresses, BlocksEqual) {
    const NodeAddress a{2, 280, 1, 0};
    const NodeAddress b{2, 280, 1, 5};
    EXPECT_FALSE(app::blocksEqual(&a, &b, 8));  // the point takes part in the match
    EXPECT_TRUE(app::blocksEqual(&a, &b, 6));
    EXPECT_TRUE(app::blocksEqual(&a, &b, 0));
    const NodeAddress c{2, 280, 1, 0};
    EXPECT_TRUE(app::blocksEqual(&a, &c, 8));
    const std::uint8_t x[3] = {1, 2, 3};
    const std::uint8_t y[3] = {9, 2, 3};
    EXPECT_FALSE(app::blocksEqual(x, y, 3));  // a difference in the first byte counts
}

}  // namespace

TEST_F(NodeAddresses, WholeAddressesKeepEveryWord) {
    struct Case {
        NodeAddress address;
        const char* whole;
    };
    const Case cases[] = {
        {{2, 280, 1, 0}, "2:280/1"},
        {{2, 280, 1, 5}, "2:280/1.5"},
        {{0, 0, 0, 0}, "0:0/0"},
        {{0, 0, 0, 3}, "0:0/0.3"},
        {{2, 0, 5, 0}, "2:0/5"},
        {{65535, 65535, 65535, 65531}, "65535:65535/65535.65531"},
        {{65535, 65535, 65535, 65532}, "65535:65535/65535.65532"},
        {{65535, 65535, 65535, 65}, "65535:65535/65535.65"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(app::wholeNodeAddress(c.address).view(), c.whole) << show(c.address);
        EXPECT_EQ(app::wholeNodeAddressLength(c.address), std::string_view(c.whole).size()) << show(c.address);
    }
}
