#include "app/grouped_rows.h"

#include <algorithm>

#include "app/report_fields.h"
#include "text/json_text.h"

namespace app {

namespace {

struct Figures {
    std::string entries;
    std::string files;
    std::string amount;
};

Figures figuresOf(const GroupRow& row) {
    Figures figures;
    appendWhole(figures.entries, row.entries);
    appendWhole(figures.files, row.files);
    appendAmount(figures.amount, row.amount);
    return figures;
}

// The figures' columns: entries, files and amount, right-aligned.
constexpr std::size_t figureWidths[3] = {10, 12, 16};
constexpr const char* figureNames[3] = {"entries", "files", "amount"};
constexpr const char* figureHeadings[3] = {"Entries", "Files", "Amount"};

void appendLeft(std::string& out, const std::string& text, std::size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
}

void appendRight(std::string& out, const std::string& text, std::size_t width) {
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
}

// Every column as wide as its widest text, and at least its least width,
// so that nothing is cut and the columns stay in line.
void writeAligned(const GroupTable& table, const LineSink& sink) {
    const std::size_t keyCount = table.columns.size();
    std::vector<std::size_t> widths;
    for (const GroupColumn& column : table.columns) {
        widths.push_back(std::max(column.width, std::string(column.heading).size()));
    }
    widths[0] = std::max(widths[0], std::string("Total").size());
    std::vector<Figures> figures;
    for (const GroupRow& row : table.rows) figures.push_back(figuresOf(row));
    figures.push_back(figuresOf(table.total));
    std::size_t figureWidth[3] = {figureWidths[0], figureWidths[1], figureWidths[2]};
    for (const Figures& f : figures) {
        figureWidth[0] = std::max(figureWidth[0], f.entries.size());
        figureWidth[1] = std::max(figureWidth[1], f.files.size());
        figureWidth[2] = std::max(figureWidth[2], f.amount.size());
    }
    for (const GroupRow& row : table.rows) {
        for (std::size_t k = 0; k < keyCount; ++k) widths[k] = std::max(widths[k], row.keys[k].size());
    }
    const auto line = [&](const std::vector<std::string>& keys, const std::string (&numbers)[3]) {
        std::string out;
        for (std::size_t k = 0; k < keyCount; ++k) {
            if (k != 0) out += "  ";
            appendLeft(out, keys[k], widths[k]);
        }
        for (std::size_t n = 0; n < 3; ++n) {
            out += "  ";
            appendRight(out, numbers[n], figureWidth[n]);
        }
        writeLine(sink, out);
    };
    std::vector<std::string> headings;
    for (const GroupColumn& column : table.columns) headings.emplace_back(column.heading);
    line(headings, {figureHeadings[0], figureHeadings[1], figureHeadings[2]});
    for (std::size_t r = 0; r < table.rows.size(); ++r) {
        line(table.rows[r].keys, {figures[r].entries, figures[r].files, figures[r].amount});
    }
    std::vector<std::string> rules;
    for (std::size_t k = 0; k < keyCount; ++k) rules.emplace_back(widths[k], '-');
    line(rules, {std::string(figureWidth[0], '-'), std::string(figureWidth[1], '-'), std::string(figureWidth[2], '-')});
    std::vector<std::string> totalKeys(keyCount);
    totalKeys[0] = "Total";
    const Figures& total = figures.back();
    line(totalKeys, {total.entries, total.files, total.amount});
}

void writeCsv(const GroupTable& table, const LineSink& sink) {
    std::string out;
    for (const GroupColumn& column : table.columns) out += std::string(column.name) + ',';
    out += std::string(figureNames[0]) + ',' + figureNames[1] + ',' + figureNames[2];
    writeLine(sink, out);
    for (const GroupRow& row : table.rows) {
        if (row.subtotal) continue;
        out.clear();
        for (const std::string& key : row.keys) out += key + ',';
        const Figures figures = figuresOf(row);
        out += figures.entries + ',' + figures.files + ',' + figures.amount;
        writeLine(sink, out);
    }
}

void appendJsonFigures(std::string& out, const GroupRow& row) {
    const Figures figures = figuresOf(row);
    out += "\"entries\":" + figures.entries + ",\"files\":" + figures.files + ",\"amount\":" + figures.amount;
}

void writeJson(const GroupTable& table, const LineSink& sink) {
    std::string out;
    for (const GroupRow& row : table.rows) {
        if (row.subtotal) continue;
        out = "{";
        for (std::size_t k = 0; k < table.columns.size(); ++k) {
            text::appendJsonString(out, table.columns[k].name);
            out += ':';
            text::appendJsonString(out, row.keys[k]);
            out += ',';
        }
        appendJsonFigures(out, row);
        out += '}';
        writeLine(sink, out);
    }
    out = "{\"total\":{";
    appendJsonFigures(out, table.total);
    out += "}}";
    writeLine(sink, out);
}

}  // namespace

void writeGroupTable(const GroupTable& table, ReportFormat format, const LineSink& sink) {
    switch (format) {
        case ReportFormat::text:
            writeAligned(table, sink);
            break;
        case ReportFormat::csv:
            writeCsv(table, sink);
            break;
        case ReportFormat::json:
            writeJson(table, sink);
            break;
    }
}

}  // namespace app
