// The editor's screen: layout, text lines, scrolling, the status line, the
// mode marks, the file name, the ruler and the key bar.
#include "editor/editor_screen.h"

#include <algorithm>
#include <array>

#include "editor/command_dispatch.h"
#include "editor/editor_state.h"
#include "editor/editor_versions.h"
#include "editor/line_list.h"
#include "platform/memory.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "toolkit/line_scroll.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

constexpr int16_t STATUS_ROW = 1;  // the status window's middle row
constexpr uint8_t RULER_CHAR = 194, TAB_STOP_CHAR = 30;

// Selects a window for a while and the previous one again afterwards.
class InWindow {
 public:
  // The current window is noted before the new one is selected, as the initialiser runs ahead of
  // the body.
  explicit InWindow(int16_t id) : previous_(static_cast<int16_t>(tk.current_window_id)) { select_window(id); }
  // Runs on every way out, early returns included, and nested uses unwind in reverse order.
  ~InWindow() { select_window(previous_); }
  // A copy would select the old window a second time when it ends, so copying is barred.
  InWindow(const InWindow&) = delete;
  InWindow& operator=(const InWindow&) = delete;

 private:
  int16_t previous_;
};

int16_t text_rows() { return static_cast<int16_t>(ed.last_text_row - ed.first_text_row + 1); }

bool in_block(LineNumber line) {
  return ed.block_marked && ed.block_start >= 0 && line >= ed.block_start && line <= ed.block_end;
}

// The text of a line as shown: the line buffer for the current line.
const char* shown_text(const LineNode* node) {
  // While a line is being edited its node may hold older text, so the buffer is shown instead.
  if (node == ed.current_line) return ed.line_buffer.data();
  return node->text != nullptr ? node->text : "";
}

// The line on the last shown row, from the top line.
void recompute_bottom_node() {
  // Follows one link per row and stops early at the last line, so a text shorter than the window
  // ends on its own last node.
  LineNode* node = ed.top_node;
  for (int16_t r = ed.first_text_row; node != nullptr && node->next != nullptr && r < ed.last_text_row; ++r)
    node = node->next;
  ed.bottom_node = node;
}

void clear_text_row(int16_t row) {
  fill_rect_in_window(row, 1, row, text_width(), tk.attr_normal, ' ');
}

}  // namespace

// The columns between the two frame sides: 78 on an 80-column screen. The limit of 250 keeps a
// full row and its closing zero within the 256-character buffers used for drawing.
int16_t text_width() { return static_cast<int16_t>(std::min(tk.last_col + 1 - 2, 250)); }

void draw_line(LineNumber line_number, int16_t row, const char* text, int16_t whole) {
  InWindow in(ed.text_window);
  const uint8_t attr = in_block(line_number) ? tk.attr_reverse : tk.attr_normal;
  const int16_t width = text_width();
  const int16_t from = whole ? ed.horizontal_scroll : std::max(ed.cursor_column, ed.horizontal_scroll);
  const int16_t end_column = static_cast<int16_t>(ed.horizontal_scroll + width);
  std::array<char, 256> image{};
  int16_t filled = 0;
  int16_t column = 0;
  for (const char* p = text; *p != 0 && column < end_column; ++p) {
    int16_t w = char_width(*p, column);
    for (int16_t i = 0; i < w; ++i, ++column) {
      if (column < from || column >= end_column) continue;
      image[static_cast<std::size_t>(filled++)] = *p == '\t' ? ' ' : *p;
    }
  }
  const int16_t image_width = static_cast<int16_t>(end_column - from);
  while (filled < image_width) image[static_cast<std::size_t>(filled++)] = ' ';
  image[static_cast<std::size_t>(filled)] = 0;
  put_string_in_window(row, static_cast<int16_t>(from - ed.horizontal_scroll + 1), attr, image.data());
}

// Enough when the edit changed nothing left of the cursor.
void draw_current_line_from_cursor() { draw_line(ed.current_line_number, ed.cursor_row, ed.line_buffer.data(), 0); }

void draw_lines_from(LineNumber line_number, int16_t row, LineNode* node) {
  InWindow in(ed.text_window);
  if (row == ed.first_text_row) {
    ed.top_node = node;
    ed.top_line = line_number;
  }
  if (node == &ed.sentinel) {  // an empty document: the line buffer alone
    if (row <= ed.last_text_row) draw_line(1, row, ed.line_buffer.data(), 1);
    ed.bottom_node = node;
    node = nullptr;
    ++row;
  }
  for (; row <= ed.last_text_row && node != nullptr; ++row, node = node->next, ++line_number) {
    draw_line(line_number, row, shown_text(node), 1);
    ed.bottom_node = node;
  }
  for (; row <= ed.last_text_row; ++row) clear_text_row(row);
}

