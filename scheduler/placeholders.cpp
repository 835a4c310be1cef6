// Stand-ins for routines that are not built yet (see placeholders.h). They
// do the least that lets the scheduler start, move between its views and
// end: the views show their name and wait for a key, any key moves on to
// the next view, F9 gives control back as F9 does in every view, F10 quits.
#include "scheduler/placeholders.h"

#include "platform/clock.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

constexpr int16_t MESSAGE_ROW = 12;

// One placeholder view: its name in the middle of the screen, then keys.
void run_placeholder_view(const char* name, SchedulerView next) {
  select_window(0);
  clear_span(MESSAGE_ROW, 0, 79);
  print_centred(MESSAGE_ROW, 0x0F, "%s", name);
  print_centred(MESSAGE_ROW + 2, 0x07, "%s", "Any key: next view   F9: return   F10: quit");
  for (;;) {
    KeyCode key = get_key();
    if (key == KEY_F10) {
      sched.view = VIEW_QUIT;
      return;
    }
    if (key == KEY_F9) {
      switch_task(&update_key_bar);
      continue;
    }
    sched.view = next;
    return;
  }
}

}  // namespace

void build_main_screen() {
  // The screen set up again, now with the configuration's colours.
  set_text_mode(0);
  select_window(0);
  set_colours(0, 0x07, 0, 0, 0);
  clear_window();
  hide_cursor();
  // The two line windows in their colour classes, and the clock: no date,
  // the time on row 0 at column 71 in the screen's normal colour.
  select_window(line_windows.top_line);
  select_window(line_windows.bottom_line);
  select_window(0);
  install_idle_hook(-1, 0, 0, 71, tk.attr_normal, tk.attr_normal);
}

void draw_main_menu_bar() { print_centred(0, 0x70, "%s", " Chronel "); }
void prepare_view() {}
void update_key_bar() {}

void run_calendar_view() { run_placeholder_view("Calendar", VIEW_DAY); }
void run_day_view() { run_placeholder_view("Appointment Book", VIEW_MEMO_PAD); }
void run_memo_pad() { run_placeholder_view("Memo Pad", VIEW_TODO); }
void run_todo_view() { run_placeholder_view("To-Do List", VIEW_WEEK); }
void run_week_view() { run_placeholder_view("Week At A Glance", VIEW_MONTH); }
void run_month_view() { run_placeholder_view("Month At A Glance", VIEW_USAGE_GRAPH); }
void run_usage_graph() { run_placeholder_view("Time Usage Graph", VIEW_CALENDAR); }
