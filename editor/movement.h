// Cursor movement within and across lines, scrolling the view, going to a
// line, remembering a position, and the single-line commands.
#pragma once
#include <cstdint>

#include "editor/editor_state.h"
#include "toolkit/key_codes.h"

// 0 when the key moved the cursor (or was a movement key that could not),
// else the key itself for dispatch_command.
KeyCode move_cursor(KeyCode key);
LineNumber lines_up(LineNumber n);
LineNumber lines_down(LineNumber n);
void goto_line(LineNumber number, int16_t redraw);
void remember_position();
void return_to_position(int16_t redraw);
// Scroll the view by one line: Ctrl-W (down, the text moves down) and
// Ctrl-Z (up).
void scroll_view_down();
void scroll_view_up();

// Line commands. add_line: 0 duplicate, 1 empty after, 2 empty before.
void add_line(int16_t variant);
void join_line();
void split_line();
void shift_line(KeyCode direction);
void centre_line();