int16_t cursor_row_in_window() {
  if (document_empty()) return ed.first_text_row;
  if (ed.current_line_number < ed.top_line) return -1;
  const LineNumber offset = ed.current_line_number - ed.top_line;
  if (offset >= text_rows()) return -1;
  return static_cast<int16_t>(ed.first_text_row + offset);
}

void redraw_window() {
  ed.cursor_row = std::clamp(ed.cursor_row, ed.first_text_row, ed.last_text_row);
  if (document_empty()) {
    ed.cursor_row = ed.first_text_row;
    draw_lines_from(1, ed.first_text_row, &ed.sentinel);
    return;
  }
  // The line on the first text row: as many lines up as the cursor's row
  // lies below it, fewer near the start of the text.
  LineNode* node = ed.current_line;
  LineNumber number = ed.current_line_number;
  for (int16_t up = static_cast<int16_t>(ed.cursor_row - ed.first_text_row);
       up > 0 && node->previous != nullptr && node->previous != &ed.sentinel; --up) {
    node = node->previous;
    --number;
  }
  draw_lines_from(number, ed.first_text_row, node);
  ed.cursor_row = cursor_row_in_window();
}

void redraw_screen() {
  ed.cursor_column = cursor_column_of_pointer();
  // Sideways: in steps of 8 columns.
  const int16_t width = text_width();
  int16_t scroll = ed.horizontal_scroll;
  while (ed.cursor_column < scroll) scroll = static_cast<int16_t>(std::max(0, scroll - 8));
  while (ed.cursor_column > scroll + width - 1) scroll = static_cast<int16_t>(scroll + 8);
  bool sideways = scroll != ed.horizontal_scroll;
  ed.horizontal_scroll = scroll;
  ed.right_edge = static_cast<int16_t>(scroll + width - 1);

  int16_t row = cursor_row_in_window();
  if (sideways) {
    if (row >= 0) ed.cursor_row = row;
    draw_ruler();
    redraw_window();
  } else if (row >= 0) {
    ed.cursor_row = row;
  } else if (ed.movement_code == KEY_UP && ed.lines_moved == 1 && ed.current_line_number + 1 == ed.top_line) {
    // One line up past the top: the window scrolls down a row.
    InWindow in(ed.text_window);
    insert_window_line(ed.first_text_row);
    ed.top_line = ed.current_line_number;
    ed.top_node = ed.current_line;
    recompute_bottom_node();
    ed.cursor_row = ed.first_text_row;
    draw_line(ed.current_line_number, ed.cursor_row, ed.line_buffer.data(), 1);
  } else if (ed.movement_code == KEY_DOWN && ed.lines_moved == 1 &&
             ed.current_line_number == ed.top_line + text_rows()) {
    // One line down past the bottom: the window scrolls up a row.
    InWindow in(ed.text_window);
    delete_window_line(ed.first_text_row);
    ++ed.top_line;
    if (ed.top_node != nullptr && ed.top_node->next != nullptr) ed.top_node = ed.top_node->next;
    recompute_bottom_node();
    ed.cursor_row = ed.last_text_row;
    draw_line(ed.current_line_number, ed.cursor_row, ed.line_buffer.data(), 1);
  } else {
    redraw_window();
  }
  ed.movement_code = MOVED_NONE;
  ed.lines_moved = 0;
}

// ---- The layout ----

void build_editor_screen() {
  draw_menu_bar_editor();
  const int16_t last_col = tk.last_col, last_row = tk.last_row;

  // Closing an earlier window lets the screen be built again without leaving the old one behind.
  if (ed.status_window > 0) close_window(ed.status_window);
  ed.status_window = create_coloured_window(1, 0, 3, last_col, -1, COLOUR_CLASS_SCREEN);
  select_window(ed.status_window);
  put_string_in_window(STATUS_ROW, 2, tk.attr_bright, "Line:");
  put_string_in_window(STATUS_ROW, 14, tk.attr_bright, "Col:");
  put_string_in_window(STATUS_ROW, 37, tk.attr_bright, "Mem:");
  put_string_in_window(STATUS_ROW, 45, tk.attr_bright, "k");
  draw_mode_marks();

  if (ed.text_window > 0) close_window(ed.text_window);
  ed.text_window = create_coloured_window(4, 0, static_cast<int16_t>(last_row - 1), last_col, -1, COLOUR_CLASS_SCREEN);
  select_window(ed.text_window);
  // Rows count from 0 and the last is the frame: in a window 20 rows high, the frame is row 19 and
  // the last text row 18.
  ed.last_text_row = static_cast<int16_t>(tk.win_height - 2);
  // A ruler takes row 1 and moves the text down to row 2.
  ed.first_text_row = ed.config.ruler_shown ? 2 : 1;
  ed.cursor_row = std::clamp(ed.cursor_row, ed.first_text_row, ed.last_text_row);
  // Reaches over the right frame as well, where the scroll bar lies; handle_text_click tells the
  // two apart.
  add_zone(1, 1, ed.last_text_row, static_cast<int16_t>(tk.win_width - 1), KEY_MOUSE, nullptr);
  draw_ruler();
  update_key_bar_editor();
  select_window(ed.text_window);
}

