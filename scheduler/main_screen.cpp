// The scheduler's screen layout, the per-view preparation and the key bar.
#include "scheduler/main_screen.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "runtime/common_boxes.h"
#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "scheduler/alarms.h"
#include "scheduler/dates.h"
#include "scheduler/main_menu.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "scheduler/views.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

MainPanes main_panes;

void reset_main_panes() { main_panes = MainPanes{}; }

namespace {

// Box glyphs of code page 437.
constexpr uint8_t G_VERTICAL = 179, G_HORIZONTAL = 196, G_DOUBLE_HORIZONTAL = 205;
constexpr uint8_t G_DOWN_JOIN = 194, G_UP_JOIN = 193, G_RIGHT_JOIN = 195, G_LEFT_JOIN = 180;
constexpr uint8_t G_DOUBLE_DOWN_JOIN = 209, G_DOUBLE_UP_JOIN = 207;
constexpr uint8_t G_DOUBLE_RIGHT_JOIN = 199, G_DOUBLE_LEFT_JOIN = 182;
constexpr uint8_t G_DOUBLE_LINE_START = 198, G_DOUBLE_LINE_END = 181;

constexpr int16_t STYLE_TITLE_ONLY = 0, STYLE_SINGLE = 1, STYLE_DOUBLE = 2;  // set_pane_border

// The calendar pane's fixed lines: rows 4-19 from column 2, 29 cells each.
constexpr int16_t GRID_FIRST_ROW = 4, GRID_LAST_ROW = 19, GRID_COLUMN = 2, GRID_WIDTH = 29;
constexpr int16_t WEEKDAY_ROW = 7, MEMO_LINE_ROW = 15;

constexpr const char* MEMO_LINE_TITLE = " Memo ";
constexpr const char* TODO_HEADING = " Todo List ";

// Flags of the memo window: cleared when first shown, no frame.
constexpr int16_t MEMO_WINDOW_FLAGS = WF_CLEAR_ON_SHOW;

uint8_t background_attr() {
  uint8_t normal = 0x07;
  get_colours(0, &normal, nullptr, nullptr, nullptr);
  return normal;
}

// Fills the pane's cells with the background and deletes it.
void close_pane(int16_t& handle, uint8_t attr) {
  if (handle > 0) {
    if (const Window* w = find_window(handle); w != nullptr) {
      fill_rect(w->top, w->left, w->bottom, w->right, attr, kconfig.fill_char);
      delete_window(handle);
    }
  }
  handle = 0;
}

int16_t create_pane(const PaneRect& r, int16_t flags) {
  const int16_t handle = create_coloured_window(r.top, r.left, r.bottom, r.right, flags, COLOUR_CLASS_SCREEN);
  return handle > 0 ? handle : 0;
}

// One of the calendar pane's fixed lines in its 29 cells: the ends, and
// the fill with a join every fourth cell (0 for none).
void grid_line(std::array<char, GRID_WIDTH + 1>& line, uint8_t first, uint8_t fill, uint8_t join, uint8_t last) {
  line.fill(static_cast<char>(fill));
  line[0] = static_cast<char>(first);
  line[GRID_WIDTH - 1] = static_cast<char>(last);
  if (join != 0)
    for (int i = 4; i < GRID_WIDTH - 1; i += 4) line[static_cast<std::size_t>(i)] = static_cast<char>(join);
  line[GRID_WIDTH] = 0;
}

// Rows 4-19 of the calendar pane (the current window): the month row, the
// weekday row between double lines, six week rows, the memo line and the
// four rows around the memo window.
void draw_calendar_lines() {
  std::array<char, GRID_WIDTH + 1> line{};
  for (int16_t row = GRID_FIRST_ROW; row <= GRID_LAST_ROW; ++row) {
    bool framed = false;
    switch (row) {
      case 4: grid_line(line, G_DOWN_JOIN, G_HORIZONTAL, 0, G_DOWN_JOIN); break;
      case 6: grid_line(line, G_DOUBLE_LINE_START, G_DOUBLE_HORIZONTAL, G_DOUBLE_DOWN_JOIN, G_DOUBLE_LINE_END); break;
      case 8: grid_line(line, G_DOUBLE_LINE_START, G_DOUBLE_HORIZONTAL, G_DOUBLE_UP_JOIN, G_DOUBLE_LINE_END); break;
      case MEMO_LINE_ROW:
        grid_line(line, G_DOUBLE_LINE_START, G_DOUBLE_HORIZONTAL, 0, G_DOUBLE_LINE_END);
        break;
      default:
        grid_line(line, G_VERTICAL, ' ', 0, G_VERTICAL);
        framed = true;
        break;
    }
    put_string_in_window(row, GRID_COLUMN, tk.attr_border, line.data());
    if (framed) paint_rect_in_window(row, GRID_COLUMN + 1, row, GRID_COLUMN + GRID_WIDTH - 2, tk.attr_normal);
  }
  char name[4];
  for (int day = 0; day < 7; ++day) {
    std::snprintf(name, sizeof name, "%.3s", weekday_names[static_cast<std::size_t>(day)]);
    put_string_in_window(WEEKDAY_ROW, static_cast<int16_t>(3 + 4 * day), tk.attr_normal, name);
  }
  const auto title_column = static_cast<int16_t>((tk.win_width - std::strlen(MEMO_LINE_TITLE)) / 2);
  put_string_in_window(MEMO_LINE_ROW, title_column, tk.attr_bright, MEMO_LINE_TITLE);
}

void draw_appointments_lines() {
  const auto bottom = static_cast<int16_t>(tk.win_height - 1);
  draw_single_frame(0, 0, 2, static_cast<int16_t>(tk.win_width - 1));
  draw_single_frame(2, 0, bottom, 4);
  draw_single_frame(2, 0, bottom, 11);
}

void draw_todo_lines() {
  draw_single_frame(0, 0, static_cast<int16_t>(tk.win_height - 1), 4);
  const auto column = static_cast<int16_t>((tk.win_width - std::strlen(TODO_HEADING)) / 2);
  put_string_in_window(0, column, tk.attr_bright, TODO_HEADING);
}

void redraw_joins(int16_t handle, bool active);

// Shows the pane (cleared and framed with single lines), draws its inner
// lines, joined to the frame, and puts its title on the frame.
void frame_pane(int16_t handle, void (*draw_lines)(), const char* title) {
  if (handle <= 0) return;
  select_window(handle);
  draw_lines();
  set_pane_border(handle, STYLE_TITLE_ONLY, title);
  redraw_joins(handle, false);
}

void refresh_after_suspend() {
  find_return_task();
  update_key_bar();
}

// A junction of a pane's border with its inner lines (pane coordinates), in
// the pane's border colour.
void put_join(const Window* w, int row, int column, uint8_t glyph) {
  put_char_attr(static_cast<int16_t>(w->top + row), static_cast<int16_t>(w->left + column), w->border, glyph);
}

// After set_pane_border: the joins of the inner lines with the border, the
// double-line glyphs on the active pane and the single-line ones elsewhere.
void redraw_joins(int16_t handle, bool active) {
  const Window* w = handle > 0 ? find_window(handle) : nullptr;
  if (w == nullptr) return;
  const int width = w->right - w->left + 1, bottom = w->bottom - w->top;
  const uint8_t right_join = active ? G_DOUBLE_RIGHT_JOIN : G_RIGHT_JOIN;
  const uint8_t left_join = active ? G_DOUBLE_LEFT_JOIN : G_LEFT_JOIN;
  const uint8_t up_join = active ? G_DOUBLE_UP_JOIN : G_UP_JOIN;
  const uint8_t down_join = active ? G_DOUBLE_DOWN_JOIN : G_DOWN_JOIN;
  if (handle == main_panes.calendar) {
    put_join(w, GRID_FIRST_ROW, 0, right_join);
    put_join(w, GRID_FIRST_ROW, width - 1, left_join);
    put_join(w, bottom, GRID_COLUMN, up_join);
    put_join(w, bottom, width - 3, up_join);
  } else if (handle == main_panes.appointments) {
    put_join(w, 2, 0, right_join);
    put_join(w, 2, width - 1, left_join);
    put_join(w, bottom, 4, up_join);
    put_join(w, bottom, 11, up_join);
  } else if (handle == main_panes.todo) {
    put_join(w, 0, 4, down_join);
    put_join(w, bottom, 4, up_join);
  }
}

struct ViewPanes {
  int16_t active;  // the pane with the double border
  // The pane a click on which gives each key (0: no zone).
  int16_t calendar_key, appointments_key, memo_key, todo_key;
};

ViewPanes panes_of_view(SchedulerView view) {
  switch (view) {
    case VIEW_CALENDAR: return {main_panes.calendar, 0, KEY_F4, KEY_F5, KEY_F6};
    case VIEW_DAY: return {main_panes.appointments, KEY_F3, 0, KEY_F5, KEY_F6};
    case VIEW_MEMO_PAD: return {main_panes.calendar, KEY_F3, KEY_F4, 0, KEY_F6};
    default: return {main_panes.todo, KEY_F3, KEY_F4, KEY_F5, 0};  // VIEW_TODO
  }
}

void add_pane_zone(int16_t handle, KeyCode key) {
  if (handle > 0 && key != 0) add_window_zone(handle, key, nullptr);
}

}  // namespace

