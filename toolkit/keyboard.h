// The key reader: merges the mouse key queue, the BIOS keyboard and the
// idle hook (in that order), turns BIOS key words into KeyCodes, serves hot
// keys inside the reader, and gives the refusal signal and cursor shapes.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"
#include "toolkit/toolkit_state.h"

// Waits for a key and returns it (never 0).
KeyCode get_key();
// One pass of the reader: a key, or 0 when there is none.
KeyCode check_key();
// The next BIOS key word from the mouse key queue or the BIOS, or 0.
uint16_t poll_key();
// 1 when the mouse key queue holds a word or the BIOS has a key; consumes nothing.
int16_t is_key_waiting();

KeyCode decode_bios_key(uint16_t word);
// A BIOS key word that decode_bios_key turns back into the same code.
uint16_t encode_bios_key(KeyCode key);

// Index of key in a 0-ended list, -1 when absent.
int16_t find_key(KeyCode key, const KeyCode* list);

// Registers a hot key (handler) or removes the newest registration of the
// key (null). Registrations nest: a second handler for the same key hides
// the first until it is removed. 1 done; 0 when nothing was removed or on
// no memory (tk.error = TK_ERR_NO_MEMORY).
int16_t set_hotkey(KeyCode key, HotKeyHandler handler);

// Discards every waiting key (mouse key queue and BIOS).
void flush_keys();
// flush_keys, then a 400 Hz one-tick tone unless the last key came from
// the mouse key queue.
void flush_keys_beep();

// Cursor shapes: 1 lower half, 2 full block, anything else an underline.
void set_cursor_mode(int16_t mode);
// The BIOS shift-state byte in the low byte.
uint16_t get_shift_state();
