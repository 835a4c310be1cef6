// The scheduler's menu tree and its command dispatcher.
#include "scheduler/main_menu.h"

#include <array>

#include "runtime/common_boxes.h"
#include "runtime/hint_lines.h"
#include "runtime/idle_hook.h"
#include "runtime/screen_setup.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "scheduler/views.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Turns a key into a command id and the id into an action. run_menu_command gets the id from the
// opened menu or from a hot key, and carry_out either calls the function for it or queues the hot
// key for the current view's loop. The tables here feed both directions of that lookup. Which bar
// items are enabled is derived from sched.view and stored in main_menu_bar itself, so it must be
// refreshed when the view changes.
MenuItem file_menu[] = {
    {"Load/new", CMD_FILE_LOAD, 0, nullptr},
    {"Delete", CMD_FILE_DELETE, 0, nullptr},
    {"Print", CMD_FILE_PRINT, 0, nullptr},
    {"Save", CMD_FILE_SAVE, 0, nullptr},
    {nullptr, 0, 0, nullptr},
};

// The third field is the working hot key, used to find the command from a key and the key from a
// command; the key named in the caption is only text, so the two must be changed together. A
// command left to the views needs a nonzero key here, or choosing it does nothing.
MenuItem appointment_menu[] = {
    {"New          Ins", CMD_APPOINTMENT_NEW, KEY_INS, nullptr},
    {"Edit         \x11\xc4\xd9", CMD_APPOINTMENT_EDIT, KEY_ENTER, nullptr},
    {"Delete       Del", CMD_APPOINTMENT_DELETE, KEY_DEL, nullptr},
    {"List all  Ctrl-L", CMD_APPOINTMENT_LIST, KEY_CTRL_L, nullptr},
    {nullptr, 0, 0, nullptr},
};

MenuItem calendar_menu[] = {
    {"goto Day                  G", CMD_CALENDAR_GOTO_DAY, 'G', nullptr},
    {"goto Month           Ctrl-G", CMD_CALENDAR_GOTO_MONTH, KEY_CTRL_G, nullptr},
    {"goto Current date Ctrl-Home", CMD_CALENDAR_TODAY, KEY_CTRL_HOME, nullptr},
    {nullptr, 0, 0, nullptr},
};

MenuItem todo_menu[] = {
    {"New                       Ins", CMD_TODO_NEW, KEY_INS, nullptr},
    {"Edit                      \x11\xc4\xd9", CMD_TODO_EDIT, KEY_ENTER, nullptr},
    {"Delete                   Del", CMD_TODO_DELETE, KEY_DEL, nullptr},
    {"set item to dOne           +", CMD_TODO_DONE, '+', nullptr},
    {"set item to Pending        -", CMD_TODO_PENDING, '-', nullptr},
    {"List all              Ctrl-L", CMD_TODO_LIST, KEY_CTRL_L, nullptr},
    {nullptr, 0, 0, nullptr},
};

MenuItem options_menu[] = {
    {"Appointment settings", CMD_OPTIONS_SETTINGS, 0, nullptr},
    {"43/50 line mode", CMD_OPTIONS_LINE_MODE, 0, nullptr},
    {"Printer setup...", CMD_OPTIONS_PRINTER, 0, nullptr},
    {"", 0, 0, nullptr},
    {"Delete old entries", CMD_OPTIONS_DELETE_OLD, 0, nullptr},
    {nullptr, 0, 0, nullptr},
};

// is_view_command accepts these ids as one range from the first to the last, so a new window
// command must fall inside it or the range must be widened.
MenuItem window_menu[] = {
    {"Calendar         F3", CMD_WINDOW_CALENDAR, KEY_F3, nullptr},
    {"Appointments     F4", CMD_WINDOW_APPOINTMENTS, KEY_F4, nullptr},
    {"memo Pad         F5", CMD_WINDOW_MEMO_PAD, KEY_F5, nullptr},
    {"To-Do list       F6", CMD_WINDOW_TODO, KEY_F6, nullptr},
    {"Weekly view      F7", CMD_WINDOW_WEEK, KEY_F7, nullptr},
    {"Monthly view     F8", CMD_WINDOW_MONTH, KEY_F8, nullptr},
    {"Usage graph  Ctrl-U", CMD_WINDOW_USAGE_GRAPH, KEY_CTRL_U, nullptr},
    {nullptr, 0, 0, nullptr},
};

