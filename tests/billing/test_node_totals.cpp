#include "billing/node_totals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/history_files.h"

namespace {

using app::NodeAddress;

text::Real48 real48Of(double value) {
    const auto bytes = testing_support::real48Bytes(value);
    return text::real48FromBytes(bytes.data());
}

std::string show(const app::NodeTotals& totals) {
    const NodeAddress& a = totals.address;
    return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) + "." +
           std::to_string(a.point) + " " + std::to_string(totals.entries) + " " + std::to_string(totals.files) + " " +
           text::centsToText(totals.amount).str();
}

TEST(NodeTotals, EachNodeInAddressOrderAndTheirSum) {
    struct Record {
        NodeAddress address;
        std::uint16_t files;
        double amount;
    };
    const Record records[] = {
        {{2, 280, 1, 5}, 1, 0.125},  {{2, 280, 1, 0}, 2, 1234567890.12},        {{2, 280, 1, 5}, 3, 0.125},
        {{1, 900, 9, 0}, 4, -0.004}, {{2, 280, 1, 0}, 5, 1234567890.12},        {{2, 280, 1, 5}, 65535, -1.25},
        {{0, 0, 0, 0}, 0, 10},       {{65535, 65535, 65535, 65531}, 7, 1.7e38},
    };
    app::NodeGrouping grouping;
    for (const Record& r : records) app::addToNode(grouping, r.address, r.files, real48Of(r.amount));
    const std::vector<app::NodeTotals> inOrder = app::totalsOfNodes(app::nodesInOrder(std::move(grouping)));
    std::vector<std::string> shown;
    for (const app::NodeTotals& totals : inOrder) shown.push_back(show(totals));
    const std::vector<std::string> expected = {
        "0:0/0.0 1 0 10.00",
        "1:900/9.0 1 4 0.00",  // a negative amount that rounds to nothing
        "2:280/1.0 2 7 2469135780.24",
        "2:280/1.5 3 65539 -0.99",  // each half cent rounded on its own, then added
        "65535:65535/65535.65531 1 7 170000000000000000000000000000000000000.00",
    };
    EXPECT_EQ(shown, expected);
    EXPECT_EQ(show(app::sumOfNodes(inOrder)), "0:0/0.0 8 65557 170000000000000000000000000002469135789.25");
}

}  // namespace

// More nodes than the index first has room for, billed in turn as a
// history does: each is found again however many came since. 3,000 are
// more than the nodes met lately are kept for, and fewer than are added
// without waiting; 20,000 more than that.
TEST(NodeTotals, ManyNodesInTurnEachKeepTheirOwn) {
    for (const std::uint16_t nodes : {std::uint16_t{3000}, std::uint16_t{20000}}) {
        SCOPED_TRACE(nodes);
        app::NodeGrouping grouping;
        for (int round = 1; round <= 3; ++round) {
            for (std::uint16_t n = 0; n < nodes; ++n) {
                app::addToNode(grouping, NodeAddress{2, static_cast<std::uint16_t>(n % 7), n, 0}, n, real48Of(0.5));
            }
        }
        const std::vector<app::NodeTotals> inOrder = app::totalsOfNodes(app::nodesInOrder(std::move(grouping)));
        ASSERT_EQ(inOrder.size(), nodes);
        for (const app::NodeTotals& totals : inOrder) {
            ASSERT_EQ(totals.entries, 3u) << show(totals);
            ASSERT_EQ(totals.files, 3u * totals.address.node) << show(totals);
            ASSERT_EQ(text::centsToText(totals.amount).str(), "1.50") << show(totals);
        }
        EXPECT_EQ(text::centsToText(app::sumOfNodes(inOrder).amount).str(), std::to_string(nodes * 3 / 2) + ".00");
    }
}

// Enough nodes to be sorted a byte of their keys at a time, apart in every
// word and in both bytes of each, first seen in no order: they come out in
// the order of zone, net, node and point all the same.
TEST(NodeTotals, ManyNodesComeOutInAddressOrder) {
    app::NodeGrouping grouping;
    std::vector<std::uint64_t> keys;
    std::uint32_t state = 12345;
    const auto next = [&state] {
        state = state * 1103515245u + 12345u;
        return static_cast<std::uint16_t>(state >> 8);
    };
    for (int n = 0; n < 20000; ++n) {
        const NodeAddress address{static_cast<std::uint16_t>(next() % 3 * 255), next(), next(),
                                  static_cast<std::uint16_t>(n % 2 == 0 ? 0 : next())};
        app::addToNode(grouping, address, 1, real48Of(1));
        keys.push_back(app::addressKey(address));
    }
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    std::vector<std::uint64_t> shown;
    for (const app::NodeTotals& totals : app::totalsOfNodes(app::nodesInOrder(std::move(grouping))))
        shown.push_back(app::addressKey(totals.address));
    EXPECT_EQ(shown, keys);
}

// A node's sum past the word it is kept in goes on in the wide words, as
// the record is added on its own while there are few nodes, or as the
// records waiting for their nodes are added once there are many. Ten
// million records of the largest amount kept in a word would get there;
// the node's word is set near its limit instead.
TEST(NodeTotals, ANodesSumPastItsWordStaysExact) {
    const NodeAddress above{9, 9, 9, 0};
    const NodeAddress below{9, 9, 10, 0};
    for (const bool manyNodes : {false, true}) {
        SCOPED_TRACE(manyNodes ? "many nodes" : "few nodes");
        app::NodeGrouping grouping;
        app::addToNode(grouping, above, 1, real48Of(0.01));
        app::addToNode(grouping, below, 1, real48Of(-0.01));
        if (manyNodes) {
            for (std::uint16_t n = 0; n < 20000; ++n)
                app::addToNode(grouping, NodeAddress{1, 1, n, 0}, 0, real48Of(0.01));
        }
        ASSERT_EQ(grouping.nodes[0].key, app::addressKey(above));
        ASSERT_EQ(grouping.nodes[1].key, app::addressKey(below));
        grouping.nodes[0].cents = INT64_MAX - 1;
        grouping.nodes[1].cents = INT64_MIN + 1;
        for (int i = 0; i < 3; ++i) {
            app::addToNode(grouping, above, 1, real48Of(0.01));
            app::addToNode(grouping, below, 1, real48Of(-0.01));
        }
        const app::NodesInOrder nodes = app::nodesInOrder(std::move(grouping));
        const std::vector<app::NodeTotals> totals = app::totalsOfNodes(nodes);
        const auto totalsOf = [&totals](const NodeAddress& address) {
            const auto found = std::find_if(totals.begin(), totals.end(), [&address](const app::NodeTotals& t) {
                return app::addressKey(t.address) == app::addressKey(address);
            });
            return found == totals.end() ? std::string("none") : show(*found);
        };
        EXPECT_EQ(totalsOf(above), "9:9/9.0 4 4 92233720368547758.09");
        EXPECT_EQ(totalsOf(below), "9:9/10.0 4 4 -92233720368547758.10");
        EXPECT_EQ(app::sumOfNodes(nodes).amount, app::sumOfNodes(totals).amount);
        EXPECT_EQ(text::centsToText(app::sumOfNodes(nodes).amount).str(), manyNodes ? "199.99" : "-0.01");
    }
}
