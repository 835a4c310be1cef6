// The shared frame of the "List all" pop-ups: opening and closing, the
// rows, the selection bar and the cursor keys.
#include "scheduler/list_popup.h"

#include <algorithm>

#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/screen_setup.h"
#include "runtime/scroll_bars.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Keeps the position and selection of a scrolling list in a pop-up, while the caller draws the
// entries. After open_list_popup, each repaint goes through begin_list_popup_rows, the caller's
// own drawing, which must advance list.last, and end_list_popup_rows. move_list_popup_cursor
// changes only the cursor and reports when a repaint is due. The geometry is read from the current
// window in tk, so the pop-up must be selected during these calls.
constexpr int16_t HEADER_ROW = 1, HEADER_COLUMN = 4;

}  // namespace

void open_list_popup(ListPopup& list, int16_t left, int16_t right, const char* title, const char* header) {
  push_window(static_cast<int16_t>(tk.current_window_id));
  push_zones();
  list.clock = set_clock_enabled(0);
  list.handle = open_window(2, left, static_cast<int16_t>(tk.last_row - 3), right, title, -1, COLOUR_CLASS_DIALOG);
  // The window, zones and clock are already saved here, so close_list_popup is still needed after
  // a failed open; it then skips only the closing of the window.
  if (list.handle < 0) return;
  show_shadow();
  FKeyLabels labels = {nullptr, nullptr, "Add", "Delete", nullptr, nullptr, "Edit", nullptr, nullptr, nullptr};
  draw_fkey_bar(labels);
  select_window(list.handle);
  print_at(HEADER_ROW, HEADER_COLUMN, tk.attr_normal, "%s", header);
  add_zone(1, static_cast<int16_t>(tk.win_width - 1), static_cast<int16_t>(tk.win_height - 2),
           static_cast<int16_t>(tk.win_width - 1), KEY_MOUSE, nullptr);
  list.cursor_left = 2;
  list.cursor_right = static_cast<int16_t>(tk.win_width - 3);
}

void close_list_popup(ListPopup& list) {
  if (list.handle > 0) close_window(list.handle);
  list.handle = -1;
  pop_zones();
  pop_window();
  set_clock_enabled(list.clock);
}

int16_t list_popup_last_row() { return static_cast<int16_t>(tk.win_height - 3); }
int16_t list_popup_rows() {
  // In a window 20 rows high the last entry row is 17, which gives 17 - 2 + 1 = 16 rows.
  return static_cast<int16_t>(std::max(list_popup_last_row() - LIST_POPUP_FIRST_ROW + 1, 1));
}

void begin_list_popup_rows(ListPopup& list) {
  remove_zones_in_rect(LIST_POPUP_FIRST_ROW, 1, list_popup_last_row(), static_cast<int16_t>(tk.win_width - 2));
  // An empty range: if no entry is drawn, last stays below first, and neither a zone nor a
  // selection bar appears.
  list.last = static_cast<int16_t>(list.first - 1);
}

void end_list_popup_rows(ListPopup& list) {
  print_centred(static_cast<int16_t>(tk.win_height - 2), tk.attr_normal, "%s", SELECTION_BAR_TEXT);
  if (list.last >= list.first)
    add_zone(LIST_POPUP_FIRST_ROW, 1, static_cast<int16_t>(LIST_POPUP_FIRST_ROW + list.last - list.first),
             static_cast<int16_t>(tk.win_width - 2), KEY_MOUSE, nullptr);
}

// The row comes from list.cursor, so the bar must be painted off before the cursor moves and on
// afterwards.
void paint_list_popup_cursor(const ListPopup& list, bool on) {
  if (on) draw_edge_scroll_bar(SCROLL_EDGE_RIGHT, list.cursor, list.count);
  if (list.count == 0 || list.cursor < list.first || list.cursor > list.last) return;
  const auto row = static_cast<int16_t>(list.cursor - list.first + LIST_POPUP_FIRST_ROW);
  paint_rect_in_window(row, list.cursor_left, row, list.cursor_right, on ? tk.attr_reverse : tk.attr_normal);
}

int16_t move_list_popup_cursor(ListPopup& list, KeyCode key, int16_t* scroll_to) {
  *scroll_to = -1;
  const auto page = static_cast<int16_t>(tk.win_height - 4);
  switch (key) {
    case KEY_UP: --list.cursor; break;
    case KEY_DOWN: ++list.cursor; break;
    case KEY_HOME: list.cursor = 0; break;
    case KEY_END: list.cursor = static_cast<int16_t>(list.count - 1); break;
    case KEY_PGUP:
      // The first press goes to the top shown entry, the next one a page back: with first 10 and a
      // page of 16, cursor 14 becomes 10, then -6, which the clamp below turns into 0.
      list.cursor = list.cursor == list.first ? static_cast<int16_t>(list.cursor - page) : list.first;
      break;
    case KEY_PGDN:
      list.cursor = list.cursor == list.last ? static_cast<int16_t>(list.cursor + page) : list.last;
      break;
    case KEY_MOUSE: {
      auto position = static_cast<uint16_t>(std::max<int16_t>(list.cursor, 0));
      if (apply_scroll_click(list.handle, SCROLL_EDGE_RIGHT, &position, static_cast<uint16_t>(list.count)) != 0) {
        list.cursor = static_cast<int16_t>(position);
        break;
      }
      const int16_t row = get_mouse_row_in_window();
      const auto entry = static_cast<int16_t>(list.first + row - LIST_POPUP_FIRST_ROW);
      if (row < LIST_POPUP_FIRST_ROW || entry > list.last || entry >= list.count) break;
      if (entry == list.cursor)
        push_key(KEY_ENTER);
      else
        list.cursor = entry;
      break;
    }
    default:
      return 0;
  }
  // An empty list is handled apart because std::clamp needs an upper bound not below the lower
  // one.
  list.cursor = list.count < 1 ? 0 : std::clamp<int16_t>(list.cursor, 0, static_cast<int16_t>(list.count - 1));
  if (list.cursor < list.first)
    *scroll_to = list.cursor;
  else if (list.cursor > list.last)
    *scroll_to = static_cast<int16_t>(std::max(list.cursor - list_popup_rows() + 1, 0));
  return 1;
}
