#include "reports/grouped_rows.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/decimal_digits.h"
#include "reports/report_fields.h"
#include "text/json_text.h"

namespace app {

namespace {

// The figures' columns: entries, files and amount, right-aligned.
constexpr std::size_t figureWidths[3] = {10, 12, 16};
constexpr const char* figureNames[3] = {"entries", "files", "amount"};
constexpr const char* figureHeadings[3] = {"Entries", "Files", "Amount"};
constexpr std::string_view totalKey = "Total";

// The most a key's text takes: a whole address, a month or "Total".
constexpr std::size_t maxKeyLength = std::max({wholeAddressLength, maxDateLength, totalKey.size()});

char* putKey(char* at, GroupKey key, const GroupRow& row) {
    switch (key) {
        case GroupKey::node: return putWholeNodeAddress(at, row.node);
        case GroupKey::month:
            if (row.subtotal) return std::copy(totalKey.begin(), totalKey.end(), at);
            return putMonth(at, row.year, row.month);
    }
    return at;
}

// A key's, a number's or an amount's text, written in place on the stack.
struct Field {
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

std::size_t keyLength(GroupKey key, const GroupRow& row) {
    return key == GroupKey::node ? wholeNodeAddressLength(row.node) : keyField(key, row).length;
}

char* putLeft(char* at, std::string_view text, std::size_t width) {
    at = std::copy(text.begin(), text.end(), at);
    return text.size() < width ? std::fill_n(at, width - text.size(), ' ') : at;
}

char* putRight(char* at, std::string_view text, std::size_t width) {
    if (text.size() < width) at = std::fill_n(at, width - text.size(), ' ');
    return std::copy(text.begin(), text.end(), at);
}

// Every column as wide as its widest text, and at least its least width,
// so that nothing is cut and the columns stay in line. The widths come
// from a pass over the values; each line is then laid out in place, in
// one text as wide as them all.
void writeAligned(const GroupTable& table, const LineSink& sink) {
    const std::size_t keyCount = table.columns.size();
    std::vector<std::size_t> widths;
    for (const GroupColumn& column : table.columns)
        widths.push_back(std::max(column.width, std::strlen(column.heading)));
    widths[0] = std::max(widths[0], totalKey.size());
    // The most entries and files have the most digits.
    std::uint64_t mostEntries = table.total.entries;
    std::uint64_t mostFiles = table.total.files;
    std::size_t amountWidth = std::max(figureWidths[2], text::centsLength(table.total.amount));
    for (std::size_t place = 0; place < table.rows.count; ++place) {
        const GroupRow row = table.rows.rowAt(table.rows.source, place);
        mostEntries = std::max(mostEntries, row.entries);
        mostFiles = std::max(mostFiles, row.files);
        amountWidth = std::max(amountWidth, text::centsLength(row.amount));
        for (std::size_t k = 0; k < keyCount; ++k)
            widths[k] = std::max(widths[k], keyLength(table.columns[k].key, row));
    }
    const std::size_t figureWidth[3] = {std::max(figureWidths[0], platform::decimalDigitCount(mostEntries)),
                                        std::max(figureWidths[1], platform::decimalDigitCount(mostFiles)), amountWidth};

    std::size_t lineWidth = 0;
    for (const std::size_t width : widths) lineWidth += width + 2;
    for (const std::size_t width : figureWidth) lineWidth += width + 2;
    std::string line(lineWidth, ' ');
    const auto putKeys = [&](auto&& keyText) {
        char* at = line.data();
        for (std::size_t k = 0; k < keyCount; ++k) {
            if (k != 0) at = std::fill_n(at, 2, ' ');
            at = putLeft(at, keyText(k), widths[k]);
        }
        return at;
    };
    const auto writeFigures = [&](char* at, std::string_view entries, std::string_view files, std::string_view amount) {
        const std::string_view figures[3] = {entries, files, amount};
        for (std::size_t n = 0; n < 3; ++n) at = putRight(std::fill_n(at, 2, ' '), figures[n], figureWidth[n]);
        writeLine(sink, std::string_view(line.data(), static_cast<std::size_t>(at - line.data())));
    };
    // A row's figures are written from the right edge of their columns,
    // with no count of their digits first, over a line of spaces.
    const auto writeRowFigures = [&](char* at, const GroupRow& row) {
        at += 2 + figureWidth[0];
        platform::putDecimalBefore(at, row.entries);
        at += 2 + figureWidth[1];
        platform::putDecimalBefore(at, row.files);
        at += 2 + figureWidth[2];
        text::putCentsBefore(at, row.amount);
        writeLine(sink, std::string_view(line.data(), static_cast<std::size_t>(at - line.data())));
    };

    writeFigures(putKeys([&](std::size_t k) { return std::string_view(table.columns[k].heading); }), figureHeadings[0],
                 figureHeadings[1], figureHeadings[2]);
    for (std::size_t place = 0; place < table.rows.count; ++place) {
        const GroupRow row = table.rows.rowAt(table.rows.source, place);
        std::fill(line.begin(), line.end(), ' ');
        char* at = line.data();
        for (std::size_t k = 0; k < keyCount; ++k) {
            putKey(at, table.columns[k].key, row);
            at += widths[k] + (k + 1 < keyCount ? 2 : 0);
        }
        writeRowFigures(at, row);
    }
    char* at = line.data();
    for (std::size_t k = 0; k < keyCount; ++k) {
        if (k != 0) at = std::fill_n(at, 2, ' ');
        at = std::fill_n(at, widths[k], '-');
    }
    for (const std::size_t width : figureWidth) at = std::fill_n(std::fill_n(at, 2, ' '), width, '-');
    writeLine(sink, std::string_view(line.data(), static_cast<std::size_t>(at - line.data())));
    std::fill(line.begin(), line.end(), ' ');
    writeRowFigures(putKeys([&](std::size_t k) { return k == 0 ? totalKey : std::string_view(); }), table.total);
}

void writeCsv(const GroupTable& table, const LineSink& sink) {
    std::string out;
    for (const GroupColumn& column : table.columns) (out += column.name) += ',';
    ((((out += figureNames[0]) += ',') += figureNames[1]) += ',') += figureNames[2];
    writeLine(sink, out);
    for (std::size_t place = 0; place < table.rows.count; ++place) {
        const GroupRow row = table.rows.rowAt(table.rows.source, place);
        if (row.subtotal) continue;
        out.clear();
        for (const GroupColumn& column : table.columns) (out += keyField(column.key, row).view()) += ',';
        ((((out += wholeField(row.entries).view()) += ',') += wholeField(row.files).view()) += ',') +=
            amountField(row.amount).view();
        writeLine(sink, out);
    }
}

void appendJsonFigures(std::string& out, const GroupRow& row) {
    ((out += "\"entries\":") += wholeField(row.entries).view()) += ",\"files\":";
    ((out += wholeField(row.files).view()) += ",\"amount\":") += amountField(row.amount).view();
}

void writeJson(const GroupTable& table, const LineSink& sink) {
    std::string out;
    for (std::size_t place = 0; place < table.rows.count; ++place) {
        const GroupRow row = table.rows.rowAt(table.rows.source, place);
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

GroupRows rowsOf(const std::vector<GroupRow>& rows) {
    return GroupRows{rows.size(),
                     [](const void* source, std::size_t place) {
                         return (*static_cast<const std::vector<GroupRow>*>(source))[place];
                     },
                     &rows};
}

void writeGroupTable(const GroupTable& table, ReportFormat format, const LineSink& sink) {
    switch (format) {
        case ReportFormat::text: writeAligned(table, sink); break;
        case ReportFormat::csv: writeCsv(table, sink); break;
        case ReportFormat::json: writeJson(table, sink); break;
    }
}

}  // namespace app
