#include "scheduler/scheduler_main.h"

#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/memory.h"
#include "runtime/applet_exit.h"
#include "runtime/common_boxes.h"
#include "runtime/critical_error.h"
#include "runtime/help_launcher.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "runtime/task_switcher_client.h"
#include "scheduler/alarms.h"
#include "scheduler/appointment_file.h"
#include "scheduler/dates.h"
#include "scheduler/day_view.h"
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "scheduler/views.h"
#include "toolkit/form.h"
#include "toolkit/keyboard.h"
#include "toolkit/memo_field.h"
#include "toolkit/memo_pad_editor.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

const KernelCheck SCHEDULER_KERNEL_CHECK{
    "Must be run from within PVX kernel!", EXIT_FATAL, "Wrong version of Pivora Professional!",
    true, &exit_program};

namespace {

constexpr const char* CHOICE_PROMPT = "Use \x1b \x1a or press F7 for pop-up list selection";

// The configuration reader's error box takes a plain text.
void show_config_error_box(const char* message) { show_error_box("%s", message); }

void set_toolkit_options() {
  tk.popup_close_zone = 0;
  tk.pick.key_help = 0;
  tk.shadow_on_mono = 1;
  tk.popup_shadow = 1;
  tk.shadow_char = 178;
  tk.shadow_attr = 0x70;
  form_options.form_flags = FORM_SCROLL_BAR | FORM_MEMO_FRAME | FORM_MEMO_REVERSE;
  form_options.yes_no_chars = "yYnN";
  form_options.list_key = KEY_F7;
  form_options.list_prompt = CHOICE_PROMPT;
}

// The task-switcher client becomes the INT 2Fh handler, chained to the
// vector found here; a query suspend saves the appointment file, which
// the kernel lists beside the task.
void hook_task_switcher() {
  install_task_switcher_hook(&sched.old_task_switch_vector);
  sched.task_switch_hooked = true;
  switcher_client.save_data = &save_appointment_file;
  switcher_client.held_file = [] { return static_cast<const char*>(sched.file_path); };
}

// Callers need no null check, since a failed allocation ends the program here. The memory comes
// zero-filled from far_calloc.
template <typename T>
T* allocate_table(std::size_t count) {
  void* block = far_calloc(count, sizeof(T));
  if (block == nullptr) exit_program(SCHEDULER_NO_MEMORY_MESSAGE, EXIT_FATAL);
  return static_cast<T*>(block);
}

// Runs the views from sched.view on until Quit; returns the view Quit was
// chosen in.
SchedulerView run_views_until_quit() {
  SchedulerView left_from = sched.view;
  while (sched.view != VIEW_QUIT) {
    left_from = sched.view;
    prepare_view();
    switch (sched.view) {
      case VIEW_CALENDAR: run_calendar_view(); break;
      case VIEW_DAY: run_day_view(); break;
      case VIEW_MEMO_PAD: run_memo_pad(); break;
      case VIEW_TODO: run_todo_view(); break;
      case VIEW_WEEK: run_week_view(); break;
      case VIEW_MONTH: run_month_view(); break;
      case VIEW_USAGE_GRAPH: run_usage_graph(); break;
      case VIEW_REBUILD:
        build_main_screen();
        draw_main_menu_bar();
        sched.view = VIEW_CALENDAR;
        break;
      default: sched.view = VIEW_CALENDAR; break;
    }
  }
  return left_from;
}

}  // namespace

void start_up() {
  init_screen();
  set_text_mode(0);
  install_memo_field();
  init_memo_editor();
  set_toolkit_options();
  hook_task_switcher();
  install_critical_error_handler();
  trap_break(&sched.break_flag);

  // Both hooks are set before read_kernel_config runs, so that it can already report through them.
  kernel_config_hooks.exit_program = &exit_program;
  kernel_config_hooks.show_error_box = &show_config_error_box;
  check_kernel(SCHEDULER_KERNEL_CHECK);
  find_return_task();
  if (!read_kernel_config(nullptr)) exit_program(SCHEDULER_CONFIG_MESSAGE, EXIT_FATAL);

  sched.help_file = "chronel.hlp";
  help_launcher.help_file = &sched.help_file;
  // The launcher gets the addresses of these pointers, so a later assignment to sched.help_topic,
  // as in the settings dialog, takes effect without registering again.
  help_launcher.help_topic = &sched.help_topic;
  set_hotkey(KEY_F1, &launch_help);
  make_home_path(sched.printer_db_path, "PRINTERS.DB");
  sched.print_width = 80;
  hide_cursor();

  sched.appointments = allocate_table<Appointment>(MAX_APPOINTMENTS);
  sched.todo_items = allocate_table<TodoItem>(MAX_TODO_ITEMS);
  sched.memo_index = allocate_table<MemoIndexEntry>(MAX_MEMOS);
  sched.memo_text = allocate_table<char>(MEMO_TEXT_SIZE);

  // Runs after the screen set-up because a damaged settings file opens an error box.
  load_scheduler_config();
  settings_hooks.redraw_day_list = &redraw_current_day_list;
  clear_alarm_table();
  set_up_swap_spawn();
}

void scheduler_main(int, char**) {
  start_up();
  get_today(&sched.current_month, &sched.current_day, &sched.current_year);
  build_main_screen();
  draw_main_menu_bar();
  // A last file anywhere but this user's own files in the home directory
  // is not opened: the selector comes, as on a first start.
  const char* last = last_appointment_file_path();
  if (!is_own_appointment_file_path(last)) last = nullptr;
  if (!open_appointment_file(last)) exit_program(nullptr, EXIT_OK);

  SchedulerView view = VIEW_CALENDAR;
  for (;;) {
    sched.view = view;
    view = run_views_until_quit();
    save_appointment_file();
    // A save that failed was told; its changes are not given up: the
    // program stays in the view Quit was chosen in, and Quit asks again.
    if (sched.dirty == 0 || sched.file_read_only) break;
  }
  exit_program(nullptr, EXIT_OK);
}

void exit_program(const char* message, int16_t code) {
  clear_alarm_table();
  end_applet({&sched.task_switch_hooked, sched.old_task_switch_vector, true}, message, code);
}
