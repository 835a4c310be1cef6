// The calendar view and the calendar pane's month grid.
#include "scheduler/calendar_view.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "runtime/common_boxes.h"
#include "runtime/field_checks.h"
#include "runtime/hint_lines.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "scheduler/dates.h"
#include "scheduler/day_view.h"
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
#include "scheduler/memo_pad.h"
#include "scheduler/scheduler_state.h"
#include "scheduler/todo_view.h"
#include "scheduler/views.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Draws the month of the current date as a 42-cell grid and moves that date by keys and clicks.
// cell_index maps a date to a cell, and day_at_pointer maps a cell back to a day. Keys go from the
// view's loop to navigate_calendar, which changes a copy of the date, normalises and range-checks
// it, stores it in sched and then repaints as little as the change allows. The day panes take
// their date from sched, so it must be stored before they are drawn.
constexpr int16_t MONTH_COLUMN = 9;
constexpr int16_t CELL_WIDTH = 4;
constexpr int16_t FIRST_CELL_COLUMN = 4;
constexpr int GRID_CELLS = 42;

// Cell index 0..41 of a day (row by row from the first week).
int16_t cell_index(int16_t month, int16_t day, int16_t year) {
  // If compute_weekday gives 3 for the 1st, the 15th has index 15 + 3 - 1 = 17. The largest
  // possible index is 31 + 6 - 1 = 36, so six weeks are enough for any month.
  return static_cast<int16_t>(day + compute_weekday(month, 1, year) - 1);
}

// Index 17 falls in row 9 + 17 / 7 = 11 and, by cell_column, in column 3 * 4 + 4 = 16.
int16_t cell_row(int index) { return static_cast<int16_t>(FIRST_WEEK_ROW + index / 7); }
int16_t cell_column(int index) { return static_cast<int16_t>((index % 7) * CELL_WIDTH + FIRST_CELL_COLUMN); }

// The current date's cell in the reverse colour over its two columns and
// the one after them (the pane is the current window).
void paint_current_cell() {
  int16_t row = 0, column = 0;
  day_cell_position(sched.current_month, sched.current_day, sched.current_year, &row, &column);
  paint_rect_in_window(row, column, row, static_cast<int16_t>(column + 1), tk.attr_reverse);
}

// Takes the bar off a day. The colour comes from day_cell_colour, so today gets its mark back.
// Like paint_current_cell, it needs the calendar pane selected.
void restore_cell(int16_t month, int16_t day, int16_t year) {
  int16_t row = 0, column = 0;
  day_cell_position(month, day, year, &row, &column);
  paint_rect_in_window(row, column, row, static_cast<int16_t>(column + 1), day_cell_colour(month, day, year));
}

// The memo window, the day list and the to-do pane of the current date.
void draw_day_panes() {
  load_memo_page();
  draw_day_list(sched.current_month, sched.current_day, sched.current_year, 0, nullptr, 0);
  draw_todo_day_list(sched.current_month, sched.current_day, sched.current_year, 0, nullptr);
}

bool in_year_range(int16_t year) { return year >= CALENDAR_FIRST_YEAR && year <= CALENDAR_LAST_YEAR; }

// The one-field goto form in a pop-up: Enter and Esc act as F9 and F10
// while it runs. 1 when accepted with F9.
int16_t run_goto_form(const char* label, int16_t column, char* text, uint16_t width) {
  FormField form[2] = {};
  form[0].row = 2;
  form[0].column = static_cast<uint8_t>(column);
  form[0].type = FT_MASKED_NUMBER;
  form[0].width = width;
  form[0].label = label;
  form[0].value = text;
  const KeyCode exit_keys[] = {KEY_F10, KEY_F9, 0};

  push_zones();
  push_window(static_cast<int16_t>(tk.current_window_id));
  const int16_t hint = show_field_hint();
  // These handlers last only as long as the form. Left in place they would also remap Enter in the
  // calendar, where it opens the day view.
  set_hotkey(KEY_ENTER, remap_accept_cancel_key);
  set_hotkey(KEY_ESC, remap_accept_cancel_key);
  const int16_t result = run_form_popup(-1, -1, form, exit_keys, nullptr, nullptr, nullptr, nullptr, GOTO_DATE_TITLE);
  if (hint > 0) close_window(hint);
  set_hotkey(KEY_ENTER, nullptr);
  set_hotkey(KEY_ESC, nullptr);
  pop_zones();
  pop_window();
  // F9 stands at index 1 of exit_keys and acceptance is tested as result 1, so the two must stay
  // in step.
  return result == 1 ? 1 : 0;
}

