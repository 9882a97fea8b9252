// Text to integer, node addresses and reals to text, over arbitrary
// bytes. The first byte picks the area; the rest is its input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "billing/node_address.h"
#include "fuzz_check.h"
#include "platform/process.h"
#include "text/number_text.h"
#include "text/string_helpers.h"

using fuzz::check;

namespace {

// ---- Text to integer.

bool isDecimalDigit(char c) { return c >= '0' && c <= '9'; }
bool isHexDigit(char c) { return isDecimalDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }
int hexValue(char c) {
    if (isDecimalDigit(c)) return c - '0';
    return (c | 0x20) - 'a' + 10;
}

// A second, plain reading of the number syntax: leading spaces, a sign,
// decimal digits or "$" and hex digits, nothing after. The magnitude is
// held saturated so that any number of digits is safe.
text::IntReading referenceReading(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    const bool hex = i < s.size() && s[i] == '$';
    if (hex) ++i;
    if (i == s.size()) return {};
    constexpr unsigned __int128 cap = static_cast<unsigned __int128>(1) << 80;
    unsigned __int128 magnitude = 0;
    for (; i < s.size(); ++i) {
        if (hex ? !isHexDigit(s[i]) : !isDecimalDigit(s[i])) return {};
        magnitude = magnitude * (hex ? 16 : 10) + static_cast<unsigned>(hex ? hexValue(s[i]) : s[i] - '0');
        if (magnitude > cap) magnitude = cap;
    }
    const unsigned __int128 limit = hex ? 0xFFFFFFFFu : (negative ? 2147483648u : 2147483647u);
    if (magnitude > limit) return {};
    const auto value = static_cast<std::int64_t>(magnitude);
    return {true, negative ? -value : value};
}

void fuzzTextToInt(fuzz::Input& in) {
    const std::string_view raw = in.rest();
    const text::Text<> t(raw);
    const text::IntReading reading = text::readInteger(t);
    const text::IntReading expected = referenceReading(t.view());
    check(reading.ok == expected.ok, "readInteger accepts what the number syntax allows", t.view());
    if (reading.ok) check(reading.value == expected.value, "readInteger value", t.view());

    const std::int16_t cut = text::textToInt(t);
    const std::int16_t wanted =
        reading.ok ? static_cast<std::int16_t>(static_cast<std::uint16_t>(reading.value & 0xFFFF)) : 0;
    check(cut == wanted, "textToInt is the low 16 bits of the reading, or 0", t.view());

    // Any 32-bit value written in decimal reads back as itself.
    std::int32_t v = 0;
    for (std::size_t i = 0; i < 4 && i < raw.size(); ++i)
        v = static_cast<std::int32_t>(static_cast<std::uint32_t>(v) << 8 | static_cast<std::uint8_t>(raw[i]));
    const text::Text<> written = text::intToText(v);
    const text::IntReading back = text::readInteger(written);
    check(back.ok && back.value == v, "intToText reads back", written.view());
    check(std::to_string(v) == written.view(), "intToText is plain decimal", written.view());
}

// ---- Node addresses.

std::string addressDetail(const app::NodeAddress& a) {
    return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node) + "." +
           std::to_string(a.point);
}

app::NodeAddress addressFrom(fuzz::Input& in) {
    std::uint8_t bytes[8];
    in.bytes(bytes, sizeof bytes);
    return app::nodeAddressFromBytes(bytes);
}

// The text form in full, before the cut to 20 characters.
std::string fullText(const app::NodeAddress& a) {
    std::string s;
    if (a.zone != 0) s += std::to_string(a.zone) + ":";
    if (a.net != 0) {
        s += std::to_string(a.net) + "/" + std::to_string(a.node);
    } else if (a.node != 0) {
        s += std::to_string(a.node);
    }
    if (a.point != 0) s += "." + std::to_string(a.point);
    return s;
}

