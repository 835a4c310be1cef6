// Week At A Glance. The pop-up holds a thick frame split by single lines
// into six boxes (Saturday and Sunday share the right-hand lower one), and
// one borderless window per day inside them.
#include "scheduler/week_view.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <memory>

#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "runtime/scroll_bars.h"
#include "scheduler/dates.h"
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Shows one week as seven day windows in a pop-up and lets the user move through it and change its
// appointments. run_week_view opens the windows, then draw_week fills them and records their dates
// in the shared state week. run_week_day runs the key loop of one box and hands back the keys that
// concern the whole week, which run_week_view turns into a new current date or another view. The
// week is drawn again when that date falls outside it or KEY_REFRESH arrives; otherwise another
// box takes over. Drawing goes to the current window, so the order of the select_window calls
// matters.
constexpr KeyCode KEY_WEEK_BACK = 129;
constexpr KeyCode KEY_DAY_BACK = 130;
constexpr KeyCode KEY_DAY_ON = 131;
constexpr KeyCode KEY_WEEK_ON = 132;

// Window handles are 0 while nothing is open. The day arrays are indexed by position, Monday
// first, not by the weekday numbers of compute_weekday, where Sunday is 0.
struct WeekViewState {
  int16_t popup = 0;
  std::array<int16_t, 4> buttons{};
  std::array<int16_t, 7> days{};
  // The date each day window shows, as drawn last.
  std::array<int16_t, 7> month{}, day{}, year{};
  long first_date = 0;
  long last_date = 0;
  // Refers to the list drawn last, whichever window that was. The empty range 0 to -1 means that
  // no entry is on show.
  int16_t first_shown = 0, last_shown = -1;  // entries of the current day window
};
WeekViewState week;

// A date as the number yyyymmdd, which orders as the dates do.
long date_key(int16_t month, int16_t day, int16_t year) { return year * 10000L + month * 100L + day; }

// Keys that leave a day window for the week view to act on.
bool leaves_day(KeyCode key) {
  switch (key) {
    case KEY_REFRESH: case KEY_CTRL_U: case KEY_ESC: case KEY_WEEK_BACK: case KEY_DAY_BACK: case KEY_DAY_ON:
    case KEY_WEEK_ON: case KEY_CTRL_PGUP: case KEY_CTRL_HOME: case KEY_CTRL_PGDN: case KEY_RIGHT: case KEY_LEFT:
    case KEY_F9: case KEY_F8: case KEY_F6: case KEY_F5: case KEY_F4: case KEY_F3:
      return true;
    default:
      return false;
  }
}

bool is_menu_key(KeyCode key) {
  return key == KEY_F2 || key == KEY_F10 || key == KEY_CTRL_L || key == KEY_ALT_A || key == KEY_ALT_F ||
         key == KEY_ALT_O || key == KEY_ALT_Q || key == KEY_ALT_W;
}

// The middle line of the right-hand lower box (pop-up rows).
int16_t week_middle_row(int16_t height) { return static_cast<int16_t>((height - 6) / 2 + 4); }
// Halves the lower box for Saturday and Sunday. With a height of 22 the middle line is row 12 and
// this one (12 + 20) / 2 = 16, which leaves rows 13 to 15 and 17 to 19.
int16_t weekend_row(int16_t height) {
  const int16_t m = week_middle_row(height);
  return static_cast<int16_t>((m + height - 2) / 2);
}

// Places a window for position p; the day's current date lies in the week.
int16_t position_of_weekday(int16_t weekday) { return static_cast<int16_t>(weekday == 0 ? 6 : weekday - 1); }

// Row 0 holds the date heading, so entry first_shown sits on row 1. The last column is left out
// because the scroll bar is drawn there, and a cursor outside the window paints nothing.
void paint_cursor(int16_t cursor, uint8_t attr) {
  const int16_t row = static_cast<int16_t>(cursor - week.first_shown + 1);
  if (row >= 1 && row < tk.win_height) paint_rect_in_window(row, 0, row, static_cast<int16_t>(tk.win_width - 2), attr);
}

}  // namespace

