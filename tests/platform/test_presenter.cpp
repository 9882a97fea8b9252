#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "platform/presenter.h"
#include "platform/terminal_model.h"

namespace {

using platform::CursorShape;
using platform::CursorView;
using platform::PresentOptions;
using platform::TerminalView;
using testing_support::TerminalModel;

struct Screen {
    std::array<std::uint8_t, platform::usualVideoBytes> bytes{};
    Screen() {
        for (int i = 0; i < platform::videoBytes(); i += 2) {
            bytes[i] = ' ';
            bytes[i + 1] = 7;
        }
    }
    void put(int column, int row, std::uint8_t c, std::uint8_t attribute) {
        const int offset = (row - 1) * platform::bytesPerRow + (column - 1) * 2;
        bytes[offset] = c;
        bytes[offset + 1] = attribute;
    }
};

// The place and look that blankShown leaves behind, so a test that passes it again sees the cell
// changes and the move back, and no change of the cursor's look.
constexpr CursorView homeCursor{1, 1, true, CursorShape::underline};

// Returns what this one call appended, as the string starts empty. The view is updated in place:
// the same call made twice gives an empty string the second time.
std::string present(TerminalView& view, const Screen& screen, const CursorView& cursor = homeCursor,
                    const PresentOptions& options = {}) {
    std::string out;
    platform::presentChanges(view, screen.bytes.data(), cursor, options, out);
    return out;
}

// A terminal that already shows a blank screen with the cursor home.
TerminalView blankShown(const PresentOptions& options = {}) {
    // A new view knows nothing of its terminal, so this first present is a whole repaint. Its text
    // is dropped; what counts is the state it leaves in the view.
    TerminalView view;
    present(view, Screen{}, homeCursor, options);
    return view;
}

// What changing one cell at (10, 5) of a blank screen sends.
std::string oneCell(std::uint8_t c, std::uint8_t attribute, const PresentOptions& options = {}) {
    // The view is prepared with the same options as the second present, so the cell is the one
    // difference between the two.
    TerminalView view = blankShown(options);
    Screen screen;
    screen.put(10, 5, c, attribute);
    return present(view, screen, homeCursor, options);
}

// Takes what stands between the move and the letter. The search starts behind the move, and a
// colour sequence holds no capital A, so the first one found is the glyph. Where no sequence is
// needed the letter follows at once and the result is empty.
std::string sgrOfOneCell(std::uint8_t attribute, const PresentOptions& options) {
    const std::string out = oneCell('A', attribute, options);
    const std::string move = "\x1b[5;10H";
    EXPECT_EQ(out.substr(0, move.size()), move);
    const std::size_t glyph = out.find('A', move.size());
    return out.substr(move.size(), glyph - move.size());
}

// Empty parameters stand for no sequence at all; an empty "\x1b[m" would be a reset, which is
// something else.
std::string sgr(const char* parameters) { return *parameters ? std::string("\x1b[") + parameters + "m" : ""; }

// The expected parameters for one attribute on three kinds of terminal, without the leading
// "\x1b[" and the final m. The low four bits are the foreground, the next three the background and
// the top bit is blink: 0x8A is blinking bright green on black, so 5;92;40, or 1;5;32;40 where
// bold stands for bright. In monochrome the rows turn foreground 0 or 1 on a background other than
// black into reverse, and foreground 1 on black into underline.
struct AttributeCase {
    std::uint8_t attribute;
    const char* colourBright;
    const char* colourBold;
    const char* monochrome;
};

// PC 1 blue, 3 cyan, 4 red, 6 brown are ANSI 4, 6, 1 and 3.
const AttributeCase attributeCases[] = {
    {0x07, "37;40", "37;40", ""},      {0x1F, "97;44", "1;37;44", "1"},       {0x4E, "93;41", "1;33;41", "1"},
    {0x30, "30;46", "30;46", "7"},     {0x61, "34;43", "34;43", "7"},         {0x25, "35;42", "35;42", ""},
    {0x13, "36;44", "36;44", ""},      {0x8A, "5;92;40", "1;5;32;40", "1;5"}, {0x70, "30;47", "30;47", "7"},
    {0x71, "34;47", "34;47", "7"},     {0xF0, "5;30;47", "5;30;47", "5;7"},   {0x01, "34;40", "34;40", "4"},
    {0x09, "94;40", "1;34;40", "1;4"}, {0x08, "90;40", "1;30;40", ""},        {0x21, "34;42", "34;42", "7"},
    {0x0C, "91;40", "1;31;40", "1"},   {0x3B, "96;46", "1;36;46", "1"},
};

TEST(PresenterAttributes, MapPcColoursToAnsiAndMonochromeRenditions) {
    // Options left at their defaults give colour with the bright codes 90 to 97; the other two
    // each switch off one thing.
    PresentOptions bright;
    PresentOptions boldOnly;
    boldOnly.brightColours = false;
    PresentOptions monochrome;
    monochrome.colour = false;
    for (const AttributeCase& c : attributeCases) {
        // The cast makes the trace show a number, since a std::uint8_t prints as a character.
        SCOPED_TRACE(testing::Message() << "attribute " << int(c.attribute));
        EXPECT_EQ(sgrOfOneCell(c.attribute, bright), sgr(c.colourBright));
        EXPECT_EQ(sgrOfOneCell(c.attribute, boldOnly), sgr(c.colourBold));
        EXPECT_EQ(sgrOfOneCell(c.attribute, monochrome), sgr(c.monochrome));
    }
}

// Holds the whole order of an update: move, rendition, glyph, reset, cursor back home. 0x1E is
// bright yellow on blue, 93;44. In monochrome 0x07 is plain, so there is neither a rendition to
// set nor one to reset.
TEST(PresenterAttributes, OneCellIsMovedToDrawnResetAndTheCursorGoesBack) {
    EXPECT_EQ(oneCell('A', 0x1E), "\x1b[5;10H\x1b[93;44mA\x1b[0m\x1b[H");
    PresentOptions monochrome;
    monochrome.colour = false;
    EXPECT_EQ(oneCell('A', 0x07, monochrome), "\x1b[5;10HA\x1b[H");
}

// The rendition is carried from cell to cell and reset once at the end. From 0x1E to 0x2E just the
// background turns from 44 to 42; 0xAE adds the blink bit, 5; 0x2F drops it, 25, and turns the
// foreground into 97. The move to column 1 leaves the column out: "\x1b[3H".
TEST(PresenterAttributes, OnlyWhatChangesFromTheCellBeforeIsSent) {
    TerminalView view = blankShown();
    Screen screen;
    screen.put(1, 3, 'a', 0x1E);
    screen.put(2, 3, 'b', 0x1E);  // same: no SGR
    screen.put(3, 3, 'c', 0x2E);  // background only
    screen.put(4, 3, 'd', 0xAE);  // blink on
    screen.put(5, 3, 'e', 0x2F);  // blink off, foreground
    EXPECT_EQ(present(view, screen), "\x1b[3H\x1b[93;44mab\x1b[42mc\x1b[5md\x1b[25;97me\x1b[0m\x1b[H");

    PresentOptions monochrome;
    monochrome.colour = false;
    TerminalView mono = blankShown(monochrome);
    // These cells start at (1, 1), where the cursor already stands, so no move comes first. The
    // last one is plain, reached by 24 switching the underline off, so no reset follows it either.
    Screen renditions;
    renditions.put(1, 1, 'a', 0x70);  // reverse
    renditions.put(2, 1, 'b', 0x0F);  // reverse off, bold on
    renditions.put(3, 1, 'c', 0x01);  // bold off, underline on
    renditions.put(4, 1, 'd', 0x07);  // plain
    EXPECT_EQ(present(mono, renditions, homeCursor, monochrome), "\x1b[7ma\x1b[1;27mb\x1b[22;4mc\x1b[24md\x1b[H");
}

// One byte of the buffer with its glyph in UTF-8 and the ASCII character that stands for it
// elsewhere. Bytes below 32 have glyphs too, such as 1 and 3; byte 0 is drawn as a blank.
struct GlyphCase {
    std::uint8_t c;
    const char* utf8;
    char ascii;
};

const GlyphCase glyphCases[] = {
    {0, " ", ' '},        {32, " ", ' '},       {'A', "A", 'A'},      {'~', "~", '~'},      {1, "\u263A", 'o'},
    {3, "\u2665", '*'},   {7, "\u2022", '*'},   {8, "\u25D8", '#'},   {10, "\u25D9", '#'},  {13, "\u266A", 'd'},
    {16, "\u25BA", '>'},  {24, "\u2191", '^'},  {27, "\u2190", '<'},  {31, "\u25BC", 'v'},  {127, "\u2302", '^'},
    {128, "\u00C7", 'C'}, {130, "\u00E9", 'e'}, {155, "\u00A2", 'c'}, {158, "\u20A7", 'P'}, {176, "\u2591", '.'},
    {177, "\u2592", ':'}, {178, "\u2593", '#'}, {179, "\u2502", '|'}, {186, "\u2551", '|'}, {196, "\u2500", '-'},
    {205, "\u2550", '='}, {201, "\u2554", '+'}, {213, "\u2552", '+'}, {184, "\u2555", '+'}, {212, "\u2558", '+'},
    {190, "\u255B", '+'}, {197, "\u253C", '+'}, {219, "\u2588", '#'}, {223, "\u2580", '#'}, {224, "\u03B1", 'a'},
    {225, "\u00DF", 'B'}, {227, "\u03C0", 'p'}, {236, "\u221E", '8'}, {241, "\u00B1", '+'}, {248, "\u00B0", 'o'},
    {253, "\u00B2", '2'}, {254, "\u25A0", '#'}, {255, "\u00A0", ' '},
};

// Cuts the glyph out by length, as it may take several bytes: for 205 the output is 7 bytes of
// move, 3 of glyph and 3 of move back. Attribute 0x17 also differs from the blank screen's 7, so
// the cell is sent even when c is the space already standing there.
std::string glyphOfOneCell(std::uint8_t c, bool utf8) {
    PresentOptions options;
    options.utf8 = utf8;
    options.colour = false;  // grey on blue is plain: no SGR around the glyph
    const std::string out = oneCell(c, 0x17, options);
    const std::string move = "\x1b[5;10H";
    const std::string back = "\x1b[H";
    return out.substr(move.size(), out.size() - move.size() - back.size());
}

TEST(PresenterGlyphs, CodePage437InUtf8AndAsciiLookAlikes) {
    for (const GlyphCase& g : glyphCases) {
        SCOPED_TRACE(testing::Message() << "byte " << int(g.c));
        EXPECT_EQ(glyphOfOneCell(g.c, true), g.utf8);
        EXPECT_EQ(glyphOfOneCell(g.c, false), std::string(1, g.ascii));
    }
}

// Every byte in every attribute, on every kind of terminal: the output is
// sequences and printable text only.
TEST(PresenterGlyphs, NoByteOfTheBufferReachesTheTerminalAsAControlCharacter) {
    for (int flags = 0; flags < 8; ++flags) {
        PresentOptions options;
        options.utf8 = flags & 1;
        options.colour = flags & 2;
        options.linuxConsole = flags & 4;
        Screen screen;
        for (int i = 0; i < 2000; ++i)
            screen.put(i % 80 + 1, i / 80 + 1, static_cast<std::uint8_t>(i % 256),
                       static_cast<std::uint8_t>((i * 7) % 256));
        TerminalView view;
        const std::string out = present(view, screen, homeCursor, options);
        TerminalModel model(80, 25);
        model.feed(out);
        SCOPED_TRACE(flags);
        EXPECT_EQ(model.unexpected, 0);
        EXPECT_EQ(model.bells, 0);
        EXPECT_EQ(model.scrolls, 0);
        if (!options.utf8) {
            for (unsigned char b : out) EXPECT_LT(b, 0x80);
        }
        for (int i = 0; i < 256; ++i) {
            const std::string& shown = model.at(i % 80 + 1, i / 80 + 1).glyph;
            ASSERT_FALSE(shown.empty());
            EXPECT_GE(static_cast<unsigned char>(shown[0]), 0x20) << "byte " << i;
        }
    }
}

// The second present of the x is the one that shows that the view took over what the first had
// sent.
TEST(PresenterChanges, NothingChangedSendsNothing) {
    TerminalView view = blankShown();
    Screen screen;
    EXPECT_EQ(present(view, screen), "");
    screen.put(40, 12, 'x', 0x4F);
    EXPECT_NE(present(view, screen), "");
    EXPECT_EQ(present(view, screen), "");
}

// X and Y are neighbours and share one move; Z needs its own. 37;40 is sent once and holds across
// the move, as all three cells have attribute 7. Sequences name the row first, so the cursor at
// column 5, row 6 becomes "\x1b[6;5H".
TEST(PresenterChanges, OnlyChangedCellsWithAMoveBetweenRuns) {
    TerminalView view = blankShown();
    Screen screen;
    screen.put(3, 2, 'X', 7);
    screen.put(4, 2, 'Y', 7);
    screen.put(70, 20, 'Z', 7);
    const CursorView cursor{5, 6, true, CursorShape::underline};
    EXPECT_EQ(present(view, screen, cursor), "\x1b[2;3H\x1b[37;40mXY\x1b[20;70HZ\x1b[0m\x1b[6;5H");
}

// After a glyph in the last column a terminal may hold the cursor there until the next one, so its
// place is not relied on. The B in the next row gets a move of its own, and C follows B without
// one.
TEST(PresenterChanges, ACellInTheLastColumnLeavesTheCursorPlaceUnknown) {
    TerminalView view = blankShown();
    Screen screen;
    screen.put(80, 1, 'A', 7);
    screen.put(1, 2, 'B', 7);
    screen.put(2, 2, 'C', 7);
    EXPECT_EQ(present(view, screen), "\x1b[1;80H\x1b[37;40mA\x1b[2HBC\x1b[0m\x1b[H");

    // Beside a wider terminal the cursor is still known after column 80.
    PresentOptions wide;
    wide.columns = 132;
    TerminalView wideView = blankShown(wide);
    // The cursor asked for in column 81 lies outside the 80 columns of the screen and is put in
    // column 80, as the last move shows.
    const std::string out = present(wideView, screen, CursorView{81, 1, true, CursorShape::underline}, wide);
    EXPECT_EQ(out, "\x1b[1;80H\x1b[37;40mA\x1b[2HBC\x1b[0m\x1b[1;80H");
}

// The reset comes before the clear, since many terminals fill the cleared cells with the current
// background. Writing the cell at (80, 25) must not scroll, or every row would end up one too
// high.
TEST(PresenterChanges, AnUnknownTerminalIsClearedAndRepaintedWhole) {
    Screen screen;
    screen.put(1, 1, 201, 0x1B);
    screen.put(80, 25, 188, 0x1B);
    screen.put(40, 13, 'Q', 0x4F);
    TerminalView view;
    const std::string out = present(view, screen, CursorView{7, 9, true, CursorShape::block});
    EXPECT_EQ(out.substr(0, 8), "\x1b[0m\x1b[2J");
    TerminalModel model(80, 25);
    model.feed(out);
    EXPECT_EQ(model.unexpected, 0);
    EXPECT_EQ(model.scrolls, 0);
    EXPECT_EQ(model.at(1, 1).glyph, "\u2554");
    EXPECT_EQ(model.at(80, 25).glyph, "\u255D");
    EXPECT_EQ(model.at(40, 13).glyph, "Q");
    EXPECT_EQ(model.at(40, 13).rendition.foreground, 97);
    EXPECT_EQ(model.at(40, 13).rendition.background, 41);
    EXPECT_EQ(model.at(2, 1).rendition.background, 40);  // attribute 7 is black, not the default
    EXPECT_EQ(model.column, 7);
    EXPECT_EQ(model.row, 9);
    EXPECT_EQ(model.cursorStyle, 1);
    EXPECT_TRUE(model.cursorVisible);
    EXPECT_EQ(model.current, testing_support::Rendition{});
}

// A screen with a letter in every cell, none of which may show beside
// the size notice.
Screen lettered() {
    // The letter depends on column and row together, (1, 1) being 'c', so neighbours differ. The
    // colours of 0x1E would also give a left-over cell away where the notice has the default
    // rendition.
    Screen screen;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            screen.put(column, row, static_cast<std::uint8_t>('a' + (column + row) % 26), 0x1E);
        }
    }
    return screen;
}

