// The billing report over any billing history bytes, node text and month.
// Input: a flags byte, the month byte, the node text's length and text, the
// own address (8 bytes), then the file's bytes.
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "billing/billing_record.h"
#include "billing/node_address.h"
#include "billing/node_pattern.h"
#include "fuzz_check.h"
#include "fuzz_home.h"
#include "lists/line_store.h"
#include "platform/process.h"
#include "run/startup.h"
#include "run/viewer_run.h"
#include "screen/console.h"
#include "screen/screen.h"
#include "support/exact_decimal.h"
#include "text/number_text.h"
#include "viewer/billing_report.h"

using fuzz::check;

namespace {

// Low byte first, whatever the machine: 0x34, 0x12 gives 0x1234.
std::uint16_t wordAt(const std::uint8_t* bytes) { return static_cast<std::uint16_t>(bytes[0] | bytes[1] << 8); }

// Also cuts a text longer than the width, because resize works both ways. padLeft and zeroPadded
// leave a longer text whole.
std::string padRight(std::string s, std::size_t width) {
    s.resize(width, ' ');
    return s;
}
std::string padLeft(const std::string& s, std::size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}
std::string zeroPadded(std::uint16_t value, std::size_t digits) {
    std::string s = std::to_string(value);
    return s.size() >= digits ? s : std::string(digits - s.size(), '0') + s;
}

// The line of a record, laid out column by column as the report shows it.
std::string expectedLine(const std::uint8_t* record, std::uint16_t entryNumber) {
    const app::NodeAddress address = app::nodeAddressFromBytes(record);
    const std::string date = zeroPadded(wordAt(record + 12), 2) + "-" + zeroPadded(wordAt(record + 10), 2) + "-" +
                             zeroPadded(wordAt(record + 8), 2);
    const std::string amount(text::realToText(text::real48FromBytes(record + 22), 2).view());
    return " " + padRight(std::to_string(entryNumber), 5) + "  " +
           padRight(std::string(app::formatNodeAddress(address).view()), 18) + "  " + date + "      " +
           padRight(std::to_string(wordAt(record + 20)), 5) + "   " + padLeft(amount, 9);
}

// A month or year option in first place means no node.
bool isPeriodOption(std::string_view s) {
    // Setting bit 0x20 folds the letter to lower case, so "/M3" and "-y" both count. A lone "/" is
    // too short to be an option and goes on to be read as an address.
    return s.size() >= 2 && (s[0] == '/' || s[0] == '-') && ((s[1] | 0x20) == 'm' || (s[1] | 0x20) == 'y');
}

// What a run must end with, worked out from the input alone.
struct Expected {
    bool stops = false;      // the viewer's own stop, exit 0
    bool overflows = false;  // a total too long for its line, exit 205
    std::vector<std::string> lines;
};

Expected expectedReport(bool fileThere, std::string_view nodeText, const app::NodeAddress& own, std::uint16_t month,
                        std::string_view history) {
    Expected e;
    if (!fileThere) {
        e.stops = true;
        return e;
    }
    bool filtered = false;
    app::NodeAddress filter;
    // The first parameter may also be a pattern with a "*", whose reading
    // and matching have tests of their own.
    std::optional<app::NodePattern> pattern;
    if (!nodeText.empty() && !isPeriodOption(nodeText)) {
        const app::ParsedAddress parsed = app::parseNodeAddress(text::Text<>(nodeText), own);
        if (parsed.ok) {
            filtered = true;
            filter = parsed.address;
        } else if (const app::PatternReading reading = app::readNodePattern(nodeText, own);
                   nodeText.find('*') != std::string_view::npos && reading.ok) {
            pattern = reading.pattern;
        } else {
            e.stops = true;
            return e;
        }
    }
    testing_support::DecimalInteger total;
    std::uint16_t entry = 0;
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(history.data());
    for (std::size_t at = 0; at + app::billingRecordSize <= history.size(); at += app::billingRecordSize) {
        const std::uint8_t* record = bytes + at;
        ++entry;
        if (month != 0 && wordAt(record + 10) != month) continue;
        const app::NodeAddress address = app::nodeAddressFromBytes(record);
        if (filtered && !(address.zone == filter.zone && address.net == filter.net && address.node == filter.node &&
                          address.point == filter.point))
            continue;
        if (pattern && !app::patternMatches(*pattern, address)) continue;
        e.lines.push_back(expectedLine(record, entry));
        total = testing_support::add(total, testing_support::referenceCents(text::real48FromBytes(record + 22)));
    }
    e.lines.push_back(std::string(53, ' ') + "--------");
    e.lines.push_back(std::string(51, ' ') + padLeft(testing_support::tenthsText(total), 9));
    e.overflows = e.lines.back().size() > 75;
    return e;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::startTestMode();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t flags = in.byte();
    const bool fileThere = (flags & 1) == 0;
    const bool upperCaseName = (flags & 2) != 0;  // the name is found without regard to case
    const bool memoryShort = (flags & 4) != 0;
    const std::uint16_t month = in.byte() % 13;
    const std::string_view nodeText = in.take(in.byte());
    std::uint8_t ownBytes[8];
    in.bytes(ownBytes, sizeof ownBytes);
    const std::size_t freeBlock = memoryShort ? std::size_t{in.byte()} * 4 : std::size_t{1} << 40;
    const std::string_view history = in.rest();

    const std::string workDirectory = fuzz::makeWorkDirectory();
    const std::string historyPath = workDirectory + (upperCaseName ? "/BILLHIS.PV" : "/billhis.pv");
    if (fileThere) fuzz::writeHistory(historyPath, history);

    platform::startTestMode();
    platform::setLargestFreeBlockForTesting(freeBlock);
    screen::initConsole();
    screen::initScreen();
    app::homeDirectory = text::Text<>(workDirectory + "\\");
    app::monthFilter = month;
    app::setupRecord = app::SetupRecord{};
    for (std::size_t i = 0; i < sizeof ownBytes; ++i) app::setupRecord.bytes[2 + i] = ownBytes[i];

    const Expected expected = expectedReport(fileThere, nodeText, app::setupRecord.ownAddress(), month, history);

    int exitCode = -1;
    try {
        app::buildBillingReport(app::parameterChoiceOf(text::Text<>(nodeText), 0), {});
    } catch (const platform::ProgramEnd& end) {
        exitCode = end.exitCode;
        if (fileThere) fuzz::closeLeftHistory(historyPath);
    }

    if (expected.stops) {
        check(exitCode == 1, "a missing file or a refused address stops with exit 1", nodeText);
    } else if (expected.overflows) {
        check(exitCode == 205, "an overflowing total ends with 205");
    } else {
        check(exitCode == -1, "the report is built without an end of the program", nodeText);
        const std::size_t stored = freeBlock > lists::minimumFreeBlock ? expected.lines.size() : 0;
        check(lists::lineCount() == stored, "one line a listed record, then the rule and the total");
        for (std::uint32_t i = 1; i <= lists::lineCount(); ++i) {
            const lists::LineText line = lists::getLine(i);
            check(line.length() <= 75, "lines of at most 75 characters", line.view());
            for (char c : line.view()) check(c >= 32 && c < 127, "report lines are printable", line.view());
            check(line.view() == std::string_view(expected.lines[i - 1]).substr(0, 75), "report line as laid out",
                  line.view());
        }
    }
    lists::freeLineStore();
    ::unlink(historyPath.c_str());
    ::rmdir(workDirectory.c_str());
    return 0;
}