// A position outside 0 to 6 gives 0, as does a day whose window could not be created.
int16_t week_day_window(int16_t position) {
  return position >= 0 && position < 7 ? week.days[static_cast<std::size_t>(position)] : 0;
}

void open_week_view() {
  set_clock_enabled(0);
  const auto bottom = static_cast<int16_t>(tk.last_row - 2);
  const auto right = static_cast<int16_t>(tk.last_col - 2);
  week.popup = open_window(1, 1, bottom, right, WEEK_VIEW_TITLE,
                           static_cast<int16_t>(DEFAULT_CLASS_WINDOW_FLAGS | WF_SHADOW), COLOUR_CLASS_SCREEN);
  if (week.popup <= 0) return;
  // The pop-up's size, origin and colour are copied here because the tk fields follow the current
  // window, and the steps below go on using them while other windows are made.
  const auto height = static_cast<int16_t>(tk.win_height), width = static_cast<int16_t>(tk.win_width);
  const int16_t top = tk.win_top, left = tk.win_left;
  const uint8_t normal = tk.attr_normal;

  // The order must match the key codes: button b sends KEY_WEEK_BACK + b, so the labels run week
  // back, day back, day on, week on. The last two columns are counted from the right edge.
  static constexpr std::array<const char*, 4> labels{" \x11\x11 ", " \x11 ", " \x10 ", " \x10\x10 "};
  const std::array<int16_t, 4> columns{3, 12, static_cast<int16_t>(width - 17), static_cast<int16_t>(width - 9)};
  for (std::size_t b = 0; b < 4; ++b)
    week.buttons[b] = open_button(3, columns[b], COLOUR_CLASS_DIALOG, normal, labels[b],
                                  static_cast<KeyCode>(KEY_WEEK_BACK + static_cast<KeyCode>(b)));
  select_window(week.popup);

  // The thick frame, then the lines between the boxes.
  for (int16_t row = 5; row <= height - 3; ++row) {
    put_char_attr_in_window(row, 2, normal, 221);
    put_char_attr_in_window(row, static_cast<int16_t>(width - 3), normal, 222);
  }
  for (int16_t column = 2; column <= width - 3; ++column) {
    put_char_attr_in_window(4, column, normal, 220);
    put_char_attr_in_window(static_cast<int16_t>(height - 2), column, normal, 223);
  }
  const int16_t m = week_middle_row(height), weekend = weekend_row(height);
  // The line and window calls take screen positions, hence the added top and left;
  // put_char_attr_in_window above takes positions within the pop-up.
  draw_hline(static_cast<int16_t>(top + m), static_cast<int16_t>(left + 3), static_cast<int16_t>(width - 6), 1, normal, 1);
  for (int16_t column : {26, 50})
    draw_vline(static_cast<int16_t>(top + 5), static_cast<int16_t>(left + column), static_cast<int16_t>(height - 7), 1,
               normal, 1);
  draw_hline(static_cast<int16_t>(top + weekend), static_cast<int16_t>(left + 50), 24, 1, normal, 1);

  struct Box {
    int16_t top, left, bottom, right;
  };
  // In position order, Monday to Wednesday above and Thursday to Saturday below, with Sunday under
  // Saturday. The edges stay one cell clear of the dividing lines at columns 26 and 50 and at rows
  // m and weekend, so drawing a day does not erase them.
  const std::array<Box, 7> boxes{{
      {5, 3, static_cast<int16_t>(m - 1), 25},
      {5, 27, static_cast<int16_t>(m - 1), 49},
      {5, 51, static_cast<int16_t>(m - 1), 73},
      {static_cast<int16_t>(m + 1), 3, static_cast<int16_t>(height - 3), 25},
      {static_cast<int16_t>(m + 1), 27, static_cast<int16_t>(height - 3), 49},
      {static_cast<int16_t>(m + 1), 51, static_cast<int16_t>(weekend - 1), 73},
      {static_cast<int16_t>(weekend + 1), 51, static_cast<int16_t>(height - 3), 73},
  }};
  for (std::size_t d = 0; d < 7; ++d) {
    const Box& b = boxes[d];
    const int16_t handle = create_coloured_window(static_cast<int16_t>(top + b.top), static_cast<int16_t>(left + b.left),
                                                  static_cast<int16_t>(top + b.bottom),
                                                  static_cast<int16_t>(left + b.right), WF_CLEAR_ON_SHOW,
                                                  COLOUR_CLASS_SCREEN);
    // A failed window is kept as 0, which draw_week and close_week_view skip.
    week.days[d] = handle > 0 ? handle : 0;
  }
  select_window(week.popup);
}

