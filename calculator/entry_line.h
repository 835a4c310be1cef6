// The entry line (decimal numbers with exponent, and the programmer's
// integers in bases 8, 10 and 16), the conversion of values to display
// text, the status line and the switch between the RPN calculators.
#pragma once
#include <cstdint>

#include "calculator/calc_state.h"
#include "toolkit/key_codes.h"

// Applies one key to the entry line, shows the text and returns its value.
double enter_digit(KeyCode key);
// The value of an entry text in the current base.
double parse_entry(const char* text);
// Bases 8 and 16 read negative numbers in two's complement (8 hex digits
// from 8, 11 octal digits from 2); base 10 reads plain digits.
double parse_in_base(const char* text, int16_t base);
// 1 when -2147483648 <= value <= 2147483647; otherwise pending error 3 and 0.
int16_t value_fits(double value);

// The display text of a value, right-aligned in 17 columns (longer when
// the value needs it). The text lives in one static buffer that the next
// call overwrites.
const char* format_number(double value);
// Rebuilds calc.format_text from the display format and digits.
void build_format_text();
// What the main display shows: the entry text as typed while a number is
// being typed, else format_number of X.
const char* display_text();
// The financial calculator shows the value as a date from now on: fixed,
// with at least the six decimals of M.DDYYYY. The last six such values are
// kept.
void show_as_date(double value);
bool shown_as_date(double value);
// The decimals a date needs.
constexpr int DATE_DECIMALS = 6;

// The Shift-F7 dialog: "Fixed" or "Scientific" and the number of digits;
// F9 applies them, F10 or Esc changes nothing.
void set_display_format();
// Applies the result of the display-format dialog: format 'F' or 'S' and
// digits 0-9.
void apply_display_format(int16_t format, int16_t digits);

// The mode indicators on row 1 of the calculator window.
const char* status_line_text(char* buffer, int size);
void show_status_line();

// Switches the RPN family member: 0 scientific, 1 financial, 3 programmer's.
void set_rpn_mode(RpnMode mode);

// The mode's key labels (Ctrl and Alt rows of the key panel). The
// scientific labels are drawn here; the financial and programmer's
// calculators draw theirs through their mode table (calc_modes.h).
void show_scientific_key_labels();
