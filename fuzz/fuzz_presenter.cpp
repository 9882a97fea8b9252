// The presenter over any buffer, any previously shown contents, cursor and
// options. What it writes is played on a small terminal model: only glyphs
// and the presenter's own sequences may appear, nothing may land outside
// the screen or scroll it, and afterwards the terminal must show the buffer
// with the right renditions and the cursor where it belongs. Three presents
// run in turn: the one from the fuzzed view, one after further changes, and
// one with nothing changed, which must write nothing.
#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/code_page.h"
#include "platform/presenter.h"
#include "platform/video.h"

using fuzz::check;
using platform::screenColumns;
// The buffer's height for the input at hand: mostly 25 rows, or any the
// terminal may give it.
int screenRows = platform::usualScreenRows;
int screenBytes() { return screenRows * platform::bytesPerRow; }

namespace {

// Lies above the highest Unicode character, 0x10FFFF, so it equals no real glyph. A cell that
// still holds it after a present fails the comparison with the buffer, which shows that the
// presenter left out a cell it could not assume was right.
constexpr char32_t unknownGlyph = 0xFFFFFFFF;

// The rendition as one comparable value. The defaulted equality lets a test against Look{} mean
// "plain", with colour 0 standing for 39 and 49, the terminal's own colours.
struct Look {
    int foreground = 0;  // SGR number, 0 = the terminal's default
    int background = 0;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Look&) const = default;
};

// What the attribute must look like, from the PC's colours: its blue-green-
// red order mapped to ANSI's red-green-blue.
Look colourLook(std::uint8_t attribute, bool brightColours) {
    // The index is the PC colour, the value the ANSI one. Attribute 0x1E has foreground 14 and
    // background 1: ansi[6] is 3, giving 93 with bright colours or 33 and bold without, and
    // ansi[1] is 4, giving background 44.
    constexpr int ansi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    Look l;
    const int fg = attribute & 15;
    if (fg < 8) {
        l.foreground = 30 + ansi[fg];
    } else if (brightColours) {
        l.foreground = 90 + ansi[fg & 7];
    } else {
        l.foreground = 30 + ansi[fg & 7];
        l.bold = true;
    }
    // The mask keeps three bits because bit 7 of the attribute is blink, not a bright background.
    // Attribute 0x9E therefore has the same background 44 as 0x1E and differs from it just in
    // blink.
    l.background = 40 + ansi[(attribute >> 4) & 7];
    l.blink = (attribute & 0x80) != 0;
    return l;
}

void checkMonochromeLook(const Look& l, std::uint8_t attribute) {
    check(l.foreground == 0 && l.background == 0, "monochrome shows no colours");
    check(l.blink == ((attribute & 0x80) != 0), "blink is bit 7");
    if ((attribute & 0x7F) == 0x07)
        check(l == Look{0, 0, false, false, l.blink, false}, "light grey on black is plain");
    if ((attribute & 0x7F) == 0x70) check(l.reverse, "black on light grey is reverse video");
}

char32_t glyphFor(std::uint8_t c, bool utf8) {
    // A plain char may be signed. Going through unsigned char keeps a value above 0x7F from being
    // sign-extended into a huge char32_t.
    return utf8 ? platform::glyphOf(c) : static_cast<char32_t>(static_cast<unsigned char>(platform::asciiLookAlike(c)));
}

// A terminal of the size the presenter was told, with autowrap at the
// right margin and a cursor place that may be unknown.
struct Terminal {
    int width = screenColumns;
    int height = screenRows;
    std::vector<char32_t> glyphs;
    std::vector<Look> looks;
    std::vector<bool> lookKnown;       // the monochrome renditions of cells shown before are not modelled
    std::vector<std::uint8_t> writes;  // glyphs written to each cell in one present
    int column = 1;
    int row = 1;
    bool placeKnown = false;
    // Set after a glyph in the last column. The column stays at the margin and the wrap happens
    // when another glyph arrives, so the bottom right cell can be filled without scrolling.
    bool pendingWrap = false;
    Look look;
    // Visibility and shape start at -1, which equals no valid state. If the view does not know
    // them either, the presenter must send the sequence for the final comparison to hold.
    int visible = -1;  // -1 unknown
    int shape = -1;    // -1 unknown, else a CursorShape