// Joins the glyphs of a whole row, blanks included. The notice is ASCII, so one byte is one column
// and the text can be compared with a string padded to the width.
std::string rowText(TerminalModel& model, int row) {
    std::string text;
    for (int column = 1; column <= model.columns; ++column) text += model.at(column, row).glyph;
    return text;
}

struct NoticeCase {
    int columns;
    int rows;
    int top;                         // the notice's first row
    // Blanks at the end of a line are left out here and added by the test. The 47 characters of
    // the notice in 60 columns leave 13, so 6 stand before it.
    std::vector<std::string> lines;  // as they stand, from column 1
};

// Centred, and broken between words where the terminal is narrower than
// the notice; what does not fit the rows is not shown.
const NoticeCase noticeCases[] = {
    {60, 20, 10, {"      pvtally needs 80 x 24; this terminal is 60 x 20"}},
    {79, 25, 13, {"                pvtally needs 80 x 24; this terminal is 79 x 25"}},
    {80, 23, 12, {"                pvtally needs 80 x 24; this terminal is 80 x 23"}},
    {20, 40, 19, {" pvtally needs 80 x", "24; this terminal is", "      20 x 40"}},
    {10, 3, 1, {" pvtally", "needs 80 x", " 24; this"}},
    {1, 1, 1, {"p"}},
};

