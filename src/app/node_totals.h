// Each node's entries, files and exact amount over the records added, and
// the sum of all nodes: the figures of --by-node and of every view that
// shows totals per node.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "app/node_address.h"
#include "text/exact_amount.h"
#include "text/number_text.h"

namespace app {

struct NodeTotals {
    NodeAddress address;
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    text::Cents amount;
};

// The nodes as their records come, first seen first stored. Found by
// their address keys in one flat table of slots, at most half of them
// taken, so that a million nodes cost what a few dozen do.
struct NodeGrouping {
    std::vector<NodeTotals> nodes;
    std::vector<std::uint64_t> slotKeys;
    std::vector<std::uint32_t> slotNodes;  // a place in nodes, or emptySlot
    std::size_t last = 0;  // a history bills the same node many times in a row
    static constexpr std::uint32_t emptySlot = UINT32_MAX;
};

void addToNode(NodeGrouping& grouping, const NodeAddress& address, std::uint16_t files, const text::Real48& amount);

// In the order of zone, net, node and point.
std::vector<NodeTotals> nodesInOrder(const NodeGrouping& grouping);

// Entries, files and amount of all the nodes; its address is 0:0/0.
NodeTotals sumOfNodes(const std::vector<NodeTotals>& nodes);

}  // namespace app
