#include "platform/key_decoder.h"

#include "platform/code_page.h"

namespace platform {

namespace {

enum State : std::uint8_t {
    ground,
    escape,        // ESC
    escapeEscape,  // ESC ESC
    csi,           // ESC [ (or the 8-bit CSI)
    csiBracket,    // ESC [ [: the Linux console's F1-F5
    ss3,           // ESC O (or the 8-bit SS3)
    utf8Tail,      // inside a UTF-8 character
};

// A terminal's control bytes are ASCII, and so the PC's own codes; only
// DEL, which most terminals send for Backspace, is no PC key.
constexpr std::uint8_t escByte = keyCode::escape;
constexpr std::uint8_t deleteByte = 127;
constexpr std::uint16_t parameterLimit = 9999;
constexpr int unmodified = 1;
constexpr int ctrlOnly = 5;  // xterm's modifier parameter: 1 + 4 for Ctrl

void emit(DecodedKeys& out, std::uint8_t code) {
    if (out.count < static_cast<int>(out.codes.size())) out.codes[out.count++] = code;
}

void emitKey(const KeyDecoder& decoder, DecodedKeys& out, std::uint8_t code) {
    if (!decoder.altPrefix) emit(out, code);
}

void emitExtended(const KeyDecoder& decoder, DecodedKeys& out, std::uint8_t scan) {
    if (decoder.altPrefix) return;
    emit(out, keyCode::extended);
    emit(out, scan);
}

void startSequence(KeyDecoder& decoder, State state, bool alt) {
    decoder.state = state;
    decoder.altPrefix = alt;
    decoder.parameterCount = 0;
    decoder.parameters = {};
    decoder.privateOrIntermediate = false;
}

void backToGround(KeyDecoder& decoder) {
    decoder.state = ground;
    decoder.altPrefix = false;
}

// Digits and separators of a CSI or SS3 sequence; only the first two
// parameters are kept, the rest are counted.
void takeParameterByte(KeyDecoder& decoder, std::uint8_t byte) {
    if (decoder.parameterCount == 0) decoder.parameterCount = 1;
    if (byte == ';' || byte == ':') {
        if (decoder.parameterCount < 255) ++decoder.parameterCount;
        return;
    }
    const int index = decoder.parameterCount - 1;
    if (index >= static_cast<int>(decoder.parameters.size())) return;
    std::uint16_t& value = decoder.parameters[index];
    const int next = value * 10 + (byte - '0');
    value = static_cast<std::uint16_t>(next > parameterLimit ? parameterLimit : next);
}

// The modifier of a letter-final sequence: CSI 1;5F and also the older CSI 5F.
int letterModifier(const KeyDecoder& decoder) {
    switch (decoder.parameterCount) {
        case 0: return unmodified;
        case 1: return decoder.parameters[0] == 0 ? unmodified : decoder.parameters[0];
        case 2: return decoder.parameters[0] <= 1 ? decoder.parameters[1] : 0;
        default: return 0;
    }
}

// Cursor and editing keys that end in a letter, in CSI and SS3 alike.
bool letterKey(std::uint8_t final, std::uint8_t& scan) {
    switch (final) {
        case 'A': scan = scanCode::up; return true;
        case 'B': scan = scanCode::down; return true;
        case 'C': scan = scanCode::right; return true;
        case 'D': scan = scanCode::left; return true;
        case 'H': scan = scanCode::home; return true;
        case 'F': scan = scanCode::end; return true;
        case 'P':
        case 'Q':
        case 'R':
        case 'S': scan = static_cast<std::uint8_t>(scanCode::f1 + (final - 'P')); return true;
        default: return false;
    }
}

void letterFinal(const KeyDecoder& decoder, DecodedKeys& out, std::uint8_t final) {
    std::uint8_t scan = 0;
    if (!letterKey(final, scan)) return;
    const int modifier = letterModifier(decoder);
    if (modifier == unmodified) emitExtended(decoder, out, scan);
    else if (modifier == ctrlOnly && scan == scanCode::end) emitExtended(decoder, out, scanCode::ctrlEnd);
}

// The numbered keys, CSI n ~.
bool numberedKey(int number, std::uint8_t& scan) {
    switch (number) {
        case 1:
        case 7: scan = scanCode::home; return true;
        case 2: scan = scanCode::insert; return true;
        case 3: scan = scanCode::del; return true;
        case 4:
        case 8: scan = scanCode::end; return true;
        case 5: scan = scanCode::pageUp; return true;
        case 6: scan = scanCode::pageDown; return true;
        default: break;
    }
    if (number >= 11 && number <= 15) {
        scan = static_cast<std::uint8_t>(scanCode::f1 + (number - 11));
        return true;
    }
    if (number >= 17 && number <= 21) {
        scan = static_cast<std::uint8_t>(scanCode::f1 + 5 + (number - 17));
        return true;
    }
    return false;
}

void finishCsi(const KeyDecoder& decoder, DecodedKeys& out, std::uint8_t final) {
    if (decoder.privateOrIntermediate) return;
    if (final == '~' || final == '^') {
        std::uint8_t scan = 0;
        if (decoder.parameterCount == 0 || decoder.parameterCount > 2) return;
        if (!numberedKey(decoder.parameters[0], scan)) return;
        const int modifier = decoder.parameterCount == 2 ? decoder.parameters[1] : unmodified;
        // A caret is the Ctrl form of the same key.
        const int effective = final == '^' ? (decoder.parameterCount == 1 ? ctrlOnly : 0) : modifier;
        if (effective == unmodified) emitExtended(decoder, out, scan);
        else if (effective == ctrlOnly && scan == scanCode::end) emitExtended(decoder, out, scanCode::ctrlEnd);
        return;
    }
    letterFinal(decoder, out, final);
}

void finishSs3(const KeyDecoder& decoder, DecodedKeys& out, std::uint8_t final) {
    if (decoder.privateOrIntermediate) return;
    if (final >= 'p' && final <= 'y') {
        // The numeric keypad in application mode.
        if (letterModifier(decoder) == unmodified)
            emitKey(decoder, out, static_cast<std::uint8_t>('0' + (final - 'p')));
        return;
    }
    std::uint8_t keypad = 0;
    switch (final) {
        case 'M': keypad = keyCode::enter; break;
        case 'j': keypad = '*'; break;
        case 'k': keypad = '+'; break;
        case 'l': keypad = ','; break;
        case 'm': keypad = '-'; break;
        case 'n': keypad = '.'; break;
        case 'o': keypad = '/'; break;
        case 'X': keypad = '='; break;
        default: break;
    }
    if (keypad != 0) {
        if (letterModifier(decoder) == unmodified) emitKey(decoder, out, keypad);
        return;
    }
    letterFinal(decoder, out, final);
}

void feedGround(KeyDecoder& decoder, std::uint8_t byte, bool afterCarriageReturn, DecodedKeys& out);

// A byte that cannot belong to the sequence under way: the sequence is
// dropped and the byte starts afresh.
void abandonSequence(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    backToGround(decoder);
    feedGround(decoder, byte, false, out);
}

void startUtf8(KeyDecoder& decoder, std::uint8_t byte, bool alt) {
    const Utf8Lead lead = utf8Lead(byte);
    if (lead.length == 0) {
        backToGround(decoder);  // not a lead byte: nothing
        return;
    }
    decoder.state = utf8Tail;
    decoder.altPrefix = alt;
    decoder.utf8Length = lead.length;
    decoder.utf8Remaining = static_cast<std::uint8_t>(lead.length - 1);
    decoder.codePoint = lead.bits;
}

void emitTypedCharacter(const KeyDecoder& decoder, DecodedKeys& out, std::uint32_t codePoint) {
    const int byte = upperByteOf(static_cast<char32_t>(codePoint));
    if (byte >= 0) emitKey(decoder, out, static_cast<std::uint8_t>(byte));
}

void feedGround(KeyDecoder& decoder, std::uint8_t byte, bool afterCarriageReturn, DecodedKeys& out) {
    if (byte == controlChar::lineFeed && afterCarriageReturn && decoder.lineFeedIsEnter) return;  // CR LF: one Enter
    if (byte == controlChar::carriageReturn) decoder.afterCarriageReturn = true;
    if (byte == escByte) {
        decoder.state = escape;
        return;
    }
    if (byte == deleteByte || byte == controlChar::backspace) return emit(out, keyCode::backspace);
    if (byte == controlChar::lineFeed) return emit(out, decoder.lineFeedIsEnter ? keyCode::enter : keyCode::ctrlEnter);
    if (byte == keyCode::extended) return;  // Ctrl-Space: no key of ours, and 0 would start an extended key
    if (byte < 0x80) return emit(out, byte);
    if (decoder.utf8) return startUtf8(decoder, byte, false);
    // Eight-bit input: C1 controls and Latin-1 characters.
    if (byte == 0x9B) return startSequence(decoder, csi, false);
    if (byte == 0x8F) return startSequence(decoder, ss3, false);
    if (byte >= 0xA0) emitTypedCharacter(decoder, out, byte);
}

void feedEscape(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    if (byte == '[') return startSequence(decoder, csi, false);
    if (byte == 'O') return startSequence(decoder, ss3, false);
    if (byte == escByte) {
        decoder.state = escapeEscape;
        return;
    }
    if (byte >= 0x20 && byte < 0x7F) return backToGround(decoder);  // Alt and a character
    if (byte < 0x20 || byte == deleteByte) {
        // Escape, then a control key that came too soon after it.
        emit(out, escByte);
        return abandonSequence(decoder, byte, out);
    }
    if (decoder.utf8) return startUtf8(decoder, byte, true);  // Alt and a non-ASCII character
    backToGround(decoder);
}

void feedEscapeEscape(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    // rxvt's Alt with a cursor key: ESC ESC [ A.
    if (byte == '[') return startSequence(decoder, csi, true);
    if (byte == 'O') return startSequence(decoder, ss3, true);
    emit(out, escByte);
    emit(out, escByte);
    abandonSequence(decoder, byte, out);
}

void feedCsi(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    const bool first = decoder.parameterCount == 0 && !decoder.privateOrIntermediate;
    if (byte == '[' && first) {
        decoder.state = csiBracket;
        return;
    }
    if ((byte >= '0' && byte <= '9') || byte == ';' || byte == ':') return takeParameterByte(decoder, byte);
    if (byte >= 0x3C && byte <= 0x3F) {
        decoder.privateOrIntermediate = true;
        return;
    }
    // rxvt ends Shift forms with '$'; no key sequence uses it as an intermediate.
    if (byte == '$' || (byte >= 0x40 && byte <= 0x7E)) {
        if (byte != '$') finishCsi(decoder, out, byte);
        return backToGround(decoder);
    }
    if (byte >= 0x20 && byte <= 0x2F) {
        decoder.privateOrIntermediate = true;
        return;
    }
    abandonSequence(decoder, byte, out);
}

void feedCsiBracket(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    if (byte >= 'A' && byte <= 'E') {
        emitExtended(decoder, out, static_cast<std::uint8_t>(scanCode::f1 + (byte - 'A')));
        return backToGround(decoder);
    }
    if (byte >= 0x20 && byte < 0x7F) return backToGround(decoder);
    abandonSequence(decoder, byte, out);
}

void feedSs3(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    if ((byte >= '0' && byte <= '9') || byte == ';' || byte == ':') return takeParameterByte(decoder, byte);
    if (byte >= 0x40 && byte <= 0x7E) {
        finishSs3(decoder, out, byte);
        return backToGround(decoder);
    }
    if (byte >= 0x20 && byte <= 0x3F) {
        decoder.privateOrIntermediate = true;
        return;
    }
    abandonSequence(decoder, byte, out);
}

void feedUtf8Tail(KeyDecoder& decoder, std::uint8_t byte, DecodedKeys& out) {
    if (byte < 0x80 || byte > 0xBF) return abandonSequence(decoder, byte, out);
    decoder.codePoint = (decoder.codePoint << 6) | (byte & 0x3F);
    if (--decoder.utf8Remaining > 0) return;
    // An overlong form, a surrogate or beyond U+10FFFF types nothing.
    if (isUtf8Character(static_cast<char32_t>(decoder.codePoint), decoder.utf8Length))
        emitTypedCharacter(decoder, out, decoder.codePoint);
    backToGround(decoder);
}

}  // namespace

void resetKeyDecoder(KeyDecoder& decoder) {
    KeyDecoder fresh;
    fresh.utf8 = decoder.utf8;
    fresh.lineFeedIsEnter = decoder.lineFeedIsEnter;
    decoder = fresh;
}

DecodedKeys decodeByte(KeyDecoder& decoder, std::uint8_t byte) {
    DecodedKeys out;
    if (byte == keyCode::ctrlC) {
        // An Escape typed before it stays a key, however the bytes were
        // read; any other half-decoded sequence is thrown away.
        if (decoder.state == escape || decoder.state == escapeEscape) emit(out, escByte);
        if (decoder.state == escapeEscape) emit(out, escByte);
        resetKeyDecoder(decoder);
        out.ctrlBreak = true;
        return out;
    }
    const bool afterCarriageReturn = decoder.afterCarriageReturn;
    decoder.afterCarriageReturn = false;
    switch (decoder.state) {
        case escape: feedEscape(decoder, byte, out); break;
        case escapeEscape: feedEscapeEscape(decoder, byte, out); break;
        case csi: feedCsi(decoder, byte, out); break;
        case csiBracket: feedCsiBracket(decoder, byte, out); break;
        case ss3: feedSs3(decoder, byte, out); break;
        case utf8Tail: feedUtf8Tail(decoder, byte, out); break;
        default: feedGround(decoder, byte, afterCarriageReturn, out); break;
    }
    return out;
}

DecodedKeys decodeDelayPassed(KeyDecoder& decoder) {
    DecodedKeys out;
    if (decoder.state == escape) {
        emit(out, escByte);
        backToGround(decoder);
    } else if (decoder.state == escapeEscape) {
        emit(out, escByte);
        emit(out, escByte);
        backToGround(decoder);
    }
    return out;
}

bool awaitingEscapeDelay(const KeyDecoder& decoder) { return decoder.state == escape || decoder.state == escapeEscape; }

}  // namespace platform
