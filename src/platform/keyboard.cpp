#include "platform/keyboard.h"

#include <cstddef>
#include <deque>

namespace platform {

namespace {

constexpr std::uint8_t escapeKey = 27;
constexpr std::uint8_t ctrlBreakKey = 3;

std::deque<std::uint8_t> scripted;
bool breakPending = false;

}  // namespace

std::uint8_t readKey() {
    if (breakPending) {
        breakPending = false;
        return ctrlBreakKey;
    }
    if (scripted.empty()) return escapeKey;
    std::uint8_t key = scripted.front();
    scripted.pop_front();
    return key;
}

bool keyWaiting() { return breakPending || !scripted.empty(); }

bool takeBreakRequest() {
    bool pending = breakPending;
    breakPending = false;
    return pending;
}

void discardKeys() { scripted.clear(); }

void scriptKeys(std::string_view pcKeyCodes) {
    for (char c : pcKeyCodes) scripted.push_back(static_cast<std::uint8_t>(c));
}

void resetKeyboard() {
    scripted.clear();
    breakPending = false;
}

}  // namespace platform