    // The cells kept: the screen, or the whole terminal where it is larger;
    // nothing of the screen may land beside or below it.
    int keptColumns = screenColumns;
    int keptRows = screenRows;
    // Places count from 1, as in the terminal's sequences. The stride is keptColumns, not width:
    // with 80 kept columns, column 1 of row 2 is index 80 even if the terminal is just 72 wide.
    std::size_t at(int c, int r) const { return static_cast<std::size_t>((r - 1) * keptColumns + (c - 1)); }
};

// A size of zero or below counts as not told and falls back to the 80 x 25 screen, so the model
// never has an empty side.
int sizeOf(int told, int screen) { return told > 0 ? told : screen; }

// Starts the model from what the view claims is on the terminal. Both must agree here, because the
// presenter writes differences from the view and the model plays those differences over these
// cells.
Terminal terminalFor(const platform::TerminalView& view, const platform::PresentOptions& options) {
    Terminal t;
    t.width = sizeOf(options.columns, screenColumns);
    t.height = sizeOf(options.rows, screenRows);
    // Taking the larger of the two sizes gives every cell of the screen and of the terminal a
    // place, so checks on either can index without a further bounds test.
    t.keptColumns = std::max(t.width, screenColumns);
    t.keptRows = std::max(t.height, screenRows);
    const std::size_t cells = static_cast<std::size_t>(t.keptColumns) * static_cast<std::size_t>(t.keptRows);
    t.glyphs.assign(cells, unknownGlyph);
    t.looks.assign(cells, Look{});
    t.lookKnown.assign(cells, false);
    t.writes.assign(cells, 0);
    if (view.known) {
        // Just the part that screen and terminal share is filled in. Each cell takes two bytes,
        // glyph then attribute, so column 3 of row 2 starts at bytesPerRow + 4. Cells outside keep
        // unknownGlyph.
        for (int r = 1; r <= std::min(t.height, screenRows); ++r)
            for (int c = 1; c <= std::min(t.width, screenColumns); ++c) {
                const int offset = (r - 1) * platform::bytesPerRow + (c - 1) * 2;
                t.glyphs[t.at(c, r)] = glyphFor(view.cells[static_cast<std::size_t>(offset)], options.utf8);
                const std::uint8_t attribute = view.cells[static_cast<std::size_t>(offset + 1)];
                // In monochrome an attribute does not determine one exact rendition here, so the
                // looks of old cells stay unknown until they are written or erased.
                if (options.colour) {
                    t.looks[t.at(c, r)] = colourLook(attribute, options.brightColours);
                    t.lookKnown[t.at(c, r)] = true;
                }
            }
    }
    t.placeKnown = view.cursorPlaceKnown;
    t.column = view.cursorColumn;
    t.row = view.cursorRow;
    if (view.visibilityKnown) t.visible = view.cursorVisible ? 1 : 0;
    if (view.shapeKnown) t.shape = static_cast<int>(view.shape);
    return t;
}

// The numeric parameters of a sequence; an empty one is 0.
std::vector<int> numbersOf(std::string_view parameters) {
    // Starting with one zero makes an empty string give {0}, which is how both a bare "m" and a
    // bare "H" must be read. "5;" gives {5, 0} and "12;40" gives {12, 40}.
    std::vector<int> numbers{0};
    for (char c : parameters) {
        if (c == ';') {
            numbers.push_back(0);
        } else {
            check(c >= '0' && c <= '9', "parameters are digits and semicolons", parameters);
            // Capping at 100000 after each digit keeps the next step at 1000009 at most, so a long
            // run of digits cannot overflow the int.
            numbers.back() = std::min(numbers.back() * 10 + (c - '0'), 100000);
        }
    }
    return numbers;
}

