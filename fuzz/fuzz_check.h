// What every fuzz target needs: a check that stops the run with a line
// saying what broke, so the fuzzer records the input as a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace fuzz {

[[noreturn]] inline void fail(const char* what, std::string_view detail = {}) {
    std::fprintf(stderr, "fuzz check failed: %s", what);
    if (!detail.empty()) {
        std::fprintf(stderr, " [");
        for (unsigned char c : detail) {
            if (c >= 32 && c < 127 && c != '\\') {
                std::fputc(c, stderr);
            } else {
                std::fprintf(stderr, "\\x%02x", c);
            }
        }
        std::fprintf(stderr, "]");
    }
    std::fprintf(stderr, "\n");
    std::abort();
}

inline void check(bool condition, const char* what, std::string_view detail = {}) {
    if (!condition) fail(what, detail);
}

// The fuzzer's bytes, taken from the front as the target needs them; past
// the end every read gives zeros.
struct Input {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t at = 0;

    bool empty() const { return at >= size; }
    std::size_t left() const { return at < size ? size - at : 0; }
    std::uint8_t byte() { return at < size ? data[at++] : 0; }
    std::uint16_t word() {
        const std::uint16_t low = byte();
        return static_cast<std::uint16_t>(low | (byte() << 8));
    }
    void bytes(std::uint8_t* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) out[i] = byte();
    }
    // Up to count bytes as they stand.
    std::string_view take(std::size_t count) {
        if (count > left()) count = left();
        std::string_view s(reinterpret_cast<const char*>(data + at), count);
        at += count;
        return s;
    }
    std::string_view rest() { return take(left()); }
};

}  // namespace fuzz
