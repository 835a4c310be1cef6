// Pick lists and list boxes: choose one entry of a list drawn in a screen
// rectangle (the current entry in the reverse attribute; arrow, page, Home
// and End keys move it; Enter, F9 or a click choose; Esc or F10 cancel; a
// caller's exit keys end it with a code of their own). The list box puts a
// pick list into a titled pop-up with optional header lines and a
// separator. Also the list helpers (width, count), the hot-letter helpers
// of menus and buttons, and the vertical scroll bar on a window's right
// border. The settings are tk.pick (PickListOptions).
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// Text of a record: (record, 255-byte scratch buffer) -> text to show.
using ListTextCallback = const char* (*)(const void* record, char* scratch);

// A list is a null-ended array: texts, or records shown through a
// callback. Each routine takes a text list, or a record list with its
// callback.
//
// Result: the chosen entry 1..count; 0 for Esc or F10 (and in display-only
// mode); -i for the key at index i of exit_keys (so index 0 also gives 0).
// An empty list, or a rectangle without a row or column, returns 0 at once.
int16_t run_pick_list(const char* const* texts, int16_t top, int16_t left, int16_t bottom, int16_t right,
                      const KeyCode* exit_keys);
int16_t run_pick_list(const void* const* records, int16_t top, int16_t left, int16_t bottom, int16_t right,
                      ListTextCallback text_of, const KeyCode* exit_keys);

// The list box: header lines (tk.pick.header_lines) come first in the
// array. Returns the pick list's result; in display-only mode the pop-up
// stays open and its window id is returned.
int16_t run_list_box(const char* const* texts, const char* title, int16_t top, int16_t left, int16_t bottom,
                     int16_t right, const KeyCode* exit_keys);
int16_t run_list_box(const void* const* records, const char* title, int16_t top, int16_t left, int16_t bottom,
                     int16_t right, ListTextCallback text_of, const KeyCode* exit_keys);

// Width of the widest text, backspace characters (8) not counted.
int16_t get_list_width(const char* const* texts);
int16_t get_item_list_width(const void* const* records, ListTextCallback text_of);
int16_t count_list_items(const char* const* texts);
int16_t count_list_items(const void* const* records);

// The first digit or upper-case letter of a text, 0 when none.
uint8_t find_hot_letter(const char* text);
// Writes the text; with tk.hot_letters_shown rewrites its hot letter in
// hot_attr and returns it, else (or without one) returns 0.
uint8_t draw_hot_text(int16_t row, int16_t column, uint8_t attr, uint8_t hot_attr, const char* text);
// 1 when hot letters are on and the key, upper-cased, is the text's hot letter.
int16_t match_hot_letter(KeyCode key, const char* text);

// Scroll bar on the current window's right border column.
void draw_scroll_bar(int16_t position, int16_t total);

// Key-help texts, longest first.
extern const char* const PICK_KEY_HELP[3];
