// Typing into the line buffer, Enter, word wrap, paragraph reformatting
// and the insert, indent and wrap switches.
#include "editor/typing.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "editor/blocks.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/editor_versions.h"
#include "editor/line_list.h"
#include "editor/movement.h"
#include "platform/memory.h"
#include "toolkit/keyboard.h"

namespace {

using LineText = std::array<char, LINE_BUFFER_SIZE + 1>;

// out := `blanks` blanks, then text, cut to a line's length.
void build_line(LineText& out, int16_t blanks, const char* text, std::size_t text_length) {
  out.fill(0);
  std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(std::max<int16_t>(blanks, 0)), LINE_BUFFER_SIZE);
  std::memset(out.data(), ' ', n);
  std::size_t room = LINE_BUFFER_SIZE - n;
  std::memcpy(out.data() + n, text, std::min(text_length, room));
}

// Cuts the line buffer at the cursor and stores what stays.
void cut_line_buffer_at(int16_t position) {
  std::fill(ed.line_buffer.begin() + position, ed.line_buffer.end(), 0);
  ed.line_dirty = 1;
  store_line();
}

// Redraws the text window from the current line down (the whole window
// when it is scrolled sideways).
void redraw_from_current_line() {
  if (ed.horizontal_scroll != 0)
    redraw_window();
  else
    draw_lines_from(ed.current_line_number, ed.cursor_row, ed.current_line);
}

void type_enter() {
  const int16_t length = line_buffer_length();
  const int16_t cut = std::min(ed.cursor, length);
  const char* tail = ed.line_buffer.data() + cut;
  const auto tail_length = static_cast<std::size_t>(length - cut);

  LineText new_text{};
  int16_t column = 0;
  if (ed.config.indent) {
    int16_t blanks = 0;
    while (blanks < ed.cursor && ed.line_buffer[static_cast<std::size_t>(blanks)] == ' ') ++blanks;
    if (ed.cursor <= blanks) {
      build_line(new_text, 0, tail, tail_length);
      column = ed.cursor_column;
    } else {
      build_line(new_text, blanks, tail, tail_length);
      column = blanks;
    }
  } else if (ed.config.wrap) {
    build_line(new_text, ed.config.left_margin, tail, tail_length);
    column = ed.config.left_margin;
  } else {
    build_line(new_text, 0, tail, tail_length);
  }

  // The whole line first, so that a refused new line leaves it as it was.
  ed.line_dirty = 1;
  store_line();
  if (ed.line_dirty) return;
  if (insert_line_after(ed.current_line, new_text.data()) < 0) {
    report_out_of_memory();
    return;
  }
  cut_line_buffer_at(cut);
  ed.modified = 1;
  shift_block(KEY_ENTER, 1, ed.current_line_number);
  load_line();
  redraw_from_current_line();
  ed.cursor_column = column;
  move_cursor(KEY_DOWN);
}

}  // namespace

void type_char(KeyCode key) {
  if (key == KEY_ENTER) {
    type_enter();
    return;
  }
  if (ed.cursor >= LINE_BUFFER_SIZE) {
    flush_keys_beep();
    return;
  }
  const auto ch = static_cast<char>(key);
  const auto at = static_cast<std::size_t>(ed.cursor);
  int16_t length = line_buffer_length();
  if (ed.config.insert && ed.line_buffer[LINE_BUFFER_SIZE - 1] != 0) {
    flush_keys_beep();
    return;
  }
  if (ed.cursor > length) std::memset(ed.line_buffer.data() + length, ' ', static_cast<std::size_t>(ed.cursor - length));
  if (ed.config.insert) {
    std::memmove(ed.line_buffer.data() + at + 1, ed.line_buffer.data() + at, LINE_BUFFER_SIZE - 1 - at);
    ed.line_buffer[at] = ch;
    draw_current_line_from_cursor();
  } else if (ed.line_buffer[at] != ch) {
    // Drawn from the cursor on: a tab typed or overwritten changes the
    // layout of the rest of the line.
    ed.line_buffer[at] = ch;
    draw_current_line_from_cursor();
  }
  ++ed.cursor;
  ed.line_dirty = 1;
  ed.modified = 1;
  redraw_screen();
  if (ed.config.wrap && cursor_column_of_pointer() >= ed.config.right_margin) wrap_word();
}

void wrap_word() {
  int16_t position = static_cast<int16_t>(std::min<int16_t>(ed.config.right_margin, LINE_BUFFER_SIZE) - 1);
  while (position > 0 && ed.line_buffer[static_cast<std::size_t>(position)] != ' ' &&
         ed.line_buffer[static_cast<std::size_t>(position)] != '\t')
    --position;
  if (position <= 0) {
    show_error_box_editor("Word to long to wrap!");
    return;
  }
  LineText kept{};
  const char* rest = ed.line_buffer.data() + position + 1;
  std::memcpy(kept.data(), rest, std::strlen(rest));
  ed.line_dirty = 1;
  store_line();
  if (ed.line_dirty) return;
  if (insert_line_after(ed.current_line, kept.data()) < 0) {
    report_out_of_memory();
    return;
  }
  ed.cursor = position;
  ed.cursor_column = cursor_column_of_pointer();
  cut_line_buffer_at(position);
  ed.modified = 1;
  load_line();
  redraw_from_current_line();
  move_cursor(KEY_DOWN);
  move_cursor(KEY_END);
}

