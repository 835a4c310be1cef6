// Deletions: the character under the cursor (joining the next line at the
// end of the text), the previous character, a word left or right, the text
// to the end or the start of the line and the whole line. They work on the
// line buffer, whose bytes after the text stay zero, and through
// remove_line on the list when lines are joined or removed.
#include "editor/deletions.h"

#include <cstring>

#include "editor/editor_screen.h"
#include "editor/editor_versions.h"
#include "editor/line_list.h"
#include "editor/movement.h"

namespace {

bool is_word_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

char* buffer() { return ed.line_buffer.data(); }

// Removes the characters [from, to) of the text; the freed bytes are zero.
void remove_text(int16_t from, int16_t to) {
  const int16_t length = line_buffer_length();
  if (to > length) to = length;
  if (from >= to) return;
  std::memmove(buffer() + from, buffer() + to, static_cast<std::size_t>(length - to));
  std::memset(buffer() + length - (to - from), 0, static_cast<std::size_t>(to - from));
  ed.line_dirty = 1;
  ed.modified = 1;
}

// The whole window when it is scrolled sideways, else from the current
// line down.
void redraw_from_current_line() {
  if (ed.horizontal_scroll != 0) {
    redraw_window();
  } else {
    draw_lines_from(ed.current_line_number, ed.cursor_row, ed.current_line);
  }
}

// The next line joined at the cursor: false when refused or there is none.
bool join_next_line() {
  LineNode* next = ed.current_line->next;
  if (document_empty() || next == nullptr) return false;
  const int16_t next_length = text_length(next->text);
  if (next_length == 0) {
    remove_line(next, 1);
    if (ed.cursor_row < ed.last_text_row) {
      draw_lines_from(ed.current_line_number + 1, static_cast<int16_t>(ed.cursor_row + 1),
                      ed.current_line->next);
    }
    return true;
  }
  if (ed.cursor + next_length > LINE_BUFFER_SIZE) {
    show_error_box_editor("Unable to join these two lines. Exceeds the maximum length.");
    return false;
  }
  const int16_t length = line_buffer_length();
  if (ed.cursor > length) std::memset(buffer() + length, ' ', static_cast<std::size_t>(ed.cursor - length));
  std::memcpy(buffer() + ed.cursor, next->text, static_cast<std::size_t>(next_length));
  remove_line(next, 1);
  redraw_from_current_line();
  return true;
}

}  // namespace

void delete_char(int16_t count) {
  for (int16_t i = 0; i < count; ++i) {
    if (ed.cursor < line_buffer_length()) {
      remove_text(ed.cursor, static_cast<int16_t>(ed.cursor + 1));
      draw_current_line_from_cursor();
    } else if (join_next_line()) {
      ed.line_dirty = 1;
      ed.modified = 1;
    } else {
      break;
    }
  }
}

void delete_prev_char() {
  const bool at_start = ed.cursor == 0;
  const bool on_char = ed.cursor < line_buffer_length();
  const LineNumber line = ed.current_line_number;
  const int16_t cursor = ed.cursor;
  move_cursor(KEY_LEFT);
  if (ed.current_line_number == line && ed.cursor == cursor) return;  // first line, column 0
  redraw_screen();
  if (at_start || on_char || ed.cursor < line_buffer_length()) {
    delete_char(1);
    redraw_screen();
  }
}

void delete_word(KeyCode direction) {
  if (direction == KEY_LEFT) {
    if (ed.cursor == 0) {
      delete_prev_char();
      return;
    }
    const int16_t old_cursor = ed.cursor;
    const LineNumber line = ed.current_line_number;
    move_cursor(KEY_CTRL_LEFT);
    if (ed.current_line_number != line) return;  // Ctrl-Left left the line: nothing to remove
    remove_text(ed.cursor, old_cursor);
    ed.cursor_column = cursor_column_of_pointer();
    redraw_screen();
    draw_line(ed.current_line_number, ed.cursor_row, buffer(), 1);
    return;
  }
  const int16_t length = line_buffer_length();
  if (ed.cursor >= length) {
    join_line();
    return;
  }
  int16_t end = ed.cursor;
  while (end < length && is_word_char(buffer()[end])) ++end;
  while (end < length && !is_word_char(buffer()[end])) ++end;
  remove_text(ed.cursor, end);
  draw_current_line_from_cursor();
}

void delete_to_eol() {
  if (ed.cursor >= line_buffer_length()) return;
  remove_text(ed.cursor, line_buffer_length());
  draw_current_line_from_cursor();
}

void delete_to_bol() {
  if (ed.cursor == 0) return;
  remove_text(0, ed.cursor);
  ed.cursor = 0;
  ed.cursor_column = 0;
  ed.line_dirty = 1;
  ed.modified = 1;
  if (ed.horizontal_scroll != 0) {
    redraw_screen();
    redraw_window();
  } else {
    draw_line(ed.current_line_number, ed.cursor_row, buffer(), 1);
    redraw_screen();
  }
}

void delete_line() {
  ed.modified = 1;
  if (document_empty()) {
    // Text typed into an empty document and not yet stored.
    ed.line_buffer.fill(0);
    ed.line_dirty = 0;
  } else if (LineNode* next = ed.current_line->next; next != nullptr) {
    LineNode* old = ed.current_line;
    ed.current_line = next;
    remove_line(old, 1);
  } else {
    set_line_capacity(ed.current_line, 0);
  }
  ed.cursor_column = 0;
  load_line();
  redraw_screen();
  redraw_from_current_line();
}
