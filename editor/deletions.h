// Deletions: characters, words, parts of a line and whole lines.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

void delete_char(int16_t count);        // 201: Del, Ctrl-G
void delete_prev_char();                // 202: Backspace
void delete_word(KeyCode direction);    // 203 Left (Ctrl-Backspace), 204 Right (Ctrl-T)
void delete_to_eol();                   // 205
void delete_to_bol();                   // 206
void delete_line();                     // 207: F6, Ctrl-Y