char* normalise_blanks(char* text) {
  if (text == nullptr) return text;
  char* out = text;
  bool blank_pending = false;
  for (const char* in = text; *in != 0; ++in) {
    if (*in == ' ' || *in == '\t') {
      blank_pending = out != text;
      continue;
    }
    if (blank_pending) *out++ = ' ';
    blank_pending = false;
    *out++ = *in;
  }
  *out = 0;
  return text;
}

namespace {

// The reformat's gathered words.
struct WorkArea {
  char* text;
  std::size_t length;
};

// Inserts `blanks` blanks and the first n characters of text after *output
// and moves *output to the new line; text longer than a line goes on
// further lines. False when memory ran out.
bool put_out_line(LineNode** output, int16_t blanks, const char* text, std::size_t n) {
  do {
    LineText line{};
    std::size_t piece = std::min<std::size_t>(n, LINE_BUFFER_SIZE - static_cast<std::size_t>(std::max<int16_t>(blanks, 0)));
    build_line(line, blanks, text, piece);
    if (insert_line_after(*output, line.data()) < 0) return false;
    *output = (*output)->next;
    text += piece;
    n -= piece;
    blanks = 0;
  } while (n > 0);
  return true;
}

}  // namespace

void reformat_paragraph_ed() {
  store_line();
  // An empty line is no paragraph: nothing changes.
  if (document_empty() || ed.current_line->text == nullptr) return;
  auto* area = static_cast<char*>(far_calloc(REFORMAT_BUFFER, 1));
  if (area == nullptr) {
    show_error_box_editor("Out of memory!");
    return;
  }
  ed.modified = 1;
  const int16_t left = ed.config.left_margin;
  const auto width = static_cast<std::size_t>(std::max(1, ed.config.right_margin - left + 1));
  LineNode* before = ed.current_line->previous;
  const uint16_t number = ed.current_line_number;
  WorkArea words{area, 0};
  bool memory_failed = false;

  LineNode* node = ed.current_line;
  LineNode* output = before;
  bool stop = false;
  while (node != nullptr && node->text != nullptr && !stop) {
    LineText copy{};
    std::strncpy(copy.data(), node->text, LINE_BUFFER_SIZE);
    normalise_blanks(copy.data());
    if (copy[0] == 0) {
      // A line of blanks ends the paragraph; the words go into it.
      if (words.length > 0) {
        LineText line{};
        build_line(line, left, words.text, words.length);
        words.length = 0;
        if (replace_line_text(node, line.data()) < 0 || insert_line_after(node, nullptr) < 0) memory_failed = true;
      } else {
        char empty[1] = {0};
        replace_line_text(node, empty);
      }
      break;
    }
    if (words.length > 0) words.text[words.length++] = ' ';
    std::size_t n = std::strlen(copy.data());
    std::memcpy(words.text + words.length, copy.data(), n);
    words.length += n;
    words.text[words.length] = 0;
    LineNode* next = node->next;
    output = node->previous;
    remove_line(node, 1);
    node = next;

    while (words.length > width) {
      std::size_t p = width;
      while (p > 0 && words.text[p - 1] != ' ') --p;
      if (p == 0) {
        // No blank: the words stay as they are and the reformat stops.
        if (!put_out_line(&output, 0, words.text, words.length)) memory_failed = true;
        words.length = 0;
        show_error_box_editor("Word on line to long to be wrapped!");
        stop = true;
        break;
      }
      // The blank at p - 1 ends the line (cut when stored).
      if (!put_out_line(&output, left, words.text, p)) {
        memory_failed = true;
        stop = true;
        break;
      }
      std::size_t drop = p;
      if (drop < words.length && words.text[drop] == ' ') ++drop;
      std::memmove(words.text, words.text + drop, words.length - drop + 1);
      words.length -= drop;
    }
  }
  if (words.length > 0 && !put_out_line(&output, left, words.text, words.length)) memory_failed = true;
  far_free(area);
  if (memory_failed) report_out_of_memory();

  ed.current_line = before->next != nullptr ? before->next : &ed.sentinel;
  ed.current_line_number = number;
  load_line();
  redraw_window();
}

void toggle_insert() {
  ed.config.insert = static_cast<int16_t>(!ed.config.insert);
  draw_mode_marks();
}

void toggle_indent() {
  ed.config.indent = static_cast<int16_t>(!ed.config.indent);
  draw_mode_marks();
}

void toggle_wrap() {
  ed.config.wrap = static_cast<int16_t>(!ed.config.wrap);
  draw_mode_marks();
}