// Takes the windows down in the reverse of the order in which they were made: days, buttons,
// pop-up. Each handle is set to 0 afterwards, so a second call finds no window to close.
void close_week_view() {
  for (int16_t& handle : week.days) {
    if (handle > 0) {
      remove_window_zones(handle);
      delete_window(handle);
    }
    handle = 0;
  }
  for (auto it = week.buttons.rbegin(); it != week.buttons.rend(); ++it) {
    if (*it > 0) {
      remove_window_zones(*it);
      close_window(*it);
    }
    *it = 0;
  }
  if (week.popup > 0) {
    select_window(week.popup);
    remove_window_zones(week.popup);
    close_window(week.popup);
    week.popup = 0;
  }
  set_clock_enabled(1);
}

// Tests each stored appointment against the date and keeps its index, not a copy, so the list goes
// stale once appointments are added or deleted. The list needs room for one entry more than the
// matches, for the end mark.
int16_t build_week_day_list(int16_t month, int16_t day, int16_t year, DaySlot* list) {
  int16_t count = 0;
  const int16_t total = std::min<int16_t>(sched.appointment_count, static_cast<int16_t>(MAX_APPOINTMENTS));
  for (int16_t i = 0; i < total; ++i) {
    const int16_t minutes = get_occurrence_minutes(month, day, year, &sched.appointments[i]);
    if (minutes == -1) continue;
    list[count++] = DaySlot{minutes, i};
  }
  // Stable, so appointments at the same time keep their stored order: minutes 540, 480, 540 at
  // indexes 0, 1, 2 come out as indexes 1, 0, 2.
  std::stable_sort(list, list + count, [](const DaySlot& a, const DaySlot& b) { return a.minutes < b.minutes; });
  list[count] = DaySlot{-1, -1};
  return count;
}

void draw_week_day_list(int16_t first, const DaySlot* list) {
  int16_t count = 0;
  while (list[count].minutes != -1) ++count;
  week.first_shown = first;
  // Starts one below first, so that a list with nothing to draw leaves an empty range; the loop
  // then moves it to the last entry that fits.
  week.last_shown = static_cast<int16_t>(first - 1);
  int16_t row = 1;
  for (int16_t entry = first; row < tk.win_height && entry < count; ++entry, ++row) {
    const Appointment& a = sched.appointments[list[entry].appointment];
    print_at(row, 0, tk.attr_normal, "%s %-30s", format_minutes(list[entry].minutes), a.description);
    week.last_shown = entry;
  }
  // Blanks the rows left over, which may still show entries of a longer list or another date.
  for (; row < tk.win_height; ++row) clear_window_span(row, 0, static_cast<int16_t>(tk.win_width - 1));
}

