#include "app/billing_report.h"

#include <array>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/startup.h"
#include "lists/line_store.h"
#include "platform/dos_files.h"
#include "text/string_helpers.h"

namespace app {
namespace {

constexpr std::size_t blockSize = billingRecordSize * recordsPerBlock;  // 1400 bytes

std::uint16_t wordAt(const std::uint8_t* bytes) {
    return static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8));
}

// The decimal digits of a word, with leading zeros up to minimumDigits.
// Report lines are made a million times over, so the fixed columns are laid
// out here directly rather than through padded intermediate texts.
void appendNumber(text::Text<>& line, std::uint16_t value, std::size_t minimumDigits) {
    char digits[5];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value = static_cast<std::uint16_t>(value / 10);
    } while (value != 0);
    while (count < minimumDigits) digits[count++] = '0';
    while (count > 0) line.append(digits[--count]);
}

void appendSpaces(text::Text<>& line, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) line.append(' ');
}

// A word left-aligned in a column of the given width (a word never has more
// than five digits, so it is never cut).
void appendNumberColumn(text::Text<>& line, std::uint16_t value, std::size_t width) {
    std::size_t start = line.length();
    appendNumber(line, value, 1);
    std::size_t used = line.length() - start;
    if (used < width) appendSpaces(line, width - used);
}

// Exactly width columns: the text padded with spaces, or cut.
void appendCutColumn(text::Text<>& line, std::string_view s, std::size_t width) {
    if (s.size() > width) s = s.substr(0, width);
    line.append(s);
    appendSpaces(line, width - s.size());
}

// Right-aligned in at least width columns, never cut.
void appendRightAligned(text::Text<>& line, std::string_view s, std::size_t width) {
    if (s.size() < width) appendSpaces(line, width - s.size());
    line.append(s);
}

bool isMonthOption(const text::Text<>& parameter) {
    text::Text<> start = text::leftPart(2, text::upperCase(parameter));
    return start == "/M" || start == "-M";
}

// The node whose entries are listed, or none. Stops on an address that
// does not read.
std::optional<NodeAddress> nodeFilterFor(const text::Text<>& nodeText, platform::DosFile& file) {
    if (nodeText.empty() || isMonthOption(nodeText)) return std::nullopt;
    ParsedAddress parsed = parseNodeAddress(nodeText, setupRecord.ownAddress());
    if (!parsed.ok) {
        platform::closeFile(file);
        stopWithMessage("Incorrect nodenumber: " + nodeText, true);
    }
    return parsed.address;
}

}  // namespace

BillingRecord billingRecordFromBytes(const std::uint8_t* bytes28) {
    BillingRecord record;
    record.address = nodeAddressFromBytes(bytes28);
    record.date.year = wordAt(bytes28 + 8);
    record.date.month = wordAt(bytes28 + 10);
    record.date.day = wordAt(bytes28 + 12);
    record.date.hour = wordAt(bytes28 + 14);
    record.date.minute = wordAt(bytes28 + 16);
    record.date.second = wordAt(bytes28 + 18);
    record.files = wordAt(bytes28 + 20);
    record.amount = text::real48FromBytes(bytes28 + 22);
    return record;
}

text::Text<> reportLine(const BillingRecord& record, std::uint16_t entryNumber) {
    text::Text<> line;
    line.append(' ');
    appendNumberColumn(line, entryNumber, 5);
    appendSpaces(line, 2);
    appendCutColumn(line, formatNodeAddress(record.address).view(), 18);
    appendSpaces(line, 2);
    // dd-mm-yyyy: day and month with two digits, the year with all of its
    // digits but at least two.
    appendNumber(line, record.date.day, 2);
    line.append('-');
    appendNumber(line, record.date.month, 2);
    line.append('-');
    appendNumber(line, record.date.year, 2);
    appendSpaces(line, 6);
    appendNumberColumn(line, record.files, 5);
    appendSpaces(line, 3);
    appendRightAligned(line, text::realToText(record.amount, 2).view(), 9);
    return line;
}

void buildBillingReport(const text::Text<>& nodeText) {
    std::uint16_t entryNumber = 0;
    text::Real48 reportTotal{};

    // Opened before the address is looked at: a missing file is reported
    // even when the address is bad as well.
    platform::DosFile file;
    if (!platform::openForReading(file, (homeDirectory + "billhis.pv").view())) {
        stopWithMessage("Cannot find " + homeDirectory + "BILLHIS.PV", true);
    }
    const std::optional<NodeAddress> nodeFilter = nodeFilterFor(nodeText, file);

    lists::initLineStore();

    // Whole records are taken from each block; the bytes of a record split
    // by a short read wait at the front of the buffer for the rest of it.
    // The bytes of a last, incomplete record are ignored.
    std::array<std::uint8_t, blockSize> block;
    std::size_t carried = 0;
    for (;;) {
        std::size_t got = platform::readBlock(file, block.data() + carried, blockSize - carried);
        if (got == 0) break;
        std::size_t filled = carried + got;
        std::size_t whole = filled - filled % billingRecordSize;
        for (std::size_t offset = 0; offset < whole; offset += billingRecordSize) {
            ++entryNumber;  // every record counts, listed or not; wraps at 65536
            const std::uint8_t* bytes = block.data() + offset;
            if (monthFilter != 0 && wordAt(bytes + 10) != monthFilter) continue;
            const BillingRecord record = billingRecordFromBytes(bytes);
            if (nodeFilter && !blocksEqual(&*nodeFilter, &record.address, sizeof(NodeAddress))) continue;
            lists::appendLine(reportLine(record, entryNumber));
            reportTotal = text::addReal48(reportTotal, record.amount);
        }
        carried = filled - whole;
        if (carried != 0) std::memmove(block.data(), block.data() + whole, carried);
    }

    lists::appendLine(text::repeatChar(53, ' ') + "--------");
    lists::appendLine(text::repeatChar(51, ' ') + text::padLeft(text::realToText(reportTotal, 1), 9));

    platform::closeFile(file);
}

}  // namespace app
