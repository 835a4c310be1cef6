// Moving text lines inside the current window with the BIOS scroll
// services instead of redrawing them: a blank line inserted or a line
// deleted at a row, and any rectangle of the window scrolled by a number
// of lines. Vacated lines are blank in the window's normal attribute; a
// line count of 0 blanks the whole area. Rows and columns count from the
// window's top-left corner, its border included, so in a framed window the
// first text row is row 1 and the border is left alone.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// From the row to the window's last text row, across its text columns.
void scroll_window_area_down(int16_t row, int16_t lines);
void scroll_window_area_up(int16_t row, int16_t lines);

// The row becomes blank; the lines below move down and the last is lost.
void insert_window_line(int16_t row);
// The row is lost; the lines below move up and the bottom line is blank.
void delete_window_line(int16_t row);

// A window-relative rectangle: KEY_UP scrolls it up, any other direction down.
void scroll_window_rect(KeyCode direction, int16_t lines, int16_t top, int16_t left, int16_t bottom,
                        int16_t right);
