// The big clock of the calendar pane: the time of day as three-row digits
// above the month, with the seconds and AM/PM beside them. The idle hook
// draws it on every poll.
#pragma once
#include <cstdint>

// The three rows of four cells that draw one character of the clock text
// (a digit or the colon); null for other characters.
const char* const* big_clock_glyph(char ch);

// The clock at the calendar pane (main_panes.calendar_window): "hh:mm" in
// big digits, 12-hour whatever the time-format setting. Nothing is drawn
// before the pane exists.
void draw_big_clock();
