#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/terminal_traits.h"

namespace {

using platform::TerminalEnvironment;

// A compiled entry: header, names, booleans, then the numbers (16-bit in
// the legacy form, 32-bit in the extended one), no strings.
std::vector<std::uint8_t> entry(bool extended, const std::string& names, int booleans, std::vector<int> numbers) {
    std::vector<std::uint8_t> data;
    // Low byte first, as the format stores its numbers; -1, an absent number, becomes FF FF.
    auto put16 = [&](int value) {
        data.push_back(static_cast<std::uint8_t>(value & 0xFF));
        data.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
    };
    put16(extended ? 01036 : 0432);
    // The size counts the closing zero byte, so "ab" is stored as 3.
    put16(static_cast<int>(names.size() + 1));
    put16(booleans);
    put16(static_cast<int>(numbers.size()));
    // No string offsets and an empty string table.
    put16(0);
    put16(0);
    for (char c : names) data.push_back(static_cast<std::uint8_t>(c));
    data.push_back(0);
    for (int i = 0; i < booleans; ++i) data.push_back(1);
    // The numbers start on an even offset. "ab" with 4 booleans gives 12 + 3 + 4 = 19 bytes, so
    // one byte of padding follows; a reader that forgets it takes every number one byte off.
    if (data.size() % 2 != 0) data.push_back(0);
    for (int n : numbers) {
        put16(n & 0xFFFF);
        // The upper half follows the lower: 0x10000 is stored as 00 00 01 00, which a reader of 16
        // bits alone would take for 0.
        if (extended) put16((n >> 16) & 0xFFFF);
    }
    return data;
}

// The colour count is number 13 of a terminfo entry, so 15 numbers reach just past it; those not
// set are -1, absent.
std::vector<int> numbersWithColours(int colours) {
    std::vector<int> numbers(15, -1);
    numbers[0] = 80;  // columns
    numbers[2] = 24;  // lines
    numbers[13] = colours;
    return numbers;
}

// colours is the expected result: a count, or one of the two special values.
struct EntryCase {
    const char* what;
    std::vector<std::uint8_t> data;
    int colours;
};

TEST(TerminalTraitsTerminfo, ColoursFromCompiledEntries) {
    std::vector<std::uint8_t> truncated = entry(false, "vt|cut", 3, numbersWithColours(8));
    // The entry is 52 bytes: 12 of header, 7 of names, 3 booleans and 30 of numbers. Cutting 4
    // leaves 48, exactly where the colour count would begin, though the header still promises 15
    // numbers.
    truncated.resize(truncated.size() - 4);
    std::vector<std::uint8_t> badMagic = entry(false, "x", 0, numbersWithColours(8));
    // Changes the low byte of the magic number from 0x1A; the rest stays well formed, so only the
    // magic can cause the refusal.
    badMagic[0] = 0x1B;
    const EntryCase cases[] = {
        {"legacy 8", entry(false, "ansi|ansi terminal", 4, numbersWithColours(8)), 8},
        {"legacy, odd name and boolean size", entry(false, "ab", 4, numbersWithColours(16)), 16},
        {"extended 256", entry(true, "xterm-256color|xterm", 5, numbersWithColours(256)), 256},
        {"extended with a count past 16 bits", entry(true, "direct", 2, numbersWithColours(0x10000)), 0x10000},
        {"no colours named", entry(false, "vt100|dec", 3, numbersWithColours(-1)), platform::coloursAbsent},
        {"too few numbers", entry(false, "vt52", 1, std::vector<int>(5, 1)), platform::coloursAbsent},
        {"two colours", entry(false, "mono", 1, numbersWithColours(2)), 2},
        {"truncated", truncated, platform::notAnEntry},
        {"not an entry", badMagic, platform::notAnEntry},
        {"empty", {}, platform::notAnEntry},
    };
    for (const EntryCase& c : cases) {
        SCOPED_TRACE(c.what);
        // An empty vector may give a null pointer with size 0, so the size has to be checked
        // before any byte is read.
        EXPECT_EQ(platform::terminfoColours(c.data.data(), c.data.size()), c.colours);
    }
}

TEST(TerminalTraitsTerminfo, CandidatesInTheirOrderAndNoPathTricks) {
    TerminalEnvironment environment;
    environment.term = "xterm";
    environment.terminfo = "/own";
    environment.home = "/home/op";
    environment.terminfoDirs = "/a::/b";
    const std::vector<std::string> paths = platform::terminfoCandidates(environment);
    ASSERT_GE(paths.size(), 10u);
    // A directory is tried under the name's first letter and then under that letter's hex code, x
    // being 0x78. Hence the later checks step by two to reach the next directory.
    EXPECT_EQ(paths[0], "/own/x/xterm");
    EXPECT_EQ(paths[1], "/own/78/xterm");
    EXPECT_EQ(paths[2], "/home/op/.terminfo/x/xterm");
    EXPECT_EQ(paths[4], "/a/x/xterm");
    EXPECT_EQ(paths[6], "/usr/share/terminfo/x/xterm");  // the empty entry
    EXPECT_EQ(paths[8], "/b/x/xterm");
    EXPECT_EQ(paths[10], "/etc/terminfo/x/xterm");

    // The directories are still set here, so an empty list comes from the name alone: a slash or a
    // leading dot could lead out of the terminfo tree.
    for (const char* name : {"../../etc/passwd", "a/b", ".hidden", ""}) {
        environment.term = name;
        EXPECT_TRUE(platform::terminfoCandidates(environment).empty()) << name;
    }
    environment.term = nullptr;
    EXPECT_TRUE(platform::terminfoCandidates(environment).empty());
}

TEST(TerminalTraitsTerminfo, TheFirstEntryFoundIsRead) {
    // The process id keeps test runs going on at the same time out of each other's files.
    const std::filesystem::path directory =
        std::filesystem::temp_directory_path() / ("pvtally-terminfo-" + std::to_string(::getpid()));
    std::filesystem::create_directories(directory / "t");
    std::filesystem::create_directories(directory / "74");
    auto write = [](const std::filesystem::path& path, const std::vector<std::uint8_t>& data) {
        std::ofstream file(path, std::ios::binary);
        file.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    };
    write(directory / "t" / "testterm", {'n', 'o', 't'});  // not an entry: the next place is tried
    // 0x74 is the letter t, so this is the second candidate in the same directory; getting 2 shows
    // that the search went on past the bad file.
    write(directory / "74" / "testterm", entry(false, "testterm", 2, numbersWithColours(2)));
    TerminalEnvironment environment;
    environment.term = "testterm";
    environment.terminfo = directory.c_str();
    EXPECT_EQ(platform::terminfoColoursFor(environment), 2);
    environment.term = "no-such-terminal-here";
    // A name with no file anywhere gives the same result as bytes that cannot be read as an entry.
    EXPECT_EQ(platform::terminfoColoursFor(environment), platform::notAnEntry);
    std::filesystem::remove_all(directory);
}

// A null pointer stands for a variable that is not set.
struct LocaleCase {
    const char* lcAll;
    const char* lcCtype;
    const char* lang;
    bool utf8;
};

TEST(TerminalTraitsLocale, TheFirstLocaleVariableSetDecides) {
    const LocaleCase cases[] = {
        {nullptr, nullptr, "en_US.UTF-8", true},  {nullptr, nullptr, "C.utf8", true},
        {nullptr, nullptr, "de_DE@euro", false},  {nullptr, nullptr, nullptr, false},
        {"C", nullptr, "en_US.UTF-8", false},     {"", "C.UTF-8", "C", true},
        {nullptr, "POSIX", "en_US.UTF-8", false}, {"en_GB.Utf8", nullptr, nullptr, true},
    };
    for (const LocaleCase& c : cases) {
        TerminalEnvironment environment;
        environment.lcAll = c.lcAll;
        environment.lcCtype = c.lcCtype;
        environment.lang = c.lang;
        EXPECT_EQ(platform::localeIsUtf8(environment), c.utf8)
            << (c.lcAll ? c.lcAll : "-") << " " << (c.lcCtype ? c.lcCtype : "-") << " " << (c.lang ? c.lang : "-");
    }
}

struct TraitsCase {
    const char* term;
    const char* noColor;
    int colours;
    bool colour;
    bool bright;
    bool linuxConsole;
};

TEST(TerminalTraitsDecision, ColourBrightColoursAndTheLinuxConsole) {
    // A known count below 8 means no colour, and so does coloursAbsent, but a named terminal with
    // notAnEntry is taken to have colour. With 8 colours the name decides on bright ones: xterm
    // has them, ansi does not. The Linux console goes without them even at 16.
    const TraitsCase cases[] = {
        {"xterm-256color", nullptr, 256, true, true, false},
        {"xterm-256color", "1", 256, false, true, false},
        {"xterm-256color", "", 256, true, true, false},  // NO_COLOR empty counts as unset
        {nullptr, nullptr, platform::notAnEntry, false, true, false},
        {"dumb", nullptr, platform::coloursAbsent, false, false, false},
        {"vt100", nullptr, platform::coloursAbsent, false, false, false},
        {"mono", nullptr, 2, false, false, false},
        {"ansi", nullptr, 8, true, false, false},
        {"xterm", nullptr, 8, true, true, false},
        {"screen", nullptr, 8, true, true, false},
        {"tmux-256color", nullptr, 256, true, true, false},
        {"rxvt", nullptr, 8, true, true, false},
        {"linux", nullptr, 8, true, false, true},
        {"linux-16color", nullptr, 16, true, false, true},
        {"unknown-new-terminal", nullptr, platform::notAnEntry, true, true, false},
    };
    for (const TraitsCase& c : cases) {
        SCOPED_TRACE(testing::Message() << (c.term ? c.term : "unset") << " colours " << c.colours);
        TerminalEnvironment environment;
        environment.term = c.term;
        environment.noColor = c.noColor;
        const platform::TerminalTraits traits = platform::traitsFor(environment, c.colours);
        EXPECT_EQ(traits.colour, c.colour);
        // Without colour the bright value is left unchecked, so that column means nothing in the
        // colourless rows.
        if (c.colour) {
            EXPECT_EQ(traits.brightColours, c.bright);
        }
        EXPECT_EQ(traits.linuxConsole, c.linuxConsole);
    }
}

}  // namespace