// Expects a valid date, since the weekday is computed before anything is normalised.
int16_t draw_week(int16_t month, int16_t day, int16_t year) {
  const int16_t weekday = compute_weekday(month, day, year);
  // Steps back to Monday; Sunday (0) ends the week, so it goes back six days. Sunday the 3rd gives
  // day -3, which normalise_date turns into the 27th when the month before has 30 days.
  day = static_cast<int16_t>(weekday == 0 ? day - 6 : day - (weekday - 1));
  normalise_date(&month, &day, &year);
  week.first_date = date_key(month, day, year);
  // Monday's date is saved for the range line, because month, day and year move on through the
  // week below.
  const int16_t first_month = month, first_day = day, first_year = year;
  auto list = std::make_unique<std::array<DaySlot, WEEK_DAY_LIST_ENTRIES>>();
  for (std::size_t d = 0; d < 7; ++d) {
    normalise_date(&month, &day, &year);
    week.month[d] = month;
    week.day[d] = day;
    week.year[d] = year;
    if (week.days[d] > 0) {
      select_window(week.days[d]);
      print_at(0, 1, tk.attr_bright, "%.3s %s %2d,%4d",
               weekday_names[static_cast<std::size_t>(compute_weekday(month, day, year))],
               month_short_names[static_cast<std::size_t>(month)], day, year);
      build_week_day_list(month, day, year, list->data());
      // After the loop first_shown and last_shown describe the last day drawn, so run_week_day has
      // to draw its own list again before it uses them.
      draw_week_day_list(0, list->data());
    }
    // May run past the end of the month; the next pass normalises it before use.
    ++day;
  }
  week.last_date = date_key(week.month[6], week.day[6], week.year[6]);
  select_window(week.popup);
  // The range line shares its row with the buttons: the span cleared for
  // it stops short of the right-hand ones.
  clear_window_span(2, 18, std::min<int16_t>(18 + 54, static_cast<int16_t>(tk.win_width - 19)));
  char first_text[24];
  std::snprintf(first_text, sizeof first_text, "%2d %s %4d", first_day,
                month_names[static_cast<std::size_t>(first_month)], first_year);
  print_centred(2, tk.attr_normal, "%s to %2d %s %4d", first_text, week.day[6],
                month_names[static_cast<std::size_t>(week.month[6])], week.year[6]);
  return position_of_weekday(weekday);
}

// Loops on one box: paint the cursor, wait for a key, remove the cursor, act, then bring the
// cursor back into range and into sight. Edits do not update the list here; they push KEY_REFRESH,
// which leaves the day so that the whole week is built again.
KeyCode run_week_day(int16_t day_window) {
  const auto d = static_cast<std::size_t>(day_window);
  select_window(week.days[d]);
  auto list = std::make_unique<std::array<DaySlot, WEEK_DAY_LIST_ENTRIES>>();
  int16_t count = build_week_day_list(week.month[d], week.day[d], week.year[d], list->data());
  draw_week_day_list(0, list->data());
  int16_t cursor = 0;
  for (;;) {
    sched.help_topic = WEEK_VIEW_HELP;
    select_window(week.days[d]);
    draw_edge_scroll_bar(SCROLL_EDGE_RIGHT, cursor, count);
    paint_cursor(cursor, tk.attr_reverse);
    const KeyCode key = get_key();
    select_window(week.days[d]);
    // The highlight is taken off before the key is acted on, so neither scrolling nor leaving the
    // box leaves a stray bar behind.
    paint_cursor(cursor, tk.attr_normal);
    if (leaves_day(key)) {
      const auto edge = static_cast<int16_t>(tk.win_width - 1);
      // Removes the scroll bar, which marks the box that has the keys. The list is then drawn from
      // its first entry again, as it may have been scrolled.
      for (int16_t row = 0; row < tk.win_height; ++row) put_char_attr_in_window(row, edge, tk.attr_normal, ' ');
      count = build_week_day_list(week.month[d], week.day[d], week.year[d], list->data());
      draw_week_day_list(0, list->data());
      return key;
    }
    const int16_t old_cursor = cursor;
    const auto page = static_cast<int16_t>(tk.win_height - 2);
    switch (key) {
      case KEY_ENTER:
        // The cursor is kept within the list, so this fails only for an empty day, where Enter
        // acts as Insert.
        if (cursor < count) {
          if (edit_appointment((*list)[static_cast<std::size_t>(cursor)].appointment) == 1) push_key(KEY_REFRESH);
        } else {
          push_key(KEY_INS);
        }
        break;
      case KEY_DEL:
        // On an empty day the cursor is 0 and points at the end mark, so the count is tested
        // first.
        if (count > 0 && delete_appointment(&(*list)[static_cast<std::size_t>(cursor)]) == 1) push_key(KEY_REFRESH);
        break;
      case KEY_INS:
        if (new_appointment(-1) == 1) push_key(KEY_REFRESH);
        break;
      case KEY_DOWN: ++cursor; break;
      case KEY_UP: --cursor; break;
      case KEY_HOME: cursor = 0; break;
      case KEY_END: cursor = static_cast<int16_t>(count - 1); break;
      case KEY_PGDN:
        // The first press goes to the last entry shown, the next one a page further. A page is one
        // less than the lines on show: with 6 lines and entries 0 to 5 visible, the cursor goes
        // from 5 to 10 and entries 5 to 10 are drawn, if there are that many.
        cursor = cursor == week.last_shown ? static_cast<int16_t>(cursor + page) : week.last_shown;
        break;
      case KEY_PGUP:
        cursor = cursor == week.first_shown ? static_cast<int16_t>(cursor - page) : week.first_shown;
        break;
      default:
        if (is_menu_key(key)) {
          run_menu_command(key);
          // A command that changed the view (Quit, a Window command) ends
          // the day at once so that the week view can close.
          if (sched.view != VIEW_WEEK) return key;
        }
        break;
    }
    // The upper limit comes first: on an empty day it gives -1, which the next line raises to 0.
    if (cursor > count - 1) cursor = static_cast<int16_t>(count - 1);
    if (cursor < 0) cursor = 0;
    select_window(week.days[d]);
    if (cursor != old_cursor || cursor < week.first_shown || cursor > week.last_shown) {
      if (cursor < week.first_shown) {
        // Going up, the cursor's entry becomes the top line; going down, it becomes the bottom
        // one.
        draw_week_day_list(cursor, list->data());
      } else if (cursor > week.last_shown && count > 0) {
        const auto lines = static_cast<int16_t>(tk.win_height - 1);
        draw_week_day_list(std::max<int16_t>(0, static_cast<int16_t>(cursor - lines + 1)), list->data());
      }
    }
  }
}

