#include "platform/keyboard.h"

#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstddef>
#include <string>

#include "platform/key_codes.h"
#include "platform/key_decoder.h"
#include "platform/terminal.h"

namespace platform {

namespace {

constexpr int inputDescriptor = 0;
constexpr int keyWaitingPollMilliseconds = 10;
constexpr int waitForever = -1;

// Keys read but not yet taken; an extended key takes two places. Like the
// PC's keyboard buffer it is small, and a key that finds it full is lost.
// A Ctrl-C from a file or pipe waits here in its place, as breakMark.
constexpr std::uint16_t breakMark = 0x100;
struct KeyQueue {
    std::array<std::uint16_t, 64> codes{};
    std::size_t first = 0;
    std::size_t count = 0;
};

KeyQueue queue;
bool breakPending = false;
bool scanCodeNext = false;  // the last key given was 0; its scan code comes next

// Where the keys come from has ended: standard input used up, or in test
// mode the script. The queue is still read first.
bool inputEnded = false;

// Keys from standard input.
KeyDecoder decoder;
bool decoderSet = false;
timespec lastByteTime{};

// Test mode: the script's keys wait here until the queue has room for them,
// as a pipe's bytes wait in the pipe. A 0 taken last is an extended key
// whose scan code comes next. (A string, not a deque: a deque allocates
// before main, and a run started with almost no memory would end there.)
std::string scripted;
std::size_t scriptTaken = 0;
bool scriptScanCodeNext = false;

std::size_t freePlaces() { return queue.codes.size() - queue.count; }

void push(std::uint16_t code) {
    queue.codes[(queue.first + queue.count) % queue.codes.size()] = code;
    ++queue.count;
}

std::uint16_t pop() {
    const std::uint16_t code = queue.codes[queue.first];
    queue.first = (queue.first + 1) % queue.codes.size();
    --queue.count;
    return code;
}

void clearQueue() {
    queue.first = 0;
    queue.count = 0;
}

void take(const DecodedKeys& keys) {
    // Behind the size notice only Escape and Ctrl-Break typed count; keys
    // from a file or pipe were meant for the screen whatever its size.
    const bool screenHidden = inputIsTerminal() && screenHiddenBySize();
    for (int i = 0; i < keys.count; ++i) {
        const bool extended = keys.codes[i] == 0 && i + 1 < keys.count;
        const std::size_t places = extended ? 2 : 1;
        const bool letGo = screenHidden && (extended || keys.codes[i] != keyCode::escape);
        if (!letGo && freePlaces() >= places) {
            push(keys.codes[i]);
            if (extended) push(keys.codes[i + 1]);
        }
        if (extended) ++i;
    }
    if (keys.ctrlBreak) {
        // Typed at the terminal it counts at once, as Ctrl-Break did; from
        // a file or pipe it comes after the keys before it.
        if (inputIsTerminal()) breakPending = true;
        else if (freePlaces() >= 1) push(breakMark);
    }
}

long millisecondsSince(const timespec& then) {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (now.tv_sec - then.tv_sec) * 1000L + (now.tv_nsec - then.tv_nsec) / 1000000L;
}

void setUpDecoder() {
    if (decoderSet) return;
    decoder.utf8 = inputIsUtf8();
    // Lines from a file or a pipe end in LF (or CR LF) where a terminal's
    // Enter sends CR.
    decoder.lineFeedIsEnter = !inputIsTerminal();
    resetKeyDecoder(decoder);
    decoderSet = true;
}

void endInput() {
    // A raw terminal's input only ends when the terminal hangs up; that
    // ends the program as the hangup signal does, whichever of the two is
    // noticed first. Ignored (nohup), the input has simply ended.
    if (inputIsTerminal()) (void)::raise(SIGHUP);
    take(decodeDelayPassed(decoder));
    resetKeyDecoder(decoder);
    inputEnded = true;
}

void collectInterrupt() {
    if (takeInterruptSignal()) breakPending = true;
}

void clearScript() {
    scripted.clear();
    scriptTaken = 0;
}

// Moves what fits of the script into the queue; a 3 that is no scan code
// is Ctrl-Break in its place, as from a pipe.
void takeScripted() {
    while (scriptTaken < scripted.size() && freePlaces() > 0) {
        const auto key = static_cast<std::uint8_t>(scripted[scriptTaken++]);
        push(key == keyCode::ctrlC && !scriptScanCodeNext ? breakMark : key);
        scriptScanCodeNext = !scriptScanCodeNext && key == keyCode::extended;
    }
    inputEnded = scriptTaken == scripted.size();
    if (inputEnded) clearScript();
}

// One wait of at most timeout milliseconds (-1: no limit) for input or a
// signal, shortened to what is left of a pending ESC's delay; then whatever
// arrived is decoded. Only called with room in the queue for a full read.
void pumpInput(int timeout) {
    if (!keysFromInput()) {
        takeScripted();
        return;
    }
    setUpDecoder();
    if (awaitingEscapeDelay(decoder)) {
        const long left = escapeDelayMilliseconds - millisecondsSince(lastByteTime);
        const int delayLeft = left > 0 ? static_cast<int>(left) : 0;
        timeout = timeout < 0 ? delayLeft : (delayLeft < timeout ? delayLeft : timeout);
    }
    pollfd watched[2] = {{inputDescriptor, POLLIN, 0}, {signalWakeDescriptor(), POLLIN, 0}};
    const nfds_t watchedCount = watched[1].fd >= 0 ? 2 : 1;
    const int ready = ::poll(watched, watchedCount, timeout);
    if (ready < 0 && errno != EINTR && errno != EAGAIN) {
        endInput();
        return;
    }
    if (ready > 0 && watchedCount == 2 && (watched[1].revents & POLLIN)) clearSignalWakes();
    collectInterrupt();
    if (ready > 0 && (watched[0].revents & POLLNVAL)) {
        endInput();
        return;
    }
    if (ready > 0 && (watched[0].revents & (POLLIN | POLLHUP | POLLERR))) {
        // A byte gives at most three keys.
        std::uint8_t bytes[16];
        std::size_t room = freePlaces() / 3;
        if (room > sizeof bytes) room = sizeof bytes;
        if (room == 0) return;
        const ssize_t got = ::read(inputDescriptor, bytes, room);
        if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN)) {
            endInput();
            return;
        }
        if (got > 0) {
            for (ssize_t i = 0; i < got; ++i) take(decodeByte(decoder, bytes[i]));
            clock_gettime(CLOCK_MONOTONIC, &lastByteTime);
        }
    }
    if (awaitingEscapeDelay(decoder) && millisecondsSince(lastByteTime) >= escapeDelayMilliseconds) {
        take(decodeDelayPassed(decoder));
    }
}

