#include "app/batch_reports.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "app/billing_report.h"
#include "app/node_address.h"
#include "lists/line_store.h"
#include "platform/dos_files.h"
#include "platform/process.h"
#include "platform/standard_output.h"
#include "text/number_text.h"

namespace app {

namespace {

// One node's sums over its listed records, added in file order.
struct NodeTotals {
    NodeAddress address;
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    text::Real48 amount;
};

text::Text<> line;  // laid out anew for every record

// The export holds what the line store held, and a stored line keeps its
// first lineTextLength characters; the reports without the screen give
// the same bytes.
std::string_view asStored(const text::Text<>& text) {
    return text.view().substr(0, static_cast<std::size_t>(lists::lineTextLength));
}

void printLine(std::string_view text) {
    platform::writeStandardOutput(text);
    platform::writeStandardOutput("\n");
}

void printRecord(const BillingRecord& record, std::uint16_t entryNumber) {
    layOutReportLine(record, entryNumber, line);
    printLine(asStored(line));
}

platform::DosFile exportFile;

void exportLine(std::string_view text) {
    platform::writeBytes(exportFile, text.data(), text.size());
    platform::writeBytes(exportFile, "\r\n", 2);
}

void exportRecord(const BillingRecord& record, std::uint16_t entryNumber) {
    layOutReportLine(record, entryNumber, line);
    exportLine(asStored(line));
}

void appendNumber(std::string& out, std::uint64_t value, std::size_t minimumDigits = 1) {
    char digits[20];
    std::size_t count = 0;
    do {
        digits[count++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (std::size_t i = count; i < minimumDigits; ++i) out += '0';
    while (count > 0) out += digits[--count];
}

// The year with at least four digits, month and day with at least two.
std::string csvDate(std::uint16_t year, std::uint16_t month, std::uint16_t day) {
    std::string out;
    appendNumber(out, year, 4);
    out += '-';
    appendNumber(out, month, 2);
    out += '-';
    appendNumber(out, day, 2);
    return out;
}

std::string csvRow;  // kept, so that its room is taken once

void csvRecord(const BillingRecord& record, std::uint16_t entryNumber) {
    csvRow.clear();
    appendNumber(csvRow, entryNumber);
    csvRow += ',';
    csvRow += formatNodeAddress(record.address).view();
    csvRow += ',';
    csvRow += csvDate(record.date.year, record.date.month, record.date.day);
    csvRow += ',';
    appendNumber(csvRow, record.files);
    csvRow += ',';
    csvRow += text::realToText(record.amount, 2).view();
    printLine(csvRow);
}

// One entry per node, found by its four words; first seen, first stored.
std::vector<NodeTotals> nodes;
std::unordered_map<std::uint64_t, std::size_t> nodeIndex;

std::uint64_t nodeKey(const NodeAddress& a) {
    return std::uint64_t{a.zone} << 48 | std::uint64_t{a.net} << 32 | std::uint64_t{a.node} << 16 | a.point;
}

void countRecord(const BillingRecord& record, std::uint16_t) {
    // A history bills the same node many times in a row.
    static std::size_t last = 0;
    const std::uint64_t key = nodeKey(record.address);
    if (last >= nodes.size() || nodeKey(nodes[last].address) != key) {
        const auto [found, added] = nodeIndex.try_emplace(key, nodes.size());
        if (added) nodes.push_back(NodeTotals{record.address, 0, 0, text::Real48{}});
        last = found->second;
    }
    NodeTotals& totals = nodes[last];
    ++totals.entries;
    totals.files += record.files;
    totals.amount = text::addReal48(totals.amount, record.amount);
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

std::string numberText(std::uint64_t value) {
    std::string out;
    appendNumber(out, value);
    return out;
}

void writeNodeTotals(const text::Real48& reportTotal, bool asCsv) {
    std::sort(nodes.begin(), nodes.end(),
              [](const NodeTotals& a, const NodeTotals& b) { return nodeKey(a.address) < nodeKey(b.address); });
    if (asCsv) {
        printLine("node,entries,files,amount");
    } else {
        printLine(nodeLine("Node", "Entries", "Files", "Amount"));
    }
    std::uint64_t entries = 0;
    std::uint64_t files = 0;
    for (const NodeTotals& totals : nodes) {
        const text::Text<20> node = formatNodeAddress(totals.address);
        const text::Text<> amount = text::realToText(totals.amount, 2);
        if (asCsv) {
            printLine(std::string(node.view()) + ',' + numberText(totals.entries) + ',' + numberText(totals.files) + ',' +
                      std::string(amount.view()));
        } else {
            printLine(nodeLine(node.view(), numberText(totals.entries), numberText(totals.files), amount.view()));
        }
        entries += totals.entries;
        files += totals.files;
    }
    if (asCsv) return;
    printLine(nodeLine(std::string(nodeColumns, '-'), std::string(entriesColumns, '-'), std::string(filesColumns, '-'),
                       std::string(amountColumns, '-')));
    printLine(nodeLine("Total", numberText(entries), numberText(files), text::realToText(reportTotal, 2).view()));
}

}  // namespace

void writeBatchReport(RunMode mode, const text::Text<>& nodeText) {
    BillingHistory history = openBillingHistory(nodeText);
    switch (mode) {
        case RunMode::print: {
            const text::Real48 total = readListedRecords(history, &printRecord);
            printLine(asStored(ruleLine()));
            printLine(asStored(totalLine(total)));
            break;
        }
        case RunMode::exportFile: {
            // Created only once the history is open and the address good.
            if (!platform::createPathForWriting(exportFile, commandOptions.exportPath)) {
                const std::string reason = platform::createFailureText();
                platform::closeFile(history.file);
                platform::writeDiagnostic("cannot create " + commandOptions.exportPath + ": " + reason);
                platform::endProgram(platform::failureExitCode);
            }
            const text::Real48 total = readListedRecords(history, &exportRecord);
            exportLine(asStored(ruleLine()));
            exportLine(asStored(totalLine(total)));
            platform::closeFile(exportFile);
            break;
        }
        case RunMode::csv:
            printLine("entry,node,date,files,amount");
            readListedRecords(history, &csvRecord);
            break;
        case RunMode::byNode:
        case RunMode::byNodeCsv: {
            nodes.clear();
            nodeIndex.clear();
            const text::Real48 total = readListedRecords(history, &countRecord);
            writeNodeTotals(total, mode == RunMode::byNodeCsv);
            break;
        }
        default:
            break;
    }
    platform::flushStandardOutput();
}

}  // namespace app
