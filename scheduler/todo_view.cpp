// The to-do pane and the to-do view: which items belong to a day, how the
// pane shows them with their marks, and the view's key loop with its
// selection bar.
#include "scheduler/todo_view.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/memory.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_services.h"
#include "runtime/scroll_bars.h"
#include "scheduler/calendar_view.h"
#include "scheduler/dates.h"
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
#include "scheduler/scheduler_state.h"
#include "scheduler/todo_items.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

constexpr int16_t MARK_COLUMN = 2;
constexpr int16_t TEXT_COLUMN = 5;
constexpr int16_t FIRST_ROW = 1;

// The shown part of the pane's list, kept from one run of the view to the
// next (the first shown entry) and between draws (the last one).
struct TodoPaneState {
  int16_t first = 0;
  // One less than first means that no entry is shown, so paint_cursor_row does nothing before the
  // first draw.
  int16_t last = -1;
};
TodoPaneState pane;

// Midnight, like the dates the form stores, so that comparing the numbers compares whole days.
uint32_t midnight_of(int16_t month, int16_t day, int16_t year) {
  char date[24];  // room for any int16_t fields
  std::snprintf(date, sizeof date, "%02d/%02d/%4d", month, day, year);
  return parse_date_time(date, "00:00");
}

// Day-list order: priority descending, due date, description.
bool day_list_before(const TodoItem* a, const TodoItem* b) {
  // Priority leads here, while in the table the due date does, so a day list needs a sort of its
  // own.
  if (a->priority != b->priority) return a->priority > b->priority;
  if (a->due_date != b->due_date) return a->due_date < b->due_date;
  return std::strcmp(a->description, b->description) < 0;
}

// Compares with the day shown in the pane. Overdue is tested before the warning because an overdue
// item is usually past its warn date too. With warn date 8 May and due date 10 May, the 8th to the
// 10th give the warning mark and the 11th the overdue mark.
uint8_t status_mark(const TodoItem& item, uint32_t shown) {
  if (item.status == TODO_DONE) return TODO_DONE_MARK;
  if (item.status != TODO_PENDING) return ' ';
  if (item.due_date < shown) return TODO_OVERDUE_MARK;
  if (shown >= item.warn_date) return TODO_WARNING_MARK;
  return ' ';
}

// Rows of the pane that hold entries: row 1 to the row above the border.
int16_t last_list_row() { return static_cast<int16_t>(tk.win_height - 2); }
// At least 1, so that paging and scrolling still work out in a very low window. A height of 12
// gives rows 1 to 10, so 10 entries.
int16_t visible_rows() { return static_cast<int16_t>(std::max(last_list_row() - FIRST_ROW + 1, 1)); }

}  // namespace

int16_t build_todo_day_list(int16_t month, int16_t day, int16_t year, TodoItem** list) {
  if (list == nullptr) return 0;
  const uint32_t shown = midnight_of(month, day, year);
  int16_t count = 0;
  // The limit leaves room for the closing null pointer even when every record belongs to the day.
  const int16_t total = sched.todo_items == nullptr ? 0 : std::min<int16_t>(sched.todo_count, MAX_TODO_ITEMS);
  for (int16_t i = 0; i < total; ++i) {
    TodoItem* item = &sched.todo_items[i];
    const bool pending = item->status == TODO_PENDING && shown >= item->warn_date;
    const bool done = item->status == TODO_DONE && item->due_date == shown;
    if (pending || done) list[count++] = item;
  }
  if (count >= 2) std::sort(list, list + count, day_list_before);
  list[count] = nullptr;
  return count;
}

// Besides drawing, this records in pane which entries are shown; the cursor, paging and click code
// depend on that. It does nothing while the pane is not open.
void draw_todo_day_list(int16_t month, int16_t day, int16_t year, int16_t first, TodoItem** list) {
  if (main_panes.todo <= 0) return;
  TodoItem** own = nullptr;
  if (list == nullptr) {
    own = static_cast<TodoItem**>(far_calloc(TODO_DAY_LIST_SIZE, sizeof(TodoItem*)));
    // Without memory for a list the pane keeps its present contents.
    if (own == nullptr) return;
    build_todo_day_list(month, day, year, own);
    list = own;
  }
  // The pane may be drawn while another window is current, so that window is saved here and
  // brought back at the end.
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(main_panes.todo);
  const uint32_t shown = midnight_of(month, day, year);
  int16_t count = 0;
  while (list[count] != nullptr) ++count;
  if (first < 0 || first > count) first = 0;

  const int16_t bottom = last_list_row();
  const auto right = static_cast<int16_t>(tk.win_width - 2);
  int16_t row = FIRST_ROW, index = first;
  pane.first = first;
  // Starts one before first, so that it stays right when no entry is drawn.
  pane.last = static_cast<int16_t>(first - 1);
  for (; row <= bottom && index < count; ++row, ++index) {
    const TodoItem& item = *list[index];
    // Columns 1 to 3 and those from 5 on are cleared, while column 4 is left as it is. The loop
    // for empty rows does the same.
    clear_window_span(row, 1, 3);
    clear_window_span(row, TEXT_COLUMN, right);
    print_at(row, MARK_COLUMN, tk.attr_normal, "%c%c", item.note_number != NO_NOTE ? TODO_NOTE_MARK : ' ',
             status_mark(item, shown));
    // The number is the position in the day list counted from 1, not the index in the table.
    print_at(row, TEXT_COLUMN, tk.attr_normal, "%2d) %-30.30s", index + 1, item.description);
    pane.last = index;
  }
  // Wipes the rows below the last entry, where a longer list may have stood.
  for (; row <= bottom; ++row) {
    clear_window_span(row, 1, 3);
    clear_window_span(row, TEXT_COLUMN, right);
  }
  // Entries take clicks only while the to-do view is active. The old zones go first, then one zone
  // covers just the filled rows: first 0 and last 3 give rows 1 to 4.
  if (sched.view == VIEW_TODO) {
    remove_zones_in_rect(FIRST_ROW, 0, bottom, right);
    if (pane.last >= first)
      add_zone(FIRST_ROW, 0, static_cast<int16_t>(FIRST_ROW + pane.last - first), right, KEY_MOUSE, nullptr);
  }
  pop_window();
  if (own != nullptr) far_free(own);
}

