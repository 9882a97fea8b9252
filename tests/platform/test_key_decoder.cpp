#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "platform/key_decoder.h"
#include "support/key_strings.h"

namespace {

using platform::KeyDecoder;
namespace scan = testing_support::scanCode;

// Key codes as a string: an extended key is "\0" and its scan code, and a
// Ctrl-Break is recorded as 3 (no key of the decoder is 3).
void record(const platform::DecodedKeys& keys, std::string& out) {
    // The codes go in before the Ctrl-Break mark because one call can return both: ESC followed by
    // Ctrl-C is expected as 1B 03, the held escape first. Writing a call's codes together also
    // keeps the 0 of an extended key next to its scan code.
    for (int i = 0; i < keys.count; ++i) out.push_back(static_cast<char>(keys.codes[i]));
    if (keys.ctrlBreak) out.push_back('\x03');
}

// The defaults stand for a UTF-8 terminal. With utf8 off, bytes are Latin-1 and the C1 range can
// open sequences; pipe turns line feeds into Enter.
struct Mode {
    bool utf8 = true;
    bool pipe = false;
};

KeyDecoder decoderFor(Mode mode) {
    KeyDecoder decoder;
    decoder.utf8 = mode.utf8;
    decoder.lineFeedIsEnter = mode.pipe;
    return decoder;
}

// Feeds the bytes, then lets the escape delay pass.
std::string decode(const std::string& bytes, Mode mode = {}) {
    // The delay passes only after the last byte, so the whole input counts as arriving without a
    // pause. That is why ESC x is Alt-x here and not two keys, and why an ESC at the end of the
    // input still comes out.
    KeyDecoder decoder = decoderFor(mode);
    std::string out;
    for (char b : bytes) record(platform::decodeByte(decoder, static_cast<std::uint8_t>(b)), out);
    record(platform::decodeDelayPassed(decoder), out);
    return out;
}

// The zero is built with a count because a plain "\0" literal would convert to an empty string and
// the prefix would be lost.
std::string ext(std::uint8_t scanCode) { return std::string(1, '\0') + static_cast<char>(scanCode); }
const std::string nothing;
const std::string esc = "\x1b";
// F1 to F10 have consecutive scan codes, so the tables write F2 as f1 + 1 and F5 as f1 + 4.
const std::uint8_t f5 = scan::f1 + 4;

// One row for all four tables. The family is only a label for failure messages. The strings above
// must stay defined before the tables, since objects in one source file are initialised in order
// of definition and the rows copy them.
struct Case {
    const char* family;
    std::string input;
    std::string expected;
};

// Two tests walk this table, and the split test needs each row to start with ESC and an opening
// byte. Ctrl is the parameter 5 after a semicolon, or rxvt's final ^ in place of ~, so ESC [4;5~
// and ESC [8^ are both Ctrl-End. The function key numbers have a gap: 15 is F5 and 17 is F6.
// Keypad rows expect plain characters with no zero in front.
const Case sequenceCases[] = {
    // xterm, cursor keys in normal and in application mode.
    {"xterm", "\x1b[A", ext(scan::up)},
    {"xterm", "\x1b[B", ext(scan::down)},
    {"xterm", "\x1b[C", ext(scan::right)},
    {"xterm", "\x1b[D", ext(scan::left)},
    {"xterm", "\x1b[H", ext(scan::home)},
    {"xterm", "\x1b[F", ext(scan::end)},
    {"xterm app", "\x1bOA", ext(scan::up)},
    {"xterm app", "\x1bOB", ext(scan::down)},
    {"xterm app", "\x1bOC", ext(scan::right)},
    {"xterm app", "\x1bOD", ext(scan::left)},
    {"xterm app", "\x1bOH", ext(scan::home)},
    {"xterm app", "\x1bOF", ext(scan::end)},
    {"xterm", "\x1bOP", ext(scan::f1)},
    {"xterm", "\x1bOQ", ext(scan::f1 + 1)},
    {"xterm", "\x1bOR", ext(scan::f1 + 2)},
    {"xterm", "\x1bOS", ext(scan::f1 + 3)},
    {"xterm", "\x1b[15~", ext(f5)},
    {"xterm", "\x1b[17~", ext(scan::f1 + 5)},
    {"xterm", "\x1b[18~", ext(scan::f1 + 6)},
    {"xterm", "\x1b[19~", ext(scan::f1 + 7)},
    {"xterm", "\x1b[20~", ext(scan::f1 + 8)},
    {"xterm", "\x1b[21~", ext(scan::f10)},
    {"xterm", "\x1b[2~", ext(scan::insert)},
    {"xterm", "\x1b[3~", ext(scan::del)},
    {"xterm", "\x1b[5~", ext(scan::pageUp)},
    {"xterm", "\x1b[6~", ext(scan::pageDown)},
    {"xterm", "\x1b[1;5F", ext(scan::ctrlEnd)},
    {"xterm old", "\x1b[5F", ext(scan::ctrlEnd)},
    {"xterm old", "\x1bO5F", ext(scan::ctrlEnd)},
    // VT220 and its followers.
    {"vt220", "\x1b[11~", ext(scan::f1)},
    {"vt220", "\x1b[12~", ext(scan::f1 + 1)},
    {"vt220", "\x1b[13~", ext(scan::f1 + 2)},
    {"vt220", "\x1b[14~", ext(scan::f1 + 3)},
    {"vt220", "\x1b[1~", ext(scan::home)},
    {"vt220", "\x1b[4~", ext(scan::end)},
    {"vt220", "\x1b[4;5~", ext(scan::ctrlEnd)},
    // rxvt.
    {"rxvt", "\x1b[7~", ext(scan::home)},
    {"rxvt", "\x1b[8~", ext(scan::end)},
    {"rxvt", "\x1b[8^", ext(scan::ctrlEnd)},
    {"rxvt", "\x1b[8;5~", ext(scan::ctrlEnd)},
    // The Linux console.
    {"linux", "\x1b[[A", ext(scan::f1)},
    {"linux", "\x1b[[B", ext(scan::f1 + 1)},
    {"linux", "\x1b[[C", ext(scan::f1 + 2)},
    {"linux", "\x1b[[D", ext(scan::f1 + 3)},
    {"linux", "\x1b[[E", ext(f5)},
    // Eight-bit CSI and SS3 are Latin-1 bytes, handled in their own table.
    // The numeric keypad in application mode.
    {"keypad", "\x1bOM", "\r"},
    {"keypad", "\x1bOp", "0"},
    {"keypad", "\x1bOy", "9"},
    {"keypad", "\x1bOk", "+"},
    {"keypad", "\x1bOm", "-"},
    {"keypad", "\x1bOj", "*"},
    {"keypad", "\x1bOo", "/"},
};

// The added z catches a sequence that ends in the wrong place: too late and the z is swallowed,
// too early and stray bytes appear before it.
TEST(KeyDecoderSequences, EachTerminalFamilysKeysBecomePcKeys) {
    for (const Case& c : sequenceCases) {
        SCOPED_TRACE(testing::Message() << c.family << " " << testing::PrintToString(c.input));
        EXPECT_EQ(decode(c.input), c.expected);
        // Whatever follows arrives as itself.
        EXPECT_EQ(decode(c.input + "z"), c.expected + "z");
    }
}

// A sequence split across reads is still one key: after ESC and the byte
// that opens the sequence, any pause may fall between its bytes.
TEST(KeyDecoderSequences, ASplitSequenceIsStillOneKey) {
    for (const Case& c : sequenceCases) {
        SCOPED_TRACE(testing::PrintToString(c.input));
        KeyDecoder decoder;
        std::string out;
        for (std::size_t i = 0; i < c.input.size(); ++i) {
            record(platform::decodeByte(decoder, static_cast<std::uint8_t>(c.input[i])), out);
            // No delay passes after the first byte, because a pause there turns ESC into a key of
            // its own. For ESC [A the delay passes after the bracket and again after the A, and
            // the result must still be one Up.
            if (i >= 1) record(platform::decodeDelayPassed(decoder), out);
        }
        EXPECT_EQ(out, c.expected);
        EXPECT_FALSE(platform::awaitingEscapeDelay(decoder));
    }
}

// Each row must vanish without leaving stray characters. The parameters 2, 3, 5 and 6 mean Shift,
// Alt, Ctrl and Ctrl-Shift, and they void a key that would count without them. The huge number
// does not fit in 64 bits and must not wrap round to a known key number. For Alt and e acute, both
// UTF-8 bytes have to go, not just the first.
const Case ignoredCases[] = {
    // Keys with Shift, Ctrl or Alt, except Ctrl-End.
    {"xterm shift F2", "\x1b[1;2Q", nothing},
    {"xterm ctrl PgUp", "\x1b[5;5~", nothing},
    {"xterm alt up", "\x1b[1;3A", nothing},
    {"xterm ctrl up", "\x1b[1;5A", nothing},
    {"xterm ctrl shift end", "\x1b[1;6F", nothing},
    {"xterm shift end", "\x1b[1;2F", nothing},
    {"xterm ctrl ins", "\x1b[2;5~", nothing},
    {"vt220 shift end", "\x1b[4;2~", nothing},
    {"shift tab", "\x1b[Z", nothing},
    {"F11", "\x1b[23~", nothing},
    {"F12", "\x1b[24~", nothing},
    {"rxvt shift end", "\x1b[8$", nothing},
    {"rxvt ctrl home", "\x1b[7^", nothing},
    {"rxvt ctrl shift end", "\x1b[8@", nothing},
    {"rxvt ctrl up", "\x1bOa", nothing},
    {"rxvt shift up", "\x1b[a", nothing},
    {"rxvt alt up", "\x1b\x1b[A", nothing},
    {"rxvt alt F1", "\x1b\x1bOP", nothing},
    {"alt ctrl end", "\x1b\x1b[8^", nothing},
    {"linux unknown", "\x1b[[Z", nothing},
    {"keypad 5", "\x1b[E", nothing},
    {"keypad 5 linux", "\x1b[G", nothing},
    {"keypad 5 app", "\x1bOE", nothing},
    {"modified keypad", "\x1bO2p", nothing},
    // Not keys at all, or not known: swallowed up to the final byte.
    {"device attributes", "\x1b[?1;2c", nothing},
    {"mouse report", "\x1b[<0;10;5M", nothing},
    {"paste start", "\x1b[200~", nothing},
    {"many parameters", "\x1b[1;2;3;4;5;6~", nothing},
    {"intermediate", "\x1b[1 q", nothing},
    {"unknown final", "\x1b[99x", nothing},
    {"empty tilde", "\x1b[~", nothing},
    {"unknown ss3", "\x1bOz", nothing},
    {"key number 9", "\x1b[9~", nothing},
    {"huge number", "\x1b[99999999999999999999~", nothing},
    // Alt and a character.
    {"alt x", "\x1bx", nothing},
    {"alt space", "\x1b ", nothing},
    {"alt bracket close", "\x1b]", nothing},
    {"alt e acute", "\x1b\xc3\xa9", nothing},
};

TEST(KeyDecoderSequences, ModifiedAndUnknownSequencesAreSwallowedWhole) {
    for (const Case& c : ignoredCases) {
        SCOPED_TRACE(testing::Message() << c.family << " " << testing::PrintToString(c.input));
        EXPECT_EQ(decode(c.input), c.expected);
        EXPECT_EQ(decode(c.input + "z"), c.expected + "z");
        // A swallowed sequence must also leave the decoder ready for the next ESC, so a Down key
        // sent straight after it is read in full.
        EXPECT_EQ(decode(c.input + "\x1b[B"), c.expected + ext(scan::down));
    }
}

const Case escapeCases[] = {
    {"lone escape after the delay", esc, esc},
    {"two escapes", esc + esc, esc + esc},
    {"three escapes", esc + esc + esc, esc + esc + esc},
    {"two escapes then a letter", esc + esc + "x", esc + esc + "x"},
    {"escape then enter", esc + "\r", esc + "\r"},
    {"escape then backspace", esc + "\x7f", esc + "\x08"},
    {"escape then tab", esc + "\t", esc + "\t"},
    {"escape after a key", "a" + esc, "a" + esc},
    {"escape then a sequence", esc + "\x1b[A", nothing},  // rxvt's Alt-Up
    {"ctrl-c ends a half sequence",
     "\x1b[1\x03"
     "A",
     "\x03"
     "A"},
    {"ctrl-c after escape", esc + "\x03", esc + "\x03"},
    {"ctrl-c after two escapes", esc + esc + "\x03", esc + esc + "\x03"},
    {"a control byte ends a csi", "\x1b[1\r", "\r"},
    {"escape ends a csi and starts anew", "\x1b[1\x1b[A", ext(scan::up)},
    {"escape ends an ss3", "\x1bO\x1bOB", ext(scan::down)},
    {"escape ends the linux form", "\x1b[[\x1b[C", ext(scan::right)},
};

TEST(KeyDecoderEscape, EscapeKeysAltKeysAndInterruptedSequences) {
    for (const Case& c : escapeCases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(decode(c.input), c.expected);
    }
}

TEST(KeyDecoderEscape, ALoneEscapeWaitsForTheDelayAndNoLonger) {
    KeyDecoder decoder;
    // Never cleared in this test, so each comparison covers all keys since the start and would
    // also show one delivered twice.
    std::string out;
    record(platform::decodeByte(decoder, 27), out);
    EXPECT_EQ(out, "");
    EXPECT_TRUE(platform::awaitingEscapeDelay(decoder));
    record(platform::decodeDelayPassed(decoder), out);
    EXPECT_EQ(out, esc);
    EXPECT_FALSE(platform::awaitingEscapeDelay(decoder));
    // The delay passing again gives nothing more.
    record(platform::decodeDelayPassed(decoder), out);
    EXPECT_EQ(out, esc);
    // After the delay a bracket is only a bracket.
    record(platform::decodeByte(decoder, '['), out);
    EXPECT_EQ(out, esc + "[");

    // Once a sequence has begun it waits for its end however long it takes.
    record(platform::decodeByte(decoder, 27), out);
    record(platform::decodeByte(decoder, '['), out);
    EXPECT_FALSE(platform::awaitingEscapeDelay(decoder));
    record(platform::decodeDelayPassed(decoder), out);
    record(platform::decodeByte(decoder, 'D'), out);
    EXPECT_EQ(out, esc + "[" + ext(scan::left));
    // A much shorter delay could cut a sequence after its ESC; a much longer one would make the
    // Esc key feel slow.
    EXPECT_GE(platform::escapeDelayMilliseconds, 20);
    EXPECT_LE(platform::escapeDelayMilliseconds, 100);
}

const Case ordinaryCases[] = {
    {"letter", "a", "a"},
    {"digits", "123", "123"},
    {"del is backspace", "\x7f", "\x08"},
    {"ctrl-h is backspace", "\x08", "\x08"},
    {"enter", "\r", "\r"},
    {"ctrl-j from a terminal", "\n", "\n"},
    {"tab", "\t", "\t"},
    {"ctrl-y", "\x19", "\x19"},
    {"ctrl-z", "\x1a", "\x1a"},
    {"ctrl-s and ctrl-q", "\x13\x11", "\x13\x11"},
    {"ctrl-space gives nothing", std::string(1, '\0'), nothing},
    {"ctrl-c is ctrl-break", "\x03", "\x03"},
    {"ctrl-c between keys",
     "a\x03"
     "b",
     "a\x03"
     "b"},
    {"e acute", "\xc3\xa9", "\x82"},
    {"a umlaut", "\xc3\xa4", "\x84"},
    {"pound", "\xc2\xa3", "\x9c"},
    {"light shade", "\xe2\x96\x91", "\xb0"},
    {"sigma", "\xcf\x83", "\xe5"},
    {"no-break space", "\xc2\xa0", "\xff"},
    {"euro is not in the code page", "\xe2\x82\xac", nothing},
    {"smiley is not typed as ctrl-a", "\xe2\x98\xba", nothing},
    {"emoji", "\xf0\x9f\x98\x80", nothing},
    {"broken character",
     "\xc3"
     "a",
     "a"},
    {"stray continuation byte",
     "\xa9"
     "a",
     "a"},
    {"overlong form",
     "\xc1\x81"
     "a",
     "a"},
    {"overlong three bytes",
     "\xe0\x80\x81"
     "a",
     "a"},
    {"overlong e acute, three bytes",
     "\xe0\x83\xa9"
     "a",
     "a"},
    {"overlong light shade, four bytes",
     "\xf0\x82\x96\x91"
     "a",
     "a"},
    {"invalid lead",
     "\xff"
     "a",
     "a"},
};

TEST(KeyDecoderOrdinary, CharactersControlKeysAndUtf8) {
    for (const Case& c : ordinaryCases) {
        SCOPED_TRACE(c.family);
        EXPECT_EQ(decode(c.input), c.expected);
    }
}

TEST(KeyDecoderOrdinary, LinesFromAPipeEndInEnter) {
    const Mode pipe{true, true};
    EXPECT_EQ(decode("a\nb", pipe), "a\rb");
    EXPECT_EQ(decode("a\r\nb", pipe), "a\rb");  // CR LF is one Enter
    // Only the CR directly before the LF pairs with it, so two Enters are left, not three or one.
    EXPECT_EQ(decode("\r\r\n", pipe), "\r\r");
    EXPECT_EQ(decode("\n\n", pipe), "\r\r");
    // The ESC between them breaks the CR LF pair, so the LF counts as an Enter of its own.
    EXPECT_EQ(decode("\r\x1b\n", pipe), "\r\x1b\r");
    EXPECT_EQ(decode("\x1b[A\n", pipe), ext(scan::up) + "\r");
}

TEST(KeyDecoderOrdinary, EightBitInputIsLatin1WithC1Sequences) {
    const Mode latin1{false, false};
    EXPECT_EQ(decode("\xe9", latin1), "\x82");
    EXPECT_EQ(decode("\xa0", latin1), "\xff");
    EXPECT_EQ(decode("\xb0", latin1), "\xf8");  // degree sign
    EXPECT_EQ(decode("\x9b"
                     "A",
                     latin1),
              ext(scan::up));
    EXPECT_EQ(decode("\x8fP", latin1), ext(scan::f1));
    EXPECT_EQ(decode("\x9b"
                     "4;5~",
                     latin1),
              ext(scan::ctrlEnd));
    EXPECT_EQ(decode("\x85"
                     "a",
                     latin1),
              "a");
    EXPECT_EQ(decode("\xc4\xe4", latin1), "\x8e\x84");
}

// Whatever arrives, the decoder gives whole keys: a 0 is always followed by
// a scan code it knows, and it always comes back to rest.
TEST(KeyDecoderRobustness, RandomInputGivesOnlyWholeKeys) {
    const std::set<std::uint8_t> known = {0x3B, 0x3C, 0x3D, 0x3E, 0x3F, 0x40, 0x41, 0x42, 0x43, 0x44, 0x47,
                                          0x48, 0x49, 0x4B, 0x4D, 0x4F, 0x50, 0x51, 0x52, 0x53, 0x75};
    for (int seed = 0; seed < 4; ++seed) {
        std::mt19937 random(seed);
        KeyDecoder decoder;
        decoder.utf8 = seed % 2 == 0;
        std::string out;
        // Bytes drawn mostly from the ones sequences are made of.
        const std::string alphabet =
            "\x1b\x1b\x1b[[O;;0123456789~^$ABCDFHPQRSZpqy?<\r\n\x7f\x03\x80\x9b\x8f\xc3\xa9\xe2";
        for (int i = 0; i < 200000; ++i) {
            const std::uint8_t b = random() % 4 == 0 ? static_cast<std::uint8_t>(random())
                                                     : static_cast<std::uint8_t>(alphabet[random() % alphabet.size()]);
            record(platform::decodeByte(decoder, b), out);
            if (random() % 50 == 0) record(platform::decodeDelayPassed(decoder), out);
        }
        for (std::size_t i = 0; i < out.size(); ++i) {
            if (out[i] != '\0') continue;
            ASSERT_LT(i + 1, out.size());
            ASSERT_TRUE(known.count(static_cast<std::uint8_t>(out[i + 1])))
                << int(static_cast<std::uint8_t>(out[i + 1]));
            ++i;
        }
        // A final letter ends any sequence; the delay ends any ESC.
        record(platform::decodeByte(decoder, '~'), out);
        record(platform::decodeDelayPassed(decoder), out);
        std::string after;
        record(platform::decodeByte(decoder, 'k'), after);
        EXPECT_EQ(after, "k");
    }
}

TEST(KeyDecoderRobustness, ResetForgetsAHalfSequenceButKeepsTheSettings) {
    KeyDecoder decoder;
    decoder.utf8 = false;
    decoder.lineFeedIsEnter = true;
    std::string out;
    record(platform::decodeByte(decoder, 27), out);
    record(platform::decodeByte(decoder, '['), out);
    record(platform::decodeByte(decoder, '1'), out);
    platform::resetKeyDecoder(decoder);
    // Without the reset this A would be read as part of ESC [1 and would not come out as a letter.
    record(platform::decodeByte(decoder, 'A'), out);
    record(platform::decodeByte(decoder, '\n'), out);
    // Shows that utf8 is still off: in UTF-8 this byte only opens a three-byte character and would
    // give nothing yet. The line feed before it does the same for lineFeedIsEnter by coming out as
    // CR.
    record(platform::decodeByte(decoder, 0xe9), out);
    EXPECT_EQ(out, "A\r\x82");
}

}  // namespace
