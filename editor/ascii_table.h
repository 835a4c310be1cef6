// The ASCII table: all 256 character codes in decimal, octal, hexadecimal,
// binary and as their screen glyph, in a scrolling list. With a pick buffer
// Ins collects the highlighted character and F9 returns the buffer, so the
// editor can type characters the keyboard cannot produce; without one the
// table is a plain viewer.
#pragma once
#include <cstdint>

// Rows of the list with and without a pick buffer.
constexpr int16_t ASCII_ROWS_WITH_BUFFER = 15;
constexpr int16_t ASCII_ROWS_VIEWER = 18;
// The editor's pick buffer length.
constexpr int16_t ASCII_PICK_LENGTH = 20;

// Runs the table in a 24 x 33 window at (top, left). buffer (length + 1
// characters, cleared here) may be null. Returns 0 for F10; for F9 the
// number of characters in the buffer (-1 without a buffer).
int16_t ascii_table(int16_t top, int16_t left, char* buffer, int16_t length);

// One list row per code from window row 3 down to last_row, stopping after
// code 255 (rows below it are blanked).
void draw_ascii_rows(int16_t first_code, int16_t last_row);

// The list row of one code: "%3d  %3o  %3X  %s   %c" (the glyph of code 0
// is the blank cell the screen shows for it).
void format_ascii_row(int16_t code, char* out, int size);

// The code as eight binary digits, most significant first (static buffer).
const char* binary_text(int16_t code);

// Command 601: the table with a 20-character pick buffer; the picked
// characters are typed at the cursor in turn.
void ascii_table_command();
