// Commands on the current line: add, duplicate, insert, join, split,
// shift and centre.
#include <algorithm>
#include <array>
#include <cstring>

#include "editor/blocks.h"
#include "editor/deletions.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/line_list.h"
#include "editor/movement.h"
#include "editor/typing.h"

void add_line(int16_t variant) {
  store_line();
  const LineNumber start = ed.current_line_number;
  const bool was_empty = document_empty();
  std::array<char, LINE_BUFFER_SIZE + 1> copy{};
  if (variant == 0 && ed.current_line->text != nullptr) std::strncpy(copy.data(), ed.current_line->text, LINE_BUFFER_SIZE);
  LineNode* after = ed.current_line;
  if (variant == 2 && !was_empty) after = ed.current_line->previous;
  if (insert_line_after(after, variant == 0 ? copy.data() : nullptr) < 0) {
    report_out_of_memory();
    return;
  }
  ed.modified = 1;
  if (was_empty) {
    ed.current_line = ed.sentinel.next;
    ed.current_line_number = 1;
    load_line();
  } else if (variant == 2) {
    ++ed.current_line_number;
  }
  shift_block(0, 1, start);
  if (was_empty) {
    redraw_window();
    return;
  }
  if (variant == 2)
    draw_lines_from(start, ed.cursor_row, after->next);
  else
    draw_lines_from(ed.current_line_number, ed.cursor_row, ed.current_line);
  move_cursor(variant == 2 ? KEY_UP : KEY_DOWN);
}

void join_line() {
  if (ed.cursor < line_buffer_length()) move_cursor(KEY_END);
  delete_char(1);
}

void split_line() {
  type_char(KEY_ENTER);
  // When Enter leaves the cursor at column 0, KEY_LEFT crosses back to the end of the upper half.
  move_cursor(KEY_LEFT);
}

void shift_line(KeyCode direction) {
  char* text = ed.line_buffer.data();
  if (direction == KEY_LEFT) {
    if (text[0] == 0) return;
    std::memmove(text, text + 1, LINE_BUFFER_SIZE - 1);
    text[LINE_BUFFER_SIZE - 1] = 0;
  } else {
    // A full buffer is refused, because the move would drop its last character.
    if (text[LINE_BUFFER_SIZE - 1] != 0) return;
    std::memmove(text + 1, text, LINE_BUFFER_SIZE - 1);
    text[0] = ' ';
  }
  ed.line_dirty = 1;
  ed.modified = 1;
  draw_line(ed.current_line_number, ed.cursor_row, text, 1);
}

void centre_line() {
  store_line();
  char* text = ed.line_buffer.data();
  int16_t length = line_buffer_length();
  int16_t start = 0;
  while (start < length && text[start] == ' ') ++start;
  while (length > start && text[length - 1] == ' ') --length;
  const int16_t width = static_cast<int16_t>(ed.config.right_margin - ed.config.left_margin + 1);
  const int16_t words = static_cast<int16_t>(length - start);
  if (words <= 0 || words >= width) {
    load_line();
    return;
  }
  // Margins count from 1, the buffer from 0. With margins 1 and 65 and 11 characters of text, (65
  // - 11) / 2 + 1 - 1 gives 27 leading blanks.
  const int16_t offset = static_cast<int16_t>(std::max(0, (width - words) / 2 + ed.config.left_margin - 1));
  std::array<char, LINE_BUFFER_SIZE + 1> centred{};
  std::memset(centred.data(), ' ', static_cast<std::size_t>(offset));
  std::memcpy(centred.data() + offset, text + start, static_cast<std::size_t>(std::min<int16_t>(words, LINE_BUFFER_SIZE - offset)));
  ed.line_buffer = centred;
  ed.cursor = offset;
  ed.line_dirty = 1;
  store_line();
  ed.modified = 1;
  draw_line(ed.current_line_number, ed.cursor_row, ed.line_buffer.data(), 1);
  redraw_screen();
}
