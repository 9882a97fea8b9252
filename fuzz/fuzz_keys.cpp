// The key decoder over any byte stream with "the escape delay passed"
// events between the bytes. The first byte holds the settings and the mode:
//   raw: every other byte is input; 0xFF then k is a delay, 0xFF 0xFF a
//        literal 0xFF. Checks that only whole, valid PC key codes come out
//        and that the decoder always finds its way back to a plain key.
//   tokens: the input picks whole keys, typed characters and sequences that
//        mean nothing here, and the output must be exactly their codes.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_check.h"
#include "platform/code_page.h"
#include "platform/key_decoder.h"

using fuzz::check;

namespace {

constexpr int breakMark = 0x100;  // Ctrl-Break in the key stream
constexpr std::uint8_t escape = 27;

bool knownScanCode(std::uint8_t scan) {
    return (scan >= 0x3B && scan <= 0x44) || scan == 0x47 || scan == 0x48 || scan == 0x49 || scan == 0x4B ||
           scan == 0x4D || scan == 0x4F || scan == 0x50 || scan == 0x51 || scan == 0x52 || scan == 0x53 || scan == 0x75;
}

std::string codesDetail(const std::vector<int>& codes) {
    std::string s;
    for (int c : codes) s += c == breakMark ? std::string("BRK ") : std::to_string(c) + " ";
    return s;
}

// One step's keys: never more than three, an extended key whole within the
// step, no code that a PC key read cannot give.
void checkStep(const platform::DecodedKeys& keys, std::vector<int>& stream) {
    check(keys.count >= 0 && keys.count <= 3, "at most three key codes a step");
    if (keys.ctrlBreak) {
        for (int i = 0; i < keys.count; ++i) {
            check(keys.codes[static_cast<std::size_t>(i)] == escape, "only a waiting Escape comes with a Ctrl-Break");
        }
    }
    for (int i = 0; i < keys.count; ++i) {
        const std::uint8_t code = keys.codes[static_cast<std::size_t>(i)];
        stream.push_back(code);
        if (code == 0) {
            check(i + 1 < keys.count, "an extended key comes with its scan code");
            const std::uint8_t scan = keys.codes[static_cast<std::size_t>(++i)];
            check(knownScanCode(scan), "only known scan codes", std::to_string(scan));
            stream.push_back(scan);
        } else {
            check(code != 3, "Ctrl-C is a break, not a key");
            check(code != 127, "Backspace gives 8");
        }
    }
    if (keys.ctrlBreak) stream.push_back(breakMark);
}

void checkSettled(const platform::KeyDecoder& decoder) {
    check(!platform::awaitingEscapeDelay(decoder), "nothing waits for the escape delay once it has passed");
    check(decoder.utf8Remaining <= 3, "a UTF-8 character has at most three bytes to come");
    for (std::uint16_t p : decoder.parameters) check(p <= 9999, "sequence parameters stay bounded");
}

struct Feeder {
    platform::KeyDecoder decoder;
    std::vector<int> stream;
    void feed(std::uint8_t byte) { checkStep(platform::decodeByte(decoder, byte), stream); }
    void feed(std::string_view bytes) {
        for (char c : bytes) feed(static_cast<std::uint8_t>(c));
    }
    void delay() {
        checkStep(platform::decodeDelayPassed(decoder), stream);
        checkSettled(decoder);
    }
};

platform::KeyDecoder decoderWith(std::uint8_t settings) {
    platform::KeyDecoder decoder;
    decoder.utf8 = (settings & 1) != 0;
    decoder.lineFeedIsEnter = (settings & 2) != 0;
    platform::resetKeyDecoder(decoder);
    return decoder;
}

void fuzzRaw(std::uint8_t settings, fuzz::Input& in) {
    Feeder f{decoderWith(settings), {}};
    while (!in.empty()) {
        const std::uint8_t byte = in.byte();
        if (byte == 0xFF) {
            if (in.byte() != 0xFF) {
                f.delay();
                continue;
            }
        }
        f.feed(byte);
    }
    // The input ends as the keyboard ends it: the delay passes.
    f.delay();
    // Whatever was half read, an arrow key now reads as itself.
    f.stream.clear();
    f.feed("\x1b[A");
    check(f.stream == std::vector<int>{0, 0x48}, "after any input an arrow key reads whole", codesDetail(f.stream));
}

// ---- Tokens with the keys they must give.

struct KnownKey {
    const char* bytes;
    std::uint8_t scan;
};

// The sequences of the common terminal families, both cursor-key modes.
constexpr KnownKey knownKeys[] = {
    {"\x1b[A", 0x48},   {"\x1b[B", 0x50},    {"\x1b[C", 0x4D},   {"\x1b[D", 0x4B},   {"\x1bOA", 0x48},
    {"\x1bOB", 0x50},   {"\x1bOC", 0x4D},    {"\x1bOD", 0x4B},   {"\x1b[H", 0x47},   {"\x1b[F", 0x4F},
    {"\x1bOH", 0x47},   {"\x1bOF", 0x4F},    {"\x1b[1~", 0x47},  {"\x1b[7~", 0x47},  {"\x1b[4~", 0x4F},
    {"\x1b[8~", 0x4F},  {"\x1b[5~", 0x49},   {"\x1b[6~", 0x51},  {"\x1b[2~", 0x52},  {"\x1b[3~", 0x53},
    {"\x1bOP", 0x3B},   {"\x1bOQ", 0x3C},    {"\x1bOR", 0x3D},   {"\x1bOS", 0x3E},   {"\x1b[11~", 0x3B},
    {"\x1b[12~", 0x3C}, {"\x1b[13~", 0x3D},  {"\x1b[14~", 0x3E}, {"\x1b[15~", 0x3F}, {"\x1b[[A", 0x3B},
    {"\x1b[[B", 0x3C},  {"\x1b[[C", 0x3D},   {"\x1b[[D", 0x3E},  {"\x1b[[E", 0x3F},  {"\x1b[17~", 0x40},
    {"\x1b[18~", 0x41}, {"\x1b[19~", 0x42},  {"\x1b[20~", 0x43}, {"\x1b[21~", 0x44}, {"\x1b[1;5F", 0x75},
    {"\x1b[8^", 0x75},  {"\x1b[4;5~", 0x75},
};

// Keys with Shift, Ctrl or Alt, and sequences that are no key here: all are
// swallowed whole.
constexpr const char* silentSequences[] = {
    "\x1b[1;2A",  "\x1b[1;3B",     "\x1b[1;5C",        "\x1b[1;6D",      "\x1b[1;2H",      "\x1b[1;5H",
    "\x1b[5;5~",  "\x1b[6;2~",     "\x1b[3;5~",        "\x1b[2;3~",      "\x1b[1;2P",      "\x1b[1;2Q",
    "\x1b[15;2~", "\x1b[21;5~",    "\x1bO2P",          "\x1bO5A",        "\x1b[2$",        "\x1b[5^",
    "\x1b[23~",   "\x1b[24~",      "\x1b[29~",         "\x1b[200~",      "\x1b[201~",      "\x1b[I",
    "\x1b[O",     "\x1b[12;40R",   "\x1b[?1;2c",       "\x1b[>0;276;0c", "\x1b[<0;10;20M", "\x1b[<0;10;20m",
    "\x1b[99~",   "\x1b[1;1;1;1A", "\x1b[9999999999~", "\x1b[Z",         "\x1b[E",         "\x1b[G",
};

constexpr std::size_t count(const auto& table) { return sizeof table / sizeof table[0]; }

struct TokenRun {
    Feeder f;
    std::vector<int> expected;
    std::string fed;  // for the report of a failure
    bool afterCarriageReturn = false;

