#include "reports/report_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>

#include "platform/decimal_digits.h"
#include "platform/process.h"
#include "reports/report_fields.h"
#include "text/string_helpers.h"

namespace app {
namespace {

// Report lines are made a million times over, so a line is laid out in
// place in its text, column by column, without intermediate texts. Up to
// the amount a line has at most 59 characters (a date of three 5-digit
// words), which leaves room for the longest amount.
static_assert(59 + 9 + text::maxRealLength <= text::Text<>::capacity, "a line holds its amount whole");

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

std::size_t makeAddressColumns(const NodeAddress& address, char* out) {
    static_assert(addressColumns <= AddressTexts::room);
    const text::Text<20> formatted = formatNodeAddress(address);
    const std::size_t used = formatted.length() < addressColumns ? formatted.length() : addressColumns;
    std::memcpy(out, formatted.data(), used);
    std::memset(out + used, ' ', addressColumns - used);
    return addressColumns;
}

const char* addressColumnsOf(const NodeAddress& address, ReportLayout& layout) {
    return keptAddressText(layout.addressColumns, address, &makeAddressColumns).data();
}

// Where the columns stand when the date has its usual width, two digits of
// day and month and four of the year: then every column but the amount's
// has its place, and the line is spaces with the fields written into them.
namespace usualPlace {
constexpr std::size_t entry = 1;
constexpr std::size_t address = 8;
constexpr std::size_t date = 28;
constexpr std::size_t files = 44;
constexpr std::size_t amount = 52;
}  // namespace usualPlace

// A number left-aligned over spaces already there. Below 100, as the files
// of a record usually are, without a branch on the count of its digits:
// one digit is the pair's second with a space after it. Inline in the
// line, which puts two a record, though the field's text calls it too.
[[gnu::always_inline]] inline void putOverSpaces(char* at, std::uint16_t value) {
    if (value >= 100) {
        putDecimal(at, value);
        return;
    }
    const char* pair = platform::digitPairs + 2 * value;
    const bool oneDigit = value < 10;
    at[0] = oneDigit ? pair[1] : pair[0];
    at[1] = oneDigit ? ' ' : pair[1];
}

// The usual amount, below 1,000 with its sign, in the nine places from at:
// the first always a space, the other eight put together in a register, the
// first character in the low byte, and stored at once, the whole digits over
// spaces without a branch on their count. One store, not eight, lets the
// copy of the line that follows read the amount's bytes at once.
// False, with nothing written, for any other amount.
bool putUsualAmount(char* at, const text::Real48& amount) {
    if constexpr (std::endian::native != std::endian::little) return false;
    const std::optional<UsualAmount> usual = usualAmountOf(amount);
    if (!usual) return false;
    const std::uint64_t cents = usual->cents;
    auto pair = [](std::uint64_t value) {
        std::uint16_t digits = 0;
        std::memcpy(&digits, platform::digitPairs + 2 * value, 2);
        return std::uint64_t{digits};
    };
    const std::uint64_t whole = cents / 100;
    const std::uint64_t digits =
        ('0' + whole / 100) << 16 | pair(whole % 100) << 24 | std::uint64_t{'.'} << 40 | pair(cents % 100) << 48;
    // Bytes 4 to 7 always digits and the point, 3 from ten up, 2 from a hundred.
    const std::uint64_t kept = 0xFFFFFFFF00000000u | (whole >= 10 ? 0xFF000000u : 0) | (whole >= 100 ? 0xFF0000u : 0);
    std::uint64_t eight = (digits & kept) | (0x2020202020202020u & ~kept);
    if (usual->negative) {
        const int signPlace = 8 * (3 - (whole >= 10 ? 1 : 0) - (whole >= 100 ? 1 : 0));
        eight = (eight & ~(std::uint64_t{0xFF} << signPlace)) | std::uint64_t{'-'} << signPlace;
    }
    at[0] = ' ';
    std::memcpy(at + 1, &eight, 8);
    return true;
}

// The amount right-aligned in at least nine columns, never cut.
char* putAmountColumn(char* at, const text::Real48& amount) {
    if (putUsualAmount(at, amount)) return at + 9;
    return text::putTwoDecimalsColumn(at, amount, 9);
}

// dd-mm-yyyy, for a date of the usual width.
void putUsualDate(char* at, const DateStamp& date) {
    platform::putTwoDigits(at, date.day);
    at[2] = '-';
    platform::putTwoDigits(at + 3, date.month);
    at[5] = '-';
    platform::putTwoDigits(at + 6, date.year / 100u);
    platform::putTwoDigits(at + 8, date.year % 100u);
}

// What a column holds from `begin` to `end`, without the spaces around it.
FieldText fieldTextOf(const char* begin, const char* end) {
    while (begin < end && *begin == ' ') ++begin;
    while (end > begin && end[-1] == ' ') --end;
    return FieldText(std::string_view(begin, static_cast<std::size_t>(end - begin)));
}

}  // namespace

bool fitsShape(std::string_view piece, const FieldShape& shape) {
    if (piece.size() > shape.longest || piece.find_first_not_of(shape.characters) != std::string_view::npos)
        return false;
    std::size_t digits = 0;
    for (const char c : piece) {
        digits = c >= '0' && c <= '9' ? digits + 1 : 0;
        if (digits > shape.longestDigits) return false;
    }
    return true;
}

FieldText numberFieldText(std::uint16_t value) {
    char column[8];
    std::memset(column, ' ', sizeof column);
    putOverSpaces(column, value);
    return fieldTextOf(column, column + sizeof column);
}

FieldText addressFieldText(const NodeAddress& address) {
    char columns[AddressTexts::room];
    return fieldTextOf(columns, columns + makeAddressColumns(address, columns));
}

FieldText usualDateFieldText(const DateStamp& date) {
    char columns[usualDateLength];
    putUsualDate(columns, date);
    return fieldTextOf(columns, columns + usualDateLength);
}

FieldText usualAmountFieldText(const text::Real48& amount) {
    char column[9 + text::maxRealLength];
    const char* const end = putAmountColumn(column, amount);
    const std::size_t kept = reportLineWidth - usualPlace::amount;
    return fieldTextOf(column, std::min<const char*>(end, column + kept));
}

void layOutReportLine(const BillingRecord& record, std::uint16_t entryNumber, ReportLayout& layout,
                      text::Text<>& line) {
    char* const start = line.data();
    char* at = start;
    const DateStamp& date = record.date;
    if (hasUsualWidth(date)) {
        std::memset(start, ' ', usualPlace::amount);
        putOverSpaces(start + usualPlace::entry, entryNumber);
        std::memcpy(start + usualPlace::address, addressColumnsOf(record.address, layout), addressColumns);
        putUsualDate(start + usualPlace::date, date);
        putOverSpaces(start + usualPlace::files, record.files);
        at = start + usualPlace::amount;
    } else {
        *at++ = ' ';
        at = putNumberColumn(at, entryNumber, 5);
        at = putSpaces(at, 2);
        std::memcpy(at, addressColumnsOf(record.address, layout), addressColumns);
        at += addressColumns;
        at = putSpaces(at, 2);
        // dd-mm-yyyy: day and month with two digits, the year with all of
        // its digits but at least two.
        at = putDecimal(at, date.day, 2);
        *at++ = '-';
        at = putDecimal(at, date.month, 2);
        *at++ = '-';
        at = putDecimal(at, date.year, 2);
        at = putSpaces(at, 6);
        at = putNumberColumn(at, record.files, 5);
        at = putSpaces(at, 3);
    }
    line.setLength(static_cast<std::size_t>(putAmountColumn(at, record.amount) - start));
}

text::Text<> reportLine(const BillingRecord& record, std::uint16_t entryNumber) {
    ReportLayout layout;
    text::Text<> line;
    layOutReportLine(record, entryNumber, layout, line);
    return line;
}

text::Text<> ruleLine() { return text::repeatChar(53, ' ') + "--------"; }

text::Text<> totalLine(const text::Cents& total) {
    const text::Text<> line = text::repeatChar(51, ' ') + text::padLeft(text::centsToTenthsText(total), 9);
    if (line.length() > reportLineWidth)
        platform::errorStop(platform::errorFloatingOverflow, "a total too long for the report's line");
    return line;
}

}  // namespace app
