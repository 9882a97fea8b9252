// The totals per node over arbitrary records against a plain map of exact
// sums: few nodes or many (past the few thousand where records wait for
// their places in the table), in runs and in turn, of every amount.
#include <cstdint>
#include <map>
#include <string>
#include <utility>

#include "billing/node_address.h"
#include "billing/node_totals.h"
#include "fuzz_check.h"
#include "platform/process.h"
#include "text/exact_amount.h"

using fuzz::check;

namespace {

// Turns the input into billing records and gives each one both to the grouping under test and to a
// map keyed by addressKey. When the input runs out, the grouping is turned into its ordered form
// and walked in step with the map, whose ascending keys set the order wanted. Lookup by address
// and the grand total are then checked against the same map.
struct Expected {
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    text::Cents amount;
};

constexpr std::uint8_t manyNodes = 0xFF;         // the operation that bills many nodes at once
constexpr std::uint16_t manyNodesCount = 17000;  // past the few that need no waiting

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::startTestMode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    app::NodeGrouping grouping = (in.byte() & 1) != 0 ? app::nodeGroupingFor(in.word()) : app::NodeGrouping{};
    std::map<std::uint64_t, Expected> expected;
    const auto add = [&](const app::NodeAddress& address, std::uint16_t files, const text::Real48& amount) {
        app::addToNode(grouping, address, files, amount);
        Expected& node = expected[app::addressKey(address)];
        ++node.entries;
        node.files += files;
        text::addCents(node.amount, text::centsOf(amount));
    };
    while (in.left() >= 4) {
        const std::uint8_t operation = in.byte();
        if (operation == manyNodes) {
            const std::uint16_t net = in.word();
            const std::uint8_t cent[6] = {0x7A, 0x71, 0x3D, 0x0A, 0xD7, 0x23};  // 0.01
            for (std::uint16_t n = 0; n < manyNodesCount; ++n)
                add(app::NodeAddress{1, net, n, 0}, 1, text::real48FromBytes(cent));
            continue;
        }
        app::NodeAddress address{static_cast<std::uint16_t>(operation & 3), in.byte(), in.byte(), 0};
        if ((operation & 0x80) != 0) address.point = in.byte();
        const std::uint16_t files = in.word();
        std::uint8_t bytes[6];
        in.bytes(bytes, sizeof bytes);
        const text::Real48 amount = text::real48FromBytes(bytes);
        for (int repeat = 1 + (operation >> 2 & 7); repeat > 0; --repeat) add(address, files, amount);
    }

    const app::NodesInOrder nodes = app::nodesInOrder(std::move(grouping));
    check(nodes.nodes.size() == expected.size(), "the count of nodes");
    std::size_t place = 0;
    Expected sum;
    for (const auto& [key, node] : expected) {
        const app::NodeTotals totals = app::nodeAt(nodes, place++);
        const std::string shown = text::centsToText(totals.amount).str();
        check(app::addressKey(totals.address) == key, "the order of the nodes", shown);
        check(totals.entries == node.entries && totals.files == node.files, "a node's entries and files", shown);
        check(totals.amount == node.amount, "a node's amount", shown);
        sum.entries += node.entries;
        sum.files += node.files;
        text::addCents(sum.amount, node.amount);
    }
    const app::NodeTotals total = app::sumOfNodes(nodes);
    check(total.entries == sum.entries && total.files == sum.files && total.amount == sum.amount,
          "the sum of the nodes", text::centsToText(total.amount).str());
    return 0;
}
