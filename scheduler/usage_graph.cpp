// The time usage graph. Every appointment occurring on a day takes the half
// hours from the one holding its start up to (not including) the one
// holding its stop time, and always at least its first half hour.
#include "scheduler/usage_graph.h"

#include <array>
#include <cstdio>
#include <cstring>

#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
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

// The codes given to the two arrow buttons; the key loop treats them like PgUp and PgDn.
constexpr KeyCode KEY_WEEK_BACK = 130;
constexpr KeyCode KEY_WEEK_ON = 132;
// Days stand on every second row from here, with the dotted guide lines between them, so one day
// is a step of 2 rows throughout.
constexpr int16_t FIRST_DAY_ROW = 5;
constexpr int16_t BAR_COLUMN = 17;
constexpr int16_t LABEL_COLUMN = 4;
constexpr int16_t LABEL_LAST_COLUMN = 14;

// The open windows and the range of days on screen. draw_usage_days sets the range, and
// run_usage_graph checks the current date against it to decide on a redraw.
struct UsageGraphState {
  int16_t popup = 0;
  int16_t back_button = 0, on_button = 0;
  long first_date = 0;
  int16_t first_month = 1, first_day = 1, first_year = 1980;
  long last_date = 0;
};
UsageGraphState usage;

// A date as the number yyyymmdd, which orders as the dates do.
long date_key(int16_t month, int16_t day, int16_t year) { return year * 10000L + month * 100L + day; }

// Reads the height of the current window, so the pop-up must be selected. A height of 21 gives row
// 17, which makes seven days on rows 5 to 17.
int16_t last_day_row() { return static_cast<int16_t>(tk.win_height - 4); }

bool is_menu_key(KeyCode key) {
  return key == KEY_F2 || key == KEY_F10 || key == KEY_ALT_F || key == KEY_ALT_O || key == KEY_ALT_Q ||
         key == KEY_ALT_W;
}

// Rows outside the day area are ignored, because the key loop may move its row past either end.
void paint_label(int16_t row, uint8_t attr) {
  if (row >= FIRST_DAY_ROW && row <= last_day_row())
    paint_rect_in_window(row, LABEL_COLUMN, row, LABEL_LAST_COLUMN, attr);
}

}  // namespace

// Counts the appointments in each half hour, then turns the counts into characters. The buffer
// must hold USAGE_BAR_CELLS characters and a null.
char* build_usage_bar(int16_t month, int16_t day, int16_t year, char* buffer) {
  std::array<int16_t, USAGE_BAR_BYTES> counters{};
  for (int16_t i = 0; i < sched.appointment_count; ++i) {
    const Appointment& a = sched.appointments[i];
    const int16_t minutes = get_occurrence_minutes(month, day, year, &a);
    // A negative result means the appointment does not occur on this day.
    if (minutes < 0) continue;
    const LocalTime stop = local_time_of(a.stop);
    // From 9:15 to 10:45 first is 555 / 30 = 18 and end is 645 / 30 = 21, so cells 18, 19 and 20
    // are taken.
    const int first = minutes / 30;
    const int end = (stop.hour * 60 + stop.minute) / 30;
    // The last cell is never counted and always shows as free.
    if (first >= USAGE_BAR_CELLS - 1) continue;  // no such half hour
    // Counted outside the loop, so that 9:00 to 9:10, where first and end are both 18, still takes
    // a cell. The same holds when the stop time of day is before the start.
    ++counters[static_cast<std::size_t>(first)];
    for (int c = first + 1; c < end && c < USAGE_BAR_CELLS - 1; ++c) ++counters[static_cast<std::size_t>(c)];
  }
  for (int c = 0; c < USAGE_BAR_CELLS; ++c) {
    const int16_t n = counters[static_cast<std::size_t>(c)];
    // Two or more appointments in the same half hour make a conflict.
    buffer[c] = n == 0 ? USAGE_FREE : n == 1 ? USAGE_TAKEN : USAGE_CONFLICT;
  }
  buffer[USAGE_BAR_CELLS] = '\0';
  return buffer;
}

