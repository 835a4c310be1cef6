// Stand-ins for routines that are not built yet (declared in views.h). They
// do the least that lets the scheduler start, move between its views and
// end: the views show their name and wait for a key, any key moves on to
// the next view, F9 gives control back as F9 does in every view, F10 quits;
// F3 .. F8 and Ctrl-U go to their views and the menu keys open the menu,
// as in every view. The menu's dialogs show their name until a key.
#include "scheduler/views.h"

#include "platform/clock.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

constexpr int16_t MESSAGE_ROW = 12;

// The view F3 .. F8 and Ctrl-U lead to, as in every view; -1 for other keys.
SchedulerView view_of_key(KeyCode key) {
  switch (key) {
    case KEY_F3: return VIEW_CALENDAR;
    case KEY_F4: return VIEW_DAY;
    case KEY_F5: return VIEW_MEMO_PAD;
    case KEY_F6: return VIEW_TODO;
    case KEY_F7: return VIEW_WEEK;
    case KEY_F8: return VIEW_MONTH;
    case KEY_CTRL_U: return VIEW_USAGE_GRAPH;
    default: return -1;
  }
}

// The keys a view leaves to the menu: F2, Ctrl-L and the Alt letters.
bool is_menu_key(KeyCode key) {
  if (key == KEY_F2 || key == KEY_CTRL_L) return true;
  for (KeyCode alt : menu_state.alt_letter_keys)
    if (key == alt) return true;
  return false;
}

// One placeholder view: its name in the middle of the screen, then keys.
void run_placeholder_view(const char* name, SchedulerView next) {
  const SchedulerView self = sched.view;
  select_window(0);
  clear_span(MESSAGE_ROW, 0, 79);
  print_centred(MESSAGE_ROW, 0x0F, "%s", name);
  print_centred(MESSAGE_ROW + 2, 0x07, "%s", "Any key: next view   F9: return   F10: quit");
  for (;;) {
    KeyCode key = get_key();
    if (key == KEY_REFRESH) continue;  // nothing shown that could change
    if (key == KEY_F10) {
      sched.view = VIEW_QUIT;
      return;
    }
    if (key == KEY_F9) {
      switch_task(&update_key_bar);
      continue;
    }
    if (is_menu_key(key)) {
      run_menu_command(key);
      if (sched.view != self) return;
      continue;
    }
    if (const SchedulerView view = view_of_key(key); view >= 0) {
      if (view == self) continue;
      sched.view = view;
      return;
    }
    sched.view = next;
    return;
  }
}

// One placeholder dialog: its name in a box until a key.
void run_placeholder_dialog(const char* name) {
  push_window(static_cast<int16_t>(tk.current_window_id));
  const int16_t handle = open_status_window(-1, -1, COLOUR_CLASS_DIALOG, name, nullptr);
  get_key();
  if (handle > 0) close_window(handle);
  pop_window();
}

}  // namespace

void run_calendar_view() { run_placeholder_view("Calendar", VIEW_DAY); }
void run_memo_pad() { run_placeholder_view("Memo Pad", VIEW_TODO); }

// Until the calendar view draws its big clock: the time text at the
// clock's place on the top line.
void draw_big_clock() { draw_time_text(); }

void print_schedule() { run_placeholder_dialog("Print schedule"); }
void run_printer_setup() { run_placeholder_dialog("Printer setup"); }
