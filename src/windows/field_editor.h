// A one-line input field of fixed width with character classes, insert and
// overwrite, sideways scrolling and the ending keys.
#pragma once

#include <cstdint>

#include "text/bounded_text.h"

namespace windows {

using FieldHook = void (*)();

// How the last edit ended.
inline constexpr std::uint8_t fieldEndedByEnter = 3;
inline constexpr std::uint8_t fieldEndedByEscape = 4;
inline constexpr std::uint8_t fieldEndedByUp = 5;
inline constexpr std::uint8_t fieldEndedByDown = 6;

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
bool classAccepts(std::uint8_t charClass, std::uint8_t c);

void editField(std::uint8_t column, std::uint8_t row, std::uint8_t width, std::uint8_t maxLength, text::Text<>& text,
               std::uint8_t charClass);

}  // namespace windows
