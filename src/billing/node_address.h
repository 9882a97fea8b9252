// Network node addresses zone:net/node.point: their text form, the reading
// of a typed address completed from defaults, and the byte-block match.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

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

// A history names a few dozen nodes over and over: a text made from each
// address (its columns in a report line, its whole form in CSV, quoted in
// JSON) is kept by the address's key, so that a pass over many records
// makes each about once, not once a line.
struct AddressTexts {
    static constexpr std::size_t slots = 256;
    static constexpr std::size_t room = 32;  // a text's, more than any of them takes
    std::uint64_t keys[slots];               // addressKey of each filled slot's address
    char texts[slots][room];
    std::uint8_t lengths[slots];
    bool filled[slots] = {};
};
// Writes the address's text at `out`, at most AddressTexts::room
// characters, and gives back its length.
using AddressTextMaker = std::size_t (*)(const NodeAddress& address, char* out);

inline std::size_t homeSlotOf(std::uint64_t key) {
    static_assert(AddressTexts::slots == 256);
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 56);  // the top byte mixes every word
}
// Looks past the home slot, and makes the text where it is not kept.
std::string_view madeAddressText(AddressTexts& known, const NodeAddress& address, AddressTextMaker make);

// The address's text as kept, made first where it is not. The usual
// address is found in its home slot; the others are looked for apart.
inline std::string_view keptAddressText(AddressTexts& known, const NodeAddress& address, AddressTextMaker make) {
    const std::uint64_t key = addressKey(address);
    const std::size_t home = homeSlotOf(key);
    if (known.filled[home] && known.keys[home] == key) return {known.texts[home], known.lengths[home]};
    return madeAddressText(known, address, make);
}

inline NodeAddress addressOfKey(std::uint64_t key) {
    return NodeAddress{static_cast<std::uint16_t>(key >> 48), static_cast<std::uint16_t>(key >> 32),
                       static_cast<std::uint16_t>(key >> 16), static_cast<std::uint16_t>(key)};
}

}  // namespace app