MainLayout main_layout(int16_t last_row) {
  MainLayout layout;
  layout.calendar = {2, 1, 22, 33};
  layout.memo = {18, 4, 21, 30};
  if (last_row <= 24) {
    const auto middle = static_cast<int16_t>((last_row + 1) / 2);
    layout.appointments = {2, 35, static_cast<int16_t>(middle - 1), 78};
    layout.todo = {static_cast<int16_t>(middle + 1), 35, static_cast<int16_t>(last_row - 2), 78};
  } else {
    layout.appointments = {2, 36, static_cast<int16_t>(last_row - 2), 78};
    layout.todo = {24, 1, static_cast<int16_t>(last_row - 2), 33};
  }
  return layout;
}

void build_main_screen() {
  const uint8_t old_background = background_attr();
  close_pane(main_panes.memo, old_background);
  close_pane(main_panes.calendar, old_background);
  close_pane(main_panes.appointments, old_background);
  close_pane(main_panes.todo, old_background);
  main_panes.calendar_window = nullptr;

  set_text_mode(sched_config.line_mode);
  hide_cursor();
  const uint8_t background = background_attr();
  fill_rect(1, 0, static_cast<int16_t>(tk.last_row - 1), tk.last_col, background, kconfig.fill_char);
  // The line windows shown (cleared in their colours) until the menu bar
  // and the key bar are drawn on them.
  select_window(line_windows.top_line);
  select_window(line_windows.bottom_line);
  select_window(0);

  install_idle_hook(-1, 0, 0, 71, background, background);
  idle.actions.handle_alarm = handle_alarm;
  idle.actions.redraw_after_switch = refresh_after_suspend;
  idle.actions.draw_time = draw_big_clock;

  // The layout follows the screen the mode gave: an adapter without tall
  // modes stays on 25 lines whatever the line mode says.
  const MainLayout layout = main_layout(tk.last_row);
  main_panes.calendar = create_pane(layout.calendar, -1);
  main_panes.memo = create_pane(layout.memo, MEMO_WINDOW_FLAGS);
  frame_pane(main_panes.calendar, [] {
    const auto bottom = static_cast<int16_t>(tk.win_height - 1), right = static_cast<int16_t>(tk.win_width - 1);
    draw_single_frame(0, 0, bottom, right);
    draw_single_frame(0, 0, GRID_FIRST_ROW, right);
    draw_calendar_lines();
  }, CALENDAR_PANE_TITLE);
  main_panes.calendar_window = main_panes.calendar > 0 ? find_window(main_panes.calendar) : nullptr;

  main_panes.appointments = create_pane(layout.appointments, -1);
  frame_pane(main_panes.appointments, draw_appointments_lines, APPOINTMENTS_PANE_TITLE);
  main_panes.todo = create_pane(layout.todo, -1);
  frame_pane(main_panes.todo, draw_todo_lines, TODO_PANE_TITLE);
  select_window(0);
}

