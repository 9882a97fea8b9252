// Each node's entries, files and exact amount over the records added, and
// the sum of all nodes: the figures of --by-node and of every view that
// shows totals per node.
#pragma once

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <memory>
#include <vector>

#include "billing/node_address.h"
#include "text/exact_amount.h"
#include "text/number_text.h"

namespace app {

struct NodeTotals {
    NodeAddress address;
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    text::Cents amount;
};

// A node's figures as they are added up: half a line of memory, so that a
// million nodes cost a look at memory a record.
struct NodeFigures {
    std::uint64_t key = 0;  // addressKey
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    std::int64_t cents = 0;  // the amount, as far as one word holds it
};
static_assert(sizeof(NodeFigures) == 32);

// A node's place in nodes and 1, and above it 32 bits of its key's hash
// that tell most other keys from it without a look at the node; or 0. The
// memory is calloc's, which the system gives a large table a page at a time
// as it is written: room for a million nodes costs a few pages for a few.
struct FreePlaces {
    void operator()(std::uint64_t* slots) const { std::free(slots); }
};
struct NodePlaces {
    std::unique_ptr<std::uint64_t[], FreePlaces> slots;
    std::size_t size = 0;
};

// The nodes as their records come, first seen first stored, found by
// their keys in a flat table of places, at most half of it taken. An
// amount or a sum past one word is added apart, by node: no history of
// real amounts has one.
struct NodeGrouping {
    std::vector<NodeFigures> nodes;
    NodePlaces places;
    std::map<std::uint64_t, text::Cents> wideCents;
    // While the nodes are few, the place of each key met lately, by its
    // hash: one look at a small table that stays in the processor's cache,
    // not at the large one, whose places lie a page apart.
    struct RecentNode {
        std::uint64_t key = 0;
        std::size_t place = 0;  // in nodes, and 1; 0: none
    };
    std::array<RecentNode, 1024> recent{};
    // Past a few thousand nodes, the records added last, each held back
    // until its place in the table has come from memory while the ones
    // before it were added: a miss of the cache a record costs the time
    // of one, not of each in turn. Added to their nodes in nodesInOrder.
    std::array<NodeFigures, 16> waiting;
    std::size_t waitingCount = 0;
};

// A grouping with room for as many nodes as the records to come, up to a
// few million, so that it need not grow on the way.
NodeGrouping nodeGroupingFor(std::uint64_t records);

// This few nodes and the places they take stay in the processor's cache,
// where a record needs no waiting for its node.
inline constexpr std::size_t nodesInCache = 16384;
inline std::uint64_t nodeKeyHash(std::uint64_t key) { return key * 0x9E3779B97F4A7C15u; }
// The place in nodes of the key's node, which it takes, with nothing
// added yet, where it is new.
std::size_t takeNode(NodeGrouping& grouping, std::uint64_t key);
// Past nodesInCache nodes, the record held back among the waiting ones.
void addToWaitingNode(NodeGrouping& grouping, std::uint64_t key, std::uint16_t files, const text::Real48& amount);
// An amount or a sum past one word, added apart.
void addWideCentsToNode(NodeGrouping& grouping, std::uint64_t key, const text::Cents& cents);

// Inline, for the usual few nodes: a pass over millions of records makes it.
inline void addToNode(NodeGrouping& grouping, const NodeAddress& address, std::uint16_t files,
                      const text::Real48& amount) {
    const std::uint64_t key = addressKey(address);
    if (grouping.nodes.size() > nodesInCache) {
        addToWaitingNode(grouping, key, files, amount);
        return;
    }
    constexpr int recentBits = std::countr_zero(std::tuple_size_v<decltype(grouping.recent)>);
    NodeGrouping::RecentNode& recent = grouping.recent[nodeKeyHash(key) >> (64 - recentBits)];
    if (recent.place == 0 || recent.key != key) recent = {key, takeNode(grouping, key) + 1};
    NodeFigures& figures = grouping.nodes[recent.place - 1];
    ++figures.entries;
    figures.files += files;
    if (!text::addInOneWord(figures.cents, amount)) addWideCentsToNode(grouping, key, text::centsOf(amount));
}

// The nodes in the order of zone, net, node and point, sorted in place of
// the grouping's first-seen order.
struct NodesInOrder {
    std::vector<NodeFigures> nodes;
    std::map<std::uint64_t, text::Cents> wideCents;
};

NodesInOrder nodesInOrder(NodeGrouping grouping);
NodeTotals nodeAt(const NodesInOrder& nodes, std::size_t place);
// Each one's totals, as a view keeps them.
std::vector<NodeTotals> totalsOfNodes(const NodesInOrder& nodes);

// Entries, files and amount of all the nodes; its address is 0:0/0.
NodeTotals sumOfNodes(const std::vector<NodeTotals>& nodes);
NodeTotals sumOfNodes(const NodesInOrder& nodes);

}  // namespace app