// The outer loop draws a week, the inner one passes the keys from box to box until the date leaves
// that week or a refresh is asked for. A change of sched.view ends both.
void run_week_view() {
  open_week_view();
  if (week.popup <= 0) {
    sched.view = VIEW_CALENDAR;
    return;
  }
  while (sched.view == VIEW_WEEK) {
    int16_t p = draw_week(sched.current_month, sched.current_day, sched.current_year);
    bool redraw = false;
    while (!redraw) {
      if (sched.view != VIEW_WEEK) break;
      const KeyCode key = run_week_day(p);
      switch (key) {
        case KEY_CTRL_U: sched.view = VIEW_USAGE_GRAPH; break;
        case KEY_ESC:
        case KEY_F3: sched.view = VIEW_CALENDAR; break;
        case KEY_WEEK_BACK:
        // The day may drop below 1 or pass the end of the month here; it is normalised after the
        // switch, before the date is compared.
        case KEY_CTRL_PGUP: sched.current_day = static_cast<int16_t>(sched.current_day - 7); break;
        case KEY_DAY_BACK:
        case KEY_LEFT: --sched.current_day; break;
        case KEY_DAY_ON:
        case KEY_RIGHT: ++sched.current_day; break;
        case KEY_WEEK_ON:
        case KEY_CTRL_PGDN: sched.current_day = static_cast<int16_t>(sched.current_day + 7); break;
        case KEY_CTRL_HOME: get_today(&sched.current_month, &sched.current_day, &sched.current_year); break;
        case KEY_F9: switch_task(&update_key_bar); break;
        case KEY_F4:
        case KEY_F5:
        case KEY_F6:
        case KEY_F7:
        case KEY_F8:
          sched.view = VIEW_CALENDAR;
          // The key is put back so that it can still be acted on after this view has closed.
          push_key(key);
          break;
        default: break;
      }
      normalise_date(&sched.current_month, &sched.current_day, &sched.current_year);
      const long current = date_key(sched.current_month, sched.current_day, sched.current_year);
      // Both ends belong to the week shown. Comparing yyyymmdd numbers also works across a change
      // of month or year, as in 19991231 < 20000101.
      if (current < week.first_date || current > week.last_date ||
          key == KEY_REFRESH) {
        redraw = true;
      } else {
        // The current date's box (also after Ctrl-Home within the week).
        p = position_of_weekday(compute_weekday(sched.current_month, sched.current_day, sched.current_year));
      }
    }
  }
  close_week_view();
}