// What reading the formatted text of an address gives: the parts the text
// leaves out come from the defaults, a zone with nothing after its colon is
// refused, and so is a zone without a net.
app::ParsedAddress expectedReadBack(const app::NodeAddress& a, const app::NodeAddress& d) {
    app::ParsedAddress r;
    if (fullText(a).empty()) return r;  // the empty text is 0:0/0.0
    r.address.point = a.point;
    if (a.zone != 0) {
        r.address.zone = a.zone;
        if (a.net == 0 && a.node == 0) r.ok = false;  // "z:" or "z:.p"
    } else {
        r.address.zone = d.zone;
    }
    if (a.net != 0) {
        r.address.net = a.net;
        r.address.node = a.node;
    } else {
        r.address.net = d.net;
        r.address.node = a.node != 0 ? a.node : d.node;
    }
    if (r.address.zone != 0 && r.address.net == 0) r.ok = false;
    return r;
}

void fuzzNodeAddress(fuzz::Input& in) {
    const app::NodeAddress defaults = addressFrom(in);
    const app::NodeAddress address = addressFrom(in);
    const text::Text<> typed(in.rest());

    const app::ParsedAddress empty = app::parseNodeAddress(text::Text<>(), defaults);
    check(empty.ok && app::sameAddress(empty.address, app::NodeAddress{}), "the empty text is 0:0/0.0",
          addressDetail(empty.address));

    // Any typed text: no crash, and an accepted address has a net wherever
    // it has a zone.
    const app::ParsedAddress parsed = app::parseNodeAddress(typed, defaults);
    if (parsed.ok) {
        check(parsed.address.zone == 0 || parsed.address.net != 0, "an accepted zone has a net", typed.view());
        // Formatting and reading it again changes nothing, unless the text
        // is cut or a lone point drops a node of 0 that the defaults refill.
        const bool nodeShown = parsed.address.net != 0 || parsed.address.node != 0 || parsed.address.point == 0;
        if (fullText(parsed.address).size() <= 20 && (nodeShown || defaults.node == 0)) {
            const app::ParsedAddress again = app::parseNodeAddress(app::formatNodeAddress(parsed.address), defaults);
            check(again.ok && app::sameAddress(again.address, parsed.address), "a read address reads back the same",
                  typed.view());
        }
    }

    const text::Text<20> formatted = app::formatNodeAddress(address);
    const std::string full = fullText(address);
    check(formatted.length() <= 20, "formatted address at most 20 characters", formatted.view());
    check(formatted.view() == std::string_view(full).substr(0, 20), "formatted address text", formatted.view());

    const app::ParsedAddress back = app::parseNodeAddress(formatted, defaults);
    if (full.size() <= 20) {
        const app::ParsedAddress expected = expectedReadBack(address, defaults);
        check(back.ok == expected.ok, "formatted address accepted as expected", formatted.view());
        if (back.ok)
            check(app::sameAddress(back.address, expected.address), "formatted address reads back", formatted.view());
    } else if (address.zone != 0 && address.net != 0) {
        // Only the point can be cut, never below two of its digits.
        check(back.ok, "a cut full address is still accepted", formatted.view());
        const std::string pointDigits = std::to_string(address.point);
        const std::size_t pointShown = 20 - (full.size() - pointDigits.size());
        check(back.address.zone == address.zone && back.address.net == address.net &&
                  back.address.node == address.node &&
                  std::to_string(back.address.point) == pointDigits.substr(0, pointShown),
              "a cut full address keeps zone, net, node and the point's first digits", formatted.view());
    }
    if (address.zone != 0 && address.net != 0 && address.node != 0 && address.point != 0 && back.ok &&
        full.size() <= 20) {
        check(app::sameAddress(back.address, address), "a full address reads back the same", formatted.view());
    }
}

// ---- Reals.

text::Real48 realFrom(fuzz::Input& in) {
    std::uint8_t bytes[6];
    in.bytes(bytes, sizeof bytes);
    return text::real48FromBytes(bytes);
}

