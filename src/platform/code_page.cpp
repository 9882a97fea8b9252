#include "platform/code_page.h"

#include "platform/terminal_traits.h"

namespace platform {

namespace {

// 1-31: the pictures the PC drew for the control codes.
constexpr char16_t lowGlyphs[32] = {
    u' ',      u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC',
};

constexpr char16_t highGlyphs[128] = {
    // 0x80
    u'\u00C7',
    u'\u00FC',
    u'\u00E9',
    u'\u00E2',
    u'\u00E4',
    u'\u00E0',
    u'\u00E5',
    u'\u00E7',
    u'\u00EA',
    u'\u00EB',
    u'\u00E8',
    u'\u00EF',
    u'\u00EE',
    u'\u00EC',
    u'\u00C4',
    u'\u00C5',
    // 0x90
    u'\u00C9',
    u'\u00E6',
    u'\u00C6',
    u'\u00F4',
    u'\u00F6',
    u'\u00F2',
    u'\u00FB',
    u'\u00F9',
    u'\u00FF',
    u'\u00D6',
    u'\u00DC',
    u'\u00A2',
    u'\u00A3',
    u'\u00A5',
    u'\u20A7',
    u'\u0192',
    // 0xA0
    u'\u00E1',
    u'\u00ED',
    u'\u00F3',
    u'\u00FA',
    u'\u00F1',
    u'\u00D1',
    u'\u00AA',
    u'\u00BA',
    u'\u00BF',
    u'\u2310',
    u'\u00AC',
    u'\u00BD',
    u'\u00BC',
    u'\u00A1',
    u'\u00AB',
    u'\u00BB',
    // 0xB0
    u'\u2591',
    u'\u2592',
    u'\u2593',
    u'\u2502',
    u'\u2524',
    u'\u2561',
    u'\u2562',
    u'\u2556',
    u'\u2555',
    u'\u2563',
    u'\u2551',
    u'\u2557',
    u'\u255D',
    u'\u255C',
    u'\u255B',
    u'\u2510',
    // 0xC0
    u'\u2514',
    u'\u2534',
    u'\u252C',
    u'\u251C',
    u'\u2500',
    u'\u253C',
    u'\u255E',
    u'\u255F',
    u'\u255A',
    u'\u2554',
    u'\u2569',
    u'\u2566',
    u'\u2560',
    u'\u2550',
    u'\u256C',
    u'\u2567',
    // 0xD0
    u'\u2568',
    u'\u2564',
    u'\u2565',
    u'\u2559',
    u'\u2558',
    u'\u2552',
    u'\u2553',
    u'\u256B',
    u'\u256A',
    u'\u2518',
    u'\u250C',
    u'\u2588',
    u'\u2584',
    u'\u258C',
    u'\u2590',
    u'\u2580',
    // 0xE0
    u'\u03B1',
    u'\u00DF',
    u'\u0393',
    u'\u03C0',
    u'\u03A3',
    u'\u03C3',
    u'\u00B5',
    u'\u03C4',
    u'\u03A6',
    u'\u0398',
    u'\u03A9',
    u'\u03B4',
    u'\u221E',
    u'\u03C6',
    u'\u03B5',
    u'\u2229',
    // 0xF0
    u'\u2261',
    u'\u00B1',
    u'\u2265',
    u'\u2264',
    u'\u2320',
    u'\u2321',
    u'\u00F7',
    u'\u2248',
    u'\u00B0',
    u'\u2219',
    u'\u00B7',
    u'\u221A',
    u'\u207F',
    u'\u00B2',
    u'\u25A0',
    u'\u00A0',
};

// 32 entries; the 33rd place holds the literal's terminating zero.
constexpr char lowLookAlikes[33] = " oo*****#o#mfdd*><|!PS-|^v><L-^v";

// 128-255. Frames become + - | =, shades . : #, letters lose their accents.
constexpr char highLookAlikes[129] =
    "CueaaaaceeeiiiAA"
    "EaAooouuyOUcLYPf"
    "aiounNao?--%%!<>"
    ".:#|++++++|+++++"
    "++++-++++++++=++"
    "+++++++++++#####"
    "aBGpSsutFOOd8fen"
    "=+><()/~o..vn2# ";

// The length of the well-formed UTF-8 character of two or more bytes at the
// start of text, with its code point; 0 when there is none.
std::size_t decodeUtf8(std::string_view text, char32_t& codePoint) {
    // Reads text[0] unchecked, so text must not be empty; both callers pass at least the byte they
    // stand on.
    const Utf8Lead lead = utf8Lead(static_cast<std::uint8_t>(text[0]));
    const std::size_t length = lead.length;
    if (length == 0 || text.size() < length) return 0;
    codePoint = lead.bits;
    for (std::size_t i = 1; i < length; ++i) {
        const auto tail = static_cast<std::uint8_t>(text[i]);
        // A byte that is not of the form 10xxxxxx breaks the sequence. codePoint is then half
        // built, so callers look at the length first.
        if ((tail & 0xC0) != 0x80) return 0;
        // Each tail byte adds six bits: E2 82 AC starts with 2, becomes 0x82, then 0x20AC.
        codePoint = (codePoint << 6) | (tail & 0x3F);
    }
    return isUtf8Character(codePoint, length) ? length : 0;
}

}  // namespace

bool isUtf8Character(char32_t codePoint, std::size_t length) {
    // The least code point each length may carry.
    constexpr char32_t lowest[5] = {0, 0, 0x80, 0x800, 0x10000};
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The length is tested before it indexes lowest. The minimum refuses overlong forms: E0 80 80
    // gives 0, below the 0x800 that three bytes must reach.
    return length >= 2 && length <= 4 && codePoint >= lowest[length] && codePoint <= 0x10FFFF && !surrogate;
}

// C0 and C1 could only begin overlong forms, and F5 upward would pass 0x10FFFF, so they get length
// 0, as do ASCII and tail bytes.
Utf8Lead utf8Lead(std::uint8_t byte) {
    if (byte >= 0xC2 && byte <= 0xDF) return {2, static_cast<char32_t>(byte & 0x1F)};
    if (byte >= 0xE0 && byte <= 0xEF) return {3, static_cast<char32_t>(byte & 0x0F)};
    if (byte >= 0xF0 && byte <= 0xF4) return {4, static_cast<char32_t>(byte & 0x07)};
    return {0, 0};
}

char32_t glyphOf(std::uint8_t c) {
    if (c < 32) return lowGlyphs[c];
    if (c == 127) return U'\u2302';
    if (c < 128) return c;
    return highGlyphs[c - 128];
}

char asciiLookAlike(std::uint8_t c) {
    if (c < 32) return lowLookAlikes[c];
    if (c == 127) return '^';
    if (c < 128) return static_cast<char>(c);
    return highLookAlikes[c - 128];
}

// Searches the upper half only: the pictures for 1-31 and 127 give -1 and therefore stay UTF-8 in
// utf8ToCodePage.
int upperByteOf(char32_t codePoint) {
    if (codePoint < 128) return -1;
    for (int i = 0; i < 128; ++i) {
        if (highGlyphs[i] == codePoint) return 128 + i;
    }
    return -1;
}

std::string codePageToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size() * 2);
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        char32_t codePoint = 0;
        const std::size_t length = c < 0x80 ? 0 : decodeUtf8(text.substr(i), codePoint);
        // A sequence whose character has a byte is read as separate code page bytes instead: C3 A9
        // decodes to U+00E9, which is byte 0x82, so C3 and A9 are each converted alone.
        if (length > 0 && upperByteOf(codePoint) < 0) {
            out.append(text.substr(i, length));  // came in as it is
            i += length;
            continue;
        }
        if (c < 0x80) {
            // Control codes go through as they are, not as glyphOf's pictures, so line ends
            // survive.
            out.push_back(static_cast<char>(c));
        } else {
            char bytes[4];
            // encodeUtf8 fills bytes before append reads them, as arguments are evaluated before
            // the call.
            out.append(bytes, encodeUtf8(glyphOf(c), bytes));
        }
        ++i;
    }
    return out;
}