std::uint8_t give(std::uint8_t key) {
    scanCodeNext = !scanCodeNext && key == keyCode::extended;
    return key;
}

// Once the input has ended an Escape always waits, so that a polling loop
// ends too.
bool anythingWaiting() { return breakPending || queue.count > 0 || inputEnded; }

}  // namespace

std::uint8_t readKey() {
    presentScreen();
    for (;;) {
        collectInterrupt();
        // A break never comes between an extended key's two halves.
        if (breakPending && !scanCodeNext) {
            breakPending = false;
            return keyCode::ctrlC;
        }
        if (queue.count > 0) {
            const std::uint16_t code = pop();
            if (code == breakMark) return keyCode::ctrlC;
            return give(static_cast<std::uint8_t>(code));
        }
        if (inputEnded) {
            scanCodeNext = false;
            return keyCode::escape;
        }
        pumpInput(waitForever);
        presentScreen();  // after a resize or a continue, everything again
    }
}

bool keyWaiting() {
    collectInterrupt();
    if (anythingWaiting()) return true;
    presentScreen();
    pumpInput(keyWaitingPollMilliseconds);
    return anythingWaiting();
}

bool takeBreakRequest() {
    collectInterrupt();
    // A Ctrl-C typed at the terminal counts at once, as Ctrl-Break did; from
    // a file, a pipe or a script it waits for its turn. A script costs no
    // wait, so it is taken in as well.
    const bool atHand = inputIsTerminal() || !keysFromInput();
    if (!breakPending && atHand && !inputEnded && freePlaces() >= 3) pumpInput(0);
    if (!breakPending && !scanCodeNext && queue.count > 0 && queue.codes[queue.first] == breakMark) {
        pop();
        return true;
    }
    const bool pending = breakPending;
    breakPending = false;
    return pending;
}

void discardKeys() {
    clearScript();
    scriptScanCodeNext = false;
    clearQueue();
    scanCodeNext = false;
    resetKeyDecoder(decoder);
    if (keysFromInput() && inputIsTerminal()) ::tcflush(inputDescriptor, TCIFLUSH);
}

void scriptKeys(std::string_view pcKeyCodes) {
    scripted.append(pcKeyCodes);
    takeScripted();
}

void resetKeyboard() {
    clearScript();
    scriptScanCodeNext = false;
    inputEnded = false;
    clearQueue();
    breakPending = false;
    scanCodeNext = false;
    resetKeyDecoder(decoder);
}

}  // namespace platform
