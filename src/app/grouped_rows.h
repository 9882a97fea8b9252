// The rows of a grouped report (per node, per month, per node and month)
// written as aligned columns under a header with a rule and the total, as
// CSV rows under a header, or as JSON Lines with a last total object.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "app/command_options.h"
#include "app/line_sinks.h"
#include "text/exact_amount.h"

namespace app {

// A column that names the group: its name in CSV and JSON, its heading and
// least width in the aligned text.
struct GroupColumn {
    const char* name;
    const char* heading;
    std::size_t width;
};

struct GroupRow {
    std::vector<std::string> keys;  // one per group column
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    text::Cents amount;
    bool subtotal = false;  // of the rows above it; in the aligned text only
};

struct GroupTable {
    std::vector<GroupColumn> columns;
    std::vector<GroupRow> rows;
    GroupRow total;  // its keys are not written
};

void writeGroupTable(const GroupTable& table, ReportFormat format, const LineSink& sink);

}  // namespace app