std::string utf8ToCodePage(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        char32_t codePoint = 0;
        const std::size_t length = c < 0x80 ? 0 : decodeUtf8(text.substr(i), codePoint);
        const int byte = length > 0 ? upperByteOf(codePoint) : -1;
        if (byte >= 0) {
            out.push_back(static_cast<char>(byte));
            i += length;
        } else if (length > 0) {
            // Kept whole, so that codePageToUtf8 can recognise it and pass it through again.
            out.append(text.substr(i, length));
            i += length;
        } else {
            // ASCII, or a byte that starts no well-formed character, taken as already being in the
            // code page.
            out.push_back(static_cast<char>(c));
            ++i;
        }
    }
    return out;
}

namespace {

// The length of the printable character at the front of bytes, 0 for a
// byte to escape: ASCII from space to tilde, and where the locale is UTF-8
// a well-formed character that is no control of the second set (U+0080
// to U+009F).
std::size_t printableLength(std::string_view bytes, bool utf8Locale) {
    const auto byte = static_cast<std::uint8_t>(bytes[0]);
    if (byte >= 0x20 && byte < 0x7F) return 1;
    if (!utf8Locale || byte < 0x80) return 0;
    char32_t codePoint = 0;
    const std::size_t length = decodeUtf8(bytes, codePoint);
    return codePoint <= 0x9F ? 0 : length;
}

}  // namespace