// Help topics while a bar item is highlighted, by its id / 1000.
constexpr std::array<const char*, MAIN_MENU_BAR_ITEMS> BAR_HELP_TOPICS = {
    "File Menu", "Appointment Menu", "Calendar Menu", "To-Do List Menu", "Options Menu", "Window Menu", "Quit!",
};

const KeyCode MENU_EXIT_KEYS[] = {KEY_ESC, 0};

struct MenuColours {
  uint8_t normal = 0, reverse = 0, bright = 0;
};

MenuColours menu_colours() {
  MenuColours c;
  get_colours(COLOUR_SET_MENU, &c.normal, &c.reverse, &c.bright, nullptr);
  return c;
}

void set_bar_help_topic(const MenuBarItem*, int16_t id) {
  // Id 2000 gives index 1, the appointment topic. A disabled item has a negative id, so -2000
  // gives -3 and the topic stays as it was.
  const int index = id / 1000 - 1;
  if (index >= 0 && index < MAIN_MENU_BAR_ITEMS) sched.help_topic = BAR_HELP_TOPICS[static_cast<std::size_t>(index)];
}

int16_t allow_every_choice(MenuItem*, int16_t) { return 1; }

// Disabled items carry negated ids, so the sign is removed before an id is compared with the CMD
// constants.
int16_t magnitude(int16_t id) { return id < 0 ? static_cast<int16_t>(-id) : id; }

// Runs the menu from the bar item start (1-based) over the current view,
// which gets its window, zones and clock back afterwards. The chosen
// command, or 0.
int16_t open_main_menu(int16_t start) {
  const auto previous = static_cast<int16_t>(tk.current_window_id);
  push_window(previous);
  push_zones();
  update_menu_enables(0);
  const int16_t clock = set_clock_enabled(0);
  const int16_t hint = show_menu_bar_hint();
  // The hooks are shared by whatever menu runs, so they are set just for this run and cleared
  // again below.
  menu_state.bar_highlight_hook = set_bar_help_topic;
  menu_state.pulldown_choose_hook = allow_every_choice;

  select_window(line_windows.top_line);
  const MenuColours c = menu_colours();
  draw_menu_bar(main_menu_bar, c.normal, c.bright);
  const int16_t command = run_menu_bar(main_menu_bar, start, MENU_EXIT_KEYS, c.normal, c.reverse, c.bright);

  menu_state.bar_highlight_hook = nullptr;
  menu_state.pulldown_choose_hook = nullptr;
  if (hint > 0) close_window(hint);
  set_clock_enabled(clock);
  pop_window();
  pop_zones();
  // Zero and negative results both become 0, which carry_out ignores.
  return command > 0 ? command : 0;
}

// The commands that the views carry out themselves: their hot key goes
// into the KeyQueue for the view's own key loop.
bool is_view_command(int16_t command) {
  switch (command) {
    case CMD_APPOINTMENT_NEW:
    case CMD_APPOINTMENT_EDIT:
    case CMD_APPOINTMENT_DELETE:
    case CMD_CALENDAR_GOTO_DAY:
    case CMD_CALENDAR_GOTO_MONTH:
    case CMD_CALENDAR_TODAY:
    case CMD_TODO_NEW:
    case CMD_TODO_EDIT:
    case CMD_TODO_DELETE:
    case CMD_TODO_DONE:
    case CMD_TODO_PENDING:
      return true;
    default:
      return command >= CMD_WINDOW_CALENDAR && command <= CMD_WINDOW_USAGE_GRAPH;
  }
}

void carry_out(int16_t command) {
  if (is_view_command(command)) {
    // The command runs only once the view's loop reads the key: choosing the weekly view queues
    // F7. The view must handle such a key itself, because passing it back to run_menu_command
    // would find the same command and queue the key again.
    const KeyCode key = find_key_by_command(main_menu_bar, command);
    if (key != 0) push_key(key);
    return;
  }
  switch (command) {
    case CMD_FILE_LOAD: open_appointment_file(nullptr); break;
    case CMD_FILE_DELETE: delete_appointment_file(); break;
    case CMD_FILE_PRINT: print_schedule(); break;
    case CMD_FILE_SAVE: save_appointment_file(); break;
    case CMD_APPOINTMENT_LIST: run_appointment_list(); break;
    case CMD_TODO_LIST: run_todo_list(); break;
    case CMD_OPTIONS_SETTINGS: run_settings_dialog(); break;
    case CMD_OPTIONS_LINE_MODE:
      // Any value other than 1 switches to 1. The screen is not changed here: the setting is
      // saved, and the new view value requests the rebuild, in which build_main_screen applies the
      // line mode.
      sched_config.line_mode = sched_config.line_mode == 1 ? 0 : 1;
      save_scheduler_config();
      sched.view = VIEW_REBUILD;
      break;
    case CMD_OPTIONS_PRINTER: run_printer_setup(); break;
    case CMD_OPTIONS_DELETE_OLD: delete_old_entries(); break;
    case CMD_QUIT: confirm_quit(); break;
    default: break;  // 0: cancelled, or not a command
  }
}

}  // namespace