void prepare_view() {
  remove_window_zones(0);
  update_menu_enables(0);
  draw_main_menu_bar();
  update_key_bar();
  const SchedulerView view = sched.view;
  if (view < VIEW_CALENDAR || view > VIEW_TODO) return;

  const ViewPanes v = panes_of_view(view);
  const struct {
    int16_t handle;
    const char* title;
  } panes[] = {
      {main_panes.calendar, CALENDAR_PANE_TITLE},
      {main_panes.appointments, APPOINTMENTS_PANE_TITLE},
      {main_panes.todo, TODO_PANE_TITLE},
  };
  for (const auto& pane : panes) {
    if (pane.handle <= 0) continue;
    const bool active = pane.handle == v.active;
    set_pane_border(pane.handle, active ? STYLE_DOUBLE : STYLE_SINGLE, pane.title);
    redraw_joins(pane.handle, active);
  }
  add_pane_zone(main_panes.calendar, v.calendar_key);
  add_pane_zone(main_panes.appointments, v.appointments_key);
  add_pane_zone(main_panes.memo, v.memo_key);
  add_pane_zone(main_panes.todo, v.todo_key);
}

void update_key_bar() {
  FKeyLabels labels = {nullptr, "Menu", "Calen", "Appts", "Memo", "To-Do", "Weekly", "Month",
                       has_calling_task() ? "RetPgm" : "RetPVX", nullptr};
  draw_fkey_bar(labels);
}