TEST(PresenterSizeNotice, ATooSmallTerminalShowsOnlyTheNotice) {
    for (const NoticeCase& c : noticeCases) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        PresentOptions small;
        small.columns = c.columns;
        small.rows = c.rows;
        EXPECT_FALSE(platform::screenFits(small));
        TerminalView view;
        TerminalModel model(c.columns, c.rows);
        // The cursor's own place, (60, 20), lies outside several of these terminals and plays no
        // part while the notice is shown.
        model.feed(present(view, lettered(), CursorView{60, 20, false, CursorShape::underline}, small));
        EXPECT_EQ(model.unexpected, 0);
        EXPECT_EQ(model.scrolls, 0);
        for (int row = 1; row <= c.rows; ++row) {
            // Negative above the notice and past the last line below it. Both cases give an empty
            // text, which the resize turns into a full row of blanks.
            const int index = row - c.top;
            std::string expected = index >= 0 && index < static_cast<int>(c.lines.size()) ? c.lines[index] : "";
            expected.resize(static_cast<std::size_t>(c.columns), ' ');
            EXPECT_EQ(rowText(model, row), expected) << "row " << row;
            EXPECT_EQ(model.at(1, row).rendition, testing_support::Rendition{}) << "row " << row;
        }
        // The cursor waits at the start of the row below the notice.
        EXPECT_EQ(model.column, 1);
        // On 60 x 20 the notice in row 10 puts the cursor in row 11. On 10 x 3 it fills every row,
        // so 1 + 3 = 4 is held to the last row, 3.
        EXPECT_EQ(model.row, std::min(c.top + static_cast<int>(c.lines.size()), c.rows));
        EXPECT_FALSE(model.cursorVisible);
    }
}