// Applies the parameters from left to right on the current look, so order matters: "0;1;33" gives
// bold 33, while "1;33;0" ends plain. The look lasts across glyphs and cursor moves until another
// SGR changes it.
void selectGraphicRendition(Terminal& t, std::string_view parameters) {
    for (int p : numbersOf(parameters)) {
        if (p == 0) t.look = Look{};
        else if (p == 1) t.look.bold = true;
        else if (p == 22) t.look.bold = false;
        else if (p == 4) t.look.underline = true;
        else if (p == 24) t.look.underline = false;
        else if (p == 5) t.look.blink = true;
        else if (p == 25) t.look.blink = false;
        else if (p == 7) t.look.reverse = true;
        else if (p == 27) t.look.reverse = false;
        else if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97)) t.look.foreground = p;
        else if (p == 39) t.look.foreground = 0;
        else if (p >= 40 && p <= 47) t.look.background = p;
        else if (p == 49) t.look.background = 0;
        else fuzz::fail("an SGR parameter the presenter has no use for", parameters);
    }
}

void control(Terminal& t, std::string_view sequence, std::string_view parameters, std::string_view intermediates,
             char final, bool linuxConsole) {
    const std::string_view detail = sequence;
    const bool isPrivate = !parameters.empty() && parameters[0] == '?';
    if (!isPrivate) check(intermediates.empty() || final == 'q', "no intermediates but in the cursor shape", detail);
    switch (final) {
        case 'H': {
            check(!isPrivate, "a plain cursor move", detail);
            const std::vector<int> n = numbersOf(parameters);
            check(n.size() <= 2, "a cursor move has a row and a column", detail);
            const int r = std::max(n[0], 1);
            const int c = std::max(n.size() > 1 ? n[1] : 0, 1);
            t.row = std::min(r, t.height);
            t.column = std::min(c, t.width);
            t.placeKnown = true;
            t.pendingWrap = false;
            return;
        }
        case 'J':
            check(parameters == "2", "only the whole screen is erased", detail);
            std::fill(t.glyphs.begin(), t.glyphs.end(), U' ');
            std::fill(t.looks.begin(), t.looks.end(), t.look);
            std::fill(t.lookKnown.begin(), t.lookKnown.end(), true);
            return;
        case 'm':
            check(!isPrivate, "a plain SGR", detail);
            selectGraphicRendition(t, parameters);
            return;
        case 'h':
        case 'l':
            check(parameters == "?25", "only the cursor's visibility is set", detail);
            t.visible = final == 'h' ? 1 : 0;
            return;
        case 'q':
            check(!linuxConsole, "no DECSCUSR on the Linux console", detail);
            check(intermediates == " " &&
                      (parameters == "1" || parameters == "2" || parameters == "3" || parameters == "4"),
                  "a block or underline cursor", detail);
            t.shape = static_cast<int>(parameters == "1" || parameters == "2" ? platform::CursorShape::block
                                                                              : platform::CursorShape::underline);
            return;
        case 'c':
            check(linuxConsole, "the cursor size sequence only on the Linux console", detail);
            check(parameters == "?2" || parameters == "?4", "an underline or block cursor size", detail);
            t.shape =
                static_cast<int>(parameters == "?4" ? platform::CursorShape::block : platform::CursorShape::underline);
            return;
        default: fuzz::fail("a sequence the presenter does not send", detail);
    }
}

void print(Terminal& t, char32_t glyph) {
    check(t.placeKnown, "a glyph written where the cursor's place is not known");
    if (t.pendingWrap) {
        check(t.row < t.height, "writing past the last cell would scroll the terminal");
        ++t.row;
        t.column = 1;
        t.pendingWrap = false;
    }
    check(t.column <= t.width && t.row <= t.height, "nothing is drawn beside the terminal");
    if (t.width >= screenColumns && t.height >= screenRows)
        check(t.column <= screenColumns && t.row <= screenRows, "nothing is drawn beside or below the screen");
    const std::size_t cell = t.at(t.column, t.row);
    t.glyphs[cell] = glyph;
    t.looks[cell] = t.look;
    t.lookKnown[cell] = true;
    ++t.writes[cell];
    if (t.column == t.width) {
        t.pendingWrap = true;
    } else {
        ++t.column;
    }
}