// The exact decimal expansion of the value by the C library: every Real48
// is a double whose expansion ends within 200 digits, so nothing is rounded.
struct Decimal {
    std::string digits;  // significant digits, the first not 0
    int exponent = 0;    // of the first digit
};

Decimal exactDecimal(double magnitude) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "%.200e", magnitude);
    Decimal d;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p != '.') d.digits += *p;
    d.exponent = std::atoi(p + 1);
    return d;
}

// The text the value must give: twelve digits cut, rounded once at the last
// decimal shown (11 significant digits at most), a carry out of the first
// digit making the digit string 1, then laid out with zeros where the
// digits run out.
std::string expectedRealText(const text::Real48& value, std::uint8_t decimals) {
    const int shown = decimals > 11 ? 11 : decimals;
    const bool zero = value.bytes[0] == 0;
    const bool negative = !zero && (value.bytes[5] & 0x80) != 0;
    std::string digits = "000000000000";
    int e = 0;
    if (!zero) {
        const Decimal d = exactDecimal(std::fabs(text::real48ToDouble(value)));
        digits = d.digits.substr(0, 12);
        e = d.exponent;
    }
    int k = shown + e + 1;
    if (k < 0) {
        digits.clear();
    } else {
        if (k >= 12) k = 11;
        const bool up = digits[static_cast<std::size_t>(k)] >= '5';
        digits.resize(static_cast<std::size_t>(k));
        if (up) {
            int i = k - 1;
            for (; i >= 0 && digits[static_cast<std::size_t>(i)] == '9'; --i) digits[static_cast<std::size_t>(i)] = '0';
            if (i >= 0) {
                ++digits[static_cast<std::size_t>(i)];
            } else {
                digits = "1";
                ++e;
            }
        }
    }
    std::size_t next = 0;
    auto take = [&]() { return next < digits.size() ? digits[next++] : '0'; };
    std::string t = negative ? "-" : "";
    if (e < 0) {
        t += '0';
    } else {
        for (int i = 0; i <= e; ++i) t += take();
    }
    if (shown > 0) {
        t += '.';
        int written = 0;
        for (; written < shown && written < -e - 1; ++written) t += '0';
        for (; written < shown; ++written) t += take();
    }
    if (decimals == 255) {
        while (!t.empty() && t.back() == '0') t.pop_back();
        if (!t.empty() && t.back() == '.') t.pop_back();
    }
    return t;
}

void checkRealText(const text::Real48& value, std::uint8_t decimals) {
    const text::Text<> shown = text::realToText(value, decimals);
    const std::string_view s = shown.view();
    // A sign, at most 40 integer digits (below 2^127), a point, 11 decimals.
    check(s.size() <= 53 && s.size() <= 255, "real text length", s);
    std::size_t points = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '.') ++points;
        else if (s[i] == '-') check(i == 0, "a minus only in front", s);
        else check(isDecimalDigit(s[i]), "real text holds only digits, a sign and a point", s);
    }
    check(points <= 1, "at most one point", s);
    const std::size_t shownDecimals = points ? s.size() - s.find('.') - 1 : 0;
    if (decimals >= 1 && decimals <= 11) check(shownDecimals == decimals, "decimals shown", s);
    check(s == expectedRealText(value, decimals), "real text as the digits and the rounding give it",
          std::string(s) + " wanted " + expectedRealText(value, decimals));
}

void fuzzRealText(fuzz::Input& in) {
    const text::Real48 value = realFrom(in);
    const std::uint8_t decimals = in.byte();
    checkRealText(value, decimals);
    // The layouts the report uses.
    checkRealText(value, 2);
    checkRealText(value, 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::startTestMode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    fuzz::Input in{data + 1, size - 1};
    switch (data[0] % 3) {
        case 0: fuzzTextToInt(in); break;
        case 1: fuzzNodeAddress(in); break;
        default: fuzzRealText(in); break;
    }
    return 0;
}