void open_usage_graph() {
  // Switched off before the window is opened; close_usage_graph switches it on again even if the
  // opening failed.
  set_clock_enabled(0);
  const int16_t top = 2, left = 5;
  const auto bottom = static_cast<int16_t>(tk.last_row - 2);
  const auto right = static_cast<int16_t>(tk.last_col - 5);
  usage.popup = open_window(top, left, bottom, right, USAGE_GRAPH_TITLE,
                            static_cast<int16_t>(DEFAULT_CLASS_WINDOW_FLAGS | WF_SHADOW), COLOUR_CLASS_DIALOG);
  if (usage.popup <= 0) return;
  const uint8_t normal = tk.attr_normal, bright = tk.attr_bright;
  usage.back_button = open_button(top + 1, left + 3, COLOUR_CLASS_SCREEN, normal, " \x11 ", KEY_WEEK_BACK);
  usage.on_button =
      open_button(top + 1, static_cast<int16_t>(right - 9), COLOUR_CLASS_SCREEN, normal, " \x10 ", KEY_WEEK_ON);
  // The buttons are windows of their own, so the pop-up is selected again before anything is
  // printed into it.
  select_window(usage.popup);

  // Tens digits stand above the units. An hour is two columns wide, one for each half hour, so
  // 9:30 is cell 19 in column 36.
  print_at(3, BAR_COLUMN, normal, "%s", "                    1 1 1                   1 1 1");
  print_at(4, BAR_COLUMN, normal, "%s", "0 1 2 3 4 5 6 7 8 9 0 1 2 1 2 3 4 5 6 7 8 9 0 1 2");
  char guide[USAGE_BAR_BYTES];
  // Even cells are full hours and odd ones half hours, so the guide lines up with the headings and
  // the bars.
  for (int c = 0; c < USAGE_BAR_CELLS; ++c) guide[c] = c % 2 == 0 ? '\x07' : '.';
  guide[USAGE_BAR_CELLS] = '\0';
  for (int16_t row = FIRST_DAY_ROW + 1; row <= tk.win_height - 5; row += 2) print_at(row, BAR_COLUMN, normal, "%s", guide);

  const auto legend = static_cast<int16_t>(tk.win_height - 2);
  print_at(legend, BAR_COLUMN, normal, "\x01 Appointment  ! Conflicting appointments  %c Free", USAGE_FREE);
  // Paints the three signs over the printed legend in the bright colour of the bars. The columns
  // follow from the text: it starts at 17, the second sign is 15 characters on at 32 and the third
  // 28 further at 60. A change of wording must change them too.
  put_char_attr_in_window(legend, 17, bright, static_cast<uint8_t>(USAGE_TAKEN));
  put_char_attr_in_window(legend, 32, bright, static_cast<uint8_t>(USAGE_CONFLICT));
  put_char_attr_in_window(legend, 60, bright, static_cast<uint8_t>(USAGE_FREE));

  // Lets clicks on the day rows arrive in the key loop as KEY_MOUSE.
  add_zone(FIRST_DAY_ROW, 1, last_day_row(), static_cast<int16_t>(tk.win_width - 1), KEY_MOUSE, nullptr);
}

void close_usage_graph() {
  if (usage.popup > 0) {
    // The buttons are closed before the pop-up they stand on. Clearing each handle keeps a second
    // call from closing a window again.
    for (int16_t* button : {&usage.on_button, &usage.back_button}) {
      if (*button > 0) {
        remove_window_zones(*button);
        close_window(*button);
      }
      *button = 0;
    }
    select_window(usage.popup);
    remove_window_zones(usage.popup);
    close_window(usage.popup);
    usage.popup = 0;
  }
  set_clock_enabled(1);
}

// Fills the pop-up, which must be the current window, with as many days as fit, starting at the
// given date, and records the range for the key loop.
void draw_usage_days(int16_t month, int16_t day, int16_t year) {
  normalise_date(&month, &day, &year);
  const int16_t first_month = month, first_day = day, first_year = year;
  usage.first_month = month;
  usage.first_day = day;
  usage.first_year = year;
  usage.first_date = date_key(month, day, year);
  int16_t last_month = month, last_day = day, last_year = year;
  char bar[USAGE_BAR_BYTES];
  for (int16_t row = FIRST_DAY_ROW; row <= last_day_row(); row += 2) {
    // The day is simply counted up at the end of each pass, so 31 January becomes 32 January and
    // is turned into 1 February here.
    normalise_date(&month, &day, &year);
    const int16_t weekday = compute_weekday(month, day, year);
    print_at(row, LABEL_COLUMN, tk.attr_normal, "%.3s %s %2d", weekday_names[static_cast<std::size_t>(weekday)],
             month_short_names[static_cast<std::size_t>(month)], day);
    print_at(row, BAR_COLUMN, tk.attr_bright, "%s", build_usage_bar(month, day, year, bar));
    // Remembers the day just drawn, because after the loop the date is already one day further.
    last_month = month;
    last_day = day;
    last_year = year;
    ++day;
  }
  usage.last_date = date_key(last_month, last_day, last_year);

  // The range line, kept inside the frame.
  int16_t last_column = 15 + 59;
  // With a window width of 70 the range line ends at column 68 instead of 74.
  if (last_column > tk.win_width - 2) last_column = static_cast<int16_t>(tk.win_width - 2);
  clear_window_span(2, 15, last_column);
  char first_text[24];
  std::snprintf(first_text, sizeof first_text, "%2d %s %4d", first_day,
                month_names[static_cast<std::size_t>(first_month)], first_year);
  print_centred(2, tk.attr_normal, "%s to %2d %s %4d", first_text, last_day,
                month_names[static_cast<std::size_t>(last_month)], last_year);
}