// One view goes through all the sizes, as it does when a window is resized. Each new size gets a
// new model, because a model keeps the size it was made with.
TEST(PresenterSizeNotice, TheNoticeStaysUntilTheSizeChangesAndTheScreenComesBackWhole) {
    PresentOptions small;
    small.columns = 60;
    small.rows = 20;
    const CursorView hidden{60, 20, false, CursorShape::underline};
    const CursorView shown{60, 20, true, CursorShape::block};
    TerminalView view;
    TerminalModel smallModel(60, 20);
    smallModel.feed(present(view, lettered(), hidden, small));

    // The screen changes behind the notice: nothing is sent but the
    // cursor's look, at its place below the notice.
    Screen changed = lettered();
    changed.put(5, 5, '#', 0x4F);
    // With the same size and a cursor that stays hidden there is nothing to send, though a cell
    // has changed. That change has to turn up later, when the whole screen is painted.
    EXPECT_EQ(present(view, changed, hidden, small), "");
    EXPECT_EQ(present(view, changed, shown, small), "\x1b[1 q\x1b[?25h");
    // The look was sent by the present just before, so this one adds nothing and the cursor is
    // still where the notice left it, one row below row 10.
    smallModel.feed(present(view, changed, shown, small));
    EXPECT_EQ(smallModel.row, 11);

    // Another small size: the notice again, with the new figures.
    small.columns = 70;
    TerminalModel otherModel(70, 20);
    otherModel.feed(present(view, changed, shown, small));
    EXPECT_EQ(otherModel.unexpected, 0);
    EXPECT_NE(rowText(otherModel, 10).find("this terminal is 70 x 20"), std::string::npos);

    // Large enough: the whole screen, as a fresh terminal gets it.
    const PresentOptions large;
    TerminalModel grown(80, 25);
    grown.feed(present(view, changed, shown, large));
    // A view that never showed a notice gives the picture to compare with. The cell changed behind
    // the notice is in both.
    TerminalView fresh;
    TerminalModel whole(80, 25);
    whole.feed(present(fresh, changed, shown, large));
    EXPECT_EQ(grown.unexpected, 0);
    EXPECT_TRUE(grown.cells == whole.cells);
    EXPECT_EQ(grown.column, 60);
    EXPECT_EQ(grown.row, 20);
    EXPECT_TRUE(grown.cursorVisible);
    EXPECT_EQ(grown.cursorStyle, 1);
    EXPECT_EQ(present(view, changed, shown, large), "");
}