    void bytes(std::string_view b) {
        for (char c : b) {
            f.feed(static_cast<std::uint8_t>(c));
            fed += c;
        }
        afterCarriageReturn = !b.empty() && b.back() == '\r';
    }
    void delay() {
        f.delay();
        fed += "<delay>";
    }
    void expect(std::initializer_list<int> codes) { expected.insert(expected.end(), codes); }
};

void controlToken(TokenRun& run, std::uint8_t pick) {
    const std::uint8_t c = static_cast<std::uint8_t>(pick % 32);
    const bool wasCr = run.afterCarriageReturn;
    if (c == 3 || c == escape) return;
    run.bytes(std::string_view(reinterpret_cast<const char*>(&c), 1));
    if (c == 0) return;  // Ctrl-Space: no key
    if (c == 10 && run.f.decoder.lineFeedIsEnter) {
        if (!wasCr) run.expect({13});  // CR LF is one Enter
        return;
    }
    run.expect({c});
}

void characterToken(TokenRun& run, std::uint8_t pick) {
    // A character of the PC's upper half as the terminal sends it.
    const auto byte = static_cast<std::uint8_t>(128 | pick);
    const char32_t glyph = platform::glyphOf(byte);
    if (run.f.decoder.utf8) {
        char encoded[4];
        run.bytes(std::string_view(encoded, platform::encodeUtf8(glyph, encoded)));
        run.expect({byte});
    } else if (glyph >= 0xA0 && glyph <= 0xFF) {
        const auto latin1 = static_cast<char>(glyph);
        run.bytes(std::string_view(&latin1, 1));
        run.expect({byte});
    }
}

void fuzzTokens(std::uint8_t settings, fuzz::Input& in) {
    TokenRun run{{decoderWith(settings), {}}, {}, {}};
    while (!in.empty()) {
        const std::uint8_t kind = in.byte();
        const std::uint8_t pick = in.byte();
        switch (kind % 13) {
            case 0: {  // a printable character
                const char c = static_cast<char>(32 + pick % 95);
                run.bytes(std::string_view(&c, 1));
                run.expect({c});
                break;
            }
            case 1: {
                const KnownKey& key = knownKeys[pick % count(knownKeys)];
                run.bytes(key.bytes);
                run.expect({0, key.scan});
                break;
            }
            case 2: run.bytes(silentSequences[pick % count(silentSequences)]); break;
            case 3: {  // a private or intermediate sequence with any final
                std::string s = pick & 1 ? "\x1b[?" : "\x1b[";
                for (int n = pick >> 5; n > 0; --n) s += static_cast<char>("0123456789;:"[in.byte() % 12]);
                if (!(pick & 1)) s += static_cast<char>(0x20 + in.byte() % 4);  // SP ! " #
                s += static_cast<char>(0x40 + in.byte() % 63);
                run.bytes(s);
                break;
            }
            case 4: controlToken(run, pick); break;
            case 5:  // Escape, or two, that nothing follows in time
                run.bytes(pick & 1 ? "\x1b\x1b" : "\x1b");
                run.delay();
                if (pick & 1) run.expect({escape, escape});
                else run.expect({escape});
                break;
            case 6: {  // Alt and a character
                char c = static_cast<char>(32 + pick % 95);
                if (c == '[' || c == 'O') c = 'x';
                run.bytes(std::string("\x1b") + c);
                break;
            }
            case 7:  // Alt and a key
                run.bytes(std::string("\x1b") + (pick & 1 ? knownKeys[(pick >> 1) % count(knownKeys)].bytes
                                                          : silentSequences[(pick >> 1) % count(silentSequences)]));
                break;
            case 8: characterToken(run, pick); break;
            case 9:
                run.bytes("\x03");
                run.expect({breakMark});
                break;
            case 10: run.delay(); break;
            case 11: {  // Escape, or two, and then a plain key before the delay is out
                const auto c = static_cast<std::uint8_t>(pick >> 1);
                const bool twice = pick & 1;
                if (c < 32 && c != 3 && c != escape) {
                    run.bytes(twice ? "\x1b\x1b" : "\x1b");
                    run.expect({escape});
                    if (twice) run.expect({escape});
                    controlToken(run, c);
                } else if (c >= 32 && c < 127 && c != '[' && c != 'O' && twice) {
                    run.bytes(std::string("\x1b\x1b") + static_cast<char>(c));
                    run.expect({escape, escape, c});
                }
                break;
            }
            default:
                run.bytes(pick & 1 ? "\x7f" : "\x08");
                run.expect({8});
                break;
        }
    }
    run.delay();
    check(run.f.stream == run.expected, "whole keys in, their codes out",
          run.fed + " => " + codesDetail(run.f.stream) + " wanted " + codesDetail(run.expected));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::uint8_t settings = data[0];
    fuzz::Input in{data + 1, size - 1};
    if (settings & 4) {
        fuzzTokens(settings, in);
    } else {
        fuzzRaw(settings, in);
    }
    return 0;
}