std::string escapedForMessage(std::string_view bytes, bool utf8Locale) {
    static const char hex[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size();) {
        if (const std::size_t length = printableLength(bytes.substr(i), utf8Locale); length != 0) {
            shown.append(bytes.substr(i, length));
            i += length;
            continue;
        }
        const auto byte = static_cast<std::uint8_t>(bytes[i++]);
        shown += "\\x";
        shown += hex[byte >> 4];
        shown += hex[byte & 15];
    }
    return shown;
}

bool needsEscapeForMessage(std::string_view bytes, bool utf8Locale) {
    for (std::size_t i = 0; i < bytes.size();) {
        const std::size_t length = printableLength(bytes.substr(i), utf8Locale);
        if (length == 0) return true;
        i += length;
    }
    return false;
}

std::string toLocaleEncoding(std::string_view text) {
    return localeIsUtf8(currentEnvironment()) ? codePageToUtf8(text) : std::string(text);
}

std::string fromLocaleEncoding(std::string_view text) {
    return localeIsUtf8(currentEnvironment()) ? utf8ToCodePage(text) : std::string(text);
}

// Needs room for four bytes at out, writes no terminating zero and does not check the code point.
// U+2500 becomes E2 94 80.
std::size_t encodeUtf8(char32_t codePoint, char* out) {
    if (codePoint < 0x80) {
        out[0] = static_cast<char>(codePoint);
        return 1;
    }
    if (codePoint < 0x800) {
        out[0] = static_cast<char>(0xC0 | (codePoint >> 6));
        out[1] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 2;
    }
    if (codePoint < 0x10000) {
        out[0] = static_cast<char>(0xE0 | (codePoint >> 12));
        out[1] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
        out[2] = static_cast<char>(0x80 | (codePoint & 0x3F));
        return 3;
    }
    out[0] = static_cast<char>(0xF0 | (codePoint >> 18));
    out[1] = static_cast<char>(0x80 | ((codePoint >> 12) & 0x3F));
    out[2] = static_cast<char>(0x80 | ((codePoint >> 6) & 0x3F));
    out[3] = static_cast<char>(0x80 | (codePoint & 0x3F));
    return 4;
}

}  // namespace platform