SchedulerView view_of_key(KeyCode key) {
  switch (key) {
    case KEY_ENTER: return VIEW_DAY;
    case KEY_TAB: return VIEW_DAY;
    case KEY_SHIFT_TAB: return VIEW_TODO;
    case KEY_F4: return VIEW_DAY;
    case KEY_F5: return VIEW_MEMO_PAD;
    case KEY_F6: return VIEW_TODO;
    case KEY_F7: return VIEW_WEEK;
    case KEY_F8: return VIEW_MONTH;
    case KEY_CTRL_U: return VIEW_USAGE_GRAPH;
    // View numbers start at 0, so a negative value marks a key that opens no view.
    default: return -1;
  }
}

// Must list every key that the switch in navigate_calendar handles, because that function returns
// early for keys not found here.
bool is_navigation_key(KeyCode key) {
  switch (key) {
    case KEY_REFRESH: case KEY_CTRL_G: case 'G': case 'g': case KEY_CTRL_PGUP: case KEY_CTRL_HOME:
    case KEY_CTRL_PGDN: case KEY_PGDN: case KEY_DOWN: case KEY_END: case KEY_RIGHT: case KEY_LEFT:
    case KEY_PGUP: case KEY_UP: case KEY_HOME: case KEY_MOUSE:
      return true;
    default:
      return false;
  }
}

bool is_menu_key(KeyCode key) {
  switch (key) {
    case KEY_F2: case KEY_F10: case KEY_ALT_C: case KEY_ALT_F: case KEY_ALT_O: case KEY_ALT_Q: case KEY_ALT_W:
      return true;
    default:
      return false;
  }
}

}  // namespace

void day_cell_position(int16_t month, int16_t day, int16_t year, int16_t* row, int16_t* column) {
  const int index = cell_index(month, day, year);
  // Either pointer may be null when the caller needs only the other coordinate.
  if (row != nullptr) *row = cell_row(index);
  if (column != nullptr) *column = cell_column(index);
}

uint8_t day_cell_colour(int16_t month, int16_t day, int16_t year) {
  const Window* w = main_panes.calendar_window;
  uint8_t attr = w != nullptr ? w->normal : tk.attr_normal;
  int16_t today_month = 0, today_day = 0, today_year = 0;
  // Today is fetched on each call, so the mark follows a change of date at the next redraw.
  get_today(&today_month, &today_day, &today_year);
  if (month == today_month && day == today_day && year == today_year) attr = static_cast<uint8_t>(attr | 0x80);
  return attr;
}

int16_t day_at_pointer(int16_t month, int16_t day, int16_t year) {
  const int16_t row = get_mouse_row_in_window(), x = get_mouse_col_in_window();
  if (row < FIRST_WEEK_ROW || row > LAST_WEEK_ROW || x < 0) return day;
  // Rounds the pointer down to the start of its cell: x = 18 gives 14 / 4 = 3, so column 16.
  // Columns 1 to 3, left of the first cell, count as the first weekday because integer division
  // truncates toward zero.
  const int column = ((x - FIRST_CELL_COLUMN) / CELL_WIDTH) * CELL_WIDTH + FIRST_CELL_COLUMN;
  const int week_day = (column - FIRST_CELL_COLUMN) / CELL_WIDTH;
  if (week_day > 6) return day;
  // The reverse of cell_index: row 11 and weekday 3 give 2 * 7 + 3 = 17, and with the 1st at index
  // 3 the day is 17 - 3 + 1 = 15.
  const int index = (row - FIRST_WEEK_ROW) * 7 + week_day;
  const int first = cell_index(month, 1, year), last = cell_index(month, get_days_in_month(month, year), year);
  // Blank cells before the 1st or after the last day leave the date as it was.
  if (index < first || index > last) return day;
  return static_cast<int16_t>(index - first + 1);
}