// A size the terminal does not tell (0) is taken to be large enough; the
// other one still counts.
TEST(PresenterSizeNotice, OnlyAToldSizeTooSmallForTheScreenGetsTheNotice) {
    // Each size is judged by itself: {0, 10} fails by its rows alone and {63, 0} by its columns
    // alone.
    struct Case {
        int columns;
        int rows;
        bool fits;
    };
    for (const Case c : {Case{0, 0, true}, Case{0, 25, true}, Case{80, 0, true}, Case{80, 25, true},
                         Case{132, 50, true}, Case{0, 10, false}, Case{63, 0, false}}) {
        PresentOptions options;
        options.columns = c.columns;
        options.rows = c.rows;
        EXPECT_EQ(platform::screenFits(options), c.fits) << c.columns << " x " << c.rows;
    }
}

// With one size untold the notice is laid out on the screen's, and a
// present with nothing changed writes nothing.
TEST(PresenterSizeNotice, TheNoticeOnATerminalThatTellsOneSize) {
    PresentOptions options;
    options.columns = 0;
    options.rows = 10;
    TerminalView view;
    TerminalModel model(80, 10);
    const CursorView hidden{60, 20, false, CursorShape::underline};
    model.feed(present(view, lettered(), hidden, options));
    EXPECT_EQ(model.unexpected, 0);
    EXPECT_EQ(model.scrolls, 0);
    std::string expected = std::string(16, ' ') + "pvtally needs 80 x 24; this terminal is 80 x 10";
    expected.resize(80, ' ');
    EXPECT_EQ(rowText(model, 5), expected);
    EXPECT_EQ(present(view, lettered(), hidden, options), "");
}

