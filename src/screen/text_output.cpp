#include "screen/text_output.h"

#include "screen/screen.h"
#include "text/string_helpers.h"

namespace screen {

namespace {

struct FrameChars {
    std::uint8_t topLeft, topRight, bottomLeft, bottomRight, horizontal, vertical;
};

constexpr FrameChars frameStyles[] = {
    {0x20, 0x20, 0x20, 0x20, 0x20, 0x20}, {0xDA, 0xBF, 0xC0, 0xD9, 0xC4, 0xB3}, {0xC9, 0xBB, 0xC8, 0xBC, 0xCD, 0xBA},
    {0xD6, 0xB7, 0xD3, 0xBD, 0xC4, 0xBA}, {0xD5, 0xB8, 0xD4, 0xBE, 0xCD, 0xB3},
};

FrameChars frameChars(FrameStyle style) {
    if (style < 5) return frameStyles[style];
    // Style 42 draws character 42 on all sides. Style 0x0102 is not below 5, so it draws character
    // 2 and not the frame of style 2.
    auto c = static_cast<std::uint8_t>(style & 0xFF);
    return {c, c, c, c, c, c};
}

text::Text<> oneChar(std::uint8_t c) { return text::repeatChar(1, c); }

}  // namespace

// Foreground 14 on background 1 gives 0x1E. A foreground above 15 would spill into the
// background's bits, and a background of 8 or more sets bit 7.
std::uint8_t makeAttribute(std::uint8_t fg, std::uint8_t bg) { return static_cast<std::uint8_t>((bg << 4) | fg); }

void writeText(std::uint8_t column, std::uint8_t row, std::uint8_t fg, std::uint8_t bg, const text::Text<>& text) {
    putText(column, row, makeAttribute(fg, bg), text);
}

void colourBox(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fg, std::uint8_t bg) {
    std::uint8_t attribute = makeAttribute(fg, bg);
    auto width = static_cast<std::uint8_t>(x2 - x1 + 1);
    // The row is counted in an int, because a byte could never pass a y2 of 255 and the loop would
    // not end.
    for (int y = y1; y <= y2; ++y) putAttribute(x1, static_cast<std::uint8_t>(y), attribute, width);
}

void fillBox(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fg, std::uint8_t bg,
             std::uint8_t ch) {
    // Attributes and characters go in separate passes, so the line of characters can be written by
    // putChars, which leaves the colours just set.
    colourBox(x1, y1, x2, y2, fg, bg);
    text::Text<> line = text::repeatChar(static_cast<std::uint8_t>(x2 - x1 + 1), ch);
    for (int y = y1; y <= y2; ++y) putChars(x1, static_cast<std::uint8_t>(y), line);
}

void clearBox(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fg, std::uint8_t bg) {
    // Without this limit a row would run past column 80 into the start of the next one.
    if (x2 > 80) x2 = 80;
    std::uint8_t attribute = makeAttribute(fg, bg);
    text::Text<> line = text::repeatChar(static_cast<std::uint8_t>(x2 - x1 + 1), ' ');
    for (int y = y1; y <= y2; ++y) putText(x1, static_cast<std::uint8_t>(y), attribute, line);
}

void drawFrame(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fg, std::uint8_t bg,
               FrameStyle style) {
    FrameChars f = frameChars(style);
    std::uint8_t attribute = makeAttribute(fg, bg);
    // Covers only the columns between the corners: x1 = 10 and x2 = 20 give 9 characters, from
    // column 11 to 19. x2 must be greater than x1, or the count wraps to 255.
    text::Text<> run = text::repeatChar(static_cast<std::uint8_t>(x2 - x1 - 1), f.horizontal);
    putText(x1, y1, attribute, oneChar(f.topLeft));
    putText(static_cast<std::uint8_t>(x1 + 1), y1, attribute, run);
    putText(x2, y1, attribute, oneChar(f.topRight));
    for (int y = y1 + 1; y <= y2 - 1; ++y) {
        putText(x1, static_cast<std::uint8_t>(y), attribute, oneChar(f.vertical));
        putText(x2, static_cast<std::uint8_t>(y), attribute, oneChar(f.vertical));
    }
    putText(x1, y2, attribute, oneChar(f.bottomLeft));
    putText(static_cast<std::uint8_t>(x1 + 1), y2, attribute, run);
    putText(x2, y2, attribute, oneChar(f.bottomRight));
}

void frameBox(std::uint8_t x1, std::uint8_t y1, std::uint8_t x2, std::uint8_t y2, std::uint8_t fg, std::uint8_t bg,
              FrameStyle style) {
    drawFrame(x1, y1, x2, y2, fg, bg, style);
    // Clears strictly inside the border just drawn, so the frame stays. For a frame two columns
    // wide the inside has width 0 and nothing is cleared.
    clearBox(static_cast<std::uint8_t>(x1 + 1), static_cast<std::uint8_t>(y1 + 1), static_cast<std::uint8_t>(x2 - 1),
             static_cast<std::uint8_t>(y2 - 1), fg, bg);
}

}  // namespace screen