namespace {

// Gives -1 for a key that selects no view; the caller tests for 0 or more.
SchedulerView view_of_function_key(KeyCode key) {
  switch (key) {
    case KEY_F3: return VIEW_CALENDAR;
    case KEY_F4: return VIEW_DAY;
    case KEY_F5: return VIEW_MEMO_PAD;
    case KEY_F7: return VIEW_WEEK;
    case KEY_F8: return VIEW_MONTH;
    case KEY_CTRL_U: return VIEW_USAGE_GRAPH;
    default: return -1;
  }
}

bool is_menu_key(KeyCode key) {
  switch (key) {
    case KEY_F2: case KEY_F10: case KEY_CTRL_L: case KEY_ALT_C: case KEY_ALT_F:
    case KEY_ALT_O: case KEY_ALT_Q: case KEY_ALT_T: case KEY_ALT_W:
      return true;
    default:
      return false;
  }
}

bool is_date_key(KeyCode key) {
  return key == KEY_LEFT || key == KEY_RIGHT || key == KEY_CTRL_HOME || key == 'G' || key == 'g' || key == KEY_CTRL_G;
}

// The view's list and selection.
struct TodoView {
  TodoItem* list[TODO_DAY_LIST_SIZE] = {};
  int16_t count = 0;
  int16_t cursor = 0;
};

// Has to follow each change of the table's order or of the current date before the list is used
// again.
void rebuild(TodoView& v) {
  v.count = build_todo_day_list(sched.current_month, sched.current_day, sched.current_year, v.list);
}

void redraw(TodoView& v, int16_t first) {
  draw_todo_day_list(sched.current_month, sched.current_day, sched.current_year, first, v.list);
}

// Does nothing when the cursor is outside the shown entries. With first entry 5, cursor 7 is on
// row 3. Painting starts at the text column, so the marks keep their colours.
void paint_cursor_row(const TodoView& v, uint8_t attr) {
  if (v.count == 0 || v.cursor < pane.first || v.cursor > pane.last) return;
  paint_rect_in_window(static_cast<int16_t>(v.cursor - pane.first + FIRST_ROW), TEXT_COLUMN,
                       static_cast<int16_t>(v.cursor - pane.first + FIRST_ROW), static_cast<int16_t>(tk.win_width - 2),
                       attr);
}

// The cursor kept within the list; when it left the shown lines the list
// is drawn again with it on the first line (above) or the last (below).
void settle_cursor(TodoView& v) {
  // Callers may move the cursor freely, even to -1 or past the end, and leave the limits to this
  // line.
  v.cursor = v.count < 2 ? 0 : std::clamp<int16_t>(v.cursor, 0, static_cast<int16_t>(v.count - 1));
  // Scrolls no further than needed: with 10 rows and entry 0 on top, cursor 10 makes entry 1 the
  // first. visible_rows reads the current window, so the pane must be selected.
  if (v.cursor < pane.first)
    redraw(v, v.cursor);
  else if (v.cursor > pane.last)
    redraw(v, static_cast<int16_t>(std::max(v.cursor - visible_rows() + 1, 0)));
}


// Null for an empty list, which the record commands answer with 0. The cursor must have been
// settled before.
TodoItem* cursor_item(const TodoView& v) { return v.count > 0 ? v.list[v.cursor] : nullptr; }

// After the table changed: the list rebuilt and drawn from the first shown
// entry (within the new count), the cursor kept in it.
void rebuild_and_redraw(TodoView& v) {
  rebuild(v);
  int16_t first = pane.first;
  if (first >= v.count) first = static_cast<int16_t>(std::max(v.count - 1, 0));
  redraw(v, first);
  // Comes after the redraw because it compares the cursor with the pane.first and pane.last just
  // set.
  settle_cursor(v);
}

// A click in the pane: on the scroll bar, on an entry, or on the cursor's
// own entry (Enter).
void handle_click(TodoView& v) {
  uint16_t position = static_cast<uint16_t>(v.cursor);
  // The scroll bar is asked first. It works on a copy of the cursor, which is taken over when the
  // click was its own; the caller then settles it.
  if (apply_scroll_click(main_panes.todo, SCROLL_EDGE_RIGHT, &position, static_cast<uint16_t>(v.count)) != 0) {
    v.cursor = static_cast<int16_t>(position);
    return;
  }
  const int16_t row = get_mouse_row_in_window();
  // Row 3 with first entry 5 means entry 7. Rows above the first or below the last drawn entry are
  // ignored.
  const auto entry = static_cast<int16_t>(pane.first + row - FIRST_ROW);
  if (row < FIRST_ROW || entry > pane.last || entry >= v.count) return;
  // The pushed Enter comes back through the key loop and opens the edit form there.
  if (entry == v.cursor)
    push_key(KEY_ENTER);
  else
    v.cursor = entry;
}

}  // namespace