// Many random changes presented one after another leave the terminal
// showing what one whole repaint of the final buffer shows.
TEST(PresenterChanges, IncrementalPresentsAgreeWithAWholeRepaint) {
    for (int flags = 0; flags < 4; ++flags) {
        PresentOptions options;
        options.colour = flags & 1;
        options.brightColours = flags & 2;
        std::mt19937 random(1234 + flags);
        Screen screen;
        TerminalView view;
        TerminalModel incremental(80, 25);
        for (int round = 0; round < 40; ++round) {
            const auto changes = static_cast<int>(random() % 60);
            for (int i = 0; i < changes; ++i) {
                const auto start = static_cast<int>(random() % 2000);
                const auto length = static_cast<int>(1 + random() % 12);
                const auto c = static_cast<std::uint8_t>(random());
                const auto attribute = static_cast<std::uint8_t>(random() % 3 == 0 ? random() : 0x1E);
                for (int k = start; k < start + length && k < 2000; ++k)
                    screen.put(k % 80 + 1, k / 80 + 1, c, attribute);
            }
            const CursorView cursor{1 + static_cast<int>(random() % 80), 1 + static_cast<int>(random() % 25),
                                    random() % 2 == 0, random() % 2 == 0 ? CursorShape::block : CursorShape::underline};
            incremental.feed(present(view, screen, cursor, options));
            TerminalView fresh;
            TerminalModel whole(80, 25);
            whole.feed(present(fresh, screen, cursor, options));
            ASSERT_EQ(incremental.unexpected, 0);
            ASSERT_EQ(incremental.scrolls, 0);
            ASSERT_TRUE(incremental.cells == whole.cells) << "round " << round << " flags " << flags;
            ASSERT_EQ(incremental.column, whole.column);
            ASSERT_EQ(incremental.row, whole.row);
            ASSERT_EQ(incremental.cursorVisible, whole.cursorVisible);
            if (cursor.visible) {
                ASSERT_EQ(incremental.cursorStyle, whole.cursorStyle);
            }
        }
    }
}

struct CursorCase {
    platform::CursorType type;
    bool linuxConsole;
    const char* firstLook;  // sent to a terminal whose cursor is not yet known
};

const CursorCase cursorCases[] = {
    {{6, 7}, false, "\x1b[3 q\x1b[?25h"}, {{4, 7}, false, "\x1b[1 q\x1b[?25h"}, {{0x16, 0}, false, "\x1b[?25l"},
    {{0x20, 0}, false, "\x1b[?25l"},      {{6, 7}, true, "\x1b[?2c\x1b[?25h"},  {{4, 7}, true, "\x1b[?4c\x1b[?25h"},
    {{0x16, 0}, true, "\x1b[?25l"},
};

TEST(PresenterCursor, ScanLinesBecomeShapeAndVisibility) {
    for (const CursorCase& c : cursorCases) {
        SCOPED_TRACE(testing::Message() << int(c.type.startLine) << "-" << int(c.type.endLine) << " linux "
                                        << c.linuxConsole);
        PresentOptions options;
        options.linuxConsole = c.linuxConsole;
        TerminalView view;
        view.known = true;  // the cells are shown; only the cursor is new
        Screen screen;
        std::copy(screen.bytes.begin(), screen.bytes.end(), view.cells.begin());
        view.cursorPlaceKnown = true;
        const std::string out = present(view, screen, platform::cursorViewOf(1, 1, c.type), options);
        EXPECT_EQ(out, c.firstLook);
    }
}

// Each line starts from the state the line before it left, so their order matters. Hiding the
// block sends just the hiding, and showing it again needs no shape.
TEST(PresenterCursor, OnlyWhatChangesInTheCursorIsSent) {
    TerminalView view = blankShown();
    Screen screen;
    const CursorView underline{1, 1, true, CursorShape::underline};
    const CursorView block{1, 1, true, CursorShape::block};
    const CursorView hidden{1, 1, false, CursorShape::block};
    EXPECT_EQ(present(view, screen, underline), "");
    EXPECT_EQ(present(view, screen, block), "\x1b[1 q");
    EXPECT_EQ(present(view, screen, hidden), "\x1b[?25l");
    EXPECT_EQ(present(view, screen, hidden), "");
    EXPECT_EQ(present(view, screen, block), "\x1b[?25h");  // the shape was kept while hidden
    EXPECT_EQ(present(view, screen, underline), "\x1b[3 q");
    EXPECT_EQ(present(view, screen, CursorView{12, 3, true, CursorShape::underline}), "\x1b[3;12H");
    EXPECT_EQ(present(view, screen, CursorView{1, 3, true, CursorShape::underline}), "\x1b[3H");
}

