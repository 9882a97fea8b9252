// Network node addresses zone:net/node.point: their text form, the reading
// of a typed address completed from defaults, and the byte-block match.
#pragma once

#include <cstddef>
#include <cstdint>

#include "text/bounded_text.h"

namespace app {

struct NodeAddress {
    std::uint16_t zone = 0;
    std::uint16_t net = 0;
    std::uint16_t node = 0;
    std::uint16_t point = 0;
};
static_assert(sizeof(NodeAddress) == 8);

// From 8 little-endian bytes as stored in the files.
NodeAddress nodeAddressFromBytes(const std::uint8_t* eightBytes);

text::Text<20> formatNodeAddress(const NodeAddress& address);

// The address as data: zone:net/node always, .point when it is not 0,
// nothing cut, so that no two addresses share a text (0:0/0 for zeros).
inline constexpr std::size_t wholeAddressLength = 23;  // 65535:65535/65535.65535
text::Text<wholeAddressLength> wholeNodeAddress(const NodeAddress& address);
// The same written at `at` (room for wholeAddressLength), giving back the end.
char* putWholeNodeAddress(char* at, const NodeAddress& address);
// How long that text is, without writing it.
std::size_t wholeNodeAddressLength(const NodeAddress& address);

struct ParsedAddress {
    NodeAddress address;
    bool ok = true;
};
ParsedAddress parseNodeAddress(const text::Text<>& text, const NodeAddress& defaults);

bool blocksEqual(const void* first, const void* second, std::uint16_t count);

// The one test of two addresses for the same node: blocksEqual over their
// eight bytes, all four words, the point included.
bool sameAddress(const NodeAddress& first, const NodeAddress& second);

// The four words as one number, zone first: addresses in the order of
// their keys are in the order of each word as a number.
inline std::uint64_t addressKey(const NodeAddress& address) {
    return std::uint64_t{address.zone} << 48 | std::uint64_t{address.net} << 32 | std::uint64_t{address.node} << 16 |
           address.point;
}

inline NodeAddress addressOfKey(std::uint64_t key) {
    return NodeAddress{static_cast<std::uint16_t>(key >> 48), static_cast<std::uint16_t>(key >> 32),
                       static_cast<std::uint16_t>(key >> 16), static_cast<std::uint16_t>(key)};
}

}  // namespace app
