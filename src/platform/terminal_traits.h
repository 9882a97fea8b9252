// What the terminal can show, from the environment and its terminfo entry:
// colours, bright colours, the Linux console's own cursor sequences, UTF-8.
// Pure apart from terminfoColoursFor, which reads the entry's file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The environment variables that matter, as given (nullptr when unset).
struct TerminalEnvironment {
    const char* term = nullptr;
    const char* noColor = nullptr;
    const char* lcAll = nullptr;
    const char* lcCtype = nullptr;
    const char* lang = nullptr;
    const char* terminfo = nullptr;
    const char* terminfoDirs = nullptr;
    const char* home = nullptr;
};

TerminalEnvironment currentEnvironment();

struct TerminalTraits {
    bool colour = true;
    bool brightColours = true;
    bool linuxConsole = false;
    bool utf8 = false;
};

// A compiled terminfo entry's number of colours: the count, or
// coloursAbsent when the entry names none, or notAnEntry.
inline constexpr int coloursAbsent = -1;
inline constexpr int notAnEntry = -2;
int terminfoColours(const std::uint8_t* data, std::size_t size);

// The files where the entry for the terminal's name may lie, in the order
// they are tried. Empty for names that cannot be entries.
std::vector<std::string> terminfoCandidates(const TerminalEnvironment& environment);

// Reads the first candidate that is an entry; notAnEntry when none is.
int terminfoColoursFor(const TerminalEnvironment& environment);

bool localeIsUtf8(const TerminalEnvironment& environment);

// colours: what terminfo says, or notAnEntry when it has no entry.
TerminalTraits traitsFor(const TerminalEnvironment& environment, int colours);

}  // namespace platform
