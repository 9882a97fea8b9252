#include "platform/presenter.h"

#include <algorithm>
#include <vector>

#include "platform/code_page.h"
#include "platform/decimal_digits.h"

namespace platform {

namespace {

// The PC numbers its base colours blue-green-red, ANSI red-green-blue.
constexpr int ansiOfPc[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// How a cell looks on the terminal: SGR colour numbers (0 = the
// terminal's default) and the renditions.
struct Rendition {
    int foreground = 0;
    int background = 0;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;

    bool operator==(const Rendition&) const = default;
};

Rendition colourRendition(std::uint8_t attribute, bool brightColours) {
    Rendition r;
    const int foreground = attribute & 0x0F;
    const int ansi = ansiOfPc[foreground & 7];
    if (foreground < 8) {
        r.foreground = 30 + ansi;
    } else if (brightColours) {
        r.foreground = 90 + ansi;
    } else {
        r.foreground = 30 + ansi;
        r.bold = true;
    }
    r.background = 40 + ansiOfPc[(attribute >> 4) & 7];
    r.blink = (attribute & 0x80) != 0;
    return r;
}

// As the monochrome adapter showed attributes: a background lighter than
// the foreground in reverse video, bright foregrounds (9-15) in bold, blue
// on black underlined. Dark grey is not bright: a shadow stays plain.
Rendition monochromeRendition(std::uint8_t attribute) {
    Rendition r;
    const int foreground = attribute & 0x0F;
    const int base = foreground & 7;
    const int background = (attribute >> 4) & 7;
    r.reverse = background != 0 && base < background;
    r.bold = foreground >= 9;
    r.underline = base == 1 && background == 0;
    r.blink = (attribute & 0x80) != 0;
    return r;
}

Rendition renditionOf(std::uint8_t attribute, const PresentOptions& options) {
    return options.colour ? colourRendition(attribute, options.brightColours) : monochromeRendition(attribute);
}

void appendNumber(std::string& out, int value) {
    char digits[maxDecimalDigits];
    out.append(digits, putDecimal(digits, value > 0 ? static_cast<std::uint64_t>(value) : 0));
}

void appendParameter(std::string& parameters, int value) {
    if (!parameters.empty()) parameters.push_back(';');
    appendNumber(parameters, value);
}

void appendRenditionChange(std::string& out, const Rendition& from, const Rendition& to) {
    if (from == to) return;
    std::string parameters;
    if (from.bold != to.bold) appendParameter(parameters, to.bold ? 1 : 22);
    if (from.underline != to.underline) appendParameter(parameters, to.underline ? 4 : 24);
    if (from.blink != to.blink) appendParameter(parameters, to.blink ? 5 : 25);
    if (from.reverse != to.reverse) appendParameter(parameters, to.reverse ? 7 : 27);
    if (from.foreground != to.foreground) appendParameter(parameters, to.foreground ? to.foreground : 39);
    if (from.background != to.background) appendParameter(parameters, to.background ? to.background : 49);
    out += "\x1b[";
    out += parameters;
    out.push_back('m');
}

void appendCursorMove(std::string& out, int column, int row) {
    out += "\x1b[";
    if (row != 1 || column != 1) {
        appendNumber(out, row);
        if (column != 1) {
            out.push_back(';');
            appendNumber(out, column);
        }
    }
    out.push_back('H');
}

std::size_t glyphBytes(std::uint8_t c, bool utf8, char* out) {
    if (!utf8) {
        out[0] = asciiLookAlike(c);
        return 1;
    }
    return encodeUtf8(glyphOf(c), out);
}

void appendGlyph(std::string& out, std::uint8_t c, bool utf8) {
    char bytes[4];
    out.append(bytes, glyphBytes(c, utf8, bytes));
}

void appendCursorLook(std::string& out, TerminalView& view, const CursorView& cursor, bool linuxConsole) {
    if (!cursor.visible) {
        if (!view.visibilityKnown || view.cursorVisible) out += "\x1b[?25l";
    } else {
        if (!view.shapeKnown || view.shape != cursor.shape) {
            const bool block = cursor.shape == CursorShape::block;
            // The PC's cursor blinks; so do DECSCUSR 1 and 3.
            if (linuxConsole) {
                out += block ? "\x1b[?4c" : "\x1b[?2c";
            } else {
                out += block ? "\x1b[1 q" : "\x1b[3 q";
            }
            view.shapeKnown = true;
            view.shape = cursor.shape;
        }
        if (!view.visibilityKnown || !view.cursorVisible) out += "\x1b[?25h";
    }
    view.visibilityKnown = true;
    view.cursorVisible = cursor.visible;
}

// The notice's words in lines of at most width characters; a word longer
// than that is cut where the line ends.
std::vector<std::string> noticeLines(const std::string& text, std::size_t width) {
    std::vector<std::string> lines;
    std::string line;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        std::string word = text.substr(start, end - start);
        start = end + 1;
        while (word.size() > width) {
            if (!line.empty()) lines.push_back(std::move(line));
            line.clear();
            lines.push_back(word.substr(0, width));
            word.erase(0, width);
        }
        if (word.empty()) continue;
        if (line.empty()) {
            line = std::move(word);
        } else if (line.size() + 1 + word.size() <= width) {
            line += ' ';
            line += word;
        } else {
            lines.push_back(std::move(line));
            line = std::move(word);
        }
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

// The notice alone on a cleared terminal, the cursor at the start of the
// row below it, where a shell's prompt would follow.
// A size the terminal did not tell is the screen's, as for the screen itself.
int toldOr(int told, int screenSize) { return told > 0 ? told : screenSize; }

void appendSizeNotice(std::string& out, TerminalView& view, const PresentOptions& options) {
    const int columns = toldOr(options.columns, screenColumns);
    const int rows = toldOr(options.rows, options.screenRows);
    const std::vector<std::string> lines =
        noticeLines(sizeNoticeText(columns, rows), static_cast<std::size_t>(columns));
    const int shown = std::min(static_cast<int>(lines.size()), rows);
    const int top = (rows - shown) / 2 + 1;
    out += "\x1b[0m\x1b[2J";
    for (int i = 0; i < shown; ++i) {
        const int width = static_cast<int>(lines[static_cast<std::size_t>(i)].size());
        appendCursorMove(out, (columns - width) / 2 + 1, top + i);
        out += lines[static_cast<std::size_t>(i)];
    }
    const int below = std::min(top + shown, rows);
    appendCursorMove(out, 1, below);
    view = TerminalView{};
    view.known = true;
    view.noticeColumns = columns;
    view.noticeRows = rows;
    view.cursorPlaceKnown = true;
    view.cursorColumn = 1;
    view.cursorRow = below;
}

}  // namespace

bool screenFits(const PresentOptions& options) {
    // A size the terminal did not tell is taken to be large enough, the
    // other one still counts.
    return (options.columns <= 0 || options.columns >= screenColumns) &&
           (options.rows <= 0 || options.rows >= options.screenRows);
}

std::string sizeNoticeText(int columns, int rows) {
    return "pvtally needs " + std::to_string(screenColumns) + " x " + std::to_string(fewestScreenRows) +
           "; this terminal is " + std::to_string(columns) + " x " + std::to_string(rows);
}

CursorView cursorViewOf(int column, int row, const CursorType& type) {
    CursorView view;
    view.column = column;
    view.row = row;
    view.visible = !cursorHidden(type);
    // Three scan lines or more read as a block (insert), fewer as an underline.
    view.shape = type.endLine >= type.startLine && type.endLine - type.startLine >= 2 ? CursorShape::block
                                                                                      : CursorShape::underline;
    return view;
}

void presentChanges(TerminalView& view, const std::uint8_t* buffer, const CursorView& cursor,
                    const PresentOptions& options, std::string& out) {
    if (!screenFits(options)) {
        if (!view.known || view.noticeColumns != toldOr(options.columns, screenColumns) ||
            view.noticeRows != toldOr(options.rows, options.screenRows)) {
            appendSizeNotice(out, view, options);
        }
        // Only the cursor's look follows the program; its place stays below
        // the notice.
        appendCursorLook(out, view, cursor, options.linuxConsole);
        return;
    }
    // The notice goes, the screen comes back whole; so it does at a new height.
    if (view.noticeColumns != 0 || view.screenRows != options.screenRows) view = TerminalView{};

    const int columns = screenColumns;
    const int rows = options.screenRows;
    const Rendition plain;
    Rendition current = plain;

    if (!view.known) {
        // Everything beside the screen stays empty. Nothing is
        // assumed of the cursor either: a stop showed the terminal's own.
        out += "\x1b[0m\x1b[2J";
        view.cursorPlaceKnown = false;
        view.visibilityKnown = false;
        view.shapeKnown = false;
    }
    bool placeKnown = view.cursorPlaceKnown;
    int atColumn = view.cursorColumn;
    int atRow = view.cursorRow;

    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= columns; ++column) {
            const int offset = cellOffset(column, row);
            const std::uint8_t c = buffer[offset];
            const std::uint8_t attribute = buffer[offset + 1];
            if (view.known && view.cells[offset] == c && view.cells[offset + 1] == attribute) continue;
            if (!placeKnown || atColumn != column || atRow != row) appendCursorMove(out, column, row);
            const Rendition wanted = renditionOf(attribute, options);
            appendRenditionChange(out, current, wanted);
            current = wanted;
            appendGlyph(out, c, options.utf8);
            // In the last column the terminal holds the cursor until the next
            // character; its place is then not to be relied on.
            placeKnown = column < options.columns || options.columns <= 0;
            atColumn = column + 1;
            atRow = row;
        }
    }
    if (!(current == plain)) out += "\x1b[0m";

