#include "figures.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <ostream>
#include <tuple>
#include <vector>

#include "lists/line_store.h"

namespace bench {

namespace {

// The map is created on first use. std::less<> lets find take a string_view without building a
// std::string for the lookup.
std::map<std::string, std::vector<double>, std::less<>>& samples() {
    static std::map<std::string, std::vector<double>, std::less<>> all;
    return all;
}

// About 16.67 ms, the yardstick for the key and totals rows: 5 ms is 0.30 of a frame.
constexpr double frameSeconds = 1.0 / 60.0;

// The pattern must take exactly one double. NaN replaces the whole pattern, unit included, so a
// missing figure reads "n/a" and not "n/a ms". Since NaN survives division and addition, this one
// test also covers ratios with a missing side. Text beyond 63 bytes would be cut.
std::string format(const char* pattern, double value) {
    if (std::isnan(value)) return "n/a";
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, pattern, value);
    return buffer;
}

std::string milliseconds(double seconds) { return format("%.1f ms", seconds * 1e3); }
// Times under 10 µs keep one decimal: 4.2e-6 s gives "4.2 µs", while 250e-6 s gives "250 µs". NaN
// fails the comparison, takes the second pattern and still comes out as "n/a".
std::string microseconds(double seconds) { return format(seconds < 1e-5 ? "%.1f µs" : "%.0f µs", seconds * 1e6); }
std::string ratio(double value) { return format("%.2f", value); }

// The cells are written as they are, so a label must not contain a vertical bar, which would split
// its column.
void row(std::ostream& out, const std::string& figure, const std::string& measured, const std::string& ratios) {
    out << "| " << figure << " | " << measured << " | " << ratios << " |\n";
}

}  // namespace

// Returns the one instance by reference; main fills it from the command line before any benchmark
// reads it.
Settings& settings() {
    static Settings s;
    return s;
}

// The name is copied into a std::string only for its first sample; later samples are appended to
// the vector already there.
void addSample(std::string_view name, double value) {
    auto found = samples().find(name);
    if (found == samples().end()) found = samples().emplace(std::string(name), std::vector<double>{}).first;
    found->second.push_back(value);
}

bool hasFigure(std::string_view name) { return samples().find(name) != samples().end(); }

