// pvhome: writes a Parvolo home directory (SETUP.PV and BILLHIS.PV) from a
// readable description, or a large random history for benchmarks.

#include <array>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace {

// writeHome fills this many bytes with zeros and sets just the own address, in bytes 2 to 9.
constexpr std::size_t setupSize = 13800;
// Four address words, six date words, the file count and a 6-byte amount: 8 + 12 + 2 + 6 = 28
// bytes, packed without gaps by putRecord.
constexpr std::size_t recordSize = 28;

const char* const usage =
    "usage: pvhome [--out DIR] DESCRIPTION\n"
    "       pvhome [--out DIR] --random N [--seed S] [--own ADDRESS] [--nodes K]\n"
    "\n"
    "Writes SETUP.PV and BILLHIS.PV into DIR (default: the current directory).\n"
    "\n"
    "DESCRIPTION is a text file ('-' for standard input). Blank lines and\n"
    "everything after '#' are ignored. One line gives the own address:\n"
    "    own 2:280/5\n"
    "and every other line one billing record, in file order:\n"
    "    ADDRESS DATE FILES AMOUNT\n"
    "    2:280/1.0  1994-03-05  3  12.50\n"
    "ADDRESS is zone:net/node or zone:net/node.point; DATE is YYYY-MM-DD,\n"
    "optionally followed by THH:MM or THH:MM:SS; FILES is 0 to 65535; AMOUNT\n"
    "is a decimal number.\n"
    "\n"
    "--random N writes N random records (own address 2:280/5 unless --own\n"
    "is given) from 2020 on, in date order; --seed S (default 1) makes the\n"
    "same history again; --nodes K bills K distinct nodes in turn, in a\n"
    "random order, instead of a few dozen at random.\n";

struct Address {
    std::array<std::uint16_t, 4> words{};  // zone, net, node, point
};

struct Record {
    Address address;
    std::array<std::uint16_t, 6> date{};  // year, month, day, hour, minute, second
    std::uint16_t files = 0;
    double amount = 0;
};

// The manager's 6-byte real: byte 0 the biased exponent (0 = zero), then
// the 39 fraction bits below the hidden leading 1, least significant
// first, the sign in the top bit of byte 5. Rounds to the nearest value
// with a 40-bit mantissa; nothing when the value is out of range.
std::optional<std::array<std::uint8_t, 6>> real48FromDouble(double value) {
    std::array<std::uint8_t, 6> bytes{};
    if (!std::isfinite(value)) return std::nullopt;
    if (value == 0) return bytes;
    int exponent = 0;
    const double mantissa = std::frexp(std::fabs(value), &exponent);  // in [0.5, 1)
    // Scaling by 2^40 gives an integer from 2^39 to 2^40. For 12.5, frexp returns 0.78125 with
    // exponent 4; the result is byte 0 = 132, bytes 1 to 4 zero and byte 5 = 0x48, or 0xC8 for
    // -12.5.
    auto bits = static_cast<std::uint64_t>(std::llround(std::ldexp(mantissa, 40)));
    // This value would need a 41st bit; halving it and raising the exponent keeps the number the
    // same.
    if (bits == (std::uint64_t{1} << 40)) {  // rounded up to the next power of two
        bits >>= 1;
        ++exponent;
    }
    const int biased = exponent + 128;
    if (biased > 255) return std::nullopt;
    if (biased < 1) return bytes;  // below the smallest magnitude
    // Takes off the leading 1, which the format implies. That clears bit 39, the top bit of byte
    // 5, and makes room for the sign.
    const std::uint64_t fraction = bits - (std::uint64_t{1} << 39);
    bytes[0] = static_cast<std::uint8_t>(biased);
    for (int i = 1; i <= 5; ++i) bytes[i] = static_cast<std::uint8_t>(fraction >> (8 * (i - 1)));
    if (value < 0) bytes[5] |= 0x80;
    return bytes;
}

// Low byte first: 280 is 0x0118 and is stored as 18 01. Shifting instead of copying memory makes
// the files the same whatever the host's byte order.
void putWord(std::uint8_t* at, std::uint16_t word) {
    at[0] = static_cast<std::uint8_t>(word);
    at[1] = static_cast<std::uint8_t>(word >> 8);
}

// The caller has checked that the amount encodes.
void putRecord(std::uint8_t* at, const Record& record) {
    // The address goes to offset 0, the date to 8, the file count to 20 and the amount to 22. The
    // caller provides recordSize bytes.
    for (int i = 0; i < 4; ++i) putWord(at + 2 * i, record.address.words[i]);
    for (int i = 0; i < 6; ++i) putWord(at + 8 + 2 * i, record.date[i]);
    putWord(at + 20, record.files);
    const auto amount = real48FromDouble(record.amount);
    // Dereferenced without a test: readAmount has run the same conversion, and random amounts stay
    // between 0.01 and 500.00.
    std::memcpy(at + 22, amount->data(), 6);
}

