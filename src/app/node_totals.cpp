#include "app/node_totals.h"

#include <algorithm>
#include <array>
#include <utility>

namespace app {

namespace {

std::size_t slotOf(std::uint64_t key, std::size_t slots) {
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 32) & (slots - 1);
}

// Doubles the table once half of it is taken; every node finds its slot
// again.
void growSlots(NodeGrouping& grouping) {
    const std::size_t slots = grouping.slots.empty() ? 64 : grouping.slots.size() * 2;
    grouping.slots.assign(slots, NodeSlot{});
    for (std::size_t n = 0; n < grouping.nodes.size(); ++n) {
        const std::uint64_t key = addressKey(grouping.nodes[n].address);
        std::size_t slot = slotOf(key, slots);
        while (grouping.slots[slot].node != NodeSlot{}.node) slot = (slot + 1) & (slots - 1);
        grouping.slots[slot] = NodeSlot{key, static_cast<std::uint32_t>(n)};
    }
}

// The place of the node in nodes, which it takes when it is new.
std::size_t placeOf(NodeGrouping& grouping, const NodeAddress& address) {
    if ((grouping.nodes.size() + 1) * 2 > grouping.slots.size()) growSlots(grouping);
    const std::uint64_t key = addressKey(address);
    const std::size_t slots = grouping.slots.size();
    std::size_t slot = slotOf(key, slots);
    for (;; slot = (slot + 1) & (slots - 1)) {
        const NodeSlot& taken = grouping.slots[slot];
        if (taken.node == NodeSlot{}.node) break;
        if (taken.key == key) return taken.node;
    }
    grouping.slots[slot] = NodeSlot{key, static_cast<std::uint32_t>(grouping.nodes.size())};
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

namespace {

using KeyPlace = std::pair<std::uint64_t, std::uint32_t>;

// A byte of the key at a time, from the lowest, each pass keeping the
// order the one before left: a million keys in a few passes over them,
// and a byte that every key shares (a zone, a point) costs none. The keys
// are each node's own, so the order is the one a comparison sort gives.
void sortByKey(std::vector<KeyPlace>& order) {
    if (order.size() < 4096) {
        std::sort(order.begin(), order.end());
        return;
    }
    std::array<std::array<std::size_t, 256>, 8> counts{};
    for (const KeyPlace& entry : order)
        for (std::size_t b = 0; b < 8; ++b) ++counts[b][(entry.first >> (8 * b)) & 0xFF];
    std::vector<KeyPlace> sorted(order.size());
    for (std::size_t b = 0; b < 8; ++b) {
        std::array<std::size_t, 256>& count = counts[b];
        if (count[(order[0].first >> (8 * b)) & 0xFF] == order.size()) continue;
        std::size_t at = 0;
        for (std::size_t& c : count) at += std::exchange(c, at);
        for (const KeyPlace& entry : order) sorted[count[(entry.first >> (8 * b)) & 0xFF]++] = entry;
        order.swap(sorted);
    }
}

}  // namespace

// The keys are sorted with the nodes' places, not the nodes themselves: a
// sixth of the bytes moved.
std::vector<std::uint32_t> nodePlacesInOrder(const NodeGrouping& grouping) {
    std::vector<KeyPlace> order(grouping.nodes.size());
    for (std::size_t n = 0; n < order.size(); ++n)
        order[n] = {addressKey(grouping.nodes[n].address), static_cast<std::uint32_t>(n)};
    sortByKey(order);
    std::vector<std::uint32_t> places;
    places.reserve(order.size());
    for (const KeyPlace& entry : order) places.push_back(entry.second);
    return places;
}

std::vector<NodeTotals> nodesInOrder(const NodeGrouping& grouping) {
    std::vector<NodeTotals> nodes;
    nodes.reserve(grouping.nodes.size());
    for (const std::uint32_t n : nodePlacesInOrder(grouping)) nodes.push_back(grouping.nodes[n]);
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
