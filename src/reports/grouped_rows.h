// The rows of a grouped report (per node, per month, per node and month)
// written as aligned columns under a header with a rule and the total, as
// CSV rows under a header, or as JSON Lines with a last total object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "billing/node_address.h"
#include "reports/line_sinks.h"
#include "reports/report_request.h"
#include "text/exact_amount.h"

namespace app {

// What a group column shows of its row.
enum class GroupKey { node, month };

// A column that names the group: its name in CSV and JSON, its heading and
// least width in the aligned text.
struct GroupColumn {
    const char* name;
    const char* heading;
    std::size_t width;
    GroupKey key;
};

// A row keeps its keys as values; their texts are written only where the
// row is, so a million rows cost no text of their own.
struct GroupRow {
    NodeAddress node{};
    std::uint16_t year = 0;
    std::uint16_t month = 0;
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    text::Cents amount;
    bool subtotal = false;  // of the rows above it, its month "Total"; in the aligned text only
};

// The rows of a table, each made where it is written, so that a million
// rows cost no second table beside the figures they come from.
struct GroupRows {
    std::size_t count = 0;
    GroupRow (*rowAt)(const void* source, std::size_t place) = nullptr;
    const void* source = nullptr;
};
// Rows that are kept as they are, which must outlive the rows.
GroupRows rowsOf(const std::vector<GroupRow>& rows);

struct GroupTable {
    std::vector<GroupColumn> columns;
    GroupRows rows;
    GroupRow total;  // its keys are not written
};

void writeGroupTable(const GroupTable& table, ReportFormat format, const LineSink& sink);

}  // namespace app
