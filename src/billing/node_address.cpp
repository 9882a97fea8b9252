#include "billing/node_address.h"

#include <string_view>

#include "platform/decimal_digits.h"
#include "platform/little_endian.h"
#include "text/number_text.h"
#include "text/string_helpers.h"

namespace app {

namespace {

using platform::wordAt;

text::Text<> numberText(std::uint16_t word) { return text::intToText(static_cast<std::int32_t>(word)); }

// One part of a typed address: the number syntax of textToInt, where an
// empty, malformed or out-of-range part is a failure rather than a 0, and
// so is a value that a word does not hold (65536 would read as 0, -1 as
// 65535): a number is never taken for another.
struct AddressPart {
    bool ok;
    std::uint16_t value;
};

AddressPart readPart(std::string_view part) {
    const text::IntReading reading = text::readInteger(text::Text<>(part));
    if (!reading.ok || reading.value < 0 || reading.value > 0xFFFF) return {false, 0};
    return {true, static_cast<std::uint16_t>(reading.value)};
}

}  // namespace

NodeAddress nodeAddressFromBytes(const std::uint8_t* eightBytes) {
    NodeAddress address;
    address.zone = wordAt(eightBytes);
    address.net = wordAt(eightBytes + 2);
    address.node = wordAt(eightBytes + 4);
    address.point = wordAt(eightBytes + 6);
    return address;
}

text::Text<20> formatNodeAddress(const NodeAddress& address) {
    text::Text<> result;
    if (address.zone != 0) result += numberText(address.zone) + ":";
    if (address.net != 0) {
        result += numberText(address.net) + "/" + numberText(address.node);
    } else if (address.node != 0) {
        result += numberText(address.node);
    }
    if (address.point != 0) result += "." + numberText(address.point);
    return result;
}

char* putWholeNodeAddress(char* at, const NodeAddress& address) {
    at = platform::putDecimal(at, address.zone);
    *at++ = ':';
    at = platform::putDecimal(at, address.net);
    *at++ = '/';
    at = platform::putDecimal(at, address.node);
    if (address.point != 0) {
        *at++ = '.';
        at = platform::putDecimal(at, address.point);
    }
    return at;
}

std::size_t wholeNodeAddressLength(const NodeAddress& address) {
    return platform::decimalDigitCount(address.zone) + 1 + platform::decimalDigitCount(address.net) + 1 +
           platform::decimalDigitCount(address.node) +
           (address.point != 0 ? 1 + platform::decimalDigitCount(address.point) : 0);
}

// Two addresses that hash alike would otherwise push each other out and be
// made anew on every line: a few neighbouring slots are tried before the
// first one is taken over. Slots are told apart by the address's key, all
// four words.
[[gnu::noinline]] std::string_view madeAddressText(AddressTexts& known, const NodeAddress& address,
                                                   AddressTextMaker make) {
    constexpr std::size_t probes = 8;
    const std::uint64_t key = addressKey(address);
    const std::size_t home = homeSlotOf(key);
    std::size_t slot = home;
    for (std::size_t i = 0; i < probes; ++i) {
        const std::size_t probed = (home + i) % AddressTexts::slots;
        if (!known.filled[probed]) {
            slot = probed;
            break;
        }
        if (known.keys[probed] == key) return {known.texts[probed], known.lengths[probed]};
    }
    known.lengths[slot] = static_cast<std::uint8_t>(make(address, known.texts[slot]));
    known.keys[slot] = key;
    known.filled[slot] = true;
    return {known.texts[slot], known.lengths[slot]};
}

text::Text<wholeAddressLength> wholeNodeAddress(const NodeAddress& address) {
    char whole[wholeAddressLength];
    return text::Text<wholeAddressLength>(
        std::string_view(whole, static_cast<std::size_t>(putWholeNodeAddress(whole, address) - whole)));
}

ParsedAddress parseNodeAddress(const text::Text<>& typed, const NodeAddress& defaults) {
    ParsedAddress parsed;
    if (typed.empty()) return parsed;

    NodeAddress& address = parsed.address;
    bool& ok = parsed.ok;
    std::string_view s = typed.view();

    // The point goes first: everything after the first "." belongs to it,
    // and the defaults' point is never taken.
    if (const std::size_t dot = s.find('.'); dot != std::string_view::npos) {
        const AddressPart point = readPart(s.substr(dot + 1));
        ok = ok && point.ok;
        address.point = point.value;
        s = s.substr(0, dot);
    }

    if (const std::size_t colon = s.find(':'); colon != std::string_view::npos) {
        const AddressPart zone = readPart(s.substr(0, colon));
        ok = ok && zone.ok && zone.value != 0;
        address.zone = zone.value;
        s = s.substr(colon + 1);
        if (s.empty()) ok = false;
    } else {
        address.zone = defaults.zone;
    }

    if (const std::size_t slash = s.find('/'); slash != std::string_view::npos) {
        const AddressPart net = readPart(s.substr(0, slash));
        ok = ok && net.ok && net.value != 0;
        address.net = net.value;
        s = s.substr(slash + 1);
    } else {
        address.net = defaults.net;
    }

    if (!s.empty()) {
        const AddressPart node = readPart(s);
        ok = ok && node.ok;
        address.node = node.value;
    } else {
        address.node = defaults.node;
    }

    if (address.zone != 0 && address.net == 0) ok = false;
    return parsed;
}

bool blocksEqual(const void* first, const void* second, std::uint16_t count) {
    const auto* a = static_cast<const std::uint8_t*>(first);
    const auto* b = static_cast<const std::uint8_t*>(second);
    for (std::uint16_t i = 0; i < count; ++i)
        if (a[i] != b[i]) return false;
    return true;
}

bool sameAddress(const NodeAddress& first, const NodeAddress& second) {
    return blocksEqual(&first, &second, sizeof(NodeAddress));
}

}  // namespace app
