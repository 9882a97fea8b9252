// The first stage of the run: banner, home directory, setup file and
// command line; and stopWithMessage, the one way a run stops on bad input
// or a missing file.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "billing/node_address.h"
#include "platform/dos_files.h"
#include "platform/standard_output.h"
#include "text/bounded_text.h"
#include "version.h"

namespace app {

inline constexpr std::size_t setupRecordSize = 13800;

struct SetupRecord {
    std::array<std::uint8_t, setupRecordSize> bytes{};
    platform::KeptFile file;         // the setup file as it was opened, which the run never writes
    NodeAddress ownAddress() const;  // bytes 2 to 9
};

// The home's two inputs: the names the run opens them by (found in any
// case) and what a refusal calls them.
inline constexpr std::string_view billingHistoryName = "billhis.pv";
inline constexpr std::string_view billingHistoryWhat = "the billing history";
inline constexpr std::string_view setupFileName = "SETUP.PV";
inline constexpr std::string_view setupFileWhat = "the setup file";

// Where the inputs would be found, in the home that home (--home), else
// PARVOLO, else the current directory names, by an end that comes before
// they are open (expectInput): as the home's bytes came, which needs no
// memory, and as start-up maps the home where that names another
// directory.
void expectInputsOfHome(const std::optional<std::string>& home);

// A file of the home as it was opened, kept from every creation as what it is.
platform::KeptFile keptFileOf(const platform::DosFile& file, std::string what);

extern const std::string_view noticeLine;

extern text::Text<> homeDirectory;
extern std::uint16_t monthFilter;
extern SetupRecord setupRecord;

// What the parameters choose besides monthFilter, read once by the
// command line's stage.
struct ParameterChoice {
    text::Text<> firstParameter;  // as typed, or empty when there is none
    text::Text<> nodeText;        // the first parameter, unless it is a month or year option
    std::uint16_t year = 0;       // 0 = every year
    std::string nodeBytes;        // nodeText as it came, in the locale's bytes, for messages
};
ParameterChoice parameterChoiceOf(const text::Text<>& firstParameter, std::uint16_t year);

// home: the --home directory, which wins over PARVOLO; in the locale's
// encoding, as the environment gives PARVOLO.
ParameterChoice startUp(const std::optional<std::string>& home);
// The stages after the banner: home directory, setup file, command line;
// the start of a report written without the screen.
ParameterChoice readStartUpInputs(const std::optional<std::string>& home);
// Why the parameters cannot be honoured, or the empty text: one after the
// first that is neither a month nor a year option, or a node address
// beside --node. Asked before anything is read or shown.
std::string parameterProblem(bool nodeOptionGiven);
// A parameter /Mn or -Mn, in either case.
bool isMonthOption(const text::Text<>& parameter);
// Its month, 1 to 12, or 0 when it names none: the stop noMonthMessage
// and the parameter.
std::uint16_t monthOfOption(const text::Text<>& parameter);
inline constexpr std::string_view noMonthMessage = "No valid month specified: ";
// A parameter /Yn or -Yn, in either case.
bool isYearOption(const text::Text<>& parameter);
// Its year, 1 to 9999 as stored, or 0 when it names none: the stop
// noYearMessage and the parameter.
std::uint16_t yearOfOption(const text::Text<>& parameter);
inline constexpr std::string_view noYearMessage = "No valid year specified: ";
// Opens homeDirectory + fileName for reading. A name that does not fit
// whole in a text is not opened: cut, it would name some other file. A
// home that holds the name in more than one case is a stop that names
// them all: the lookup would take one of them without a word.
platform::FileResult openHomeFile(platform::DosFile& file, std::string_view fileName);
void readSetupFile();
// The message on the console, after a bell when withBell, then the stop;
// a run without the screen writes it on standard error only.
[[noreturn]] void stopWithMessage(const text::Text<>& message, bool withBell);
// The same for a message that ends with what was typed: on the screen
// message (the code page's), on standard error words + typed as it came,
// in the locale's bytes, so that none of them is taken for another.
[[noreturn]] void stopWithTypedValue(std::string_view words, const text::Text<>& typed, std::string_view typedBytes,
                                     bool withBell);
// The stop for a file of the home that failed: message with its bell on
// the screen; on standard error (once the terminal is back, where the
// screen was shown), what was tried (verb), the path as the system was
// given it and why.
[[noreturn]] void stopOnHomeFile(const text::Text<>& message, std::string_view verb, const platform::FileError& error);

}  // namespace app