// Not constant, because enabling and disabling changes the ids in place. The id divided by 1000
// also selects the help topic, so a new item needs an entry at the matching place in
// BAR_HELP_TOPICS.
MenuBarItem main_menu_bar[MAIN_MENU_BAR_ITEMS + 1] = {
    {"File", file_menu, CMD_FILE, KEY_ALT_F},
    {"Appointment", appointment_menu, CMD_APPOINTMENT, KEY_ALT_A},
    {"Calendar", calendar_menu, CMD_CALENDAR, KEY_ALT_C},
    {"To-Do list", todo_menu, CMD_TODO, KEY_ALT_T},
    {"Options", options_menu, CMD_OPTIONS, KEY_ALT_O},
    {"Window", window_menu, CMD_WINDOW, KEY_ALT_W},
    {"Quit!", nullptr, CMD_QUIT, KEY_ALT_Q},
    {nullptr, nullptr, 0, 0},
};

void draw_main_menu_bar() {
  if (line_windows.top_line <= 0) return;
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(line_windows.top_line);
  // Zones left from the previous drawing go first, so that repeated redraws do not pile them up.
  remove_window_zones(line_windows.top_line);
  clear_window();
  const MenuColours c = menu_colours();
  draw_menu_bar(main_menu_bar, c.normal, c.bright);
  pop_window();
}

// With a nonzero flag no item passes the test, so the whole bar is disabled and the check mark is
// left alone. With 0, the day view, for example, gets the appointment and calendar menus but not
// the to-do menu.
void update_menu_enables(int16_t flag) {
  const SchedulerView view = sched.view;
  for (int i = 0; i < MAIN_MENU_BAR_ITEMS; ++i) {
    const int16_t id = magnitude(main_menu_bar[i].id);
    bool on = false;
    if (flag == 0) {
      switch (id) {
        case CMD_APPOINTMENT: on = view == VIEW_DAY || view == VIEW_WEEK; break;
        case CMD_CALENDAR: on = view >= VIEW_CALENDAR && view <= VIEW_TODO; break;
        case CMD_TODO: on = view == VIEW_TODO; break;
        default: on = true; break;  // File, Options, Window, Quit!
      }
    }
    enable_menu_item(main_menu_bar, id, on ? 1 : 0);
  }
  if (flag == 0) check_menu_item(main_menu_bar, CMD_OPTIONS_LINE_MODE, sched_config.line_mode == 1 ? 1 : 0);
}

void run_menu_command(KeyCode key) {
  int16_t command = 0;
  // Tested before the bar lookup, so quitting works from these keys whatever items are enabled.
  if (key == KEY_F10 || key == KEY_ALT_Q) {
    command = CMD_QUIT;
  } else {
    const int16_t start = key == KEY_F2 ? 1 : find_bar_item_by_alt_key(main_menu_bar, key);
    // When the key opens no menu, start is not positive and the key is looked up as a hot key
    // instead; an unknown key ends as command 0.
    command = start > 0 ? open_main_menu(start) : find_command_by_key(main_menu_bar, key);
  }
  // The bar is disabled and redrawn before the command starts, so the screen shows the menu as
  // unavailable while a dialog is open.
  update_menu_enables(1);
  draw_main_menu_bar();
  carry_out(command);
  // Computed after the command, so the items match the view it may have set.
  update_menu_enables(0);
  draw_main_menu_bar();
}

void confirm_quit() {
  // Only sched.view is changed; the running view has to return to its caller before the program
  // can end.
  if (ask_yes_no(-1, -1, QUIT_TITLE, QUIT_QUESTION, 1) == 'Y') sched.view = VIEW_QUIT;
}
