// The billing history file BILLHIS.PV and the report lines made of it.
#pragma once

#include <cstdint>
#include <optional>

#include "app/node_address.h"
#include "platform/dos_files.h"
#include "text/bounded_text.h"
#include "text/number_text.h"

namespace app {

inline constexpr std::size_t billingRecordSize = 28;
inline constexpr std::size_t recordsPerBlock = 50;

struct DateStamp {
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint16_t day = 0;
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
};

struct BillingRecord {
    NodeAddress address;
    DateStamp date;
    std::uint16_t files = 0;
    text::Real48 amount;
};

BillingRecord billingRecordFromBytes(const std::uint8_t* bytes28);

// The report line of one record, numbered entryNumber: the one layout of
// the screen, the export and the reports written without the screen.
text::Text<> reportLine(const BillingRecord& record, std::uint16_t entryNumber);
// The same, laid out in place in line, for a loop over many records.
void layOutReportLine(const BillingRecord& record, std::uint16_t entryNumber, text::Text<>& line);
// The two lines that close the report.
text::Text<> ruleLine();
text::Text<> totalLine(const text::Real48& total);

// The history opened and the node filter read; it stops the program on a
// missing file or a refused address, before anything is written anywhere.
struct BillingHistory {
    platform::DosFile file;
    std::optional<NodeAddress> nodeFilter;
};
BillingHistory openBillingHistory(const text::Text<>& nodeText);

// Called for each record that passes the node, month, year and date
// filters, in file order, with its entry number.
using ListedRecordHook = void (*)(const BillingRecord& record, std::uint16_t entryNumber);

// Reads the history once from start to end, hands every listed record to
// listed and closes the file; gives back the sum of the listed amounts,
// added in file order.
text::Real48 readListedRecords(BillingHistory& history, ListedRecordHook listed);

// The viewer's report: the listed lines, the rule and the total in the
// line store.
void buildBillingReport(const text::Text<>& nodeText);

}  // namespace app