void draw_status() {
  InWindow in(ed.status_window);
  print_at(STATUS_ROW, 7, tk.attr_normal, "%5ld", static_cast<long>(ed.current_line_number));
  print_at(STATUS_ROW, 18, tk.attr_normal, "%3d", ed.cursor_column + 1);
  // The stand-in's heap is larger than the field shows.
  long kilobytes = std::min<long>(static_cast<long>(far_heap_free() / 1024), 999);
  print_at(STATUS_ROW, 42, tk.attr_normal, "%3s", format_thousands(kilobytes, 3));
  put_char_attr_in_window(STATUS_ROW, 47, tk.attr_normal, ed.modified ? '*' : ' ');
}

void draw_file_name() {
  InWindow in(ed.status_window);
  char shown[FILE_NAME_SIZE + 16];
  // Padding to 31 characters covers a longer name shown before.
  shorten_path_padded(ed.file_name.data(), shown, 31, ALIGN_LEFT);
  shown[31] = 0;
  put_string_in_window(STATUS_ROW, 48, tk.attr_normal, shown);
}

void draw_mode_marks() {
  InWindow in(ed.status_window);
  put_string_in_window(STATUS_ROW, 23, tk.attr_normal, ed.config.insert ? "Ins" : "Ovr");
  // Blanks as wide as the mark erase it when the mode is off.
  put_string_in_window(STATUS_ROW, 27, tk.attr_normal, ed.config.indent ? "Ind" : "   ");
  put_string_in_window(STATUS_ROW, 31, tk.attr_normal, ed.config.wrap ? "Wrap" : "    ");
}

void update_key_bar_editor() {
  // Looked up first, because the F9 label depends on whether a calling task exists. Index 8 is F9;
  // clipboard mode comes first, as in return_from_editor.
  find_return_task();
  ed.fkey_labels[FKEY_ROW_PLAIN][8] = ed.clipboard_mode ? "RetCut" : has_calling_task() ? "RetPgm" : "RetPVX";
  draw_fkey_bar_editor(ed.fkey_labels[FKEY_ROW_PLAIN]);
}

void draw_ruler() {
  if (!ed.config.ruler_shown) return;
  InWindow in(ed.text_window);
  const int16_t width = text_width();
  std::array<char, 256> ruler{};
  std::fill_n(ruler.begin(), width, static_cast<char>(RULER_CHAR));
  auto mark = [&](int16_t column, char ch) {
    int16_t at = static_cast<int16_t>(column - ed.horizontal_scroll);
    // Marks scrolled out of view are dropped: with a scroll of 8, a right margin of 59 lands at
    // position 51, while a left margin of 0 disappears.
    if (at >= 0 && at < width) ruler[static_cast<std::size_t>(at)] = ch;
  };
  for (int16_t stop : ed.config.tab_stops)
    if (stop != NO_TAB_STOP) mark(stop, static_cast<char>(TAB_STOP_CHAR));
  // The margins are set after the stops, so a margin shows where both share a column.
  mark(ed.config.left_margin, 'L');
  mark(ed.config.right_margin, 'R');
  put_string_in_window(static_cast<int16_t>(ed.first_text_row - 1), 1, tk.attr_normal, ruler.data());
}

void toggle_ruler() {
  if (ed.config.ruler_shown) {
    ed.config.ruler_shown = 0;
    --ed.first_text_row;
    --ed.cursor_row;
  } else {
    // The first text row must move before the ruler is drawn, since draw_ruler uses the row above
    // it. Moving the cursor's row by the same amount keeps the same line on top.
    ed.config.ruler_shown = 1;
    ++ed.first_text_row;
    ++ed.cursor_row;
    draw_ruler();
  }
  // The cursor's line stays on the last text row rather than leave the window.
  ed.cursor_row = std::min(ed.cursor_row, ed.last_text_row);
  // Also writes text over the row the ruler has just given up.
  redraw_window();
}