void run_todo_view() {
  select_window(main_panes.todo);
  // A zone for the right edge, where the scroll bar is; the entries get theirs from
  // draw_todo_day_list.
  add_zone(1, static_cast<int16_t>(tk.win_width - 1), static_cast<int16_t>(tk.win_height - 2),
           static_cast<int16_t>(tk.win_width - 1), KEY_MOUSE, nullptr);
  TodoView v;
  rebuild(v);
  int16_t first = pane.first;
  // The kept position may lie past the end, as the day or the table may have changed since the
  // last run.
  if (first >= v.count) first = 0;
  redraw(v, first);
  v.cursor = first;

  while (sched.view == VIEW_TODO) {
    sched.help_topic = "To-Do List";
    select_window(main_panes.todo);
    draw_edge_scroll_bar(SCROLL_EDGE_RIGHT, v.cursor, v.count);
    paint_cursor_row(v, tk.attr_reverse);
    const KeyCode key = get_key();
    select_window(main_panes.todo);
    // The bar comes off before the key is handled, while cursor and pane.first still tell which
    // row it is on.
    paint_cursor_row(v, tk.attr_normal);
    // One row less than is visible, so one entry stays in sight when paging: 10 rows give 9.
    const int16_t page = static_cast<int16_t>(std::max(visible_rows() - 1, 1));

    switch (key) {
      case KEY_REFRESH:
        navigate_calendar(KEY_REFRESH);
        break;
      case KEY_TODO_REFRESH:
        rebuild_and_redraw(v);
        break;
      case KEY_ENTER:
        if (edit_todo_item(cursor_item(v)) != 0) rebuild_and_redraw(v);
        break;
      case KEY_INS:
        if (new_todo_item() != 0) rebuild_and_redraw(v);
        break;
      case KEY_DEL:
        if (delete_todo_item(cursor_item(v)) != 0) rebuild_and_redraw(v);
        break;
      case '+':
      case '-':
        // Only drawn again, not rebuilt: the records have not moved, so the pointers still hold.
        // An item just set Done stays visible until the next rebuild, even when it is due on
        // another day.
        if (set_todo_status(cursor_item(v), key == '+' ? TODO_DONE : TODO_PENDING) != 0) redraw(v, pane.first);
        break;
      case KEY_UP: --v.cursor; settle_cursor(v); break;
      case KEY_DOWN: ++v.cursor; settle_cursor(v); break;
      case KEY_HOME: v.cursor = 0; settle_cursor(v); break;
      // An empty list gives -1 here, which settle_cursor turns into 0.
      case KEY_END: v.cursor = static_cast<int16_t>(v.count - 1); settle_cursor(v); break;
      case KEY_PGUP:
        // The first press goes to the top shown entry, the next one a page further up. With 10
        // rows and first entry 9, cursor 12 goes to 9 and then to 0.
        v.cursor = v.cursor == pane.first ? static_cast<int16_t>(v.cursor - page) : pane.first;
        settle_cursor(v);
        break;
      case KEY_PGDN:
        // The mirror of PgUp: with entries 0 to 9 shown the cursor goes to 9, then to 18, and the
        // old last entry becomes the top line.
        v.cursor = v.cursor == pane.last ? static_cast<int16_t>(v.cursor + page) : pane.last;
        settle_cursor(v);
        break;
      case KEY_MOUSE:
        handle_click(v);
        settle_cursor(v);
        break;
      case KEY_TAB: sched.view = static_cast<SchedulerView>((sched.view + 1) % 4); break;
      case KEY_SHIFT_TAB: sched.view = static_cast<SchedulerView>(sched.view - 1); break;
      case KEY_F9: switch_task(&update_key_bar); break;
      default:
        if (is_date_key(key)) {
          // Which items are listed and how they are marked depends on the current date, so a move
          // to another day needs a new list.
          if (navigate_calendar(key) != 0) rebuild_and_redraw(v);
        } else if (const SchedulerView view = view_of_function_key(key); view >= 0) {
          sched.view = view;
        } else if (is_menu_key(key)) {
          run_menu_command(key);
        }
        break;
    }
  }
}