// A whole decimal number from 0 to limit.
std::optional<std::uint16_t> readWord(std::string_view s, unsigned limit = 65535) {
    // Five digits at most keep the value at 99999 or below, so it cannot overflow before it is
    // compared with limit. Leading zeros count towards the five.
    if (s.empty() || s.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (char c : s) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    if (value > limit) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

// Splits s at the first separator; the rest is empty when there is none.
std::pair<std::string_view, std::string_view> splitAt(std::string_view s, char separator, bool& found) {
    // Later separators stay in the rest: 2:280/5.1.2 leaves 1.2 as the point, which readWord
    // refuses. Both views point into the caller's text, which must outlive them.
    const std::size_t at = s.find(separator);
    found = at != std::string_view::npos;
    if (!found) return {s, {}};
    return {s.substr(0, at), s.substr(at + 1)};
}

// zone:net/node or zone:net/node.point.
std::optional<Address> readAddress(std::string_view s) {
    bool found = false;
    auto [zone, rest] = splitAt(s, ':', found);
    if (!found) return std::nullopt;
    auto [net, nodeAndPoint] = splitAt(rest, '/', found);
    if (!found) return std::nullopt;
    auto [node, point] = splitAt(nodeAndPoint, '.', found);
    Address address;
    // found still tells about the dot here. 2:280/5 gets point 0, while the same address with a
    // bare dot at its end fails, because readWord refuses an empty part.
    const std::optional<std::uint16_t> parts[4] = {readWord(zone), readWord(net), readWord(node),
                                                   found ? readWord(point) : std::optional<std::uint16_t>(0)};
    for (int i = 0; i < 4; ++i) {
        if (!parts[i]) return std::nullopt;
        address.words[i] = *parts[i];
    }
    return address;
}

// YYYY-MM-DD, optionally THH:MM or THH:MM:SS.
std::optional<std::array<std::uint16_t, 6>> readDate(std::string_view s) {
    std::array<std::uint16_t, 6> date{};
    bool found = false;
    auto [day, time] = splitAt(s, 'T', found);
    // Kept aside because the splits below overwrite found.
    const bool hasTime = found;
    auto [year, monthAndDay] = splitAt(day, '-', found);
    if (!found) return std::nullopt;
    auto [month, dayOfMonth] = splitAt(monthAndDay, '-', found);
    if (!found) return std::nullopt;
    const auto y = readWord(year);
    const auto m = readWord(month, 12);
    const auto d = readWord(dayOfMonth, 31);
    if (!y || !m || !d || *m == 0 || *d == 0) return std::nullopt;
    date[0] = *y;
    date[1] = *m;
    date[2] = *d;
    if (hasTime) {
        // A T must be followed by at least an hour and a minute: T12 is refused, T12:30 gets
        // second 0, and T12:30: fails on the empty second.
        auto [hour, minutesAndSeconds] = splitAt(time, ':', found);
        if (!found) return std::nullopt;
        auto [minute, second] = splitAt(minutesAndSeconds, ':', found);
        const auto h = readWord(hour, 23);
        const auto mi = readWord(minute, 59);
        const auto se = found ? readWord(second, 59) : std::optional<std::uint16_t>(0);
        if (!h || !mi || !se) return std::nullopt;
        date[3] = *h;
        date[4] = *mi;
        date[5] = *se;
    }
    return date;
}

std::optional<double> readAmount(const std::string& s) {
    if (s.empty()) return std::nullopt;
    // strtod sets errno on a range error but does not clear it on success, so an older value would
    // look like a failure.
    errno = 0;
    char* end = nullptr;
    const double value = std::strtod(s.c_str(), &end);
    // The end check refuses trailing text, as in 12.5x. The trial conversion refuses inf, nan and
    // amounts too large for the 6-byte format, which putRecord relies on.
    if (errno != 0 || end != s.c_str() + s.size() || !real48FromDouble(value)) return std::nullopt;
    return value;
}

// records holds encoded entries of recordSize bytes back to back, written out as they stand as
// BILLHIS.PV. own may still be empty after reading; main fills it or stops before writeHome uses
// it.
struct History {
    std::optional<Address> own;
    std::vector<std::uint8_t> records;
};

bool fail(const std::string& message) {
    std::cerr << "pvhome: " << message << '\n';
    return false;
}

// Stops at the first bad line and reports it with its number. Records are encoded as they are
// read, and a later own line replaces an earlier one.
bool readDescription(std::istream& in, const std::string& name, History& history) {
    std::string line;
    int lineNumber = 0;
    while (std::getline(in, line)) {
        ++lineNumber;
        const std::string where = name + ":" + std::to_string(lineNumber) + ": ";
        if (const std::size_t hash = line.find('#'); hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> fields;
        for (std::string word; words >> word;) fields.push_back(word);
        if (fields.empty()) continue;
        if (fields[0] == "own") {
            if (fields.size() != 2) return fail(where + "expected: own ADDRESS");
            history.own = readAddress(fields[1]);
            if (!history.own) return fail(where + "not an address: " + fields[1]);
            continue;
        }
        if (fields.size() != 4) return fail(where + "expected: ADDRESS DATE FILES AMOUNT");
        Record record;
        const auto address = readAddress(fields[0]);
        if (!address) return fail(where + "not an address: " + fields[0]);
        const auto date = readDate(fields[1]);
        if (!date) return fail(where + "not a date: " + fields[1]);
        const auto files = readWord(fields[2]);
        if (!files) return fail(where + "not a file count from 0 to 65535: " + fields[2]);
        const auto amount = readAmount(fields[3]);
        if (!amount) return fail(where + "not an amount: " + fields[3]);
        record.address = *address;
        record.date = *date;
        record.files = *files;
        record.amount = *amount;
        history.records.resize(history.records.size() + recordSize);
        putRecord(history.records.data() + history.records.size() - recordSize, record);
    }
    // getline ends the loop at end of input and on a read error alike; bad() tells the error.
    if (in.bad()) return fail("cannot read " + name);
    return true;
}

// Year, month and day of a day number counted from 1970-01-01.
std::array<std::uint16_t, 3> civilFromDays(long days) {
    // Counts from 0000-03-01 instead, so that a year starts in March and the leap day comes last
    // in it. Day 18262 becomes 737730: era 5, yearOfEra 19, dayOfYear 306, which comes out as
    // 2020-01-01.
    days += 719468;
    // 400 Gregorian years have 146097 days. Division truncates towards zero, so the shifted day
    // count must not be negative.
    const long era = days / 146097;
    const long dayOfEra = days - era * 146097;
    const long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // mp counts months with March as 0. Five months from March on take 153 days, which gives the
    // month starts without a table: dayOfYear 306 gives mp 10, which is January, and day 1.
    const long mp = (5 * dayOfYear + 2) / 153;
    const long day = dayOfYear - (153 * mp + 2) / 5 + 1;
    const long month = mp < 10 ? mp + 3 : mp - 9;
    const long year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
    return {static_cast<std::uint16_t>(year), static_cast<std::uint16_t>(month), static_cast<std::uint16_t>(day)};
}

// K distinct addresses, node by node over nets and zones, in a random
// order that the records bill in turn.
std::vector<Address> distinctNodes(std::size_t count, std::mt19937_64& random) {
    std::vector<Address> nodes(count);
    for (std::size_t i = 0; i < count; ++i) {
        nodes[i].words = {static_cast<std::uint16_t>(1 + i / 60000000),
                          static_cast<std::uint16_t>(1 + i / 1000 % 60000), static_cast<std::uint16_t>(i % 1000), 0};
    }
    for (std::size_t i = count; i > 1; --i) std::swap(nodes[i - 1], nodes[random() % i]);
    return nodes;
}

// N records spread over about three years from 2020-01-01, in date order,
// billed to a few dozen nodes and points of the own net and of others at
// random, or to distinctCount nodes in turn.
void makeRandomHistory(std::size_t count, std::uint64_t seed, std::optional<std::size_t> distinctCount,
                       History& history) {
    std::mt19937_64 random(seed);
    const Address own = *history.own;
    std::vector<Address> nodes;
    for (int i = 0; i < 40 && !distinctCount; ++i) {
        Address a = own;
        a.words[2] = static_cast<std::uint16_t>(1 + random() % 400);
        a.words[3] = static_cast<std::uint16_t>(i % 4 == 0 ? 1 + random() % 20 : 0);
        nodes.push_back(a);
    }
    for (int i = 0; i < 8 && !distinctCount; ++i) {
        Address a;
        a.words = {static_cast<std::uint16_t>(1 + random() % 4), static_cast<std::uint16_t>(100 + random() % 900),
                   static_cast<std::uint16_t>(random() % 100), 0};
        nodes.push_back(a);
    }
    if (distinctCount) nodes = distinctNodes(*distinctCount, random);
    const long startDay = 18262;  // 2020-01-01
    const double spanSeconds = 3.0 * 365 * 86400;
    const double step = count ? spanSeconds / static_cast<double>(count) : 0;
    history.records.assign(count * recordSize, 0);
    double clock = 0;
    for (std::size_t i = 0; i < count; ++i) {
        clock += step * (0.5 + static_cast<double>(random() % 1000) / 1000.0);
        const auto seconds = static_cast<long>(clock);
        const auto ymd = civilFromDays(startDay + seconds / 86400);
        const long secondOfDay = seconds % 86400;
        Record record;
        record.address = distinctCount ? nodes[i % nodes.size()] : nodes[random() % nodes.size()];
        record.date = {ymd[0],
                       ymd[1],
                       ymd[2],
                       static_cast<std::uint16_t>(secondOfDay / 3600),
                       static_cast<std::uint16_t>(secondOfDay / 60 % 60),
                       static_cast<std::uint16_t>(secondOfDay % 60)};
        record.files = static_cast<std::uint16_t>(1 + random() % 20);
        record.amount = static_cast<double>(1 + random() % 50000) / 100.0;  // 0.01 to 500.00
        putRecord(history.records.data() + i * recordSize, record);
    }
}

bool writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    // Closing flushes what is still buffered, so a write error that shows up only then is reported
    // too.
    if (out) out.close();
    if (!out) return fail("cannot write " + path);
    return true;
}

bool writeHome(const std::string& directory, const History& history) {
    std::error_code error;
    if (!directory.empty()) std::filesystem::create_directories(directory, error);
    // An existing directory leaves error clear, as does an empty name, which skips the call.
    if (error) return fail("cannot make the directory " + directory + ": " + error.message());
    std::vector<std::uint8_t> setup(setupSize, 0);
    for (int i = 0; i < 4; ++i) putWord(setup.data() + 2 + 2 * i, history.own->words[i]);
    const std::string prefix = directory.empty() || directory.back() == '/' ? directory : directory + "/";
    return writeFile(prefix + "SETUP.PV", setup.data(), setup.size()) &&
           writeFile(prefix + "BILLHIS.PV", history.records.data(), history.records.size());
}

std::optional<std::uint64_t> readCount(const std::string& s) {
    // 18 digits fit in 64 bits, so stoull cannot throw.
    if (s.empty() || s.find_first_not_of("0123456789") != std::string::npos || s.size() > 18) return std::nullopt;
    return std::stoull(s);
}

int usageError(const std::string& message) {
    std::cerr << "pvhome: " << message << "\n\n" << usage;
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string directory;
    std::optional<std::string> description;
    std::optional<std::uint64_t> randomCount;
    std::uint64_t seed = 1;
    std::optional<Address> own;
    std::optional<std::size_t> distinctCount;

    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--help" || arg == "-h") {
            std::cout << usage;
            return 0;
        } else if (arg == "--out" && hasValue) {
            directory = argv[++i];
        } else if (arg == "--random" && hasValue) {
            randomCount = readCount(argv[++i]);
            if (!randomCount) return usageError(std::string("not a record count: ") + argv[i]);
        } else if (arg == "--seed" && hasValue) {
            const auto value = readCount(argv[++i]);
            if (!value) return usageError(std::string("not a seed: ") + argv[i]);
            seed = *value;
        } else if (arg == "--nodes" && hasValue) {
            const auto value = readCount(argv[++i]);
            if (!value || *value == 0 || *value > 100000000)
                return usageError(std::string("not a node count: ") + argv[i]);
            distinctCount = static_cast<std::size_t>(*value);
        } else if (arg == "--own" && hasValue) {
            own = readAddress(argv[++i]);
            if (!own) return usageError(std::string("not an address: ") + argv[i]);
        } else if (arg.size() > 1 && arg[0] == '-' && arg != "-") {
            return usageError("unknown option or missing value: " + arg);
        } else if (!description) {
            description = arg;
        } else {
            return usageError("more than one description: " + arg);
        }
    }
    if (description.has_value() == randomCount.has_value()) {
        return usageError("give either a description or --random N");
    }

    History history;
    if (randomCount) {
        if (*randomCount > 100000000) return usageError("at most 100000000 random records");
        history.own = own ? *own : Address{{2, 280, 5, 0}};
        makeRandomHistory(static_cast<std::size_t>(*randomCount), seed, distinctCount, history);
    } else {
        bool ok;
        if (*description == "-") {
            ok = readDescription(std::cin, "<stdin>", history);
        } else {
            std::ifstream in(*description);
            ok = in ? readDescription(in, *description, history) : fail("cannot open " + *description);
        }
        if (!ok) return 1;
        if (own) history.own = own;
        if (!history.own) {
            fail(*description + ": no 'own ADDRESS' line and no --own");
            return 1;
        }
    }
    return writeHome(directory, history) ? 0 : 1;
}