// Plays the bytes on the terminal: escape sequences must be well-formed
// CSI sequences, the rest whole glyphs, and no control byte of any kind.
void play(Terminal& t, std::string_view out, const platform::PresentOptions& options) {
    std::fill(t.writes.begin(), t.writes.end(), 0);
    std::size_t i = 0;
    while (i < out.size()) {
        const auto b = static_cast<std::uint8_t>(out[i]);
        if (b == 0x1B) {
            check(i + 1 < out.size() && out[i + 1] == '[', "ESC starts a CSI sequence", out.substr(i, 8));
            std::size_t j = i + 2;
            const std::size_t parametersAt = j;
            while (j < out.size() && out[j] >= 0x30 && out[j] <= 0x3F) ++j;
            const std::size_t intermediatesAt = j;
            while (j < out.size() && out[j] >= 0x20 && out[j] <= 0x2F) ++j;
            check(j < out.size() && out[j] >= 0x40 && out[j] <= 0x7E, "a CSI sequence ends in its final byte",
                  out.substr(i, j - i + 1));
            control(t, out.substr(i, j - i + 1), out.substr(parametersAt, intermediatesAt - parametersAt),
                    out.substr(intermediatesAt, j - intermediatesAt), out[j], options.linuxConsole);
            i = j + 1;
            continue;
        }
        check(b >= 0x20 && b != 0x7F, "no control byte reaches the terminal", out.substr(i, 1));
        if (b < 0x80) {
            print(t, b);
            ++i;
            continue;
        }
        check(options.utf8, "plain ASCII where the locale is not UTF-8", out.substr(i, 1));
        const int length = b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        check(length != 0 && b <= 0xF4, "a UTF-8 lead byte", out.substr(i, 1));
        check(i + static_cast<std::size_t>(length) <= out.size(), "a whole UTF-8 character", out.substr(i));
        char32_t glyph = b & (0x7F >> length);
        for (int k = 1; k < length; ++k) {
            const auto tail = static_cast<std::uint8_t>(out[i + static_cast<std::size_t>(k)]);
            check((tail & 0xC0) == 0x80, "UTF-8 continuation bytes", out.substr(i, static_cast<std::size_t>(length)));
            glyph = glyph << 6 | (tail & 0x3F);
        }
        constexpr char32_t smallest[5] = {0, 0, 0x80, 0x800, 0x10000};
        check(glyph >= smallest[length] && glyph <= 0x10FFFF && (glyph < 0xD800 || glyph > 0xDFFF),
              "shortest-form UTF-8 of a real character", out.substr(i, static_cast<std::size_t>(length)));
        check(glyph >= 0xA0 || glyph < 0x80, "no C1 control as a glyph",
              out.substr(i, static_cast<std::size_t>(length)));
        print(t, glyph);
        i += static_cast<std::size_t>(length);
    }
}

void checkShown(const Terminal& t, const std::uint8_t* buffer, const std::uint8_t* before, bool beforeKnown,
                const platform::CursorView& cursor, const platform::PresentOptions& options) {
    check(t.look == Look{}, "a present ends in the plain rendition");
    const int columns = std::min(t.width, screenColumns);
    const int rows = std::min(t.height, screenRows);
    for (int r = 1; r <= rows; ++r) {
        for (int c = 1; c <= columns; ++c) {
            const std::size_t offset = static_cast<std::size_t>((r - 1) * platform::bytesPerRow + (c - 1) * 2);
            const std::size_t cell = t.at(c, r);
            auto cellCheck = [c, r](bool condition, const char* what) {
                if (!condition) fuzz::fail(what, std::to_string(c) + "," + std::to_string(r));
            };
            cellCheck(t.glyphs[cell] == glyphFor(buffer[offset], options.utf8),
                      "the terminal shows the buffer's glyph");
            if (options.colour) {
                cellCheck(t.looks[cell] == colourLook(buffer[offset + 1], options.brightColours),
                          "the terminal shows the buffer's colours");
            } else if (t.lookKnown[cell]) {
                checkMonochromeLook(t.looks[cell], buffer[offset + 1]);
            }
            cellCheck(t.writes[cell] <= 1, "a cell is written at most once");
            if (beforeKnown && before[offset] == buffer[offset] && before[offset + 1] == buffer[offset + 1])
                cellCheck(t.writes[cell] == 0, "an unchanged cell is not written again");
        }
    }
    check(t.placeKnown && !t.pendingWrap, "the cursor's place is settled");
    check(t.column == std::clamp(cursor.column, 1, columns) && t.row == std::clamp(cursor.row, 1, rows),
          "the cursor stands at the console cursor",
          std::to_string(t.column) + "," + std::to_string(t.row) + " for " + std::to_string(cursor.column) + "," +
              std::to_string(cursor.row));
    check(t.visible == (cursor.visible ? 1 : 0), "the cursor's visibility");
    if (cursor.visible) check(t.shape == static_cast<int>(cursor.shape), "the cursor's shape");
}