// The outer loop draws the days from the current date on. The inner loop moves the bar among them
// and ends when the date leaves the range, a refresh is asked for or the view changes.
void run_usage_graph() {
  open_usage_graph();
  while (sched.view == VIEW_USAGE_GRAPH) {
    select_window(usage.popup);
    draw_usage_days(sched.current_month, sched.current_day, sched.current_year);
    normalise_date(&sched.current_month, &sched.current_day, &sched.current_year);
    // The drawing started at the current date, so the bar belongs on the first row.
    int16_t row = FIRST_DAY_ROW;
    bool redraw = false;
    while (sched.view == VIEW_USAGE_GRAPH && !redraw) {
      sched.help_topic = USAGE_GRAPH_HELP;
      select_window(usage.popup);
      paint_label(row, tk.attr_reverse);
      const KeyCode key = get_key();
      select_window(usage.popup);
      paint_label(row, tk.attr_normal);
      switch (key) {
        case KEY_ENTER:
        case KEY_ESC:
        case KEY_F3: sched.view = VIEW_CALENDAR; break;
        case KEY_WEEK_BACK:
        // Seven days are 14 rows. When that leaves the shown range, the check below has the days
        // redrawn and the row starts afresh.
        case KEY_PGUP: sched.current_day = static_cast<int16_t>(sched.current_day - 7); row -= 14; break;
        case KEY_WEEK_ON:
        case KEY_PGDN: sched.current_day = static_cast<int16_t>(sched.current_day + 7); row += 14; break;
        case KEY_CTRL_HOME: {
          get_today(&sched.current_month, &sched.current_day, &sched.current_year);
          // Today's row when it is among the days shown (else the days are
          // redrawn from it below).
          const int64_t days = (static_cast<int64_t>(make_local_seconds(sched.current_year, sched.current_month,
                                                                        sched.current_day, 0, 0, 0)) -
                                static_cast<int64_t>(make_local_seconds(usage.first_year, usage.first_month,
                                                                        usage.first_day, 0, 0, 0))) /
                               SECONDS_PER_DAY;
          // Three days after the first one shown is row 5 + 2 * 3 = 11.
          if (days >= 0 && days <= (last_day_row() - FIRST_DAY_ROW) / 2) row = static_cast<int16_t>(FIRST_DAY_ROW + 2 * days);
          break;
        }
        case KEY_DOWN:
        case KEY_RIGHT: ++sched.current_day; row += 2; break;
        case KEY_UP:
        case KEY_LEFT: --sched.current_day; row -= 2; break;
        case KEY_MOUSE: {
          const int16_t y = get_mouse_row_in_window();
          // Only rows that hold a day count; a click on a guide line between them does nothing.
          if (y >= FIRST_DAY_ROW && y <= last_day_row() && (y - FIRST_DAY_ROW) % 2 == 0) {
            // Uses the old row, so it must come before row is set: from row 5 to row 11 is three
            // days on.
            sched.current_day = static_cast<int16_t>(sched.current_day + (y - row) / 2);
            row = y;
          }
          break;
        }
        case KEY_F9: switch_task(&update_key_bar); break;
        case KEY_F4:
        case KEY_F5:
        case KEY_F6:
        case KEY_F7:
          sched.view = VIEW_CALENDAR;
          // Put back into the queue so that it is read again after this view has ended.
          push_key(key);
          break;
        case KEY_REFRESH: redraw = true; break;
        default:
          if (is_menu_key(key)) run_menu_command(key);
          break;
      }
      // The keys above may leave a day such as 0 or 32, which has to become a real date before it
      // is compared.
      normalise_date(&sched.current_month, &sched.current_day, &sched.current_year);
      const long current = date_key(sched.current_month, sched.current_day, sched.current_year);
      // The redraw starts at the current date, so Up on the first row puts the previous day at the
      // top.
      if (current < usage.first_date || current > usage.last_date) redraw = true;
    }
  }
  close_usage_graph();
}
