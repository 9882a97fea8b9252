// The bounded text of the whole system: 0 to N single-byte characters,
// passed by value. Whatever would make it longer than N is cut off, so
// every text in the program carries the same truncation rule.
#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace text {

inline constexpr std::size_t maxTextLength = 255;

template <std::size_t N = maxTextLength>
class Text {
    std::uint8_t len = 0;
    // Only the first len characters are ever read, so the rest is left as
    // it is: a text is made for every line of a report, and clearing all
    // of its room each time would cost more than filling it.
    char chars[N];

public:
    static_assert(N >= 1 && N <= maxTextLength, "a text holds at most 255 characters");
    static constexpr std::size_t capacity = N;

    constexpr Text() = default;
    Text(const char* s) { assign(std::string_view(s)); }         // NOLINT: texts mix freely with literals
    Text(std::string_view s) { assign(s); }                      // NOLINT
    Text(const std::string& s) { assign(std::string_view(s)); }  // NOLINT
    template <std::size_t M>
    Text(const Text<M>& other) {
        assign(other.view());
    }  // NOLINT: a shorter text keeps the first N

    void assign(std::string_view s) {
        len = static_cast<std::uint8_t>(s.size() < N ? s.size() : N);
        if (len) std::memcpy(chars, s.data(), len);
    }

    std::size_t length() const { return len; }
    bool empty() const { return len == 0; }
    std::string_view view() const { return std::string_view(chars, len); }
    std::string str() const { return std::string(chars, len); }

    // For laying a text out in place: write up to N characters at data(),
    // then say with setLength how many of them count.
    char* data() { return chars; }
    const char* data() const { return chars; }
    void setLength(std::size_t n) {
        assert(n <= N);
        len = static_cast<std::uint8_t>(n);
    }

    // Positions count from 1, as everywhere in the system; past the length
    // lies storage never written.
    std::uint8_t at(std::size_t position) const {
        assert(position >= 1 && position <= len);
        return static_cast<std::uint8_t>(chars[position - 1]);
    }
    void setAt(std::size_t position, std::uint8_t c) {
        assert(position >= 1 && position <= len);
        chars[position - 1] = static_cast<char>(c);
    }

    // Appending past the capacity is dropped.
    Text& append(char c) {
        if (len < N) chars[len++] = c;
        return *this;
    }
    Text& append(std::string_view s) {
        for (char c : s) {
            if (len == N) break;
            chars[len++] = c;
        }
        return *this;
    }
    template <std::size_t M>
    Text& append(const Text<M>& other) {
        return append(other.view());
    }
    Text& operator+=(std::string_view s) { return append(s); }
    Text& operator+=(char c) { return append(c); }
    template <std::size_t M>
    Text& operator+=(const Text<M>& other) {
        return append(other.view());
    }
};

// Joining texts keeps the first 255 characters.
template <std::size_t A, std::size_t B>
Text<> operator+(const Text<A>& a, const Text<B>& b) {
    Text<> r(a);
    r.append(b.view());
    return r;
}
template <std::size_t A>
Text<> operator+(const Text<A>& a, std::string_view b) {
    Text<> r(a);
    r.append(b);
    return r;
}
template <std::size_t A>
Text<> operator+(const Text<A>& a, const char* b) {
    return a + std::string_view(b);
}
template <std::size_t A>
Text<> operator+(std::string_view a, const Text<A>& b) {
    Text<> r(a);
    r.append(b.view());
    return r;
}
template <std::size_t A>
Text<> operator+(const char* a, const Text<A>& b) {
    return std::string_view(a) + b;
}

template <std::size_t A, std::size_t B>
bool operator==(const Text<A>& a, const Text<B>& b) {
    return a.view() == b.view();
}
template <std::size_t A>
bool operator==(const Text<A>& a, std::string_view b) {
    return a.view() == b;
}
template <std::size_t A>
bool operator==(const Text<A>& a, const char* b) {
    return a.view() == std::string_view(b);
}

}  // namespace text
