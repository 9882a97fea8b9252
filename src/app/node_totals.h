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

// A slot of the table: the key beside its node's place, so that a look
// at a slot reads one line of memory.
struct NodeSlot {
    std::uint64_t key = 0;
    std::uint32_t node = UINT32_MAX;  // a place in nodes, or none: the slot is empty
};

// The nodes as their records come, first seen first stored. Found by
// their address keys in one flat table of slots, at most half of them
// taken, so that a million nodes cost what a few dozen do.
struct NodeGrouping {
    std::vector<NodeTotals> nodes;
    std::vector<NodeSlot> slots;
    std::size_t last = 0;  // a history bills the same node many times in a row
};

void addToNode(NodeGrouping& grouping, const NodeAddress& address, std::uint16_t files, const text::Real48& amount);

// The nodes' places in nodes, in the order of zone, net, node and point.
std::vector<std::uint32_t> nodePlacesInOrder(const NodeGrouping& grouping);
// The nodes themselves in that order.
std::vector<NodeTotals> nodesInOrder(const NodeGrouping& grouping);

// Entries, files and amount of all the nodes; its address is 0:0/0.
NodeTotals sumOfNodes(const std::vector<NodeTotals>& nodes);

}  // namespace app
