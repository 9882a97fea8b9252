#include "app/billing_report.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/command_options.h"
#include "app/startup.h"
#include "lists/line_store.h"
#include "platform/dos_files.h"
#include "platform/little_endian.h"
#include "text/string_helpers.h"

namespace app {
namespace {

constexpr std::size_t blockSize = billingRecordSize * recordsPerBlock;  // 1400 bytes

// A record: the node's address, the date as six words from the year down
// to the second, the number of files, and the amount as a 6-byte real.
namespace recordOffset {
constexpr std::size_t address = 0;
constexpr std::size_t year = 8;
constexpr std::size_t month = 10;
constexpr std::size_t day = 12;
constexpr std::size_t hour = 14;
constexpr std::size_t minute = 16;
constexpr std::size_t second = 18;
constexpr std::size_t files = 20;
constexpr std::size_t amount = 22;
static_assert(amount + sizeof(text::Real48::bytes) == billingRecordSize);
}  // namespace recordOffset

using platform::wordAt;

// Report lines are made a million times over, so a line is laid out in
// place in its text, column by column, without intermediate texts. Up to
// the amount a line has at most 53 characters, so only the amount can reach
// the end of the text.
constexpr std::size_t addressColumns = 18;

char* putSpaces(char* at, std::size_t count) {
    std::memset(at, ' ', count);
    return at + count;
}

// The decimal digits of a word, with leading zeros up to minimumDigits.
char* putNumber(char* at, std::uint16_t value, std::size_t minimumDigits) {
    char digits[5];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value = static_cast<std::uint16_t>(value / 10);
    } while (value != 0);
    while (count < minimumDigits) digits[count++] = '0';
    while (count > 0) *at++ = digits[--count];
    return at;
}

// Left-aligned in a column of at least five; a word has at most five
// digits, so it is never cut.
char* putNumberColumn(char* at, std::uint16_t value, std::size_t width) {
    char* end = putNumber(at, value, 1);
    const auto used = static_cast<std::size_t>(end - at);
    return used < width ? putSpaces(end, width - used) : end;
}

// A history names a few dozen nodes over and over; their columns (the
// text padded or cut to exactly 18) are kept by address so that each is
// formatted about once.
struct AddressTexts {
    static constexpr std::size_t slots = 256;
    NodeAddress addresses[slots];
    char columns[slots][addressColumns];
    bool filled[slots] = {};
};

bool sameAddress(const NodeAddress& a, const NodeAddress& b) {
    return a.zone == b.zone && a.net == b.net && a.node == b.node && a.point == b.point;
}

AddressTexts knownAddresses;

// Two addresses that hash alike would otherwise push each other out and be
// formatted anew on every line: a few neighbouring slots are tried before
// the first one is taken over.
const char* addressColumnsOf(const NodeAddress& address) {
    constexpr std::size_t probes = 8;
    AddressTexts& known = knownAddresses;
    const std::size_t home =
        (address.node * 31u + address.point * 7u + address.net * 131u + address.zone) % AddressTexts::slots;
    std::size_t slot = home;
    for (std::size_t i = 0; i < probes; ++i) {
        const std::size_t probed = (home + i) % AddressTexts::slots;
        if (!known.filled[probed]) {
            slot = probed;
            break;
        }
        if (sameAddress(known.addresses[probed], address)) return known.columns[probed];
    }
    const text::Text<20> formatted = formatNodeAddress(address);
    const std::size_t used = formatted.length() < addressColumns ? formatted.length() : addressColumns;
    std::memcpy(known.columns[slot], formatted.data(), used);
    std::memset(known.columns[slot] + used, ' ', addressColumns - used);
    known.addresses[slot] = address;
    known.filled[slot] = true;
    return known.columns[slot];
}

// The node whose entries are listed, or none. Stops on an address that
// does not read.
std::optional<NodeAddress> nodeFilterFor(const text::Text<>& nodeText, platform::DosFile& file) {
    if (nodeText.empty() || isMonthOption(nodeText) || isYearOption(nodeText)) return std::nullopt;
    ParsedAddress parsed = parseNodeAddress(nodeText, setupRecord.ownAddress());
    if (!parsed.ok) {
        platform::closeFile(file);
        stopWithMessage("Incorrect nodenumber: " + nodeText, true);
    }
    return parsed.address;
}

}  // namespace

