#include "app/report_lines.h"

#include <cstring>

#include "platform/decimal_digits.h"
#include "text/string_helpers.h"

namespace app {
namespace {

// Report lines are made a million times over, so a line is laid out in
// place in its text, column by column, without intermediate texts. Up to
// the amount a line has at most 53 characters, so only the amount can reach
// the end of the text.

char* putSpaces(char* at, std::size_t count) {
    std::memset(at, ' ', count);
    return at + count;
}

using platform::putDecimal;

// Left-aligned in a column of at least five; a word has at most five
// digits, so it is never cut.
char* putNumberColumn(char* at, std::uint16_t value, std::size_t width) {
    char* end = putDecimal(at, value, 1);
    const auto used = static_cast<std::size_t>(end - at);
    return used < width ? putSpaces(end, width - used) : end;
}

// Two addresses that hash alike would otherwise push each other out and be
// formatted anew on every line: a few neighbouring slots are tried before
// the first one is taken over.
const char* addressColumnsOf(const NodeAddress& address, ReportLayout& known) {
    constexpr std::size_t probes = 8;
    const std::size_t home =
        (address.node * 31u + address.point * 7u + address.net * 131u + address.zone) % ReportLayout::slots;
    std::size_t slot = home;
    for (std::size_t i = 0; i < probes; ++i) {
        const std::size_t probed = (home + i) % ReportLayout::slots;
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

}  // namespace

std::string_view keptPart(const text::Text<>& line) { return line.view().substr(0, reportLineWidth); }

void layOutReportLine(const BillingRecord& record, std::uint16_t entryNumber, ReportLayout& layout,
                      text::Text<>& line) {
    char* const start = line.data();
    char* at = start;
    *at++ = ' ';
    at = putNumberColumn(at, entryNumber, 5);
    at = putSpaces(at, 2);
    std::memcpy(at, addressColumnsOf(record.address, layout), addressColumns);
    at += addressColumns;
    at = putSpaces(at, 2);
    // dd-mm-yyyy: day and month with two digits, the year with all of its
    // digits but at least two.
    at = putDecimal(at, record.date.day, 2);
    *at++ = '-';
    at = putDecimal(at, record.date.month, 2);
    *at++ = '-';
    at = putDecimal(at, record.date.year, 2);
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

text::Text<> reportLine(const BillingRecord& record, std::uint16_t entryNumber) {
    ReportLayout layout;
    text::Text<> line;
    layOutReportLine(record, entryNumber, layout, line);
    return line;
}

text::Text<> ruleLine() { return text::repeatChar(53, ' ') + "--------"; }

text::Text<> totalLine(const text::Real48& total) {
    return text::repeatChar(51, ' ') + text::padLeft(text::realToText(total, 1), 9);
}

}  // namespace app
