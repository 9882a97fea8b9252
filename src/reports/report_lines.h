// The report's lines as the viewer lists them and F1 exports them: one
// line a listed record, then a rule and the total.
#pragma once

#include <cstddef>
#include <cstdint>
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
// The same as a value, for a single line.
text::Text<> reportLine(const BillingRecord& record, std::uint16_t entryNumber);
// The two lines that close the report. The total line shows the exact
// total with one decimal; one too long for the line it is kept to is the
// error stop for an overflow, never a cut number.
text::Text<> ruleLine();
text::Text<> totalLine(const text::Cents& total);

}  // namespace app