// A stop gives the terminal its own cursor back, shown; after the continue
// the view is unknown, and the repaint brings back the cursor's look as
// well as the cells, whatever the view remembered.
TEST(PresenterCursor, AnUnknownViewGetsTheCursorsLookAgain) {
    // What the model should have after the repaint. The style of a hidden cursor is not checked,
    // so 0 merely fills the place there.
    struct Case {
        CursorView cursor;
        bool linuxConsole;
        bool visible;
        int style;  // DECSCUSR, or the console's size
    };
    const Case cases[] = {
        {{5, 3, false, CursorShape::underline}, false, false, 0},
        {{5, 3, true, CursorShape::underline}, false, true, 3},
        {{5, 3, true, CursorShape::block}, false, true, 1},
        {{5, 3, false, CursorShape::block}, true, false, 0},
        {{5, 3, true, CursorShape::underline}, true, true, 2},
        {{5, 3, true, CursorShape::block}, true, true, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "visible " << c.cursor.visible << " block "
                                        << (c.cursor.shape == CursorShape::block) << " linux " << c.linuxConsole);
        PresentOptions options;
        options.linuxConsole = c.linuxConsole;
        TerminalModel model(80, 25);
        TerminalView view;
        Screen screen;
        screen.put(2, 2, 'x', 0x1E);
        model.feed(present(view, screen, c.cursor, options));
        // The stop.
        model.feed(std::string("\x1b[0m") + platform::defaultCursorShapeSequence(c.linuxConsole) + "\x1b[?25h");
        // The continue.
        view.known = false;
        // The screen and cursor are the same as in the first present, so a comparison with what
        // the view remembers would find nothing to send. The cleared flag alone brings the
        // repaint.
        model.feed(present(view, screen, c.cursor, options));
        EXPECT_EQ(model.unexpected, 0);
        EXPECT_EQ(model.at(2, 2).glyph, "x");
        EXPECT_EQ(model.cursorVisible, c.visible);
        if (c.visible) {
            // The two kinds of terminal keep the shape in different fields of the model: the
            // underline is style 3 on one and size 2 on the console.
            EXPECT_EQ(c.linuxConsole ? model.consoleCursorSize : model.cursorStyle, c.style);
        }
    }
}

TEST(PresenterCursor, TheTerminalsOwnShapeComesBack) {
    EXPECT_STREQ(platform::defaultCursorShapeSequence(false), "\x1b[0 q");
    EXPECT_STREQ(platform::defaultCursorShapeSequence(true), "\x1b[?0c");
}

std::string plainText(const Screen& screen, bool utf8, std::size_t capacity = platform::plainTextCapacity) {
    std::string out(platform::plainTextCapacity, '\0');
    out.resize(platform::plainTextOf(screen.bytes.data(), platform::usualScreenRows, utf8, out.data(), capacity));
    return out;
}

// An empty screen gives no text, not 25 line ends. Bytes 0 and 255 count as blanks at the end of a
// row, so rows 2 and 4 end after the i and the double line. Empty rows between filled ones stay as
// line ends, and those after row 6 are dropped.
TEST(PresenterPlainText, RowsTrimmedAndTrailingEmptyRowsDropped) {
    Screen screen;
    EXPECT_EQ(plainText(screen, true), "");
    screen.put(1, 2, 'H', 14);
    screen.put(2, 2, 'i', 14);
    screen.put(3, 2, 0, 14);
    screen.put(3, 4, 205, 7);
    screen.put(4, 4, 255, 7);
    screen.put(1, 6, 1, 7);
    screen.put(5, 6, 'x', 7);
    EXPECT_EQ(plainText(screen, true), "\nHi\n\n  \u2550\n\n\u263A   x\n");
    EXPECT_EQ(plainText(screen, false), "\nHi\n\n  =\n\no   x\n");
}

// Byte 219 takes three bytes in UTF-8, the widest glyphs here, so a row is 80 * 3 + 1 = 241 bytes
// with its line end. In 500 bytes two rows fit, 482; a third would need 723 and is left out whole.
TEST(PresenterPlainText, AFullScreenFitsAndASmallBufferIsNeverOverrun) {
    Screen screen;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) screen.put(column, row, 219, 7);
    }
    EXPECT_EQ(plainText(screen, true).size(), 25u * (80 * 3 + 1));
    const std::string cut = plainText(screen, true, 500);
    EXPECT_EQ(cut.size(), 482u);  // whole rows only
}

// --- Screens of other heights than 25 rows.

// A buffer of rows rows with a letter in every cell that tells its row.
std::vector<std::uint8_t> letteredRows(int rows) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(rows * platform::bytesPerRow));
    for (int row = 1; row <= rows; ++row) {
        for (int column = 1; column <= 80; ++column) {
            const std::size_t offset = static_cast<std::size_t>((row - 1) * platform::bytesPerRow + (column - 1) * 2);
            bytes[offset] = static_cast<std::uint8_t>('A' + (row + column) % 26);
            bytes[offset + 1] = static_cast<std::uint8_t>(row % 2 == 0 ? 0x1E : 0x07);
        }
    }
    return bytes;
}

std::string presentRows(TerminalView& view, const std::vector<std::uint8_t>& bytes, const PresentOptions& options,
                        const CursorView& cursor = homeCursor) {
    std::string out;
    platform::presentChanges(view, bytes.data(), cursor, options, out);
    return out;
}