// Does not paint the bar on the current date; callers follow it with paint_current_cell while the
// pane is selected.
void draw_month(int16_t month, int16_t day, int16_t year) {
  (void)day;
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(main_panes.calendar);
  // The name is padded to 11 characters, so a short month covers what a longer one left and the
  // year keeps its column.
  print_at(MONTH_ROW, MONTH_COLUMN, tk.attr_reverse, "%-11s%d", month >= 1 && month <= 12 ? month_names[static_cast<std::size_t>(month)] : "", year);
  const int first = cell_index(month, 1, year);
  const int days = get_days_in_month(month, year);
  // All 42 cells are written, those outside the month as two blanks, to wipe the numbers of the
  // month shown before.
  for (int index = 0; index < GRID_CELLS; ++index) {
    const int d = index - first + 1;
    if (d >= 1 && d <= days)
      print_at(cell_row(index), cell_column(index), day_cell_colour(month, static_cast<int16_t>(d), year), "%2d", d);
    else
      print_at(cell_row(index), cell_column(index), tk.attr_normal, "%s", "  ");
  }
  draw_day_panes();
  pop_window();
}

int16_t navigate_calendar(KeyCode key) {
  if (!is_navigation_key(key)) return 0;
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(main_panes.calendar);
  const int16_t old_month = sched.current_month, old_day = sched.current_day, old_year = sched.current_year;
  int16_t month = old_month, day = old_day, year = old_year;
  // The cases may leave an impossible date, such as month 13 after PgDn or day 35 after Down on
  // the 28th; normalise_date deals with these below. A cancelled dialog leaves the copies
  // unchanged.
  switch (key) {
    case KEY_CTRL_G: goto_month_dialog(&month, &year); break;
    case 'G': case 'g': goto_date_dialog(&month, &day, &year); break;
    case KEY_CTRL_HOME: get_today(&month, &day, &year); break;
    case KEY_CTRL_PGDN: ++year; break;
    case KEY_CTRL_PGUP: --year; break;
    case KEY_PGDN: ++month; break;
    case KEY_PGUP:
      if (--month < 1) {
        month = 12;
        --year;
      }
      break;
    case KEY_DOWN: day = static_cast<int16_t>(day + 7); break;
    case KEY_UP: day = static_cast<int16_t>(day - 7); break;
    case KEY_RIGHT: ++day; break;
    case KEY_LEFT: --day; break;
    case KEY_HOME: day = 1; break;
    case KEY_END: day = get_days_in_month(month, year); break;
    case KEY_MOUSE: day = day_at_pointer(month, day, year); break;
    default: break;  // KEY_REFRESH: the date stays, everything is redrawn
  }
  // Must come before the year check: a step past 31 December 2099 shows as the year 2100 only once
  // the date has been normalised.
  const int16_t normalised = normalise_date(&month, &day, &year);
  // Dates outside the scheduler's years cannot be stored: such a move is
  // refused and the date stays where it was.
  const bool refused = !in_year_range(year);
  if (refused) {
    month = old_month;
    day = old_day;
    year = old_year;
  }
  sched.current_month = month;
  sched.current_day = day;
  sched.current_year = year;
  int16_t result = 0;
  // A move within the month takes the cheaper branch below, which repaints one cell and the day
  // panes. If nothing moved, only the bar is painted again and the result is 0.
  if ((!refused && normalised != 0) || month != old_month || year != old_year || key == KEY_REFRESH) {
    draw_month(month, day, year);
    result = 1;
  } else if (day != old_day) {
    restore_cell(old_month, old_day, old_year);
    draw_day_panes();
    result = 1;
  }
  // The bar goes on last, since a redraw of the grid would cover it, and the pane is selected
  // again because drawing the other panes may have changed the current window.
  select_window(main_panes.calendar);
  paint_current_cell();
  pop_window();
  return result;
}

