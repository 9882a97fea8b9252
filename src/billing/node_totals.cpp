#include "billing/node_totals.h"

#include <algorithm>
#include <array>
#include <bit>
#include <new>
#include <utility>

#include "platform/process.h"

namespace app {

namespace {

constexpr std::uint64_t placeMask = 0xFFFF'FFFFu;

std::uint64_t hashOf(std::uint64_t key) { return nodeKeyHash(key); }

// The table's place from the hash's highest bits, the check from its
// lowest: the two are apart.
std::size_t slotOf(std::uint64_t hash, std::size_t slots) {
    return static_cast<std::size_t>(hash >> (64 - std::countr_zero(slots)));
}

std::uint64_t checkOf(std::uint64_t hash) { return hash << 32; }

// Where the key's node is noted in the table, or the empty place where it
// would be.
std::size_t findPlace(const NodeGrouping& grouping, std::uint64_t key) {
    const std::uint64_t hash = hashOf(key);
    const std::size_t mask = grouping.places.size - 1;
    for (std::size_t slot = slotOf(hash, grouping.places.size);; slot = (slot + 1) & mask) {
        const std::uint64_t noted = grouping.places.slots[slot];
        if (noted == 0) return slot;
        if ((noted & ~placeMask) == checkOf(hash) && grouping.nodes[(noted & placeMask) - 1].key == key) return slot;
    }
}

std::uint64_t noteOf(std::uint64_t key, std::size_t place) { return checkOf(hashOf(key)) | (place + 1); }

NodePlaces zeroedPlaces(std::size_t size) {
    NodePlaces places{std::unique_ptr<std::uint64_t[], FreePlaces>(
                          static_cast<std::uint64_t*>(std::calloc(size, sizeof(std::uint64_t)))),
                      size};
    if (!places.slots) throw std::bad_alloc();
    return places;
}

// Doubles the table once half of it is taken; every node is noted again.
void growPlaces(NodeGrouping& grouping) {
    const std::size_t size = grouping.places.size == 0 ? 64 : grouping.places.size * 2;
    grouping.places = zeroedPlaces(size);
    const std::size_t mask = size - 1;
    constexpr std::size_t ahead = 16;  // slots fetched from memory while the ones before are taken
    for (std::size_t n = 0; n < grouping.nodes.size(); ++n) {
        if (n + ahead < grouping.nodes.size())
            __builtin_prefetch(&grouping.places.slots[slotOf(hashOf(grouping.nodes[n + ahead].key), size)], 1);
        std::size_t slot = slotOf(hashOf(grouping.nodes[n].key), size);
        while (grouping.places.slots[slot] != 0) slot = (slot + 1) & mask;
        grouping.places.slots[slot] = noteOf(grouping.nodes[n].key, n);
    }
}

void addFigures(NodeGrouping& grouping, NodeFigures& node, const NodeFigures& more) {
    node.entries += more.entries;
    node.files += more.files;
    std::int64_t sum = 0;
    if (__builtin_add_overflow(node.cents, more.cents, &sum)) {
        addWideCentsToNode(grouping, node.key, text::centsOfWord(more.cents));
    } else {
        node.cents = sum;
    }
}

// The waiting records added to their nodes, each of which is found in the
// table first and fetched from memory while the others are found.
void addWaiting(NodeGrouping& grouping) {
    std::array<std::size_t, std::tuple_size_v<decltype(grouping.waiting)>> found{};
    for (std::size_t w = 0; w < grouping.waitingCount; ++w) {
        found[w] = takeNode(grouping, grouping.waiting[w].key);
        __builtin_prefetch(&grouping.nodes[found[w]], 1);
    }
    for (std::size_t w = 0; w < grouping.waitingCount; ++w)
        addFigures(grouping, grouping.nodes[found[w]], grouping.waiting[w]);
    grouping.waitingCount = 0;
}

// Room made at once for at most this many: past it a history's nodes are
// rare, and the table grows.
constexpr std::uint64_t nodesMadeRoomFor = 1u << 21;

}  // namespace

NodeGrouping nodeGroupingFor(std::uint64_t records) {
    NodeGrouping grouping;
    const auto room = static_cast<std::size_t>(std::min(records, nodesMadeRoomFor));
    grouping.places = zeroedPlaces(std::max<std::size_t>(64, std::bit_ceil(room * 2 + 2)));
    grouping.nodes.reserve(room);
    return grouping;
}

void addWideCentsToNode(NodeGrouping& grouping, std::uint64_t key, const text::Cents& cents) {
    text::addCents(grouping.wideCents[key], cents);
}

std::size_t takeNode(NodeGrouping& grouping, std::uint64_t key) {
    if ((grouping.nodes.size() + 1) * 2 > grouping.places.size) {
        if (grouping.nodes.size() >= placeMask - 1)
            platform::errorStop(platform::errorOutOfMemory, "the totals per node");
        growPlaces(grouping);
    }
    const std::size_t slot = findPlace(grouping, key);
    if (grouping.places.slots[slot] != 0) return (grouping.places.slots[slot] & placeMask) - 1;
    grouping.places.slots[slot] = noteOf(key, grouping.nodes.size());
    grouping.nodes.push_back(NodeFigures{key, 0, 0, 0});
    return grouping.nodes.size() - 1;
}

void addToWaitingNode(NodeGrouping& grouping, std::uint64_t key, std::uint16_t files, const text::Real48& amount) {
    NodeFigures* figures = grouping.waitingCount == 0 ? nullptr : &grouping.waiting[grouping.waitingCount - 1];
    if (figures == nullptr || figures->key != key) {
        if (grouping.waitingCount == grouping.waiting.size()) addWaiting(grouping);
        figures = &grouping.waiting[grouping.waitingCount++];
        *figures = NodeFigures{key, 0, 0, 0};
        __builtin_prefetch(&grouping.places.slots[slotOf(hashOf(key), grouping.places.size)]);
    }
    ++figures->entries;
    figures->files += files;
    if (!text::addInOneWord(figures->cents, amount)) addWideCentsToNode(grouping, key, text::centsOf(amount));
}

namespace {

// Eleven bits of the keys at a time, from the lowest that differs between
// them to the highest, each pass dealing the nodes into a second table in
// the order the pass before left: a million nodes in three passes or so,
// and the bits every key shares (a zone, a point) cost none. Keys are each
// node's own, so this is the order a comparison sort gives.
void sortByKey(std::vector<NodeFigures>& nodes) {
    if (nodes.size() < 4096) {
        std::sort(nodes.begin(), nodes.end(), [](const NodeFigures& a, const NodeFigures& b) { return a.key < b.key; });
        return;
    }
    constexpr int digitBits = 11;
    constexpr std::size_t digitValues = std::size_t{1} << digitBits;
    std::uint64_t differing = 0;
    for (const NodeFigures& node : nodes) differing |= node.key ^ nodes[0].key;
    if (differing == 0) return;
    const int lowest = std::countr_zero(differing);
    const int passes = (64 - std::countl_zero(differing) - lowest + digitBits - 1) / digitBits;
    std::vector<std::array<std::size_t, digitValues>> counts(static_cast<std::size_t>(passes));
    const auto digitOf = [lowest](std::uint64_t key, int pass) {
        return static_cast<std::size_t>(key >> (lowest + pass * digitBits)) & (digitValues - 1);
    };
    for (const NodeFigures& node : nodes)
        for (int pass = 0; pass < passes; ++pass) ++counts[static_cast<std::size_t>(pass)][digitOf(node.key, pass)];
    std::vector<NodeFigures> sorted(nodes.size());
    for (int pass = 0; pass < passes; ++pass) {
        std::array<std::size_t, digitValues>& count = counts[static_cast<std::size_t>(pass)];
        std::size_t at = 0;
        for (std::size_t& c : count) at += std::exchange(c, at);
        for (const NodeFigures& node : nodes) sorted[count[digitOf(node.key, pass)]++] = node;
        nodes.swap(sorted);
    }
}

}  // namespace

NodesInOrder nodesInOrder(NodeGrouping grouping) {
    addWaiting(grouping);
    NodesInOrder inOrder{std::move(grouping.nodes), std::move(grouping.wideCents)};
    sortByKey(inOrder.nodes);
    return inOrder;
}

NodeTotals nodeAt(const NodesInOrder& nodes, std::size_t place) {
    const NodeFigures& node = nodes.nodes[place];
    NodeTotals totals{addressOfKey(node.key), node.entries, node.files, text::centsOfWord(node.cents)};
    if (!nodes.wideCents.empty()) {
        const auto wide = nodes.wideCents.find(node.key);
        if (wide != nodes.wideCents.end()) text::addCents(totals.amount, wide->second);
    }
    return totals;
}

std::vector<NodeTotals> totalsOfNodes(const NodesInOrder& nodes) {
    std::vector<NodeTotals> totals;
    totals.reserve(nodes.nodes.size());
    for (std::size_t place = 0; place < nodes.nodes.size(); ++place) totals.push_back(nodeAt(nodes, place));
    return totals;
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

NodeTotals sumOfNodes(const NodesInOrder& nodes) {
    NodeTotals sum;
    text::CentsTotal amount;
    for (const NodeFigures& node : nodes.nodes) {
        sum.entries += node.entries;
        sum.files += node.files;
        text::addToTotal(amount, node.cents);
    }
    sum.amount = text::centsOfTotal(amount);
    for (const auto& [key, cents] : nodes.wideCents) text::addCents(sum.amount, cents);
    return sum;
}

}  // namespace app
