// Billing histories and setup files for tests, written from readable
// entries.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

namespace testing_support {

// Amounts in the fixtures are exact in binary or have cents; both come out
// of this rounding to the 40-bit mantissa as the manager stores them.
inline std::array<std::uint8_t, 6> real48Bytes(double value) {
    std::array<std::uint8_t, 6> bytes{};
    if (value == 0) return bytes;
    int exponent = 0;
    double mantissa = std::frexp(std::fabs(value), &exponent);  // [0.5, 1)
    auto bits = static_cast<std::uint64_t>(std::llround(std::ldexp(mantissa, 40)));
    if (bits == (std::uint64_t{1} << 40)) {
        bits >>= 1;
        ++exponent;
    }
    std::uint64_t fraction = bits - (std::uint64_t{1} << 39);
    bytes[0] = static_cast<std::uint8_t>(exponent + 128);
    for (int i = 1; i <= 5; ++i) bytes[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
    if (value < 0) bytes[5] |= 0x80;
    return bytes;
}

struct Entry {
    std::array<std::uint16_t, 4> address;  // zone, net, node, point
    std::uint16_t year, month, day;
    std::uint16_t files;
    double amount;
};

inline void putWord(std::vector<std::uint8_t>& out, std::size_t at, std::uint16_t word) {
    out[at] = static_cast<std::uint8_t>(word);
    out[at + 1] = static_cast<std::uint8_t>(word >> 8);
}

inline void putRecord(std::vector<std::uint8_t>& out, std::size_t at, const Entry& e) {
    for (int i = 0; i < 4; ++i) putWord(out, at + 2 * i, e.address[i]);
    putWord(out, at + 8, e.year);
    putWord(out, at + 10, e.month);
    putWord(out, at + 12, e.day);
    putWord(out, at + 14, 13);  // the time of day is never shown
    putWord(out, at + 16, 45);
    putWord(out, at + 18, 59);
    putWord(out, at + 20, e.files);
    auto amount = real48Bytes(e.amount);
    for (int i = 0; i < 6; ++i) out[at + 22 + i] = amount[i];
}

inline std::vector<std::uint8_t> recordBytes(const std::vector<Entry>& entries) {
    std::vector<std::uint8_t> out(entries.size() * 28);
    for (std::size_t i = 0; i < entries.size(); ++i) putRecord(out, i * 28, entries[i]);
    return out;
}

// SETUP.PV with the own address 2:280/5.0, and BILLHIS.PV of entries.
inline void writeHome(const std::filesystem::path& directory, const std::vector<Entry>& entries) {
    std::vector<char> setup(13800, 0);
    const unsigned char own[8] = {2, 0, 0x18, 0x01, 5, 0, 0, 0};
    for (int i = 0; i < 8; ++i) setup[2 + i] = static_cast<char>(own[i]);
    std::ofstream(directory / "SETUP.PV", std::ios::binary).write(setup.data(), static_cast<long>(setup.size()));
    const std::vector<std::uint8_t> bytes = recordBytes(entries);
    std::ofstream(directory / "BILLHIS.PV", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

}  // namespace testing_support
