#include "run/startup.h"

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/code_page.h"
#include "platform/dos_files.h"
#include "platform/key_codes.h"
#include "platform/process.h"
#include "platform/terminal_traits.h"
#include "screen/console.h"
#include "text/shown_value.h"
#include "text/string_helpers.h"

namespace app {

const std::string_view noticeLine = "/ finds, F2 selects, Tab/F3 nodes, F4 months, Ctrl-Z stops, ? keys, Esc ends.";

text::Text<> homeDirectory;
std::uint16_t monthFilter = 0;
SetupRecord setupRecord;

namespace {

constexpr std::uint8_t lightGrey = 7;
constexpr std::uint8_t yellow = 14;
constexpr std::uint8_t lightCyan = 11;

void writeBanner() {
    screen::consoleAttribute = yellow;
    screen::consoleLineEnd();
    screen::consoleWrite(titleLine);
    screen::consoleLineEnd();
    screen::consoleAttribute = lightCyan;
    screen::consoleWrite(noticeLine);
    screen::consoleWriteChar(platform::controlChar::lineFeed);
    screen::consoleWriteChar(platform::controlChar::carriageReturn);
    screen::consoleLineEnd();
    screen::consoleAttribute = lightGrey;
}

// Reads homeDirectory from --home, else PARVOLO, in the locale's bytes;
// gives why it cannot be the home they name, or the empty text. Cut, being
// longer than a text, it names no file of the home. Where the locale's
// bytes do not come back whole from the code page, as a byte that is no
// UTF-8 does not, it would name another directory.
std::string readHomeDirectory(const std::optional<std::string>& home) {
    const std::string_view from = home ? "--home" : "PARVOLO";
    const std::string bytes = home ? *home : platform::environmentBytes("PARVOLO").value_or("");
    const std::string given = platform::fromLocaleEncoding(bytes);
    homeDirectory = text::Text<>(given);
    if (!homeDirectory.empty() && text::rightPart(1, homeDirectory) != "\\") homeDirectory.append('\\');
    if (given.size() > text::maxTextLength) {
        return std::string(from) + " is longer than " + std::to_string(text::maxTextLength) + " characters";
    }
    if (platform::toLocaleEncoding(given) != bytes) {
        return std::string(from) + " is no UTF-8 name the code page keeps: " + bytes;
    }
    return {};
}

std::string homeFileProblem(std::string_view verb, const platform::FileError& error) {
    const std::string reason =
        error.fault == platform::FileFault::tooLong
            ? "longer than the " + std::to_string(text::maxTextLength) + " characters a name may have"
            : platform::reasonOf(error);
    return std::string(verb) + " " + error.path + ": " + reason;
}

bool hasOptionPrefix(const text::Text<>& parameter, std::uint8_t letter) {
    text::Text<> prefix = text::leftPart(2, text::upperCase(parameter));
    return prefix.length() == 2 && (prefix.at(1) == '/' || prefix.at(1) == '-') && prefix.at(2) == letter;
}

// The number after the option's first two characters, 0 when it does not
// read; whole, so that a number past a word is out of range rather than
// its low 16 bits (/M65539 is no March).
std::int64_t optionNumber(const text::Text<>& parameter) {
    const text::IntReading reading =
        text::readInteger(text::rightPart(static_cast<std::uint8_t>(parameter.length() - 2), parameter));
    return reading.ok ? reading.value : 0;
}

// Month and year options in one pass, so the first bad one from the left
// is the one reported.
ParameterChoice readCommandLine() {
    monthFilter = 0;
    std::uint16_t chosenYear = 0;
    for (int i = 1; i <= platform::paramCount(); ++i) {
        text::Text<> parameter(platform::paramStr(i));
        if (isMonthOption(parameter)) {
            monthFilter = monthOfOption(parameter);
            if (monthFilter == 0) stopWithTypedValue(noMonthMessage, parameter, platform::paramBytes(i), false);
        } else if (isYearOption(parameter)) {
            chosenYear = yearOfOption(parameter);
            if (chosenYear == 0) stopWithTypedValue(noYearMessage, parameter, platform::paramBytes(i), false);
        }
    }
    ParameterChoice choice = parameterChoiceOf(
        platform::paramCount() == 0 ? text::Text<>{} : text::Text<>(platform::paramStr(1)), chosenYear);
    if (!choice.nodeText.empty()) choice.nodeBytes = platform::paramBytes(1);
    return choice;
}

// A stop's message on the console, after a bell when withBell.
void showStopMessage(const text::Text<>& message, bool withBell) {
    if (withBell) screen::consoleWriteChar(platform::controlChar::bell);
    screen::consoleWrite(message.view());
    screen::consoleLineEnd();
    screen::normalCursor();
}

// The stop for a file of the home: message with its bell on the screen;
// problem on standard error, once the terminal is back where the screen
// was shown.
[[noreturn]] void stopWithHomeProblem(const text::Text<>& message, const std::string& problem) {
    if (!platform::screenShown()) {
        platform::writeDiagnostic(problem);
        platform::endProgram(platform::failureExitCode);
    }
    platform::writeLocaleDiagnosticAtEnd(problem);
    showStopMessage(message, true);
    platform::endProgram(platform::failureExitCode);
}

// The stop for a home that holds fileName in more than one case
// (entries, as found in the directory whose Linux path is home): the
// lookup would take one of them without a word.
[[noreturn]] void stopOnAmbiguousName(std::string_view fileName, const std::string& home,
                                      std::vector<std::string> entries) {
    const std::string directory = home.empty() ? "./" : home.back() == '/' ? home : home + "/";
    std::sort(entries.begin(), entries.end());
    std::string listed;
    for (const std::string& entry : entries) {
        if (!listed.empty()) listed += ", ";
        listed += directory;
        listed += entry;
    }
    const std::string problem =
        "more than one " + text::upperCase(text::Text<>(fileName)).str() + " in the home: " + listed;
    stopWithHomeProblem(text::Text<>(platform::fromLocaleEncoding(problem)), problem);
}

}  // namespace

ParameterChoice parameterChoiceOf(const text::Text<>& firstParameter, std::uint16_t year) {
    const bool names = !isMonthOption(firstParameter) && !isYearOption(firstParameter);
    const text::Text<> nodeText = names ? firstParameter : text::Text<>{};
    return {firstParameter, nodeText, year, platform::toLocaleEncoding(nodeText.view())};
}

bool isMonthOption(const text::Text<>& parameter) { return hasOptionPrefix(parameter, 'M'); }

std::uint16_t monthOfOption(const text::Text<>& parameter) {
    const std::int64_t month = optionNumber(parameter);
    return month < 1 || month > 12 ? 0 : static_cast<std::uint16_t>(month);
}

bool isYearOption(const text::Text<>& parameter) { return hasOptionPrefix(parameter, 'Y'); }

std::uint16_t yearOfOption(const text::Text<>& parameter) {
    const std::int64_t year = optionNumber(parameter);
    return year < 1 || year > 9999 ? 0 : static_cast<std::uint16_t>(year);
}

void expectInputsOfHome(const std::optional<std::string>& home) {
    auto expectIn = [](std::string_view directory) {
        platform::expectInput(directory, billingHistoryName, billingHistoryWhat);
        platform::expectInput(directory, setupFileName, setupFileWhat);
    };
    platform::forgetExpectedInputs();
    const std::string bytes = home ? *home : platform::environmentBytes("PARVOLO").value_or("");
    expectIn(bytes);
    std::string given = platform::fromLocaleEncoding(bytes);
    if (!given.empty() && given.back() != '\\') given += '\\';
    const std::string mapped = platform::mapDosName(given);
    if (mapped != bytes) expectIn(mapped);
}

platform::KeptFile keptFileOf(const platform::DosFile& file, std::string what) {
    const std::size_t slash = file.path.rfind('/');
    return {file.identity, slash == std::string::npos ? file.path : file.path.substr(slash + 1), std::move(what)};
}

NodeAddress SetupRecord::ownAddress() const { return nodeAddressFromBytes(bytes.data() + 2); }

void stopWithMessage(const text::Text<>& message, bool withBell) {
    // A run without the screen has no console: its reader sees the
    // message on standard error only.
    if (!platform::screenShown()) {
        platform::writeDiagnostic(platform::toLocaleEncoding(message.view()));
        platform::endProgram(platform::failureExitCode);
    }
    showStopMessage(message, withBell);
    platform::stopProgram(message.view());
}

void stopWithTypedValue(std::string_view words, const text::Text<>& typed, std::string_view typedBytes, bool withBell) {
    const text::Text<> message = text::Text<>(words) + typed;
    // Kept to the length the message keeps on the screen.
    const std::string diagnostic = (std::string(words) + std::string(typedBytes)).substr(0, text::maxTextLength);
    if (!platform::screenShown()) {
        platform::writeDiagnostic(diagnostic);
        platform::endProgram(platform::failureExitCode);
    }
    showStopMessage(message, withBell);
    platform::stopProgramSaying(diagnostic);
}

void stopOnHomeFile(const text::Text<>& message, std::string_view verb, const platform::FileError& error) {
    stopWithHomeProblem(message, homeFileProblem(verb, error));
}

// A home directory that was cut, or had no room for its "\", fills the
// whole text, so the length alone tells whether the name is whole.
platform::FileResult openHomeFile(platform::DosFile& file, std::string_view fileName) {
    if (homeDirectory.length() + fileName.size() > text::maxTextLength) {
        std::string path = homeDirectory.str() + std::string(fileName);
        for (char& c : path) {
            if (c == '\\') c = '/';
        }
        return {platform::FileError{
            platform::FileStep::opening, platform::toLocaleEncoding(path), platform::FileFault::tooLong, 0, {}}};
    }
    // The home is mapped, and its directory read, once for the look for
    // other cases and the opening: the one entry found is the one the
    // lookup of the whole name would take.
    const std::string home = platform::mapDosName(homeDirectory.view());
    const std::string name = platform::toLocaleEncoding(fileName);
    std::vector<std::string> entries = platform::caseBlindEntries(home, name);
    if (entries.size() > 1) stopOnAmbiguousName(fileName, home, std::move(entries));
    const std::string inHome = home.empty() || home.back() == '/' ? home : home + "/";
    return platform::openPathForReading(file, inHome + (entries.empty() ? name : entries.front()));
}

void readSetupFile() {
    text::Text<> name = homeDirectory + setupFileName;
    platform::DosFile file;
    if (const platform::FileResult opened = openHomeFile(file, setupFileName); !opened) {
        stopOnHomeFile("Cannot open " + name, "Cannot open", *opened.error);
    }
    setupRecord.file = keptFileOf(file, std::string(setupFileWhat));
    if (const platform::FileResult read =
            platform::readExactly(file, setupRecord.bytes.data(), setupRecord.bytes.size());
        !read) {
        platform::closeFile(file);
        stopOnHomeFile("Cannot read " + name, "Cannot read", *read.error);
    }
    platform::closeFile(file);
}

std::string parameterProblem(bool nodeOptionGiven) {
    const bool utf8 = platform::localeIsUtf8(platform::currentEnvironment());
    for (int i = 2; i <= platform::paramCount(); ++i) {
        const text::Text<> parameter(platform::paramStr(i));
        if (!isMonthOption(parameter) && !isYearOption(parameter)) {
            return "unexpected parameter " + text::shownValue(platform::paramBytes(i), utf8) +
                   ": the node address comes first";
        }
    }
    if (nodeOptionGiven && platform::paramCount() >= 1) {
        const text::Text<> first(platform::paramStr(1));
        if (!isMonthOption(first) && !isYearOption(first)) {
            return "the node address " + text::shownValue(platform::paramBytes(1), utf8) +
                   " and --node go one at a time";
        }
    }
    return {};
}

ParameterChoice startUp(const std::optional<std::string>& home) {
    screen::hideCursor();
    screen::consoleAttribute = lightGrey;
    screen::clearConsole();
    writeBanner();
    return readStartUpInputs(home);
}

ParameterChoice readStartUpInputs(const std::optional<std::string>& home) {
    // The setup file, the first opened, cannot be opened in a home that
    // is not the one named, and the stop names where the home came from.
    if (const std::string problem = readHomeDirectory(home); !problem.empty()) {
        stopWithHomeProblem("Cannot open " + homeDirectory + setupFileName, problem);
    }
    readSetupFile();
    return readCommandLine();
}

}  // namespace app
