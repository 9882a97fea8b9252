#include "app/report_writer.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "app/node_address.h"
#include "app/node_totals.h"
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

LineSink standardOutputLines(bool crLf) {
    if (crLf) {
        return {[](void*, std::string_view line) {
                    platform::writeStandardOutput(line);
                    platform::writeStandardOutput("\r\n");
                },
                nullptr};
    }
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
    auto take = [&](const BillingRecord& record, std::uint64_t recordNumber) {
        layOutReportLine(record, entryNumberOf(recordNumber), layout, line);
        writeLine(sink, keptPart(line));
    };
    const text::Real48 total = readListedRecords(history, query, recordSinkOf(take));
    writeLine(sink, keptPart(ruleLine()));
    writeLine(sink, keptPart(totalLine(total)));
}

void writeRecordRows(BillingHistory& history, const ReportQuery& query, const LineSink& sink) {
    writeLine(sink, "entry,node,date,files,amount,record");
    std::string row;  // kept, so that its room is taken once
    auto take = [&](const BillingRecord& record, std::uint64_t recordNumber) {
        row.clear();
        appendNumber(row, entryNumberOf(recordNumber));
        row += ',';
        row += wholeNodeAddress(record.address).view();
        row += ',';
        appendDate(row, record.date);
        row += ',';
        appendNumber(row, record.files);
        row += ',';
        row += text::centsToText(text::centsOf(record.amount)).view();
        row += ',';
        appendNumber(row, recordNumber);
        writeLine(sink, row);
    };
    readListedRecords(history, query, recordSinkOf(take));
}

void writeNodeTotals(BillingHistory& history, const ReportQuery& query, ReportFormat format, const LineSink& sink) {
    NodeGrouping grouping;
    auto take = [&](const BillingRecord& record, std::uint64_t) {
        addToNode(grouping, record.address, record.files, record.amount);
    };
    readListedRecords(history, query, recordSinkOf(take));
    writeNodeTotalLines(nodesInOrder(grouping), format, sink);
}

void writeNodeTotalLines(const std::vector<NodeTotals>& nodes, ReportFormat format, const LineSink& sink) {
    const bool asCsv = format == ReportFormat::csv;
    writeLine(sink, asCsv ? std::string("node,entries,files,amount") : nodeLine("Node", "Entries", "Files", "Amount"));
    for (const NodeTotals& totals : nodes) {
        const auto node = wholeNodeAddress(totals.address);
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
