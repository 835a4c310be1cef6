/*
 * Takes the calculator from program entry to exit. calculator_main sets up the screen, hooks and
 * kernel settings once, then start_calculator either restores the saved state or asks through the
 * start menu. From there calc.calculator_type decides which key loop runs, and it is read again
 * each time a loop returns. A calculation error unwinds out of the running loop into
 * run_calculation, and the loop is entered again with calc kept apart from X. Quitting and leaving
 * the start menu without a choice both end in exit_calculator.
 */
#include "calculator/calculator_main.h"

#include "calculator/calc_errors.h"
#include "calculator/calc_menus.h"
#include "calculator/calc_screens.h"
#include "calculator/calc_state.h"
#include "calculator/calculator_versions.h"
#include "calculator/entry_line.h"
#include "calculator/key_loops.h"
#include "calculator/return_x.h"
#include "calculator/state_file.h"
#include "platform/dos.h"
#include "platform/dos_files.h"
#include "platform/interrupts.h"
#include "runtime/applet_exit.h"
#include "runtime/common_boxes.h"
#include "runtime/help_launcher.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/screen_setup.h"
#include "runtime/task_switcher_client.h"
#include "toolkit/form.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

const KernelCheck CALCULATOR_KERNEL_CHECK{"Must be run from within PVX Pro kernel!", CALC_EXIT_OK,
                                          "Wrong version of Pivora Professional!", false, &exit_calculator};

namespace {

void set_toolkit_options() {
  tk.popup_close_zone = 0;
  tk.pick.key_help = 0;
  tk.shadow_on_mono = 1;
  tk.popup_shadow = 1;
  tk.shadow_char = 177;
  tk.shadow_attr = 0x70;
  form_options.form_flags = FORM_SCROLL_BAR | FORM_MEMO_FRAME | FORM_MEMO_REVERSE;
  form_options.yes_no_chars = "yYnN";
}

// Fits the suspend handler, which takes an argument, to the parameterless save_data pointer.
void save_state_on_suspend() { handle_query_suspend_calculator(1); }

void hook_task_switcher() {
  install_task_switcher_hook(&calc.old_task_switch_vector);
  // Set after the install, because exit_calculator hands this flag and the old vector to
  // end_applet; an exit before this point reports no hook to undo.
  calc.task_switch_hooked = true;
  switcher_client.save_data = &save_state_on_suspend;
}

// A finished task switch may have brought or taken away the calling task.
void refresh_after_suspend_calculator() {
  find_return_task();
  update_top_line();
  show_f9_label();
}

void draw_time_calculator() {
  char text[TIME_TEXT_SIZE];
  // Going through format_now_calculator means that each redraw of the clock also zeroes
  // calc.pending_error.
  format_now_calculator(text);
  put_string(idle.clock.time_row, idle.clock.time_col, idle.clock.time_attr, text);
}

// The calculator's idle hook: no alarm step, the redraw above when a task
// switch brought or took away the calling task, and the clock through the
// calculator's time text.
const IdleActions CALCULATOR_IDLE_ACTIONS{.handle_alarm = no_alarm_action,
                                          .refresh_after_suspend = refresh_return_task,
                                          .draw_time = draw_time_calculator,
                                          .redraw_after_switch = refresh_after_suspend_calculator};

void show_start_menu_line() {
  calc.start_window = create_coloured_window(tk.last_row, 0, tk.last_row, tk.last_col, WF_CLEAR_ON_SHOW,
                                             COLOUR_CLASS_BOTTOM_LINE);
  // Without a window the menu still works, just without its hint; close_start_menu_line tests the
  // handle in the same way.
  if (calc.start_window <= 0) return;
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(calc.start_window);
  print_centred(0, tk.attr_bright, "%s", "Select desired calculator or Press ESC to return to DOS");
  pop_window();
}

void close_start_menu_line() {
  if (calc.start_window > 0) delete_window(calc.start_window);
  // Zeroed so that a second call cannot delete a window that has since been given the same handle.
  calc.start_window = 0;
}

}  // namespace