// The terminal's rows 1 to rows show the buffer's rows, and nothing of it
// stands in a column beyond 80 or a row beyond its own.
void expectShownWhole(TerminalModel& model, const std::vector<std::uint8_t>& bytes, int rows) {
    for (int row = 1; row <= model.rows; ++row) {
        std::string expected;
        for (int column = 1; column <= model.columns; ++column) {
            const bool onScreen = row <= rows && column <= 80;
            const std::size_t offset = static_cast<std::size_t>((row - 1) * platform::bytesPerRow + (column - 1) * 2);
            expected += onScreen ? std::string(1, static_cast<char>(bytes[offset])) : " ";
        }
        EXPECT_EQ(rowText(model, row), expected) << "row " << row;
    }
}

struct HeightCase {
    int columns;
    int rows;
};

TEST(PresenterHeights, AScreenAsHighAsTheTerminalFillsItsRowsAtTheLeft) {
    for (const HeightCase c : {HeightCase{80, 24}, HeightCase{80, 40}, HeightCase{100, 60}, HeightCase{132, 200}}) {
        SCOPED_TRACE(testing::Message() << c.columns << " x " << c.rows);
        PresentOptions options;
        options.columns = c.columns;
        options.rows = c.rows;
        options.screenRows = c.rows;
        EXPECT_TRUE(platform::screenFits(options));
        const std::vector<std::uint8_t> bytes = letteredRows(c.rows);
        TerminalView view;
        TerminalModel model(c.columns, c.rows);
        const CursorView lastRow{1, c.rows, true, CursorShape::underline};
        model.feed(presentRows(view, bytes, options, lastRow));
        EXPECT_EQ(model.unexpected, 0);
        EXPECT_EQ(model.scrolls, 0) << "the last cell written does not scroll the terminal";
        expectShownWhole(model, bytes, c.rows);
        EXPECT_EQ(model.at(5, c.rows).rendition.background, c.rows % 2 == 0 ? 44 : 40);
        EXPECT_EQ(model.row, c.rows) << "the cursor on the screen's last row";
        EXPECT_EQ(presentRows(view, bytes, options, lastRow), "") << "nothing changed, nothing written";
    }
}

// A terminal one row lower than the screen does not show it: the notice
// asks for the smallest screen.
TEST(PresenterHeights, TheScreenNeedsAsManyRowsAsItHas) {
    PresentOptions options;
    options.columns = 80;
    options.rows = 39;
    options.screenRows = 40;
    EXPECT_FALSE(platform::screenFits(options));
    options.rows = 40;
    EXPECT_TRUE(platform::screenFits(options));
    EXPECT_EQ(platform::sizeNoticeText(80, 23), "pvtally needs 80 x 24; this terminal is 80 x 23");
}

// A new height redraws everything in one present: the terminal is cleared
// and every row written, then only changes again.
TEST(PresenterHeights, ANewHeightRepaintsTheWholeScreenOnce) {
    PresentOptions options;
    const std::vector<std::uint8_t> at25 = letteredRows(25);
    TerminalView view;
    TerminalModel model(80, 40);
    model.feed(presentRows(view, at25, options));
    options.rows = 40;
    options.screenRows = 40;
    std::vector<std::uint8_t> at40 = letteredRows(40);
    const std::string repaint = presentRows(view, at40, options);
    EXPECT_EQ(repaint.find("\x1b[2J"), repaint.rfind("\x1b[2J"));
    EXPECT_NE(repaint.find("\x1b[2J"), std::string::npos);
    model.feed(repaint);
    EXPECT_EQ(model.unexpected, 0);
    expectShownWhole(model, at40, 40);
    at40[static_cast<std::size_t>(39 * platform::bytesPerRow)] = '*';
    const std::string change = presentRows(view, at40, options);
    EXPECT_EQ(change.find("\x1b[2J"), std::string::npos);
    model.feed(change);
    EXPECT_EQ(model.at(1, 40).glyph, "*");
    // And down to 24 rows: the rows below are cleared with the rest.
    options.rows = 24;
    options.screenRows = 24;
    const std::vector<std::uint8_t> at24 = letteredRows(24);
    model.feed(presentRows(view, at24, options));
    expectShownWhole(model, at24, 24);
}

TEST(PresenterHeights, PlainTextHasOneLineForEachRowOfTheScreen) {
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(40 * platform::bytesPerRow));
    for (std::size_t i = 0; i < bytes.size(); i += 2) {
        bytes[i] = ' ';
        bytes[i + 1] = 7;
    }
    bytes[static_cast<std::size_t>(39 * platform::bytesPerRow)] = 'z';  // row 40, column 1
    std::string out(platform::plainTextCapacity, '\0');
    out.resize(platform::plainTextOf(bytes.data(), 40, true, out.data(), out.size()));
    EXPECT_EQ(out, std::string(39, '\n') + "z\n");
}

}  // namespace