void layOutReportLine(const BillingRecord& record, std::uint16_t entryNumber, text::Text<>& line) {
    char* const start = line.data();
    char* at = start;
    *at++ = ' ';
    at = putNumberColumn(at, entryNumber, 5);
    at = putSpaces(at, 2);
    std::memcpy(at, addressColumnsOf(record.address), addressColumns);
    at += addressColumns;
    at = putSpaces(at, 2);
    // dd-mm-yyyy: day and month with two digits, the year with all of its
    // digits but at least two.
    at = putNumber(at, record.date.day, 2);
    *at++ = '-';
    at = putNumber(at, record.date.month, 2);
    *at++ = '-';
    at = putNumber(at, record.date.year, 2);
    at = putSpaces(at, 6);
    at = putNumberColumn(at, record.files, 5);
    at = putSpaces(at, 3);
    // The amount right-aligned in at least nine columns, never cut but by
    // the end of the text.
    const text::Text<> amount = text::realToText(record.amount, 2);
    if (amount.length() < 9) at = putSpaces(at, 9 - amount.length());
    const std::size_t room = line.capacity - static_cast<std::size_t>(at - start);
    const std::size_t taken = amount.length() < room ? amount.length() : room;
    std::memcpy(at, amount.data(), taken);
    line.setLength(static_cast<std::size_t>(at + taken - start));
}

BillingRecord billingRecordFromBytes(const std::uint8_t* bytes28) {
    BillingRecord record;
    record.address = nodeAddressFromBytes(bytes28 + recordOffset::address);
    record.date.year = wordAt(bytes28 + recordOffset::year);
    record.date.month = wordAt(bytes28 + recordOffset::month);
    record.date.day = wordAt(bytes28 + recordOffset::day);
    record.date.hour = wordAt(bytes28 + recordOffset::hour);
    record.date.minute = wordAt(bytes28 + recordOffset::minute);
    record.date.second = wordAt(bytes28 + recordOffset::second);
    record.files = wordAt(bytes28 + recordOffset::files);
    record.amount = text::real48FromBytes(bytes28 + recordOffset::amount);
    return record;
}

text::Text<> reportLine(const BillingRecord& record, std::uint16_t entryNumber) {
    text::Text<> line;
    layOutReportLine(record, entryNumber, line);
    return line;
}

text::Text<> ruleLine() { return text::repeatChar(53, ' ') + "--------"; }

text::Text<> totalLine(const text::Real48& total) {
    return text::repeatChar(51, ' ') + text::padLeft(text::realToText(total, 1), 9);
}

BillingHistory openBillingHistory(const text::Text<>& nodeText) {
    BillingHistory history;
    // Opened before the address is looked at: a missing file is reported
    // even when the address is bad as well.
    if (!openHomeFile(history.file, "billhis.pv")) {
        stopWithMessage("Cannot find " + homeDirectory + "BILLHIS.PV", true);
    }
    history.nodeFilter = nodeFilterFor(nodeText, history.file);
    return history;
}

text::Real48 readListedRecords(BillingHistory& history, ListedRecordHook listed) {
    std::uint16_t entryNumber = 0;
    text::Real48 reportTotal{};
    const std::optional<NodeAddress>& nodeFilter = history.nodeFilter;
    const std::uint64_t firstDay = commandOptions.from ? dayKey(*commandOptions.from) : 0;
    const std::uint64_t lastDay = commandOptions.to ? dayKey(*commandOptions.to) : UINT64_MAX;

    // Whole records are taken from each block; the bytes of a record split
    // by a short read wait at the front of the buffer for the rest of it.
    // The bytes of a last, incomplete record are ignored.
    std::array<std::uint8_t, blockSize> block;
    std::size_t carried = 0;
    for (;;) {
        std::size_t got = platform::readBlock(history.file, block.data() + carried, blockSize - carried);
        if (got == 0) break;
        std::size_t filled = carried + got;
        std::size_t whole = filled - filled % billingRecordSize;
        for (std::size_t offset = 0; offset < whole; offset += billingRecordSize) {
            ++entryNumber;  // every record counts, listed or not; wraps at 65536
            const BillingRecord record = billingRecordFromBytes(block.data() + offset);
            if (monthFilter != 0 && record.date.month != monthFilter) continue;
            if (yearFilter != 0 && record.date.year != yearFilter) continue;
            if (nodeFilter && !blocksEqual(&*nodeFilter, &record.address, sizeof(NodeAddress))) continue;
            // The day alone: the time is not looked at.
            const std::uint64_t day = dayKey(record.date.year, record.date.month, record.date.day);
            if (day < firstDay || day > lastDay) continue;
            listed(record, entryNumber);
            reportTotal = text::addReal48(reportTotal, record.amount);
        }
        carried = filled - whole;
        if (carried != 0) std::memmove(block.data(), block.data() + whole, carried);
    }
    platform::closeFile(history.file);
    return reportTotal;
}

void buildBillingReport(const text::Text<>& nodeText) {
    BillingHistory history = openBillingHistory(nodeText);
    lists::initLineStore();
    const text::Real48 total = readListedRecords(history, [](const BillingRecord& record, std::uint16_t entryNumber) {
        static text::Text<> line;  // made once: a fresh text a line would cost more than its layout
        layOutReportLine(record, entryNumber, line);
        lists::appendLine(line);
    });
    lists::appendLine(ruleLine());
    lists::appendLine(totalLine(total));
}

}  // namespace app