void reset_calculator() {
  // This also wipes the saved interrupt vector and the Num Lock state, so it belongs before
  // start_up_calculator, not after it.
  reset_calc_state();
  reset_calc_menu_bar();
}

char* format_today_calculator(char* out) {
  format_today(out);
  calc.pending_error = 0;
  return out;
}

char* format_now_calculator(char* out) {
  format_now(out);
  calc.pending_error = 0;
  return out;
}

void check_kernel_calculator() {
  check_kernel(CALCULATOR_KERNEL_CHECK);
  calc.pending_error = 0;
}

void open_line_windows_calculator() {
  int16_t top = create_coloured_window(0, 0, 0, tk.last_col, WF_CLEAR_ON_SHOW, COLOUR_CLASS_TOP_LINE);
  int16_t bottom =
      create_coloured_window(tk.last_row, 0, tk.last_row, tk.last_col, WF_CLEAR_ON_SHOW, COLOUR_CLASS_BOTTOM_LINE);
  // A failed creation is stored as 0, whatever value of zero or below came back.
  line_windows.top_line = top > 0 ? top : 0;
  line_windows.bottom_line = bottom > 0 ? bottom : 0;
}

void start_up_calculator() {
  init_screen();
  set_toolkit_options();
  hook_task_switcher();
  // Read before Num Lock is switched on; afterwards exit_calculator could not tell the user's own
  // setting from the program's.
  calc.start_shift_flags = get_shift_state();
  set_shift_flags(SHIFT_FLAG_NUM_LOCK);
  handle_critical_error_calculator();
  // Both hooks must be in place before the configuration is read, since a failure there ends the
  // program through exit_program.
  kernel_config_hooks.exit_program = &exit_calculator;
  kernel_config_hooks.show_error_box = &show_error_box_calculator;
  check_kernel_calculator();
  read_kernel_config_calculator();
  set_text_mode_calculator();
  start_mouse();
  open_line_windows_calculator();
  apply_colour_scheme();
  // The addresses are handed over, not the present values, so F1 follows later changes of topic
  // and file.
  help_launcher.help_file = &calc.help_file;
  help_launcher.help_topic = &calc.help_topic;
  set_hotkey(KEY_F1, &launch_help);
  hide_cursor();
  find_return_task();
  const uint8_t top_line_colour = kconfig.colour_scheme.classes[COLOUR_CLASS_TOP_LINE].normal;
  install_idle_hook(-1, 0, 0, 69, top_line_colour, top_line_colour);
  idle.actions = CALCULATOR_IDLE_ACTIONS;
}

void start_calculator() {
  // Rounded to nine decimals, about 4.1e-10 above the true value.
  calc.pi_value = 3.141592654;
  if (load_state()) {
    // A file whose calculator type means nothing asks which one to run.
    if (calc.calculator_type != CALC_TYPE_NONE) return;
    select_calculator();
    return;
  }
  // Just the fields listed here get defaults; others, such as cash_flows and payment_mode, keep
  // what they held.
  calc.shown_register_set = REGISTER_SET_USER;
  calc.rpn_mode = RPN_MODE_SCIENTIFIC;
  calc.regs = RegisterSet{};
  calc.stack = RpnStack{};
  calc.digits = 4;
  calc.display_format = 'F';
  calc.angle_mode = 'D';
  calc.base = 10;
  select_calculator();
}

