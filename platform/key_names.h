// Names of keys and the BIOS key words (scan << 8 | character) a PC
// keyboard gives for them: "Enter", "Esc", "Tab", "Shift-Tab", "Backspace",
// "Space", "F1".."F10" with "Shift-", "Ctrl-" and "Alt-" prefixes, the cursor
// keys "Up" "Down" "Left" "Right" "Home" "End" "PgUp" "PgDn" "Ins" "Del" with
// and without "Ctrl-", "Alt-A".."Alt-Z", "Alt-0".."Alt-9", "Ctrl-A".."Ctrl-Z",
// "Ctrl-Enter", the grey keypad keys "Grey*" "Grey-" "Grey+" "Grey/", and a
// single printable character (32 to 126) for itself.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The key word for a name (case matters only for single characters);
// nothing for an unknown name.
std::optional<uint16_t> key_word_for_name(std::string_view name);

// The name of a key word: one of the names above, or for any other word
// its character when that is printable, else four hex digits and "h"
// ("2C00h").
std::string key_name_for_word(uint16_t word);

// The word a US keyboard gives for a character typed on its own (control
// characters on their Ctrl-letter keys, 8 Backspace, 9 Tab, 10 Ctrl-Enter,
// 13 Enter, 27 Esc; characters from 128 up as typed with Alt and the
// keypad: scan code 0).
uint16_t key_word_for_char(uint8_t ch);
