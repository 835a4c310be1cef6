// Typing: characters inserted or overwritten in the line buffer, Enter
// splitting the line (with indentation or the left margin), word wrap at
// the right margin, paragraph reformatting and the three mode switches.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// The reformat work area: two full lines and the blank between them.
constexpr int REFORMAT_BUFFER = 1026;

void type_char(KeyCode key);
void wrap_word();
void reformat_paragraph_ed();
// Leading and trailing blanks and tabs removed, tabs as blanks, runs of
// blanks as one; in place.
char* normalise_blanks(char* text);
void toggle_insert();
void toggle_indent();
void toggle_wrap();