void select_calculator() {
  // While this is 0, show_reported_error returns at once, so an error raised during the menu
  // brings up no box.
  calc.screen_ready = 0;
  select_window(line_windows.top_line);
  clear_window();
  remove_window_zones(line_windows.top_line);
  prepare_calc_window();
  // The bounds are inclusive and relative to the window: for screen rows 1 to 23 the difference is
  // 22, so rows 0 to 22 are filled.
  for (int16_t row = 0; row <= tk.win_bottom - tk.win_top; ++row)
    for (int16_t col = 0; col <= tk.last_col; ++col) put_char_in_window(row, col, kconfig.fill_char);
  show_start_menu_line();

  calc_menu_bar[CALC_MENU_BAR_ITEMS - 1].text = has_calling_task() ? RETURN_X_ITEM_TEXT : nullptr;
  // With these three disabled, Calculator is the one bar item left to open.
  const int16_t disabled[] = {CALC_MENU_FUNCTION, CALC_MENU_OPTIONS, CALC_MENU_RETURN_X};
  for (int16_t id : disabled) enable_menu_item(calc_menu_bar, id, 0);
  select_window(line_windows.top_line);
  uint8_t normal = 0, reverse = 0, bright = 0;
  get_colours(COLOUR_SET_MENU, &normal, &reverse, &bright, nullptr);
  draw_menu_bar(calc_menu_bar, normal, bright);
  const KeyCode exit_keys[] = {KEY_ESC, 0};
  int16_t command = run_menu_bar(calc_menu_bar, 1, exit_keys, normal, reverse, bright);

  // The disabled marks sit in the shared calc_menu_bar, so they are lifted here, before a mode is
  // entered, or the key loops would find Function and Options closed.
  for (int16_t id : disabled) enable_menu_item(calc_menu_bar, id, 1);
  select_window(line_windows.top_line);
  remove_window_zones(line_windows.top_line);
  draw_menu_bar(calc_menu_bar, normal, bright);
  close_start_menu_line();

  switch (command) {
    case CALC_MENU_FINANCIAL: set_rpn_mode(RPN_MODE_FINANCIAL); break;
    case CALC_MENU_PROGRAMMER: set_rpn_mode(RPN_MODE_PROGRAMMER); break;
    case CALC_MENU_SCIENTIFIC: set_rpn_mode(RPN_MODE_SCIENTIFIC); break;
    // Tape needs just its type recorded; the loop in calculator_main then enters run_tape_loop.
    case CALC_MENU_TAPE: calc.calculator_type = CALC_TYPE_TAPE; break;
    default: exit_calculator("No calculator was selected!", CALC_EXIT_FATAL);
  }
}

void quit_calculator() {
  const uint16_t error = save_state();
  if (error != DOS_OK) {
    // The calculator stays, its state unsaved: F10 or Esc tries again.
    char text[ERROR_TEXT_SIZE];
    show_error_box_calculator(state_save_failure_text(error, text, sizeof text));
    return;
  }
  exit_calculator(nullptr, CALC_EXIT_OK);
}

void exit_calculator(const char* message, int16_t code) {
  // Num Lock is cleared only if it was off at the start: flags 00h give 0 and clear it, flags 20h
  // give 20h and leave it on.
  if ((calc.start_shift_flags & SHIFT_FLAG_NUM_LOCK) == 0) clear_shift_flags(SHIFT_FLAG_NUM_LOCK);
  end_applet({&calc.task_switch_hooked, calc.old_task_switch_vector, true}, message, code);
}

void calculator_main(int, char**) {
  start_up_calculator();
  bool started = false;
  // The recovery point: report_error unwinds to here, and the key loop of
  // the current calculator is entered again, seeing the pending error. The
  // floating-point checks of every operation stand in for the trap handler,
  // so nothing needs installing again on each pass.
  for (;;) {
    run_calculation([&started] {
      if (!started) {
        // Set before the call, so an error inside start_calculator does not load the state file a
        // second time; the next pass goes straight to the loop below, which opens the menu if no
        // type is set.
        started = true;
        start_calculator();
      }
      // This loop has no normal end: it is left by CalcErrorUnwind or by the program ending, so
      // run_calculation's result can be ignored.
      for (;;) {
        if (calc.calculator_type == CALC_TYPE_RPN)
          run_rpn_loop();
        else if (calc.calculator_type == CALC_TYPE_TAPE)
          run_tape_loop();
        else
          select_calculator();
      }
    });
  }
}
