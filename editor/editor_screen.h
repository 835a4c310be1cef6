// The editor's screen: the menu bar on row 0, the framed status window on
// rows 1-3, the framed text window down to the row above the function-key
// bar. Text lines are drawn with tabs expanded and the block highlighted;
// the cursor is kept in view by scrolling a line at a time where it can and
// sideways in steps of 8 columns.
#pragma once
#include <cstdint>

#include "editor/editor_state.h"

// ---- Display columns ----
// Columns a character takes at display column n: a Tab reaches the next tab
// stop beyond n (or the next multiple of the tab width), anything else 1.
int16_t char_width(char ch, int16_t column);
// The display column of position `index` of a line's text.
int16_t column_of_index(const char* text, int16_t index);
// The text position whose display column first reaches `column` (it may lie
// past the text's end, up to the last buffer position).
int16_t cursor_from_column(const char* text, int16_t column);
// The cursor column of the cursor in the line buffer.
int16_t cursor_column_of_pointer();
// The cursor from ed.cursor_column.
void set_cursor_from_column();

// ---- Drawing ----
void build_editor_screen();
void draw_line(LineNumber line_number, int16_t row, const char* text, int16_t whole);
void draw_lines_from(LineNumber line_number, int16_t row, LineNode* node);
void redraw_screen();
void redraw_window();
int16_t cursor_row_in_window();
void draw_status();
void draw_file_name();
void draw_mode_marks();
void update_key_bar_editor();
void draw_ruler();
void toggle_ruler();
// The current line from the cursor on (after typing that needs no scroll).
void draw_current_line_from_cursor();
// Text width: the text window's interior between its side borders.
int16_t text_width();
