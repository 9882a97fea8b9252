#include "billing/node_pattern.h"

#include <string>

#include "text/bounded_text.h"

namespace app {

namespace {

constexpr std::string_view notAnAddress = "it is not a node address";

bool endsWith(std::string_view s, std::string_view end) {
    return s.size() >= end.size() && s.substr(s.size() - end.size()) == end;
}

// A wildcard pattern is read as the address it names with a number in
// place of the "*", so that every part is read and completed exactly as
// a typed address is; the number stands where any value would do.
struct Wildcard {
    std::string_view ending;
    std::string_view standIn;
    PatternReach reach;
};
constexpr Wildcard wildcards[] = {
    {".*", ".0", PatternReach::points},
    {"/*", "/0", PatternReach::net},
    {":*", ":1/0", PatternReach::zone},  // a zone needs a net to be read
};

}  // namespace

PatternReading readNodePattern(std::string_view typed, const NodeAddress& own) {
    PatternReading reading;
    if (typed.empty()) {
        reading.problem = "it is empty";
        return reading;
    }
    if (typed == "*") {
        reading.ok = true;
        return reading;
    }
    std::string address(typed);
    reading.pattern.reach = PatternReach::node;
    for (const Wildcard& wildcard : wildcards) {
        if (endsWith(typed, wildcard.ending)) {
            address =
                std::string(typed.substr(0, typed.size() - wildcard.ending.size())) + std::string(wildcard.standIn);
            reading.pattern.reach = wildcard.reach;
            break;
        }
    }
    if (address.find('*') != std::string::npos) {
        reading.problem = "a * stands only for a whole last part: ADDR.*, NET/*, ZONE:NET/*, ZONE:* or *";
        return reading;
    }
    // A bounded text would cut a longer one into something else.
    if (address.size() > text::maxTextLength) {
        reading.problem = notAnAddress;
        return reading;
    }
    const ParsedAddress parsed = parseNodeAddress(text::Text<>(address), own);
    if (!parsed.ok) {
        reading.problem = notAnAddress;
        return reading;
    }
    reading.ok = true;
    reading.pattern.address = parsed.address;
    return reading;
}

std::string patternText(const NodePattern& pattern) {
    const NodeAddress& a = pattern.address;
    switch (pattern.reach) {
        case PatternReach::node: return wholeNodeAddress(a).str();
        case PatternReach::points: return wholeNodeAddress(NodeAddress{a.zone, a.net, a.node, 0}).str() + ".*";
        case PatternReach::net: return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/*";
        case PatternReach::zone: return std::to_string(a.zone) + ":*";
        case PatternReach::every: break;
    }
    return "*";
}

bool patternMatches(const NodePattern& pattern, const NodeAddress& address) {
    const NodeAddress& wanted = pattern.address;
    switch (pattern.reach) {
        case PatternReach::node: return blocksEqual(&wanted, &address, sizeof address);
        case PatternReach::points:
            return wanted.zone == address.zone && wanted.net == address.net && wanted.node == address.node;
        case PatternReach::net: return wanted.zone == address.zone && wanted.net == address.net;
        case PatternReach::zone: return wanted.zone == address.zone;
        case PatternReach::every: break;
    }
    return true;
}

bool anyPatternMatches(const std::vector<NodePattern>& patterns, const NodeAddress& address) {
    for (const NodePattern& pattern : patterns)
        if (patternMatches(pattern, address)) return true;
    return false;
}

}  // namespace app
