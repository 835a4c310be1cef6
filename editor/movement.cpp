// Cursor movement: within the line in the line buffer, across lines by
// walking the list from the current line; scrolling the view a line at a
// time; going to a line number and back to a remembered position.
#include "editor/movement.h"

#include <algorithm>

#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/line_list.h"

namespace {

// ASCII letters and digits; an underscore or a character above 127 separates words.
bool is_word_char(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9');
}
char at(int16_t i) { return ed.line_buffer[static_cast<std::size_t>(i)]; }

// Walks n lines with the buffer stored first and reloaded after a move.
LineNumber cross_lines(bool up, LineNumber n) {
  // store_line writes into the current line, so it has to run before the walk changes which line
  // that is.
  store_line();
  LineNumber walked = up ? lines_up(n) : lines_down(n);
  // Without a move the buffer still holds the right line, and the cursor stays where it was.
  if (walked > 0) load_line();
  return walked;
}

int16_t window_rows() { return static_cast<int16_t>(ed.last_text_row - ed.first_text_row + 1); }

// Leaves the word under the cursor, skips the separators before it, then runs back through the
// previous word. In "one two three" with the cursor on the "r" (10), p goes to 7, 6 and 3, and the
// cursor lands on 4, the start of "two".
void word_left() {
  int16_t p = ed.cursor;
  while (p > 0 && is_word_char(at(p))) --p;
  while (p > 0 && !is_word_char(at(p))) --p;
  while (p > 0 && is_word_char(at(p))) --p;
  // The last loop stopped on the separator before the word, unless it ran into column 0.
  if (p > 0) ++p;
  ed.cursor = p;
  ed.movement_code = KEY_LEFT;
}

// Goes to the start of the next word, or to the end of the text if there is none; from there, or
// beyond, to the start of the next line. In "one two" the cursor goes 1, 4, 7, then to the line
// below. False when there is no line below.
bool word_right() {
  int16_t length = line_buffer_length();
  if (ed.cursor < length) {
    int16_t p = ed.cursor;
    while (p < length && is_word_char(at(p))) ++p;
    while (p < length && !is_word_char(at(p))) ++p;
    ed.cursor = p;
    ed.movement_code = KEY_RIGHT;
    return true;
  }
  if (document_empty() || ed.current_line->next == nullptr) return false;
  ed.cursor = 0;
  // load_line puts the cursor at the cursor column, so that is cleared before the lines are
  // crossed.
  ed.cursor_column = 0;
  cross_lines(false, 1);
  ed.cursor = 0;
  return true;
}

// The view moves until the current line stands on `row`.
void scroll_to_row(int16_t row) {
  while (ed.cursor_row < row) {
    LineNumber top = ed.top_line;
    scroll_view_down();
    // At the edge of the document the scroll routine returns without changing anything; without
    // this test the loop would not end.
    if (ed.top_line == top) break;
  }
  while (ed.cursor_row > row) {
    LineNumber top = ed.top_line;
    scroll_view_up();
    if (ed.top_line == top) break;
  }
}

// Keys that move_cursor hands back unhandled in an empty document. Left and Ctrl-Left are missing
// because they leave the line just from column 0, where move_cursor makes its own check.
bool crosses_lines(KeyCode key) {
  switch (key) {
    case KEY_UP: case KEY_DOWN: case KEY_PGUP: case KEY_PGDN: case KEY_CTRL_PGUP: case KEY_CTRL_PGDN:
    case KEY_CTRL_HOME: case KEY_CTRL_END: case 23: case 26:
      return true;
    default:
      return key == -90 || key == -91 || key == -92;  // Shift-F7, Shift-F8, Shift-F9
  }
}

}  // namespace

LineNumber lines_up(LineNumber n) {
  LineNumber walked = 0;
  while (walked < n && ed.current_line->previous != nullptr && ed.current_line->previous != &ed.sentinel) {
    ed.current_line = ed.current_line->previous;
    ++walked;
  }
  ed.current_line_number -= walked;
  ed.movement_code = KEY_UP;
  // Counts lines walked in either direction, so it grows here as in lines_down.
  ed.lines_moved += walked;
  return walked;
}

LineNumber lines_down(LineNumber n) {
  LineNumber walked = 0;
  while (walked < n && ed.current_line->next != nullptr) {
    ed.current_line = ed.current_line->next;
    ++walked;
  }
  ed.current_line_number += walked;
  ed.movement_code = KEY_DOWN;
  ed.lines_moved += walked;
  return walked;
}

