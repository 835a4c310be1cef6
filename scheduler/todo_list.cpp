// "List all" of the To-Do list menu: the whole to-do table in a pop-up,
// where items are added, edited, deleted and set Done or Pending.
#include <algorithm>
#include <cstdio>

#include "runtime/idle_hook.h"
#include "scheduler/dates.h"
#include "scheduler/list_popup.h"
#include "scheduler/main_screen.h"
#include "scheduler/scheduler_state.h"
#include "scheduler/todo_items.h"
#include "scheduler/todo_view.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

constexpr int16_t LIST_WIDTH = 64;
constexpr int16_t ITEM_COLUMN = 3;

void draw_todo_list(ListPopup& list, int16_t first) {
  list.count = sched.todo_count;
  // Keeps the first entry inside the table: with 5 items a request for 9 becomes 4, and an empty
  // table gives 0.
  list.first = std::clamp<int16_t>(first, 0, static_cast<int16_t>(std::max(list.count - 1, 0)));
  begin_list_popup_rows(list);
  const int16_t bottom = list_popup_last_row();
  const auto right = static_cast<int16_t>(tk.win_width - 2);
  // All rows are cleared first, so lines of a formerly longer list do not stay behind.
  for (int16_t row = LIST_POPUP_FIRST_ROW; row <= bottom; ++row) clear_window_span(row, 1, right);
  if (list.count == 0) {
    print_centred(static_cast<int16_t>(tk.win_height / 2), tk.attr_normal, "%s", TODO_LIST_EMPTY);
  } else {
    int16_t row = LIST_POPUP_FIRST_ROW;
    for (int16_t i = list.first; i < list.count && row <= bottom; ++i, ++row) {
      const TodoItem& item = sched.todo_items[i];
      char due[DATE_TEXT_BYTES];
      format_date_time(item.due_date, due, nullptr);
      // The description is cut at 30 characters and padded to 31, which keeps a gap before the
      // status column.
      print_at(row, ITEM_COLUMN, tk.attr_normal, "%s  %-31.30s %-9s %-3s", due, item.description,
               item.status == TODO_DONE ? "Done!" : "Pending", item.note_number != NO_NOTE ? "Yes" : "No");
      list.last = i;
    }
  }
  end_list_popup_rows(list);
}

// Gives null for an empty list or a cursor past the table. The edit, delete and status commands
// answer null with 0, so the key loop needs no check of its own.
TodoItem* cursor_item(const ListPopup& list) {
  return list.count > 0 && list.cursor < sched.todo_count ? &sched.todo_items[list.cursor] : nullptr;
}

}  // namespace

void run_todo_list() {
  // Compared again after the loop to learn whether any command changed the table.
  const int16_t dirty = sched.dirty;
  ListPopup list;
  // Centres the pop-up: with last_col 79 it spans columns 8 to 71.
  const auto left = static_cast<int16_t>((tk.last_col + 1 - LIST_WIDTH) / 2);
  open_list_popup(list, left, static_cast<int16_t>(left + LIST_WIDTH - 1), TODO_LIST_TITLE, TODO_LIST_HEADER);
  if (list.handle > 0) {
    list.cursor_left = ITEM_COLUMN;
    draw_todo_list(list, 0);
    bool open = true;
    while (open) {
      sched.help_topic = "List All To-Do Items";
      select_window(list.handle);
      paint_list_popup_cursor(list, true);
      const KeyCode key = get_key();
      // Selected again so that the bar is taken off in this window, whichever one is current after
      // get_key.
      select_window(list.handle);
      paint_list_popup_cursor(list, false);
      bool changed = false;
      // Stays -1 unless move_list_popup_cursor asks for a new first entry.
      int16_t scroll_to = -1;
      switch (key) {
        case KEY_ENTER:
        case KEY_F7: changed = edit_todo_item(cursor_item(list)) != 0; break;
        case KEY_INS:
        case KEY_F3: changed = new_todo_item() != 0; break;
        case KEY_DEL:
        case KEY_F4:
          if (delete_todo_item(cursor_item(list)) != 0) {
            changed = true;
            // After deleting the last of 5 items the cursor goes from 4 to 3, and the first shown
            // entry is held at or above it.
            list.cursor = std::min<int16_t>(list.cursor, static_cast<int16_t>(std::max(sched.todo_count - 1, 0)));
            list.first = std::min(list.first, list.cursor);
          }
          break;
        case '+':
        case '-': changed = set_todo_status(cursor_item(list), key == '+' ? TODO_DONE : TODO_PENDING) != 0; break;
        case KEY_ESC:
        case KEY_F10:
        case KEY_F9: open = false; break;
        default:
          if (move_list_popup_cursor(list, key, &scroll_to) == 0) flush_keys_beep();
          break;
      }
      if (changed) {
        select_window(list.handle);
        draw_todo_list(list, list.first);
        // The draw has just refreshed list.count. The cursor keeps its position rather than its
        // item, which the sort may have moved.
        list.cursor = std::min<int16_t>(list.cursor, static_cast<int16_t>(std::max(list.count - 1, 0)));
      } else if (scroll_to >= 0) {
        draw_todo_list(list, scroll_to);
      }
    }
  }
  close_list_popup(list);
  // The to-do view holds pointers into the table, which a sort or a deletion makes stale; this key
  // makes it rebuild its day list.
  if (sched.dirty != dirty) push_key(KEY_TODO_REFRESH);
  update_key_bar();
}
