// Terminal input bytes to the PC's key codes. Pure: bytes in, keys out;
// the time that passes without input is one of the inputs, so the decoder
// never looks at a clock.
//
// An ordinary key gives its character, an extended key 0 and its scan code.
// The sequences of the common terminal families are known in both cursor-key
// modes; any other sequence is swallowed whole. The state is a few bytes:
// no input makes it grow, and every byte is dealt with at once.
#pragma once

#include <array>
#include <cstdint>

#include "platform/key_codes.h"

namespace platform {

// How long a lone ESC waits for what may follow before it is the Escape key.
inline constexpr int escapeDelayMilliseconds = 50;

// What one step of decoding gives: up to three key codes in order, and a
// Ctrl-Break after them. A Ctrl-Break gives no key of its own; an Escape
// still waiting for the delay comes before it, anything else half-decoded
// is thrown away.
struct DecodedKeys {
    std::array<std::uint8_t, 4> codes{};
    int count = 0;
    bool ctrlBreak = false;
};

struct KeyDecoder {
    // Settings.
    bool utf8 = true;              // typed characters arrive as UTF-8 (else Latin-1)
    bool lineFeedIsEnter = false;  // input from a file or pipe: LF and CR LF end a line

    // Where in a sequence the decoder stands.
    std::uint8_t state = 0;
    bool altPrefix = false;  // an ESC before the sequence: a key with Alt
    bool afterCarriageReturn = false;
    std::uint8_t parameterCount = 0;
    std::array<std::uint16_t, 2> parameters{};
    bool privateOrIntermediate = false;  // CSI < = > ? or an intermediate byte: not a key
    std::uint8_t utf8Length = 0;         // of the character under way
    std::uint8_t utf8Remaining = 0;
    std::uint32_t codePoint = 0;
};

// Forgets any half-decoded sequence; keeps the settings.
void resetKeyDecoder(KeyDecoder& decoder);

DecodedKeys decodeByte(KeyDecoder& decoder, std::uint8_t byte);

// The escape delay has passed with no more bytes (or the input has ended):
// a pending ESC is the Escape key, two are two.
DecodedKeys decodeDelayPassed(KeyDecoder& decoder);

// True while a lone ESC (or two) waits for the escape delay.
bool awaitingEscapeDelay(const KeyDecoder& decoder);

}  // namespace platform