// The caller's date is written only after both checks pass, so cancelling or a bad entry leaves it
// untouched.
int16_t goto_date_dialog(int16_t* month, int16_t* day, int16_t* year) {
  char text[24];
  std::snprintf(text, sizeof text, "%02d/%02d/%4d", *month, *day, *year);
  text[DATE_TEXT_LENGTH] = '\0';
  if (run_goto_form(GOTO_DATE_LABEL, 24, text, DATE_TEXT_LENGTH) == 0) return 0;
  if (check_date_text(text) == 0) {
    show_error_box("%s", INVALID_DATE_MESSAGE);
    return 0;
  }
  // The offsets follow the mm/dd/yyyy layout, and atol stops at each slash: "07/04/2026" gives 7,
  // 4 and 2026. atol reports no errors, hence the check beforehand.
  const long m = std::atol(text), d = std::atol(text + 3), y = std::atol(text + 6);
  if (!in_year_range(static_cast<int16_t>(y))) {
    show_error_box("%s", INVALID_DATE_MESSAGE);
    return 0;
  }
  *month = static_cast<int16_t>(m);
  *day = static_cast<int16_t>(d);
  *year = static_cast<int16_t>(y);
  return 1;
}

int16_t goto_month_dialog(int16_t* month, int16_t* year) {
  char text[24];
  // Both numbers are padded, so July 2026 is " 7/2026": seven characters, with the year always at
  // offset 3.
  std::snprintf(text, sizeof text, "%2d/%4d", *month, *year);
  text[7] = '\0';
  if (run_goto_form(GOTO_MONTH_LABEL, 20, text, 7) == 0) return 0;
  const long m = std::atol(text), y = std::atol(text + 3);
  // The text holds no day for check_date_text to test, so month and year are checked here.
  if (m < 1 || m > 12 || y < CALENDAR_FIRST_YEAR || y > CALENDAR_LAST_YEAR) {
    show_error_box("%s", INVALID_DATE_MESSAGE);
    return 0;
  }
  *month = static_cast<int16_t>(m);
  *year = static_cast<int16_t>(y);
  return 1;
}

void run_calendar_view() {
  select_window(main_panes.calendar);
  const Window* w = main_panes.calendar_window;
  // Handles start at 0, so the closing loop skips buttons that were never opened.
  int16_t buttons[4] = {};
  if (w != nullptr) {
    const auto row = static_cast<int16_t>(w->top + MONTH_ROW);
    // The buttons send the same keys as the keyboard, so clicks on them take the ordinary path
    // through navigate_calendar.
    buttons[0] = open_button(row, static_cast<int16_t>(w->left + 3), COLOUR_CLASS_DIALOG, -1, "\x11", KEY_PGUP);
    buttons[1] = open_button(row, static_cast<int16_t>(w->left + 6), COLOUR_CLASS_DIALOG, -1, "\x1e", KEY_CTRL_PGUP);
    buttons[2] = open_button(row, static_cast<int16_t>(w->right - 7), COLOUR_CLASS_DIALOG, -1, "\x1f", KEY_CTRL_PGDN);
    buttons[3] = open_button(row, static_cast<int16_t>(w->right - 4), COLOUR_CLASS_DIALOG, -1, "\x10", KEY_PGDN);
  }
  select_window(main_panes.calendar);
  draw_month(sched.current_month, sched.current_day, sched.current_year);
  select_window(main_panes.calendar);
  // A click in the six week rows arrives as KEY_MOUSE, and day_at_pointer then works out the day.
  add_zone(FIRST_WEEK_ROW, 1, LAST_WEEK_ROW, 32, KEY_MOUSE, nullptr);
  paint_current_cell();

  // Ends once sched.view holds another view, whether a view key set it here or a command changed
  // it. Keys that match no branch are ignored.
  while (sched.view == VIEW_CALENDAR) {
    sched.help_topic = CALENDAR_HELP;
    const KeyCode key = get_key();
    if (is_navigation_key(key)) {
      navigate_calendar(key);
    } else if (const SchedulerView view = view_of_key(key); view >= 0) {
      sched.view = view;
    } else if (key == KEY_F9) {
      switch_task(&update_key_bar);
    } else if (is_menu_key(key)) {
      run_menu_command(key);
    }
  }
  for (int16_t& handle : buttons)
    if (handle > 0) close_window(handle);
}
