// Which report a run without the screen writes, in which form, and where.
#pragma once

#include <cstdint>
#include <string>

namespace app {

// What a report holds: the listed records one by one, or one line per
// node, per month, or per node and month.
enum class ReportKind : std::uint8_t { records, byNode, byMonth, byNodeAndMonth };
// The report's own text (for the records, the lines F1 exports), CSV, or
// JSON Lines.
enum class ReportFormat : std::uint8_t { text, csv, json };

struct ReportRequest {
    ReportKind kind = ReportKind::records;
    ReportFormat format = ReportFormat::text;
    std::string exportPath;  // a Linux path, not a DOS name; empty: standard output
    bool crLf = false;       // lines end CR LF as F1 writes them: every --export, "-" too
};

}  // namespace app
