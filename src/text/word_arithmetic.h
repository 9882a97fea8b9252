// Whole numbers wider than a word, as words of 64 bits with the least
// significant first: the exact arithmetic under the reals' texts and under
// the exact amounts.
#pragma once

#include <cstdint>
#include <span>

namespace text {

// The words times factor; what is carried past the last word is dropped,
// which the callers' widths leave room for.
inline void multiplyWords(std::span<std::uint64_t> words, std::uint64_t factor) {
    unsigned __int128 carry = 0;
    for (std::uint64_t& word : words) {
        const unsigned __int128 product = static_cast<unsigned __int128>(word) * factor + carry;
        word = static_cast<std::uint64_t>(product);
        carry = product >> 64;
    }
}

}  // namespace text
