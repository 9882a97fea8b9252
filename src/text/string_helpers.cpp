#include "text/string_helpers.h"

namespace text {

namespace {

constexpr std::uint8_t space = ' ';

// The characters from..to (positions from 1, inclusive); empty when to < from.
Text<> slice(const Text<>& text, std::size_t from, std::size_t to) {
    // Checked before the subtraction: the positions are unsigned, and callers pass to = from - 1
    // for an empty range.
    if (from < 1 || to < from) return Text<>();
    return Text<>(text.view().substr(from - 1, to - from + 1));
}

int hexDigitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// leftPart cuts first, so the result is exactly width characters, where padLeft gives a longer
// text back whole: "abcde" at 3 becomes "abc" here.
Text<> padRight(const Text<>& text, std::uint8_t width) {
    Text<> result = leftPart(width, text);
    while (result.length() < width) result.append(' ');
    return result;
}

Text<> padLeft(const Text<>& text, std::uint8_t width) {
    if (text.length() >= width) return text;
    Text<> result;
    for (std::size_t i = text.length(); i < width; ++i) result.append(' ');
    result.append(text);
    return result;
}

Text<> leftPart(std::uint8_t width, const Text<>& text) {
    if (text.length() <= width) return text;
    return Text<>(text.view().substr(0, width));
}

Text<> rightPart(std::uint8_t width, const Text<>& text) {
    if (text.length() <= width) return text;
    return Text<>(text.view().substr(text.length() - width));
}

Text<> upperCase(const Text<>& text) {
    Text<> result = text;
    for (std::size_t i = 1; i <= result.length(); ++i) {
        const std::uint8_t c = result.at(i);
        // Only the 26 ASCII letters change; bytes from 128 up stay as they are.
        if (c >= 'a' && c <= 'z') result.setAt(i, static_cast<std::uint8_t>(c - 'a' + 'A'));
    }
    return result;
}

// Finds where the n-th word at or after start begins, or 0 when there are fewer. In "ab cd" from
// 2, word 1 is at 2 and word 2 at 4.
std::uint8_t wordStart(std::uint8_t start, std::uint8_t n, const Text<>& text) {
    if (text.empty() || n == 0 || start == 0 || start > text.length()) return 0;
    // The scan begins in a gap, so a word may be counted from its middle.
    bool inGap = true;
    unsigned counter = 0;
    std::size_t found = 0;
    for (std::size_t i = start; i <= text.length() && counter < n; ++i) {
        const bool isSpace = text.at(i) == space;
        if (!isSpace && inGap) {
            ++counter;
            inGap = false;
            found = i;
        } else if (isSpace && !inGap) {
            inGap = true;
        }
    }
    return counter == n ? static_cast<std::uint8_t>(found) : 0;
}

Text<> extractWords(std::uint8_t first, std::uint8_t count, const Text<>& text) {
    if (text.empty()) return Text<>();
    const std::uint8_t begin = wordStart(1, first, text);
    if (begin == 0) return Text<>();
    // count + 1 wraps to 0 for 255, which means "to the end of the text".
    const std::uint8_t next = wordStart(begin, static_cast<std::uint8_t>(count + 1), text);
    std::size_t last = text.length();
    // The range ends before the next word, less the gap: for word 2 alone of "ab cd  ef", next is
    // 8 and last goes back from 7 to 5. With no next word, trailing spaces stay.
    if (next != 0) {
        last = next - 1;
        while (last >= begin && text.at(last) == space) --last;
    }
    return slice(text, begin, last);
}

Text<> repeatChar(std::uint8_t count, std::uint8_t ch) {
    Text<> result;
    for (unsigned i = 0; i < count; ++i) result.append(static_cast<char>(ch));
    return result;
}

Text<> trimChar(char mode, std::uint8_t ch, const Text<>& text) {
    const char letter = (mode >= 'a' && mode <= 'z') ? static_cast<char>(mode - 'a' + 'A') : mode;
    std::size_t from = 1;
    std::size_t to = text.length();
    switch (letter) {
        case 'L':
            while (from <= to && text.at(from) == ch) ++from;
            break;
        case 'R':
            while (to >= from && text.at(to) == ch) --to;
            break;
        case 'B':
            while (from <= to && text.at(from) == ch) ++from;
            while (to >= from && text.at(to) == ch) --to;
            break;
        case 'A': {
            Text<> result;
            for (std::size_t i = 1; i <= text.length(); ++i)
                if (text.at(i) != ch) result.append(static_cast<char>(text.at(i)));
            return result;
        }
        default: return text;
    }
    return slice(text, from, to);
}

Text<> replaceChar(std::uint8_t find, std::uint8_t replacement, const Text<>& text) {
    Text<> result = text;
    for (std::size_t i = 1; i <= result.length(); ++i)
        if (result.at(i) == find) result.setAt(i, replacement);
    return result;
}

// Accepts leading spaces, one sign, then decimal digits or $ and hex digits up to the very end:
// "-$1F" reads as -31, while "12 " and "$" are refused.
IntReading readInteger(const Text<>& text) {
    const std::string_view s = text.view();
    std::size_t i = 0;
    while (i < s.size() && s[i] == ' ') ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i == s.size()) return {};

    // Magnitudes are capped just above what either form accepts, so the
    // accumulation cannot overflow however many digits follow.
    constexpr std::uint64_t decimalLimit = 2147483648ULL;  // 2^31, only with "-"
    constexpr std::uint64_t hexLimit = 0xFFFFFFFFULL;
    std::uint64_t magnitude = 0;
    if (s[i] == '$') {
        ++i;
        if (i == s.size()) return {};
        for (; i < s.size(); ++i) {
            const int digit = hexDigitValue(s[i]);
            if (digit < 0) return {};
            magnitude = magnitude * 16 + static_cast<std::uint64_t>(digit);
            if (magnitude > hexLimit) return {};
        }
    } else {
        for (; i < s.size(); ++i) {
            if (s[i] < '0' || s[i] > '9') return {};
            magnitude = magnitude * 10 + static_cast<std::uint64_t>(s[i] - '0');
            if (magnitude > decimalLimit) return {};
        }
        if (!negative && magnitude == decimalLimit) return {};
    }
    // Signed 64 bits hold both the largest hex value, 4294967295, and its negation.
    const auto value = static_cast<std::int64_t>(magnitude);
    return {true, negative ? -value : value};
}

// Keeps the low 16 bits as a signed number: 40000 gives -25536 and 65536 gives 0, the same 0 as
// unreadable text.
std::int16_t textToInt(const Text<>& text) {
    const IntReading reading = readInteger(text);
    if (!reading.ok) return 0;
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(reading.value & 0xFFFF));
}

}  // namespace text