// A plain-text copy: glyphs and line ends only, within its room.
void checkPlainText(const std::uint8_t* buffer, bool utf8, std::size_t capacity) {
    std::vector<char> out(capacity + 1, '\x7f');
    const std::size_t n = platform::plainTextOf(buffer, screenRows, utf8, out.data(), capacity);
    check(n <= capacity, "plain text within its room");
    check(out[capacity] == '\x7f', "plain text writes nothing past its room");
    int lines = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const auto b = static_cast<std::uint8_t>(out[i]);
        if (b == '\n') ++lines;
        else
            check(b >= 0x20 && b != 0x7F && (utf8 || b < 0x80), "plain text holds glyphs and line ends",
                  std::string_view(out.data() + i, 1));
    }
    check(n == 0 || out[n - 1] == '\n', "plain text ends with a line end");
    check(lines <= screenRows, "at most one line a row");
}

int signedByte(std::uint8_t b) { return static_cast<std::int8_t>(b); }

// A terminal size: mostly the usual 80 x 25 or near it, sometimes anything.
int sizeFrom(std::uint8_t mode, std::uint8_t value, int screen) {
    // For the 80 columns, mode 1 gives 72 to 79, just too small, and mode 2 gives 80 to 335. Mode
    // 3 gives -128 to 127, where zero and the negative values mean that the size is not known.
    switch (mode & 3) {
        case 0: return screen;
        case 1: return screen - 1 - value % 8;
        case 2: return screen + value;
        default: return signedByte(value);
    }
}

platform::CursorView cursorFrom(fuzz::Input& in) {
    const std::uint8_t how = in.byte();
    const int column = static_cast<std::int16_t>(in.word());
    const int row = static_cast<std::int16_t>(in.word());
    if (how & 1) {
        platform::CursorType type;
        type.startLine = in.byte();
        type.endLine = in.byte();
        return platform::cursorViewOf(column, row, type);
    }
    platform::CursorView cursor;
    cursor.column = how & 2 ? column : 1 + column % 80;
    cursor.row = how & 2 ? row : 1 + row % screenRows;
    cursor.visible = (how & 4) != 0;
    cursor.shape = how & 8 ? platform::CursorShape::block : platform::CursorShape::underline;
    return cursor;
}

// Changes to a buffer: a count, then offset and byte for each.
void changeCells(fuzz::Input& in, std::uint8_t* buffer) {
    for (int n = in.byte(); n > 0 && !in.empty(); --n) {
        const std::size_t offset = static_cast<std::size_t>(in.word() % screenBytes());
        buffer[offset] = in.byte();
    }
}

// A terminal too small for the screen shows the notice alone: its words in
// order on the rows, as far as the rows reach, in the terminal's own look.
void checkNotice(const Terminal& t, const platform::CursorView& cursor) {
    check(t.look == Look{}, "a present ends in the plain rendition");
    std::string words;
    for (int r = 1; r <= t.height; ++r) {
        std::string row;
        for (int c = 1; c <= t.width; ++c) {
            const std::size_t cell = t.at(c, r);
            check(t.writes[cell] <= 1, "a cell is written at most once");
            const char32_t glyph = t.glyphs[cell];
            check(glyph == U' ' || t.looks[cell] == Look{}, "the notice in the terminal's own look");
            check(glyph < 0x80, "the notice is plain text");
            row += static_cast<char>(glyph);
        }
        const std::size_t first = row.find_first_not_of(' ');
        if (first == std::string::npos) continue;
        if (!words.empty()) words += ' ';
        words += row.substr(first, row.find_last_not_of(' ') - first + 1);
    }
    // A word longer than a row is cut where the row ends, so the words are
    // compared without their spaces; the rows may end before the notice.
    auto withoutSpaces = [](std::string text) {
        text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
        return text;
    };
    const std::string notice = platform::sizeNoticeText(t.width, t.height);
    check(!words.empty() && withoutSpaces(notice).starts_with(withoutSpaces(words)),
          "the terminal shows the size notice", words);
    if (static_cast<std::size_t>(t.width) >= notice.size())
        check(words == notice, "a notice that fits is one row", words);
    check(t.placeKnown && t.column == 1, "the cursor stands at the start of a row below the notice");
    check(t.visible == (cursor.visible ? 1 : 0), "the cursor's visibility");
}

