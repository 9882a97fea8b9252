#include "windows/field_editor.h"

#include <array>
#include <string_view>

#include "platform/key_codes.h"
#include "screen/console.h"
#include "screen/text_output.h"

namespace windows {

bool insertMode = false;
std::uint8_t fieldStatus = fieldNoEditEnded;
FieldHook fieldIdleHook = nullptr;
FieldHook fieldF1Hook = nullptr;
FieldHook fieldTabHook = nullptr;
FieldHook fieldCtrlZHook = nullptr;

namespace {

constexpr std::uint8_t fillChar = fieldFillChar;
constexpr std::uint8_t editAttribute = 33;  // blue on green
constexpr int bufferLength = 255;

namespace keyCode = platform::keyCode;
namespace scanCode = platform::scanCode;

void doNothing() {}

void callHook(FieldHook hook) {
    if (hook != nullptr) hook();
}

std::uint8_t upperCase(std::uint8_t c) { return (c >= 'a' && c <= 'z') ? static_cast<std::uint8_t>(c - 32) : c; }

bool isDigit(std::uint8_t c) { return c >= '0' && c <= '9'; }
// Knows capitals only, so callers pass the result of upperCase.
bool isLetter(std::uint8_t c) { return c >= 'A' && c <= 'Z'; }
bool oneOf(std::uint8_t c, std::string_view set) { return set.find(static_cast<char>(c)) != std::string_view::npos; }

constexpr std::uint8_t pound = 156;

// The flag keeps the two number ranges apart, since a scan code and a character may share a value.
struct FieldKey {
    bool extended;
    std::uint8_t code;  // the scan code of an extended key, else the character
};

// One edit: the text in positions 1 to 255, every position after its end
// holding the fill character.
struct Edit {
    std::uint8_t column;
    std::uint8_t row;
    int width;
    int maxLength;
    CharClass charClass;
    // Points to the copy held by editField, which F3 loads again.
    const text::Text<>* original;
    std::array<std::uint8_t, bufferLength + 1> buffer;  // index 0 unused
    int length;
    // Runs from 1 to length + 1; the last value is the place just after the text, where typing
    // appends.
    int cursorPos;
    int firstVisible;
    // True until the user moves or edits. While it holds, the first accepted character replaces
    // the whole text instead of being added to it.
    bool untouched;
    bool done;
};

// The visible part may reach beyond position 255 when the field is scrolled far right; those cells
// read as fill instead of going past the buffer.
std::uint8_t shownAt(const Edit& edit, int position) {
    return position <= bufferLength ? edit.buffer[static_cast<std::size_t>(position)] : fillChar;
}

void clearBuffer(Edit& edit) {
    edit.buffer.fill(fillChar);
    edit.length = 0;
}

// Leaves untouched as it was: after an edit, F3 brings the text back but the next character no
// longer replaces all of it.
void loadOriginal(Edit& edit) {
    clearBuffer(edit);
    edit.length = static_cast<int>(edit.original->length());
    for (int position = 1; position <= edit.length; ++position) {
        edit.buffer[static_cast<std::size_t>(position)] = edit.original->at(static_cast<std::size_t>(position));
    }
    edit.cursorPos = 1;
    edit.firstVisible = 1;
}

text::Text<> editedText(const Edit& edit) {
    text::Text<> result;
    for (int position = 1; position <= edit.length; ++position) {
        result.append(static_cast<char>(edit.buffer[static_cast<std::size_t>(position)]));
    }
    return result;
}

void matchCursorShape() {
    if (insertMode) {
        screen::insertCursor();
    } else {
        screen::normalCursor();
    }
}

void drawField(const Edit& edit, std::uint8_t attribute) {
    screen::hideCursor();
    screen::placeCursor(edit.column, edit.row);
    const std::uint8_t saved = screen::consoleAttribute;
    screen::consoleAttribute = attribute;
    for (int i = 0; i < edit.width; ++i) {
        const std::uint8_t c = shownAt(edit, edit.firstVisible + i);
        if (c == fillChar) {
            screen::setConsoleForeground(screen::colour::black);
            screen::consoleWriteChar(fillChar);
            screen::consoleAttribute = attribute;
        } else {
            screen::consoleWriteChar(c);
        }
    }
    screen::consoleAttribute = saved;
    screen::placeCursor(static_cast<std::uint8_t>(edit.column + edit.cursorPos - edit.firstVisible), edit.row);
    matchCursorShape();
}

// Polls without blocking so that the idle hook runs on every pass. An extended key takes two
// reads, the prefix and then its scan code.
FieldKey readFieldKey() {
    for (;;) {
        callHook(fieldIdleHook);
        if (!screen::keyWaiting()) continue;
        const std::uint8_t key = screen::nextKey();
        if (key == keyCode::extended) return FieldKey{true, screen::nextKey()};
        return FieldKey{false, key};
    }
}

void moveCursorRight(Edit& edit) {
    edit.untouched = false;
    if (edit.cursorPos == edit.length + 1) return;
    // On the last visible cell the view scrolls along: with width 10, firstVisible 1 and cursorPos
    // 10 they become 2 and 11.
    if (edit.cursorPos == edit.firstVisible + edit.width - 1) ++edit.firstVisible;
    ++edit.cursorPos;
}

void moveCursorLeft(Edit& edit) {
    edit.untouched = false;
    if (edit.cursorPos == 1) return;
    if (edit.cursorPos == edit.firstVisible) --edit.firstVisible;
    --edit.cursorPos;
}

// Takes out the character at the position; the freed last place holds the
// fill character.
void removeAt(Edit& edit, int position) {
    for (int p = position; p < edit.length; ++p) {
        edit.buffer[static_cast<std::size_t>(p)] = edit.buffer[static_cast<std::size_t>(p) + 1];
    }
    edit.buffer[static_cast<std::size_t>(edit.length)] = fillChar;
    --edit.length;
}

// The one place that writes to the caller's text; Escape ends the edit without coming here.
void finish(Edit& edit, text::Text<>& text, std::uint8_t status) {
    text = editedText(edit);
    fieldStatus = status;
    edit.done = true;
}

void moveToEnd(Edit& edit) {
    edit.untouched = false;
    edit.cursorPos = edit.length < edit.maxLength ? edit.length + 1 : edit.length;
    // Puts the cursor in the last visible cell: width 10 and cursorPos 15 give firstVisible 6.
    if (edit.cursorPos > edit.width) edit.firstVisible = edit.cursorPos - edit.width + 1;
    // A view left scrolled past the end of a text cut short would put the
    // cursor left of the field; the text is shown from its start instead.
    if (edit.firstVisible > edit.cursorPos) edit.firstVisible = 1;
}

void actOnExtendedKey(Edit& edit, std::uint8_t scanCode, text::Text<>& text) {
    switch (scanCode) {
        case scanCode::f1: callHook(fieldF1Hook); break;
        case scanCode::f3: loadOriginal(edit); break;
        case scanCode::home:
            edit.untouched = false;
            edit.cursorPos = 1;
            edit.firstVisible = 1;
            break;
        case scanCode::up:
            edit.untouched = false;
            finish(edit, text, fieldEndedByUp);
            break;
        case scanCode::left: moveCursorLeft(edit); break;
        case scanCode::right: moveCursorRight(edit); break;
        case scanCode::end: moveToEnd(edit); break;
        case scanCode::down:
            edit.untouched = false;
            finish(edit, text, fieldEndedByDown);
            break;
        case scanCode::insert:
            edit.untouched = false;
            insertMode = !insertMode;
            matchCursorShape();
            break;
        case scanCode::del:
            edit.untouched = false;
            if (edit.length > 0 && edit.cursorPos <= edit.length) removeAt(edit, edit.cursorPos);
            break;
        case scanCode::ctrlEnd:
            edit.untouched = false;
            for (int p = edit.cursorPos; p <= bufferLength; ++p) edit.buffer[static_cast<std::size_t>(p)] = fillChar;
            edit.length = edit.cursorPos - 1;
            break;
        default: break;
    }
}

void enterCharacter(Edit& edit, std::uint8_t c) {
    if (!classAccepts(edit.charClass, c)) {
        screen::consoleWriteChar(platform::controlChar::bell);
        return;
    }
    if (edit.untouched) {
        edit.untouched = false;
        clearBuffer(edit);
    }
    if (insertMode || edit.cursorPos > edit.length) {
        if (edit.length >= edit.maxLength) return;  // full: dropped without a bell
        for (int p = edit.length; p >= edit.cursorPos; --p) {
            edit.buffer[static_cast<std::size_t>(p) + 1] = edit.buffer[static_cast<std::size_t>(p)];
        }
        edit.buffer[static_cast<std::size_t>(edit.cursorPos)] = c;
        ++edit.length;
    } else {
        // A text given longer than the field allows takes nothing more until
        // it has been cut down to the limit.
        if (edit.length > edit.maxLength) return;
        edit.buffer[static_cast<std::size_t>(edit.cursorPos)] = c;
    }
    if (edit.cursorPos < edit.maxLength) moveCursorRight(edit);
}

void actOnCharacter(Edit& edit, std::uint8_t c, text::Text<>& text) {
    switch (c) {
        case keyCode::backspace:
            if (edit.length > 0 && edit.cursorPos >= 2) {
                removeAt(edit, edit.cursorPos - 1);
                moveCursorLeft(edit);
            }
            break;
        case keyCode::tab: callHook(fieldTabHook); break;
        case keyCode::ctrlEnter: break;
        case keyCode::enter: finish(edit, text, fieldEndedByEnter); break;
        case keyCode::ctrlY:
            edit.untouched = false;
            clearBuffer(edit);
            edit.cursorPos = 1;
            edit.firstVisible = 1;
            break;
        case keyCode::ctrlZ: callHook(fieldCtrlZHook); break;
        case keyCode::escape:
            fieldStatus = fieldEndedByEscape;
            edit.done = true;
            break;
        default: enterCharacter(edit, c); break;
    }
}

}  // namespace

void initFieldEditorState() {
    insertMode = false;
    fieldStatus = fieldNoEditEnded;
}

void initFieldEditorHooks() {
    fieldIdleHook = doNothing;
    fieldF1Hook = doNothing;
    fieldTabHook = doNothing;
    fieldCtrlZHook = doNothing;
}

bool classAccepts(CharClass charClass, std::uint8_t c) {
    const std::uint8_t u = upperCase(c);
    switch (charClass) {
        case charClassNone: return false;
        case charClassAny: return u != 0 && u != '`' && u != '}';
        case charClassLetters: return isLetter(u);
        case charClassDigits: return isDigit(u);
        case charClassReal: return isDigit(u) || oneOf(u, "+-E.");
        case charClassSigned: return isDigit(u) || oneOf(u, "+-");
        case charClassBracketed: return isDigit(u) || oneOf(u, "-,()");
        case charClassWord: return isLetter(u) || isDigit(u) || u == pound || oneOf(u, "\"@!$%^&*()_+=-~/.:\\?#");
        case charClassDate: return isDigit(u) || oneOf(u, "-/.");
        default: return false;  // no such class: nothing passes
    }
}

void editField(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t maxLength, text::Text<>& text,
               CharClass charClass) {
    const text::Text<> original = text;
    Edit edit{};
    edit.column = column;
    edit.row = row;
    edit.width = width;
    edit.maxLength = maxLength;
    edit.charClass = charClass;
    edit.original = &original;
    loadOriginal(edit);
    edit.untouched = true;
    edit.done = false;

    matchCursorShape();
    while (!edit.done) {
        drawField(edit, editAttribute);
        const FieldKey key = readFieldKey();
        if (key.extended) {
            actOnExtendedKey(edit, key.code, text);
        } else {
            actOnCharacter(edit, key.code, text);
        }
    }
    drawField(edit, screen::consoleAttribute);
    screen::hideCursor();
}

}  // namespace windows
