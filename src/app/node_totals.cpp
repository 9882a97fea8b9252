#include "app/node_totals.h"

#include <algorithm>
#include <utility>

namespace app {

namespace {

std::size_t slotOf(std::uint64_t key, std::size_t slots) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & (slots - 1);
}

// Doubles the table once half of it is taken; every node finds its slot
// again.
void growSlots(NodeGrouping& grouping) {
    const std::size_t slots = grouping.slotKeys.empty() ? 64 : grouping.slotKeys.size() * 2;
    grouping.slotKeys.assign(slots, 0);
    grouping.slotNodes.assign(slots, NodeGrouping::emptySlot);
    for (std::size_t n = 0; n < grouping.nodes.size(); ++n) {
        const std::uint64_t key = addressKey(grouping.nodes[n].address);
        std::size_t slot = slotOf(key, slots);
        while (grouping.slotNodes[slot] != NodeGrouping::emptySlot) slot = (slot + 1) & (slots - 1);
        grouping.slotKeys[slot] = key;
        grouping.slotNodes[slot] = static_cast<std::uint32_t>(n);
    }
}

// The place of the node in nodes, which it takes when it is new.
std::size_t placeOf(NodeGrouping& grouping, const NodeAddress& address) {
    if ((grouping.nodes.size() + 1) * 2 > grouping.slotKeys.size()) growSlots(grouping);
    const std::uint64_t key = addressKey(address);
    const std::size_t slots = grouping.slotKeys.size();
    std::size_t slot = slotOf(key, slots);
    for (;; slot = (slot + 1) & (slots - 1)) {
        const std::uint32_t node = grouping.slotNodes[slot];
        if (node == NodeGrouping::emptySlot) break;
        if (grouping.slotKeys[slot] == key) return node;
    }
    grouping.slotKeys[slot] = key;
    grouping.slotNodes[slot] = static_cast<std::uint32_t>(grouping.nodes.size());
    grouping.nodes.push_back(NodeTotals{address, 0, 0, text::Cents{}});
    return grouping.nodes.size() - 1;
}

}  // namespace

void addToNode(NodeGrouping& grouping, const NodeAddress& address, std::uint16_t files, const text::Real48& amount) {
    if (grouping.last >= grouping.nodes.size() || !sameAddress(grouping.nodes[grouping.last].address, address))
        grouping.last = placeOf(grouping, address);
    NodeTotals& totals = grouping.nodes[grouping.last];
    ++totals.entries;
    totals.files += files;
    text::addCents(totals.amount, text::centsOf(amount));
}

// The keys are sorted with the nodes' places, not the nodes themselves: a
// sixth of the bytes moved.
std::vector<NodeTotals> nodesInOrder(const NodeGrouping& grouping) {
    std::vector<std::pair<std::uint64_t, std::uint32_t>> order(grouping.nodes.size());
    for (std::size_t n = 0; n < order.size(); ++n)
        order[n] = {addressKey(grouping.nodes[n].address), static_cast<std::uint32_t>(n)};
    std::sort(order.begin(), order.end());
    std::vector<NodeTotals> nodes;
    nodes.reserve(order.size());
    for (const auto& [key, n] : order) nodes.push_back(grouping.nodes[n]);
    return nodes;
}

NodeTotals sumOfNodes(const std::vector<NodeTotals>& nodes) {
    NodeTotals sum;
    for (const NodeTotals& node : nodes) {
        sum.entries += node.entries;
        sum.files += node.files;
        text::addCents(sum.amount, node.amount);
    }
    return sum;
}

}  // namespace app