void present(Terminal& t, platform::TerminalView& view, const std::uint8_t* buffer, const platform::CursorView& cursor,
             const platform::PresentOptions& options) {
    const auto before = view.cells;
    const bool beforeKnown = view.known;
    std::string out;
    platform::presentChanges(view, buffer, cursor, options, out);
    play(t, out, options);
    if (!platform::screenFits(options)) {
        checkNotice(t, cursor);
        return;
    }
    checkShown(t, buffer, before.data(), beforeKnown, cursor, options);
    check(view.known && std::equal(buffer, buffer + screenBytes(), view.cells.begin()),
          "the view holds what was presented");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::Input in{data, size};
    const std::uint8_t flags = in.byte();
    const std::uint8_t viewFlags = in.byte();
    platform::PresentOptions options;
    options.utf8 = (flags & 1) != 0;
    options.colour = (flags & 2) != 0;
    options.brightColours = (flags & 4) != 0;
    options.linuxConsole = (flags & 8) != 0;
    screenRows = viewFlags & 64 ? platform::fewestScreenRows + in.byte() % 177 : platform::usualScreenRows;
    options.screenRows = screenRows;
    options.columns = sizeFrom(flags >> 4, in.byte(), screenColumns);
    options.rows = sizeFrom(flags >> 6, in.byte(), screenRows);

    // What the terminal shows already, as far as the presenter knows.
    platform::TerminalView view;
    view.known = (viewFlags & 1) != 0;
    view.screenRows = screenRows;
    static std::uint8_t shown[platform::mostVideoBytes];
    for (int i = 0; i < screenBytes(); i += 2) {
        shown[i] = ' ';
        shown[i + 1] = 7;
    }
    const std::size_t runAt = static_cast<std::size_t>(in.word() % screenBytes());
    const std::string_view run = in.take(in.word() % 1024);
    std::memcpy(shown + runAt, run.data(), std::min(run.size(), static_cast<std::size_t>(screenBytes()) - runAt));
    std::copy(shown, shown + screenBytes(), view.cells.begin());
    const int width = std::min(sizeOf(options.columns, screenColumns), screenColumns);
    const int height = std::min(sizeOf(options.rows, screenRows), screenRows);
    view.cursorPlaceKnown = (viewFlags & 2) != 0;
    view.cursorColumn = 1 + in.byte() % width;
    view.cursorRow = 1 + in.byte() % height;
    view.visibilityKnown = (viewFlags & 4) != 0;
    view.cursorVisible = (viewFlags & 8) != 0;
    view.shapeKnown = (viewFlags & 16) != 0;
    view.shape = viewFlags & 32 ? platform::CursorShape::block : platform::CursorShape::underline;

    static std::uint8_t buffer[platform::mostVideoBytes];
    std::copy(shown, shown + screenBytes(), buffer);
    changeCells(in, buffer);
    const platform::CursorView cursor = cursorFrom(in);

    Terminal t = terminalFor(view, options);
    present(t, view, buffer, cursor, options);

    changeCells(in, buffer);
    const platform::CursorView cursorAfter = cursorFrom(in);
    present(t, view, buffer, cursorAfter, options);

    std::string again;
    platform::presentChanges(view, buffer, cursorAfter, options, again);
    check(again.empty(), "nothing is written when nothing changed", again);

    checkPlainText(buffer, options.utf8, in.word() % (platform::plainTextCapacity + 16));
    return 0;
}
