#include "app/node_totals.h"

#include <algorithm>

namespace app {

void addToNode(NodeGrouping& grouping, const NodeAddress& address, std::uint16_t files, const text::Real48& amount) {
    if (grouping.last >= grouping.nodes.size() || !sameAddress(grouping.nodes[grouping.last].address, address)) {
        const auto [found, added] = grouping.index.try_emplace(addressKey(address), grouping.nodes.size());
        if (added) grouping.nodes.push_back(NodeTotals{address, 0, 0, text::Cents{}});
        grouping.last = found->second;
    }
    NodeTotals& totals = grouping.nodes[grouping.last];
    ++totals.entries;
    totals.files += files;
    text::addCents(totals.amount, text::centsOf(amount));
}

std::vector<NodeTotals> nodesInOrder(const NodeGrouping& grouping) {
    std::vector<NodeTotals> nodes = grouping.nodes;
    std::sort(nodes.begin(), nodes.end(),
              [](const NodeTotals& a, const NodeTotals& b) { return addressKey(a.address) < addressKey(b.address); });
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
