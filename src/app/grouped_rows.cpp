#include "app/grouped_rows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "app/report_fields.h"
#include "platform/decimal_digits.h"
#include "text/json_text.h"

namespace app {

namespace {

// The figures' columns: entries, files and amount, right-aligned.
constexpr std::size_t figureWidths[3] = {10, 12, 16};
// The names in the CSV header. appendJsonFigures spells the same three names in its own literals,
// so a renaming has to be made in both places.
constexpr const char* figureNames[3] = {"entries", "files", "amount"};
constexpr const char* figureHeadings[3] = {"Entries", "Files", "Amount"};
constexpr std::string_view totalKey = "Total";

// The most a key's text takes: a whole address, a month or "Total".
constexpr std::size_t maxKeyLength = std::max({wholeAddressLength, maxDateLength, totalKey.size()});

// Returns the end of the text, with no padding and no terminating zero. A subtotal changes the
// month alone: its node column still shows the row's node.
char* putKey(char* at, GroupKey key, const GroupRow& row) {
    switch (key) {
        case GroupKey::node:
            return putWholeNodeAddress(at, row.node);
        case GroupKey::month:
            if (row.subtotal) return std::copy(totalKey.begin(), totalKey.end(), at);
            return putMonth(at, row.year, row.month);
    }
    return at;
}

// A key's, a number's or an amount's text, written in place on the stack.
struct Field {
    // Left unset beyond length, and sized for the longest of the three kinds of text. A view
    // points into this array, so it is good only while its Field lives; the writers append it
    // within the same expression.
    char text[std::max({maxKeyLength, platform::maxDecimalDigits, text::maxCentsLength})];
    std::size_t length = 0;
    std::string_view view() const { return {text, length}; }
};

Field keyField(GroupKey key, const GroupRow& row) {
    Field field;
    field.length = static_cast<std::size_t>(putKey(field.text, key, row) - field.text);
    return field;
}

Field wholeField(std::uint64_t value) {
    Field field;
    field.length = static_cast<std::size_t>(platform::putDecimal(field.text, value) - field.text);
    return field;
}

Field amountField(const text::Cents& amount) {
    Field field;
    field.length = static_cast<std::size_t>(text::putCents(field.text, amount) - field.text);
    return field;
}

std::size_t amountLength(const text::Cents& amount) { return amountField(amount).length; }

void appendLeft(std::string& out, std::string_view text, std::size_t width) {
    out += text;
    if (text.size() < width) out.append(width - text.size(), ' ');
}

void appendRight(std::string& out, std::string_view text, std::size_t width) {
    if (text.size() < width) out.append(width - text.size(), ' ');
    out += text;
}

// Every column as wide as its widest text, and at least its least width,
// so that nothing is cut and the columns stay in line. The widths come
// from a pass over the values; each line is then written once, in one
// text kept for them all.
void writeAligned(const GroupTable& table, const LineSink& sink) {
    const std::size_t keyCount = table.columns.size();
    std::vector<std::size_t> widths;
    for (const GroupColumn& column : table.columns) widths.push_back(std::max(column.width, std::strlen(column.heading)));
    widths[0] = std::max(widths[0], totalKey.size());
    std::size_t figureWidth[3] = {figureWidths[0], figureWidths[1], figureWidths[2]};
    const auto widen = [&](const GroupRow& row) {
        figureWidth[0] = std::max(figureWidth[0], platform::decimalDigitCount(row.entries));
        figureWidth[1] = std::max(figureWidth[1], platform::decimalDigitCount(row.files));
        figureWidth[2] = std::max(figureWidth[2], amountLength(row.amount));
    };
    for (const GroupRow& row : table.rows) {
        widen(row);
        for (std::size_t k = 0; k < keyCount; ++k)
            widths[k] = std::max(widths[k], keyField(table.columns[k].key, row).length);
    }
    widen(table.total);

    std::string out;
    const auto appendFigures = [&](std::string_view entries, std::string_view files, std::string_view amount) {
        const std::string_view figures[3] = {entries, files, amount};
        for (std::size_t n = 0; n < 3; ++n) {
            out += "  ";
            appendRight(out, figures[n], figureWidth[n]);
        }
        writeLine(sink, out);
    };
    const auto appendRowFigures = [&](const GroupRow& row) {
        appendFigures(wholeField(row.entries).view(), wholeField(row.files).view(), amountField(row.amount).view());
    };

    out.clear();
    for (std::size_t k = 0; k < keyCount; ++k) {
        if (k != 0) out += "  ";
        appendLeft(out, table.columns[k].heading, widths[k]);
    }
    appendFigures(figureHeadings[0], figureHeadings[1], figureHeadings[2]);
    for (const GroupRow& row : table.rows) {
        out.clear();
        for (std::size_t k = 0; k < keyCount; ++k) {
            if (k != 0) out += "  ";
            appendLeft(out, keyField(table.columns[k].key, row).view(), widths[k]);
        }
        appendRowFigures(row);
    }
    out.clear();
    for (std::size_t k = 0; k < keyCount; ++k) {
        if (k != 0) out += "  ";
        out.append(widths[k], '-');
    }
    for (std::size_t n = 0; n < 3; ++n) {
        out += "  ";
        out.append(figureWidth[n], '-');
    }
    writeLine(sink, out);
    out.clear();
    for (std::size_t k = 0; k < keyCount; ++k) {
        if (k != 0) out += "  ";
        appendLeft(out, k == 0 ? totalKey : std::string_view(), widths[k]);
    }
    appendRowFigures(table.total);
}

void writeCsv(const GroupTable& table, const LineSink& sink) {
    std::string out;
    for (const GroupColumn& column : table.columns) (out += column.name) += ',';
    ((((out += figureNames[0]) += ',') += figureNames[1]) += ',') += figureNames[2];
    writeLine(sink, out);
    for (const GroupRow& row : table.rows) {
        if (row.subtotal) continue;
        out.clear();
        for (const GroupColumn& column : table.columns) (out += keyField(column.key, row).view()) += ',';
        ((((out += wholeField(row.entries).view()) += ',') += wholeField(row.files).view()) += ',') +=
            amountField(row.amount).view();
        writeLine(sink, out);
    }
}

// Appends the members without braces or a leading comma, so that rows and the total can share
// them. The figures are bare JSON numbers, the keys strings.
void appendJsonFigures(std::string& out, const GroupRow& row) {
    ((out += "\"entries\":") += wholeField(row.entries).view()) += ",\"files\":";
    ((out += wholeField(row.files).view()) += ",\"amount\":") += amountField(row.amount).view();
}

void writeJson(const GroupTable& table, const LineSink& sink) {
    std::string out;
    for (const GroupRow& row : table.rows) {
        if (row.subtotal) continue;
        out = "{";
        for (const GroupColumn& column : table.columns) {
            text::appendJsonString(out, column.name);
            out += ':';
            text::appendJsonString(out, keyField(column.key, row).view());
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
