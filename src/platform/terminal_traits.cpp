#include "platform/terminal_traits.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string_view>

#include "platform/little_endian.h"

namespace platform {

namespace {

constexpr int legacyMagic = 0432;     // numbers as 16-bit values
constexpr int extendedMagic = 01036;  // numbers as 32-bit values
constexpr int coloursIndex = 13;      // max_colors among the numbers
constexpr std::size_t terminfoSizeLimit = 1 << 16;

// Sign-extended, so that the bytes FF FF read as -1 and the callers' tests for negative values
// catch them.
int readShort(const std::uint8_t* data) { return static_cast<std::int16_t>(wordAt(data)); }

std::int32_t readInt(const std::uint8_t* data) { return static_cast<std::int32_t>(doubleWordAt(data)); }

bool set(const char* value) { return value != nullptr && *value != '\0'; }

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

// Lowers ASCII letters by hand, so the result does not depend on the locale in force;
// "en_US.UTF-8" and "de_DE.utf8" both match.
bool mentionsUtf8(std::string_view locale) {
    std::string lower;
    for (char c : locale) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
    return lower.find("utf-8") != std::string::npos || lower.find("utf8") != std::string::npos;
}

// Adds both directory layouts, by first letter and by its hex code: "xterm" gives x/xterm and
// 78/xterm. The name must not be empty, as its first character is read.
void addDirectory(std::vector<std::string>& paths, const std::string& directory, std::string_view name) {
    if (directory.empty()) return;
    static const char hex[] = "0123456789abcdef";
    const unsigned char first = static_cast<unsigned char>(name[0]);
    paths.push_back(directory + "/" + name[0] + "/" + std::string(name));
    paths.push_back(directory + "/" + hex[first >> 4] + hex[first & 15] + "/" + std::string(name));
}

}  // namespace

// Keeps the pointers getenv returns, null for an unset variable; a later change to the environment
// can make them invalid.
TerminalEnvironment currentEnvironment() {
    TerminalEnvironment environment;
    environment.term = std::getenv("TERM");
    environment.noColor = std::getenv("NO_COLOR");
    environment.lcAll = std::getenv("LC_ALL");
    environment.lcCtype = std::getenv("LC_CTYPE");
    environment.lang = std::getenv("LANG");
    environment.terminfo = std::getenv("TERMINFO");
    environment.terminfoDirs = std::getenv("TERMINFO_DIRS");
    environment.home = std::getenv("HOME");
    return environment;
}

int terminfoColours(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return notAnEntry;
    const int magic = readShort(data);
    if (magic != legacyMagic && magic != extendedMagic) return notAnEntry;
    const int nameSize = readShort(data + 2);
    const int boolCount = readShort(data + 4);
    const int numberCount = readShort(data + 6);
    if (nameSize < 0 || boolCount < 0 || numberCount < 0) return notAnEntry;
    // The header is six 16-bit values, 12 bytes. With 20 bytes of names and 37 flags the offset is
    // 69, rounded up to 70, and the colour count lies at 70 + 13 * 2 = 96 in the 16-bit format or
    // 70 + 13 * 4 = 122 in the 32-bit one.
    std::size_t offset = 12 + static_cast<std::size_t>(nameSize) + static_cast<std::size_t>(boolCount);
    if (offset % 2 != 0) ++offset;  // the numbers start on an even byte
    const std::size_t width = magic == legacyMagic ? 2 : 4;
    // The whole number table must lie within the data; together with the next check this keeps the
    // read at coloursIndex in bounds.
    if (offset + static_cast<std::size_t>(numberCount) * width > size) return notAnEntry;
    if (numberCount <= coloursIndex) return coloursAbsent;
    const std::uint8_t* at = data + offset + coloursIndex * width;
    const std::int32_t colours = width == 2 ? readShort(at) : readInt(at);
    return colours < 0 ? coloursAbsent : static_cast<int>(colours);
}

std::vector<std::string> terminfoCandidates(const TerminalEnvironment& environment) {
    std::vector<std::string> paths;
    if (!set(environment.term)) return paths;
    const std::string_view name = environment.term;
    // The name becomes part of a path, where a slash or a leading dot could lead out of the
    // terminfo directory.
    if (name.find('/') != std::string_view::npos || name[0] == '.') return paths;
    if (set(environment.terminfo)) addDirectory(paths, environment.terminfo, name);
    if (set(environment.home)) addDirectory(paths, std::string(environment.home) + "/.terminfo", name);
    if (environment.terminfoDirs != nullptr) {
        // An empty entry stands for the system's own place.
        std::string_view list = environment.terminfoDirs;
        // "a::b" gives a, the system's place, then b; a variable that is set but empty gives the
        // system's place once.
        while (true) {
            const std::size_t colon = list.find(':');
            const std::string_view entry = list.substr(0, colon);
            addDirectory(paths, entry.empty() ? std::string("/usr/share/terminfo") : std::string(entry), name);
            if (colon == std::string_view::npos) break;
            list.remove_prefix(colon + 1);
        }
    }
    for (const char* directory : {"/etc/terminfo", "/lib/terminfo", "/usr/share/terminfo", "/usr/lib/terminfo"}) {
        addDirectory(paths, directory, name);
    }
    return paths;
}

// The order of the candidates decides: a file that is missing or does not parse passes the search
// on, while an entry without a colour count ends it with coloursAbsent.
int terminfoColoursFor(const TerminalEnvironment& environment) {
    for (const std::string& path : terminfoCandidates(environment)) {
        std::ifstream file(path, std::ios::binary);
        if (!file) continue;
        std::vector<std::uint8_t> data;
        data.reserve(4096);
        char c;
        while (data.size() < terminfoSizeLimit && file.get(c)) data.push_back(static_cast<std::uint8_t>(c));
        const int colours = terminfoColours(data.data(), data.size());
        if (colours != notAnEntry) return colours;
    }
    return notAnEntry;
}

bool localeIsUtf8(const TerminalEnvironment& environment) {
    // The first of these that is set decides, as for the C library.
    for (const char* value : {environment.lcAll, environment.lcCtype, environment.lang}) {
        // An empty value counts as not set. LC_ALL=C therefore settles the answer as false even
        // when LANG names UTF-8.
        if (set(value)) return mentionsUtf8(value);
    }
    return false;
}

TerminalTraits traitsFor(const TerminalEnvironment& environment, int colours) {
    TerminalTraits traits;
    traits.utf8 = localeIsUtf8(environment);
    const std::string_view name = set(environment.term) ? environment.term : "";
    traits.linuxConsole = name == "linux" || startsWith(name, "linux-");
    const bool fewColours = colours != notAnEntry && colours < 8;
    traits.colour = !set(environment.noColor) && !name.empty() && name != "dumb" && !fewColours;
    // Entries of these families often say 8 colours, yet they all show 90-97.
    const bool knownBright =
        startsWith(name, "xterm") || startsWith(name, "rxvt") || startsWith(name, "screen") || startsWith(name, "tmux");
    traits.brightColours = !traits.linuxConsole && (colours >= 16 || colours == notAnEntry || knownBright);
    return traits;
}

}  // namespace platform
