// A small model of a terminal for the presenter's tests: it takes the
// sequences the presenter may send (cursor moves, SGR, erase, cursor look)
// and UTF-8 text with deferred wrapping, and records what each cell shows.
// Anything else is counted as unexpected, so a stray byte fails a test.
#pragma once

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

namespace testing_support {

// Bytes enter through feed, which sorts them into bells, characters, escape sequences and
// unexpected control bytes; characters go to put, sequences through sequence to apply and sgr.
// They share one state: the cursor, the pending wrap and the current rendition, which put copies
// into the cell it fills. That state lasts from one feed to the next, so a test may feed output in
// portions and then compare cells and counters. A portion must end on a whole character or
// sequence, since one cut short is counted as unexpected and not kept for the next call.
struct Rendition {
    int foreground = 39;
    int background = 49;
    bool bold = false;
    bool underline = false;
    bool blink = false;
    bool reverse = false;
    bool operator==(const Rendition&) const = default;
};

struct Cell {
    std::string glyph = " ";
    Rendition rendition;
    bool operator==(const Cell&) const = default;
};

struct TerminalModel {
    int columns;
    int rows;
    std::vector<Cell> cells;
    int column = 1;
    int row = 1;
    // Set when a glyph fills the last column: the cursor stays on it and the wrap waits for the
    // next glyph. Filling the bottom right cell therefore adds nothing to scrolls by itself.
    bool wrapPending = false;
    Rendition current;
    bool cursorVisible = true;
    int cursorStyle = 0;         // the last DECSCUSR number
    int consoleCursorSize = -1;  // the last CSI ? n c
    int unexpected = 0;          // bytes or sequences the presenter never sends
    int scrolls = 0;
    int bells = 0;

    TerminalModel(int width, int height) : columns(width), rows(height), cells(width * height) {}

    // Positions count from 1, as they do in the sequences: with 80 columns, column 3 of row 2 is
    // cell 82.
    Cell& at(int c, int r) { return cells[(r - 1) * columns + (c - 1)]; }

    void feed(std::string_view bytes) {
        std::size_t i = 0;
        while (i < bytes.size()) {
            const unsigned char b = static_cast<unsigned char>(bytes[i]);
            if (b == 0x1b) {
                i = sequence(bytes, i);
            } else if (b == 7) {
                ++bells;
                ++i;
            } else if (b < 0x20 || b == 0x7f) {
                ++unexpected;
                ++i;
            } else {
                // The lead byte tells the length: 0xC3 gives 2, 0xE2 gives 3. A tail byte without
                // its lead gives 0 and is skipped alone.
                std::size_t length = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 0;
                if (length == 0 || i + length > bytes.size()) {
                    ++unexpected;
                    ++i;
                    continue;
                }
                for (std::size_t k = 1; k < length; ++k) {
                    if ((static_cast<unsigned char>(bytes[i + k]) & 0xC0) != 0x80) ++unexpected;
                }
                put(std::string(bytes.substr(i, length)));
                i += length;
            }
        }
    }

private:
    void put(const std::string& glyph) {
        if (wrapPending) {
            wrapPending = false;
            column = 1;
            // A wrap on the bottom row is only counted. The cells keep their places and the glyph
            // goes to column 1 of the same row.
            if (row == rows) ++scrolls;
            else ++row;
        }
        at(column, row) = Cell{glyph, current};
        if (column == columns) wrapPending = true;
        else ++column;
    }

    // Returns the index of the next byte to read. After an ESC without '[' that is the byte right
    // behind it, which feed then reads as ordinary input.
    std::size_t sequence(std::string_view bytes, std::size_t start) {
        if (start + 1 >= bytes.size() || bytes[start + 1] != '[') {
            ++unexpected;
            return start + 1;
        }
        std::size_t i = start + 2;
        bool question = false;
        bool space = false;
        std::vector<int> parameters;
        // -1 marks a number left out, which differs from a 0: ESC [ ; 5 H gives {-1, 5}, and the
        // row falls back to 1.
        int value = -1;
        if (i < bytes.size() && bytes[i] == '?') {
            question = true;
            ++i;
        }
        for (; i < bytes.size(); ++i) {
            const char c = bytes[i];
            if (c >= '0' && c <= '9') {
                value = (value < 0 ? 0 : value) * 10 + (c - '0');
            } else if (c == ';') {
                parameters.push_back(value);
                value = -1;
            } else if (c == ' ') {
                space = true;
            } else {
                break;
            }
        }
        if (i >= bytes.size()) {
            ++unexpected;
            return i;
        }
        // No semicolon follows the last number, so it is added here. A bare ESC [ m thus arrives
        // as {-1}, which apply turns into a reset.
        parameters.push_back(value);
        apply(bytes[i], parameters, question, space);
        return i + 1;
    }

    static int parameterOr(const std::vector<int>& parameters, std::size_t index, int fallback) {
        return index < parameters.size() && parameters[index] >= 0 ? parameters[index] : fallback;
    }

    void apply(char final, const std::vector<int>& parameters, bool question, bool space) {
        if (final == 'H' && !question && !space) {
            row = std::min(parameterOr(parameters, 0, 1), rows);
            column = std::min(parameterOr(parameters, 1, 1), columns);
            // A move drops a pending wrap; otherwise the next glyph would land on the following
            // row instead of the place just addressed.
            wrapPending = false;
        } else if (final == 'J' && parameterOr(parameters, 0, 0) == 2) {
            for (Cell& cell : cells) cell = Cell{" ", Rendition{}};
        } else if (final == 'm' && !question) {
            for (int p : parameters) sgr(p < 0 ? 0 : p);
        } else if (final == 'q' && space) {
            cursorStyle = parameterOr(parameters, 0, 0);
        } else if (final == 'c' && question) {
            consoleCursorSize = parameterOr(parameters, 0, 0);
        } else if ((final == 'h' || final == 'l') && question && parameterOr(parameters, 0, 0) == 25) {
            cursorVisible = final == 'h';
        } else {
            ++unexpected;
        }
    }

    void sgr(int p) {
        switch (p) {
            case 0: current = Rendition{}; break;
            case 1: current.bold = true; break;
            case 22: current.bold = false; break;
            case 4: current.underline = true; break;
            case 24: current.underline = false; break;
            case 5: current.blink = true; break;
            case 25: current.blink = false; break;
            case 7: current.reverse = true; break;
            case 27: current.reverse = false; break;
            default:
                // Colours are kept as the SGR number sent. Bright foregrounds 90 to 97 are taken,
                // while 100 to 107 fall through to unexpected.
                if ((p >= 30 && p <= 37) || (p >= 90 && p <= 97) || p == 39) current.foreground = p;
                else if ((p >= 40 && p <= 47) || p == 49) current.background = p;
                else ++unexpected;
        }
    }
};

}  // namespace testing_support
