// BIOS keyboard (INT 16h): a 15-word buffer of (scan << 8 | character) words.
#pragma once
#include <cstdint>

// AH=01h: true when a key word waits. With an empty buffer this is where
// the screen is brought up to date; a program that polls again at once
// (a busy wait for a key) is held for up to one timer tick, so waiting
// costs no CPU while occasional checks between steps are not slowed.
bool bios_key_available();
// AH=00h: the next key word, waiting for one when the buffer is empty.
uint16_t bios_read_key();
// AH=02h: the shift-state byte (also BIOS data byte 0040:0017).
uint8_t bios_shift_state();

// The buffer itself, for the back ends and tests. Returns false when full.
bool keyboard_buffer_push(uint16_t word);
int keyboard_buffer_count();
void keyboard_buffer_clear();
constexpr int KEYBOARD_BUFFER_WORDS = 15;

// The back ends: a key was typed. Ctrl-C (2E03h) first raises INT 23h when a
// handler is registered and is queued all the same; returns false when the
// buffer is full and the key is lost.
bool keyboard_key_typed(uint16_t word);
// The back ends: Ctrl-Break. As the PC's keyboard handler does: the buffer
// is emptied, INT 1Bh is raised, and the word 0000h is queued.
void keyboard_ctrl_break();
