// Tests of the financial and programmer's calculators: the calculator's
// globals fresh for each test with the mode entered as set_rpn_mode enters
// it, and a key driver that handles keys as the RPN key loop does (entry
// keys, arithmetic and Enter by the loop, every other key by the mode's
// handler; the pending error cleared before and reported after each key,
// its unwinding caught as at the recovery point).
#pragma once
#include <string>
#include <string_view>

#include "calc_fixture.h"
#include "calculator/financial.h"
#include "calculator/programmer.h"

class CalcModeTest : public CalcTest {
 protected:
  void enter_mode(RpnMode mode) { set_rpn_mode(mode); }

  // One key; 1 when an error was reported.
  static int16_t mode_key(KeyCode k) {
    if (k >= 'a' && k <= 'z') k = static_cast<KeyCode>(k - 32);
    calc.error_text[0] = 0;
    return run_calculation([k] {
      calc.pending_error = 0;
      bool programmer = calc.rpn_mode == RPN_MODE_PROGRAMMER;
      if ((k >= '0' && k <= '9') || k == '.' || k == KEY_BACKSPACE || k == 'E' ||
          (programmer && (k == 'A' || k == 'B' || k == 'D' || k == 'F')) ||
          (k == 'C' && (programmer || calc.entry_active))) {
        calc.stack.x = enter_digit(k);
      } else if (k == '+') {
        add_key();
      } else if (k == '-') {
        subtract_key();
      } else if (k == '*') {
        multiply_key();
      } else if (k == '/') {
        divide_key();
      } else if (k == KEY_ENTER) {
        enter_key();
      } else if (k == 'C') {
        calc.stack.x = -calc.stack.x;
      } else if (programmer) {
        programmer_key(k);
      } else {
        financial_key(k);
      }
      if (calc.pending_error != 0) report_error();
    });
  }

  // Each character one key; 'n' stands for Enter.
  static int16_t type_keys(std::string_view keys) {
    int16_t errors = 0;
    for (char c : keys)
      errors = static_cast<int16_t>(errors + mode_key(c == 'n' ? KEY_ENTER : static_cast<KeyCode>(c)));
    return errors;
  }

  static double& reg(int index) { return calc.regs.registers[static_cast<std::size_t>(index)]; }
};
