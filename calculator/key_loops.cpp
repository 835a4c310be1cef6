/*
 * Reads keys one at a time and sends each to the entry line, the stack, the register dialogs or
 * the menus until the calculator type changes. In the RPN loop rpn_action reports that change as
 * false, rpn_key passes it on as 0 and run_rpn_loop returns; run_tape_loop checks the type itself
 * after a menu command. Both loops test pending_error on entry: zero is a fresh start that sets up
 * and draws the screen, anything else resumes after an error with the values kept.
 */
#include "calculator/key_loops.h"

#include "calculator/calc_errors.h"
#include "calculator/calc_menus.h"
#include "calculator/calc_modes.h"
#include "calculator/calc_screens.h"
#include "calculator/calc_state.h"
#include "calculator/calculator_main.h"
#include "calculator/entry_line.h"
#include "calculator/register_dialogs.h"
#include "calculator/return_x.h"
#include "calculator/rpn_stack.h"
#include "calculator/sci_functions.h"
#include "runtime/path_utils.h"
#include "toolkit/keyboard.h"

namespace {

// Compares with capitals, so keys must come through read_key_upper. 'E' is taken here in every
// mode and never reaches the letter cases of rpn_action.
bool is_entry_key(KeyCode key) {
  return (key >= '0' && key <= '9') || key == '.' || key == KEY_BACKSPACE || key == 'E';
}

KeyCode read_key_upper() {
  KeyCode key = get_key();
  if (key > 0 && key < 256) key = static_cast<KeyCode>(upcase_char(key));
  return key;
}

void type_digit(KeyCode key) {
  calc.stack.x = enter_digit(key);
  show_x();
}

// The key's own action; false when the calculator type has changed.
bool rpn_action(KeyCode key) {
  const bool programmer = calc.rpn_mode == RPN_MODE_PROGRAMMER;
  if (is_entry_key(key)) {
    type_digit(key);
    return true;
  }
  switch (key) {
    case 'A':
    case 'B':
    case 'D':
    case 'F':
      // In the programmer's calculator these letters are hexadecimal digits; elsewhere they belong
      // to the menus.
      if (programmer) type_digit(key);
      else dispatch_calc_menu(key);
      break;
    case 'C':
      // While a number is being typed the entry line has to handle the key, as it holds the typed
      // text; only a finished X is negated directly.
      if (programmer || calc.entry_active) {
        type_digit(key);
      } else {
        calc.stack.x = calc.stack.x * -1;
        show_x();
      }
      break;
    case '+':
    case KEY_GREY_PLUS:
    case '-':
    case KEY_GREY_MINUS:
    case '*':
    case '/':
      if (key == '+' || key == KEY_GREY_PLUS) add_key();
      else if (key == '-' || key == KEY_GREY_MINUS) subtract_key();
      else if (key == '*') multiply_key();
      else divide_key();
      show_x();
      show_stack_panel();
      break;
    case KEY_ENTER: enter_key(); break;
    case key_shift_f(1):
    case key_shift_f(2):
      if (key == key_shift_f(1)) store_register();
      else recall_register();
      show_register_panel();
      show_stack_panel();
      show_x();
      break;
    case key_shift_f(3): roll_down(); break;
    case key_shift_f(4): roll_up(); break;
    case key_shift_f(5): swap_x_y(); break;
    case key_shift_f(6): recall_last_x(); break;
    case key_shift_f(7): set_display_format(); break;
    case key_shift_f(8): choose_shown_registers(); break;
    case key_shift_f(9): clear_x(); break;
    case key_shift_f(10): clear_registers(0); break;
    case KEY_F9: switch_task_calculator(); break;
    case KEY_F10:
    case KEY_ESC: quit_calculator(); break;
    default:
      dispatch_calc_menu(key);
      // A switch among the scientific, financial and programmer's calculators keeps the type RPN
      // and stays in this loop.
      if (calc.calculator_type != CALC_TYPE_RPN) return false;
      break;
  }
  return true;
}

}  // namespace

int16_t rpn_key(KeyCode key) {
  if (!rpn_action(key)) return 0;
  // These two keys leave ARC and HYP standing, so the flags are still set when the next key acts;
  // that key then clears them.
  if (key != key_ctrl_f(1) && key != key_ctrl_f(2)) {
    calc.arc = 0;
    calc.hyp = 0;
  }
  show_status_line();
  show_last_x_line();
  // Comes last because report_error does not return; the lines above are already up to date by
  // then.
  if (calc.pending_error != 0) report_error();
  return 1;
}

void run_rpn_loop() {
  if (calc.pending_error == 0) {
    calc.help_file = "RPNCALC.HLP";
    calc.entry_active = 0;
    calc.arc = 0;
    calc.hyp = 0;
    calc.calculator_type = CALC_TYPE_RPN;
    draw_rpn_screen();
    update_top_line();
    set_rpn_mode(calc.rpn_mode);
    show_angle_mode();
    show_register_panel();
    show_stack_panel();
    show_x();
    show_status_line();
  } else {
    calc.entry_active = 0;
    show_x();
  }
  for (;;) {
    // Cleared before each key, or an error already reported would be reported again after the next
    // one.
    calc.pending_error = 0;
    calc.help_topic = "RPN Calculator Overview";
    if (!rpn_key(read_key_upper())) return;
  }
}

void run_tape_loop() {
  if (calc.pending_error == 0) {
    calc.calculator_type = CALC_TYPE_TAPE;
    draw_tape_screen();
    update_top_line();
    calc.help_file = "TAPECALC.HLP";
    tape_mode.start();
    calc.rpn_mode = RPN_MODE_SCIENTIFIC;
    calc.stack.x = 0;
    calc.stack.y = 0;
    calc.display_format = 'F';
    calc.base = 10;
    calc.entry_active = 0;
    calc.stack.x = enter_digit(0);
    show_register_panel();
  } else {
    calc.entry_active = 0;
    show_x();
  }
  for (;;) {
    calc.pending_error = 0;
    calc.help_topic = "Tape Calculator";
    KeyCode key = read_key_upper();
    // The order of the tests matters: the keys named here are taken before the tape handler can
    // claim them, and only what it declines reaches the entry line or the menus.
    if (key == KEY_F9) {
      switch_task_calculator();
    } else if (key == KEY_F10 || key == KEY_ESC) {
      quit_calculator();
    } else if (key == key_shift_f(7)) {
      set_display_format();
    } else if (tape_mode.key(key)) {
      // The tape's own key, the entry keys included.
    } else if (is_entry_key(key)) {
      calc.stack.x = enter_digit(key);
    } else {
      // Remembered to tell whether the menu command changed X, which is how a new operand is
      // recognised.
      const double x_before = calc.stack.x;
      dispatch_calc_menu(key);
      if (calc.calculator_type != CALC_TYPE_TAPE) {
        // The hook is optional, and it runs when calculator_type already names the new calculator.
        if (tape_mode.leave != nullptr) tape_mode.leave();
        return;
      }
      // A function or a recall from the menu: the value shown is the operand.
      if (calc.stack.x != x_before && tape_mode.took_value != nullptr) tape_mode.took_value();
    }
    if (calc.pending_error != 0) report_error();
  }
}