KeyCode move_cursor(KeyCode key) {
  if (document_empty() && crosses_lines(key)) return key;
  const int16_t first = ed.first_text_row, last = ed.last_text_row;
  switch (key) {
    case KEY_HOME:
      ed.cursor = 0;
      ed.movement_code = KEY_LEFT;
      break;
    case KEY_END:
      ed.cursor = line_buffer_length();
      ed.movement_code = KEY_RIGHT;
      break;
    case KEY_LEFT:
      if (ed.cursor > 0) {
        --ed.cursor;
        ed.movement_code = KEY_LEFT;
      } else {
        if (document_empty()) return key;
        if (cross_lines(true, 1) == 0) return 0;
        // Read after cross_lines, when the buffer holds the line above, so the cursor lands at
        // that line's end.
        ed.cursor = line_buffer_length();
      }
      break;
    case KEY_RIGHT:
      // The cursor may go beyond the end of the text, up to the buffer size, and does not wrap to
      // the next line.
      if (ed.cursor < LINE_BUFFER_SIZE) ++ed.cursor;
      ed.movement_code = KEY_RIGHT;
      break;
    case KEY_CTRL_LEFT:
      if (ed.cursor == 0) return move_cursor(KEY_LEFT);
      word_left();
      break;
    case KEY_CTRL_RIGHT:
      if (!word_right()) return 0;
      break;
    case KEY_UP:
      if (cross_lines(true, 1) == 0) return 0;
      break;
    case KEY_DOWN:
      if (cross_lines(false, 1) == 0) return 0;
      break;
    case KEY_PGUP:
      cross_lines(true, window_rows());
      break;
    case KEY_PGDN:
      cross_lines(false, window_rows());
      break;
    case KEY_CTRL_PGUP:
      // The distance to the top of the view: on row 10 with the first text row 2, 8 lines up.
      cross_lines(true, std::max(0, ed.cursor_row - first));
      break;
    case KEY_CTRL_PGDN:
      cross_lines(false, std::max(0, last - ed.cursor_row));
      break;
    case KEY_CTRL_HOME:
      ed.cursor_column = 0;
      // Asks for one line more than lie above; lines_up stops at the first line by itself.
      cross_lines(true, ed.current_line_number);
      // Needed when the cursor is already on the first line: nothing is walked then, and load_line
      // does not run.
      ed.cursor = 0;
      break;
    case KEY_CTRL_END:
      ed.cursor_column = 0;
      cross_lines(false, ed.line_count);
      ed.cursor = 0;
      break;
    case 23:  // Ctrl-W
      scroll_view_down();
      break;
    case 26:  // Ctrl-Z
      scroll_view_up();
      break;
    case -90:  // Shift-F7: the current line becomes the first on screen
      scroll_to_row(first);
      break;
    case -91:  // Shift-F8: the middle line
      // Rows 2 to 24 give 13; with an even number of rows, the upper of the two middle ones.
      scroll_to_row(static_cast<int16_t>(first + (last - first) / 2));
      break;
    case -92:  // Shift-F9: the last line
      scroll_to_row(last);
      break;
    default:
      return key;
  }
  redraw_screen();
  return 0;
}

void scroll_view_down() {
  if (ed.top_line <= 1) return;
  --ed.top_line;
  // On the last row the current line would leave the view, so the cursor keeps its row and steps
  // to the line above. Elsewhere it keeps its line and the row moves down with the text.
  if (ed.cursor_row >= ed.last_text_row) {
    store_line();
    if (lines_up(1) > 0) load_line();
  } else {
    ++ed.cursor_row;
  }
  redraw_window();
  // Set last, because lines_up has left KEY_UP here.
  ed.movement_code = MOVED_SCROLLED;
}

void scroll_view_up() {
  const LineNumber bottom = ed.top_line + (ed.last_text_row - ed.first_text_row);
  if (bottom >= ed.line_count) return;
  ++ed.top_line;
  if (ed.cursor_row <= ed.first_text_row) {
    store_line();
    if (lines_down(1) > 0) load_line();
  } else {
    --ed.cursor_row;
  }
  redraw_window();
  ed.movement_code = MOVED_SCROLLED;
}

// With redraw 0 the buffer is stored but not reloaded after a move; the caller must then call
// load_line before using it.
void goto_line(LineNumber number, int16_t redraw) {
  store_line();
  // The inner max keeps the upper bound at 1 in an empty document, since clamp needs low <= high.
  number = std::clamp<LineNumber>(number, 1, std::max<LineNumber>(ed.line_count, 1));
  LineNumber walked = 0;
  if (number < ed.current_line_number)
    walked = lines_up(ed.current_line_number - number);
  else if (number > ed.current_line_number)
    walked = lines_down(number - ed.current_line_number);
  if (redraw && walked > 0) {
    load_line();
    redraw_screen();
  }
}

// Keeps the node's address, so that line must still exist when return_to_position is called.
void remember_position() {
  store_line();
  ed.remembered = {ed.cursor_column, ed.current_line, ed.current_line_number};
}

// Being on the remembered line number counts as being back, and the column is then left alone. The
// buffer is not stored here, so callers store it before load_line fills it anew.
void return_to_position(int16_t redraw) {
  if (ed.current_line_number == ed.remembered.number) return;
  ed.cursor_column = ed.remembered.column;
  ed.current_line = ed.remembered.line;
  ed.current_line_number = ed.remembered.number;
  load_line();
  if (redraw) redraw_screen();
}
