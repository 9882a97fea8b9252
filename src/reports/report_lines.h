// The report's lines as the viewer lists them and F1 exports them: one
// line a listed record, then a rule and the total.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "billing/billing_record.h"
#include "billing/node_address.h"
#include "text/bounded_text.h"
#include "text/exact_amount.h"
#include "text/number_text.h"

namespace app {

// A report line keeps its first 75 characters wherever it goes: in the
// viewer's list, in an export and on standard output.
inline constexpr std::size_t reportLineWidth = 75;
inline std::string_view keptPart(const text::Text<>& line) { return line.view().substr(0, reportLineWidth); }

inline constexpr std::size_t addressColumns = 18;

// What a pass over many records keeps for their lines: each address's
// columns, the text padded or cut to exactly addressColumns.
struct ReportLayout {
    AddressTexts addressColumns;
};

// Every character that a record's line can hold: digits, the signs and
// points of its numbers, the marks of its address and date, and spaces.
inline constexpr std::string_view recordLineCharacters = " -./0123456789:";

// The line of one record, numbered entryNumber, laid out in place in line.
void layOutReportLine(const BillingRecord& record, std::uint16_t entryNumber, ReportLayout& layout, text::Text<>& line);
// Where the date has the usual width (hasUsualWidth), the line is its
// fields in fixed columns: the entry number, the address columns, the
// date, the files and the amount, each apart from the next by a space or
// more, none holding a space. So every run of the line's other characters
// lies inside one field's text. Each field's text as the line keeps it,
// without the spaces around it:
using FieldText = text::Text<reportLineWidth>;
FieldText numberFieldText(std::uint16_t value);  // the entry number's, the files'
FieldText addressFieldText(const NodeAddress& address);
FieldText usualDateFieldText(const DateStamp& date);
FieldText usualAmountFieldText(const text::Real48& amount);  // cut where the line is
// What a field's text is made of, the most characters it has and the most
// digits in a row: a piece of a text that does not fit a field's shape is
// in none of its texts.
struct FieldShape {
    std::string_view characters;
    std::size_t longest = 0;
    std::size_t longestDigits = 0;
};
inline constexpr FieldShape numberFieldShape{"0123456789", 5, 5};
inline constexpr FieldShape addressFieldShape{"./0123456789:", addressColumns, 5};
inline constexpr std::size_t usualDateLength = 10;  // dd-mm-yyyy
inline constexpr FieldShape usualDateFieldShape{"-0123456789", usualDateLength, 4};
inline constexpr FieldShape amountFieldShape{"-.0123456789", reportLineWidth, reportLineWidth};
inline constexpr FieldShape usualAmountFieldShape{"-.0123456789", 7, 3};  // of a usual amount (below)
bool fitsShape(std::string_view piece, const FieldShape& shape);

// An amount below 1,000 as its line shows it: its cents and its sign
// ("-0.00" below half a cent; a zero has none). Nothing for another.
struct UsualAmount {
    std::uint32_t cents = 0;
    bool negative = false;
};
inline constexpr std::uint32_t usualAmountCents = 100000;  // the cents of 1,000
inline std::optional<UsualAmount> usualAmountOf(const text::Real48& amount) {
    const std::optional<std::uint64_t> cents = text::twoDecimalCents(amount);
    if (!cents || *cents >= usualAmountCents) return std::nullopt;
    return UsualAmount{static_cast<std::uint32_t>(*cents), amount.bytes[0] != 0 && (amount.bytes[5] & 0x80u) != 0};
}
// Below 512, an exponent byte below 138, an amount is usual: told from one
// byte, for a pass over millions of amounts.
inline bool isUsualAtOnce(const text::Real48& amount) { return amount.bytes[0] < 138; }
// Usual amounts of the same kind, a number below usualAmountKinds, have the
// same text.
inline constexpr std::uint32_t usualAmountKinds = 2 * usualAmountCents;
inline std::uint32_t usualAmountKind(const UsualAmount& amount) {
    return amount.cents + (amount.negative ? usualAmountCents : 0);
}
// The same as a value, for a single line.
text::Text<> reportLine(const BillingRecord& record, std::uint16_t entryNumber);
// The two lines that close the report. The total line shows the exact
// total with one decimal; one too long for the line it is kept to is the
// error stop for an overflow, never a cut number.
text::Text<> ruleLine();
text::Text<> totalLine(const text::Cents& total);

}  // namespace app