    const int cursorColumn = std::clamp(cursor.column, 1, columns);
    const int cursorRow = std::clamp(cursor.row, 1, rows);
    if (!placeKnown || atColumn != cursorColumn || atRow != cursorRow) appendCursorMove(out, cursorColumn, cursorRow);
    view.cursorPlaceKnown = true;
    view.cursorColumn = cursorColumn;
    view.cursorRow = cursorRow;
    appendCursorLook(out, view, cursor, options.linuxConsole);

    std::copy(buffer, buffer + rows * bytesPerRow, view.cells.begin());
    view.screenRows = rows;
    view.known = true;
}

const char* defaultCursorShapeSequence(bool linuxConsole) { return linuxConsole ? "\x1b[?0c" : "\x1b[0 q"; }

std::size_t plainTextOf(const std::uint8_t* buffer, int rows, bool utf8, char* out, std::size_t capacity) {
    std::size_t length = 0;
    std::size_t lengthToLastText = 0;
    auto blank = [](std::uint8_t c) { return c == 0 || c == ' ' || c == 255; };
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* cells = buffer + row * bytesPerRow;
        int used = screenColumns;
        while (used > 0 && blank(cells[(used - 1) * bytesPerCell])) --used;
        for (int column = 0; column < used; ++column) {
            char bytes[4];
            const std::size_t count = glyphBytes(cells[column * bytesPerCell], utf8, bytes);
            if (length + count > capacity) return lengthToLastText;
            std::copy(bytes, bytes + count, out + length);
            length += count;
        }
        if (length + 1 > capacity) return lengthToLastText;
        out[length++] = '\n';
        if (used > 0) lengthToLastText = length;
    }
    return lengthToLastText;
}

}  // namespace platform
