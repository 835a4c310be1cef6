// Calculator engine tests: the calculator's globals fresh for each test, the
// RPN family active, a headless machine under the toolkit (for the refusal
// beep), and a key driver that hands each key to the RPN key loop's own
// handling (rpn_key) with the pending error cleared before it and the
// error's unwinding caught as at the recovery point.
#pragma once
#include <gtest/gtest.h>

#include <string_view>

#include "calculator/calc_errors.h"
#include "calculator/calc_state.h"
#include "calculator/entry_line.h"
#include "calculator/key_loops.h"
#include "calculator/rpn_stack.h"
#include "calculator/sci_functions.h"
#include "platform/headless.h"
#include "toolkit/key_codes.h"
#include "toolkit/toolkit_state.h"
#include "support/fresh_program.h"

class CalcTest : public ::testing::Test {
 protected:
  void SetUp() override {
    fresh_program(headless::Script{});
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_RPN;
  }
  void TearDown() override { headless::uninstall(); }

  // One key through the RPN key loop's own handling (rpn_key), with the
  // unwinding of a reported error caught as at the recovery point; 1 when
  // an error was reported.
  static int16_t key(KeyCode k) {
    if (k >= 'a' && k <= 'z') k = static_cast<KeyCode>(k - 32);
    return run_calculation([k] {
      calc.pending_error = 0;
      rpn_key(k);
    });
  }

  // Each character one key; 'n' stands for Enter.
  static int16_t type(std::string_view keys) {
    int16_t errors = 0;
    for (char c : keys) errors = static_cast<int16_t>(errors + key(c == 'n' ? KEY_ENTER : static_cast<KeyCode>(c)));
    return errors;
  }

  static std::string error_text() { return calc.error_text.data(); }
};
