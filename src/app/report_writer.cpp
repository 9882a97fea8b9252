#include "app/report_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/node_address.h"
#include "app/report_fields.h"
#include "app/report_lines.h"
#include "platform/decimal_digits.h"
#include "platform/standard_output.h"
#include "text/exact_amount.h"
#include "text/number_text.h"

namespace app {

namespace {

// minimumDigits is at most a date's four.
void appendNumber(std::string& out, std::uint64_t value, std::size_t minimumDigits = 1) {
    char digits[platform::maxDecimalDigits];
    out.append(digits, platform::putDecimal(digits, value, minimumDigits));
}

std::string numberText(std::uint64_t value) {
    std::string out;
    appendNumber(out, value);
    return out;
}

// One node's sums over its listed records, added in file order.
struct ListedTotals {
    NodeAddress address;
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    text::Real48 amount;
};

// One entry per node, found by its address; first seen, first stored.
struct NodeTally {
    std::vector<ListedTotals> nodes;
    std::unordered_map<std::uint64_t, std::size_t> index;
    std::size_t last = 0;  // a history bills the same node many times in a row

    void operator()(const BillingRecord& record, std::uint16_t) {
        if (last >= nodes.size() || !sameAddress(nodes[last].address, record.address)) {
            const auto [found, added] = index.try_emplace(addressKey(record.address), nodes.size());
            if (added) nodes.push_back(ListedTotals{record.address, 0, 0, text::Real48{}});
            last = found->second;
        }
        ListedTotals& totals = nodes[last];
        ++totals.entries;
        totals.files += record.files;
        totals.amount = text::addReal48(totals.amount, record.amount);
    }
};

// Node, entries, files and amount in aligned columns; the amount is never
// cut.
constexpr std::size_t nodeColumns = 20;
constexpr std::size_t entriesColumns = 10;
constexpr std::size_t filesColumns = 12;
constexpr std::size_t amountColumns = 16;

std::string alignedRight(std::string_view text, std::size_t width) {
    std::string out(text.size() < width ? width - text.size() : 0, ' ');
    out += text;
    return out;
}

std::string nodeLine(std::string_view node, std::string_view entries, std::string_view files, std::string_view amount) {
    std::string out(node);
    out.resize(std::max(out.size(), nodeColumns), ' ');
    out += "  " + alignedRight(entries, entriesColumns);
    out += "  " + alignedRight(files, filesColumns);
    out += "  " + alignedRight(amount, amountColumns);
    return out;
}

}  // namespace

LineSink standardOutputLines() {
    return {[](void*, std::string_view line) {
                platform::writeStandardOutput(line);
                platform::writeStandardOutput("\n");
            },
            nullptr};
}

LineSink fileLines(platform::DosFile& file) {
    return {[](void* context, std::string_view line) {
                auto& out = *static_cast<platform::DosFile*>(context);
                platform::writeBytes(out, line.data(), line.size());
                platform::writeBytes(out, "\r\n", 2);
            },
            &file};
}

void writeRecordLines(BillingHistory& history, const ReportQuery& query, const LineSink& sink) {
    ReportLayout layout;
    text::Text<> line;  // laid out anew for every record
    auto take = [&](const BillingRecord& record, std::uint16_t entryNumber) {
        layOutReportLine(record, entryNumber, layout, line);
        writeLine(sink, keptPart(line));
    };
    const text::Real48 total = readListedRecords(history, query, recordSinkOf(take));
    writeLine(sink, keptPart(ruleLine()));
    writeLine(sink, keptPart(totalLine(total)));
}

void writeRecordRows(BillingHistory& history, const ReportQuery& query, const LineSink& sink) {
    writeLine(sink, "entry,node,date,files,amount");
    std::string row;  // kept, so that its room is taken once
    auto take = [&](const BillingRecord& record, std::uint16_t entryNumber) {
        row.clear();
        appendNumber(row, entryNumber);
        row += ',';
        row += formatNodeAddress(record.address).view();
        row += ',';
        appendDate(row, record.date);
        row += ',';
        appendNumber(row, record.files);
        row += ',';
        row += text::realToText(record.amount, 2).view();
        writeLine(sink, row);
    };
    readListedRecords(history, query, recordSinkOf(take));
}

void writeNodeTotals(BillingHistory& history, const ReportQuery& query, ReportFormat format, const LineSink& sink) {
    NodeTally tally;
    const text::Real48 reportTotal = readListedRecords(history, query, recordSinkOf(tally));
    std::vector<ListedTotals>& nodes = tally.nodes;
    std::sort(nodes.begin(), nodes.end(),
              [](const ListedTotals& a, const ListedTotals& b) { return addressKey(a.address) < addressKey(b.address); });
    const bool asCsv = format == ReportFormat::csv;
    writeLine(sink, asCsv ? std::string("node,entries,files,amount") : nodeLine("Node", "Entries", "Files", "Amount"));
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    for (const ListedTotals& totals : nodes) {
        const text::Text<20> node = formatNodeAddress(totals.address);
        const text::Text<> amount = text::realToText(totals.amount, 2);
        if (asCsv) {
            writeLine(sink, std::string(node.view()) + ',' + numberText(totals.entries) + ',' +
                                numberText(totals.files) + ',' + std::string(amount.view()));
        } else {
            writeLine(sink, nodeLine(node.view(), numberText(totals.entries), numberText(totals.files), amount.view()));
        }
        entries += totals.entries;
        files += totals.files;
    }
    if (asCsv) return;
    writeLine(sink, nodeLine(std::string(nodeColumns, '-'), std::string(entriesColumns, '-'),
                             std::string(filesColumns, '-'), std::string(amountColumns, '-')));
    writeLine(sink, nodeLine("Total", numberText(entries), numberText(files), text::realToText(reportTotal, 2).view()));
}

void writeNodeTotalLines(const std::vector<NodeTotals>& nodes, ReportFormat format, const LineSink& sink) {
    const bool asCsv = format == ReportFormat::csv;
    writeLine(sink, asCsv ? std::string("node,entries,files,amount") : nodeLine("Node", "Entries", "Files", "Amount"));
    for (const NodeTotals& totals : nodes) {
        const text::Text<20> node = formatNodeAddress(totals.address);
        const text::Text<> amount = text::centsToText(totals.amount);
        if (asCsv) {
            writeLine(sink, std::string(node.view()) + ',' + numberText(totals.entries) + ',' +
                                numberText(totals.files) + ',' + std::string(amount.view()));
        } else {
            writeLine(sink, nodeLine(node.view(), numberText(totals.entries), numberText(totals.files), amount.view()));
        }
    }
    if (asCsv) return;
    const NodeTotals all = sumOfNodes(nodes);
    writeLine(sink, nodeLine(std::string(nodeColumns, '-'), std::string(entriesColumns, '-'),
                             std::string(filesColumns, '-'), std::string(amountColumns, '-')));
    writeLine(sink, nodeLine("Total", numberText(all.entries), numberText(all.files),
                             text::centsToText(all.amount).view()));
}

}  // namespace app