// Sorts a copy, so the stored samples keep the order they were taken in. An odd count takes the
// middle value, and an even count the mean of the middle two: 1, 3, 4, 10 gives (3 + 4) / 2 = 3.5.
// The early return for no samples also keeps n / 2 - 1 from wrapping below zero.
double median(std::string_view name) {
    const auto found = samples().find(name);
    if (found == samples().end() || found->second.empty()) return std::numeric_limits<double>::quiet_NaN();
    std::vector<double> v = found->second;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void printTable(std::ostream& out) {
    out << "| Figure | Measured (median) | Ratio |\n|---|---|---|\n";

    const double xxd = median("dump.xxd");
    const double od = median("dump.od");
    const double cat = median("dump.cat");
    for (const auto& [name, label] :
         {std::pair{"build.all", "Report build, 1,000,000 records, all listed"},
          std::pair{"build.node", "Report build, 1,000,000 records, node filter (1,000 listed)"}}) {
        const double t = median(name);
        row(out, label, milliseconds(t) + ", " + format("%.1f M records/s", bigRecords / t / 1e6),
            ratio(t / xxd) + " × xxd (target ≤ 0.50), " + ratio(t / od) + " × od, " + ratio(t / cat) + " × cat");
    }
    row(out, "xxd / od -An -v -tu2 -w28 / cat of the same file to /dev/null",
        milliseconds(xxd) + " / " + milliseconds(od) + " / " + milliseconds(cat), "");

    const double floor = median("floor");
    row(out, "Floor: every record of the 1,000,000 read in blocks of 1 MB, one field summed", milliseconds(floor),
        ratio(floor / xxd) + " × xxd, " + ratio(floor / cat) + " × cat");
    for (const auto& [name, label, target] :
         {std::tuple{"batch.print", "--print, 1,000,000 records, to /dev/null", " (target ≤ 10)"},
          std::tuple{"batch.csv", "--csv, 1,000,000 records, to /dev/null", " (target ≤ 15)"},
          std::tuple{"batch.byNode", "--by-node, 1,000,000 records, to /dev/null", " (target ≤ 10)"}}) {
        const double t = median(name);
        row(out, label, milliseconds(t) + ", " + format("%.1f M records/s", bigRecords / t / 1e6),
            ratio(t / floor) + " × the floor" + target + ", " + ratio(t / xxd) + " × xxd");
    }
    // Their goal is set against xxd on the same file.
    for (const auto& [name, label] : {std::pair{"batch.byMonth", "--by-month, 1,000,000 records, to /dev/null"},
                                      std::pair{"batch.json", "--json, 1,000,000 records, to /dev/null"}}) {
        const double t = median(name);
        row(out, label, milliseconds(t) + ", " + format("%.1f M records/s", bigRecords / t / 1e6),
            ratio(t / xxd) + " × xxd (target ≤ 0.40), " + ratio(t / floor) + " × the floor");
    }
    const double distinct = median("batch.byNode.distinct");
    const double few = median("batch.byNode.few");
    row(out, "--by-node, 1,000,000 records billed in turn to 1,000,000 / to 48 distinct nodes",
        milliseconds(distinct) + " / " + milliseconds(few),
        ratio(distinct / few) + " × (target ≤ 3); " + ratio(distinct / floor) + " / " + ratio(few / floor) +
            " × the floor");
    const double distinctMemory = median("batch.rss.byNode.distinct");
    row(out, "Peak resident memory, --by-node over 1,000,000 records of as many distinct nodes",
        format("%.1f MB", distinctMemory / 1e6), format("%.0f B a node", distinctMemory / 1e6));
    const double tableDistinct = median("nodes.table.distinct");
    const double tableFew = median("nodes.table.few");
    row(out,
        "--by-node's table alone, in process: the same records added up by node and sorted, 1,000,000 / 48 "
        "distinct nodes",
        milliseconds(tableDistinct) + " / " + milliseconds(tableFew), ratio(tableDistinct / tableFew) + " ×");
    row(out,
        "--by-node's rows alone, in process: 1,000,000 rows of totals laid out as text, for a sink that counts them",
        format("%.0f ns a row", median("nodes.rows") * 1e9),
        milliseconds(median("nodes.rows") * 1e6) + " a million rows");
    // What a record adds, in processor time, which other work on the
    // machine does not stretch: each run less the run of an empty history.
    const double empty = median("batch.print.empty.cpu");
    const double perSmall = (median("batch.print.small.cpu") - empty) / smallRecords;
    const double perBig = (median("batch.print.cpu") - empty) / bigRecords;
    const double perHuge = (median("batch.print.huge.cpu") - empty) / hugeRecords;
    const double slowest = std::max({perSmall, perBig, perHuge});
    const double fastest = std::min({perSmall, perBig, perHuge});
    row(out,
        "--print, processor time per record at 100,000 / 1,000,000 / 10,000,000 records, less an empty "
        "history's run (" +
            milliseconds(empty) + ")",
        format("%.0f", perSmall * 1e9) + " / " + format("%.0f", perBig * 1e9) + " / " +
            format("%.0f ns", perHuge * 1e9),
        ratio(slowest / fastest) + " largest / smallest (target ≤ 1.3)");
    row(out, "Peak resident memory, --print / --csv on 10,000,000 records",
        format("%.1f", median("batch.rss.--print") / 1e6) + " / " + format("%.1f MB", median("batch.rss.--csv") / 1e6),
        format("%.2f", std::max(median("batch.rss.--print"), median("batch.rss.--csv")) / 16e6) +
            " of the 16 MB target");
    row(out, "Peak resident memory, --by-month / --json on 10,000,000 records",
        format("%.1f", median("batch.rss.--by-month") / 1e6) + " / " +
            format("%.1f MB", median("batch.rss.--json") / 1e6),
        format("%.2f", std::max(median("batch.rss.--by-month"), median("batch.rss.--json")) / 16e6) +
            " of the 16 MB target");

    const double big = median("program.big");
    const double demo = median("program.demo");
    const double firstScreen = median("terminal.firstScreen");
    row(out, "Viewer on a terminal, 1,000,000 records: start to the first screen", milliseconds(firstScreen),
        ratio(firstScreen / floor) + " × the floor (target ≤ 8), " + ratio(firstScreen / xxd) +
            " × xxd (target ≤ 0.10)");
    const double terminalEnd = median("terminal.end");
    row(out, "Viewer on a terminal, 1,000,000 records: start to the end after Escape", milliseconds(terminalEnd),
        ratio(terminalEnd / floor) + " × the floor, " + ratio(terminalEnd / xxd) + " × xxd");
    row(out, "Whole program, 1,000,000-record home, first screen and Escape from a pipe", milliseconds(big),
        ratio(big / floor) + " × the floor, " + ratio(big / xxd) + " × xxd, " + ratio(big / demo) + " × the demo home");
    row(out, "Whole program, 10,000,000-record home, first screen and Escape from a pipe",
        milliseconds(median("program.huge")), "");
    row(out, "Whole program, demo home", milliseconds(demo), "");

    const double small = median("export.10000");
    const double medium = median("export.100000");
    const double large = median("export.1000000");
    row(out, "Export, time per line at 10,000 / 100,000 / 1,000,000 lines",
        format("%.0f", small * 1e9) + " / " + format("%.0f", medium * 1e9) + " / " + format("%.0f ns", large * 1e9),
        ratio(large / small) + " largest / smallest (near 1)");

    for (const char* place : {"top", "bottom"}) {
        for (const char* key : {"Down", "PgDn", "End", "Up", "PgUp"}) {
            const double t = median(std::string("key.") + key + "." + place);
            row(out, std::string("Key ") + key + " at the " + place + " of 1,000,000 lines", microseconds(t),
                ratio(t / frameSeconds) + " of a 60 Hz frame");
        }
    }

    const double forward = median("long.down.top");
    const double back = median("long.up.end");
    row(out, "Key Down at the top of 2,000,000 lines", microseconds(forward),
        ratio(forward / frameSeconds) + " of a 60 Hz frame");
    row(out, "Key Up at the end of 2,000,000 lines", microseconds(back),
        ratio(back / frameSeconds) + " of a 60 Hz frame, " + ratio(back / forward) + " × Down at the top");
    const double end = median("long.end.top");
    row(out, "Key End at the top of 2,000,000 lines", microseconds(end),
        ratio(end / frameSeconds) + " of a 60 Hz frame");
    const double pass = median("long.memory.pass");
    for (const auto& [name, label] :
         {std::pair{"long.search.none", "A search key that finds nothing (a letter), 2,000,000 lines"},
          std::pair{"long.search.digit",
                    "A search key that finds nothing (a 9, which no line's number begins with), 2,000,000 lines"}}) {
        const double t = median(name);
        row(out, label, microseconds(t) + format(", %.2f ns a line", t / 2e6 * 1e9),
            ratio(t / frameSeconds) + " of a 60 Hz frame (target ≤ 0.30: 5 ms), " + ratio(t / pass) +
                " × one look at each line's key (" + microseconds(pass) + ")");
    }

    const double full = median("terminal.full");
    for (const auto& [name, label] : {std::pair{"terminal.first", "Terminal bytes, first paint"},
                                      std::pair{"terminal.down", "Terminal bytes, one Down"},
                                      std::pair{"terminal.pgdn", "Terminal bytes, one PgDn"}}) {
        const double bytes = median(name);
        std::string measured = format("%.0f B", bytes);
        const std::string cells = std::string(name) + ".cells";
        if (hasFigure(cells)) measured += format(" for %.0f changed cells", median(cells));
        row(out, label, measured, ratio(bytes / full) + format(" × a full repaint of 80 × 25 cells (%.0f B)", full));
    }

    const double perLine = median("memory.perLine");
    const double perLineHuge = median("memory.perLine.huge");
    row(out, "Peak resident memory per listed line, 1,000,000 / 10,000,000 lines",
        format("%.1f", perLine) + " / " + format("%.1f B", perLineHuge),
        ratio(std::max(perLine, perLineHuge) / 12) + " of the 12 B target; " +
            ratio(perLine / static_cast<double>(sizeof(lists::LineKey))) +
            format(" × a line's key (%.0f B)", static_cast<double>(sizeof(lists::LineKey))));
    row(out, "Peak resident memory, whole program on the 1,000,000 / 10,000,000-record home",
        format("%.1f", median("program.big.rss") / 1e6) + " / " + format("%.1f MB", median("program.huge.rss") / 1e6),
        ratio(median("program.huge.rss") / 130e6) + " of the 130 MB target at 10,000,000");

    for (const auto& [name, label] :
         {std::pair{"totals.open.first",
                    "Tab the first time: the totals by node read from the history of 1,000,000 records, opened over "
                    "the list, and closed"},
          std::pair{"totals.open",
                    "Tab again: the totals by node of 1,000,000 records opened over the list, and closed"},
          std::pair{"totals.down", "Key Down in the totals by node of 1,000,000 records"},
          std::pair{"totals.node",
                    "Enter on a node in the totals: its entries listed from 1,000,000 records, and Escape"},
          std::pair{"totals.open.distinct",
                    "Tab the first time: the totals opened and closed, 1,000,000 records of as many distinct nodes"}}) {
        const double t = median(name);
        row(out, label, microseconds(t), ratio(t / frameSeconds) + " of a 60 Hz frame");
    }

    for (const auto& [name, label] :
         {std::pair{"desk.months.first",
                    "F4 the first time: the totals by month read from the history of 1,000,000 records, opened "
                    "over the list, and closed"},
          std::pair{"desk.months.open", "F4 again: the totals by month of 1,000,000 records opened and closed"},
          std::pair{"desk.month",
                    "Enter on a month in the totals by month: its entries listed from 1,000,000 "
                    "records, and Escape"},
          std::pair{"desk.find.nowhere", "/ and a letter found nowhere in 1,000,000 lines: no line laid out"},
          std::pair{"desk.find.digits",
                    "/ and digits found nowhere in 1,000,000 lines: told from the records' fields, none laid out"},
          std::pair{"desk.find.spaced", "/ and two pieces apart found nowhere in 1,000,000 lines (00 00)"},
          std::pair{"desk.find.date", "/ and a piece of a date found nowhere in 1,000,000 lines (31-02)"},
          std::pair{"desk.find.new",
                    "/ and digits found nowhere in 1,000,000 lines, a text new to the find (after another)"},
          std::pair{"desk.keys", "? the keys' window opened over 1,000,000 lines, and closed"},
          std::pair{"desk.select", "F2 and Enter twice: the report of 1,000,000 records made anew"},
          std::pair{"desk.f3.first",
                    "F3 the first time: the first entry's node, its entries listed from 1,000,000 records, and "
                    "Escape"}}) {
        const double t = median(name);
        row(out, label, microseconds(t), ratio(t / frameSeconds) + " of a 60 Hz frame");
    }
    constexpr double deskGoal = 0.100;
    for (const auto& [name, label] :
         {std::pair{"desk.huge.tab.first",
                    "Tab the first time, 10,000,000 records: the totals by node opened and closed"},
          std::pair{"desk.huge.months.first",
                    "F4 the first time, 10,000,000 records: the totals by month opened and closed"},
          std::pair{"desk.huge.node",
                    "Enter on the first node of the totals, 10,000,000 records: its entries, and Escape"},
          std::pair{"desk.huge.month", "Enter on the first month, 10,000,000 records: its entries, and Escape"},
          std::pair{"desk.huge.select", "F2 and Enter twice, 10,000,000 records: the report made anew"},
          std::pair{"desk.huge.f3.first",
                    "F3 the first time, 10,000,000 records: the first entry's node's entries, and Escape"}}) {
        const double t = median(name);
        row(out, label, t < 1e-3 ? microseconds(t) : milliseconds(t), ratio(t / deskGoal) + " of the 100 ms goal");
    }

    const double idle = median("idle.cpu");
    row(out, "Processor time while the export dialog waits 5 s", milliseconds(idle),
        format("%.2f %% of one core", idle / 5.0 * 100));
}

}  // namespace bench
