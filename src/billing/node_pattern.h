// Which nodes a report lists: a node address in any typed form, or one
// with a "*" for a whole part: ADDR.* a node and its points, NET/* and
// ZONE:NET/* a net, ZONE:* a zone, * every node.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "billing/node_address.h"

namespace app {

enum class PatternReach : std::uint8_t {
    node,    // all four words
    points,  // zone, net and node
    net,     // zone and net
    zone,
    every,
};

struct NodePattern {
    PatternReach reach = PatternReach::every;
    NodeAddress address;  // only the words the reach names count
};

struct PatternReading {
    bool ok = false;
    NodePattern pattern;
    std::string_view problem;  // what is wrong, when not ok: "it is not a node address"
};

// Parts left out come from the own address as for a typed address; an
// empty text is refused, unlike an empty address.
PatternReading readNodePattern(std::string_view typed, const NodeAddress& own);

// As the operator may type it again: "2:280/1.5", "2:280/1.*", "2:280/*",
// "2:*", "*"; every word whole.
std::string patternText(const NodePattern& pattern);

bool patternMatches(const NodePattern& pattern, const NodeAddress& address);
bool anyPatternMatches(const std::vector<NodePattern>& patterns, const NodeAddress& address);

}  // namespace app
