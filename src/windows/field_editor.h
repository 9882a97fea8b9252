// A one-line input field of fixed width with character classes, insert and
// overwrite, sideways scrolling and the ending keys.
#pragma once

#include <cstdint>

#include "text/bounded_text.h"

namespace windows {

using FieldHook = void (*)();

// The characters a field accepts, by the code its caller passes; a typed
// letter is upper-cased for the test only.
using CharClass = std::uint8_t;
inline constexpr CharClass charClassNone = 0;
inline constexpr CharClass charClassAny = 1;  // every code but the grave accent and the right brace
inline constexpr CharClass charClassLetters = 2;
inline constexpr CharClass charClassDigits = 3;
inline constexpr CharClass charClassReal = 4;       // digits, + - . and E
inline constexpr CharClass charClassSigned = 5;     // digits, + and -
inline constexpr CharClass charClassBracketed = 6;  // digits, - , ( and )
inline constexpr CharClass charClassWord = 7;       // letters, digits and 22 symbols, no space
inline constexpr CharClass charClassDate = 8;       // digits, - / and .

// How the last edit ended: no edit has ended since the start, or the key
// that ended it.
inline constexpr std::uint8_t fieldNoEditEnded = 2;
inline constexpr std::uint8_t fieldEndedByEnter = 3;
inline constexpr std::uint8_t fieldEndedByEscape = 4;
inline constexpr std::uint8_t fieldEndedByUp = 5;
inline constexpr std::uint8_t fieldEndedByDown = 6;

// What a field shows, in black, where nothing is typed.
inline constexpr std::uint8_t fieldFillChar = 176;

extern bool insertMode;
extern std::uint8_t fieldStatus;
extern FieldHook fieldIdleHook;
extern FieldHook fieldF1Hook;
extern FieldHook fieldTabHook;
extern FieldHook fieldCtrlZHook;

// The start values, set by initWindowStack: mode and status first, hooks last.
void initFieldEditorState();
void initFieldEditorHooks();

// Whether the class accepts the character (upper-cased for the test).
bool classAccepts(CharClass charClass, std::uint8_t c);

void editField(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t maxLength, text::Text<>& text,
               CharClass charClass);

}  // namespace windows
