#include "calculator/return_x.h"

#include <cstdio>

#include "calculator/calc_menus.h"
#include "calculator/calc_screens.h"
#include "calculator/calc_state.h"
#include "calculator/calculator_versions.h"
#include "calculator/entry_line.h"
#include "calculator/state_file.h"
#include "platform/kernel.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"

namespace {

void after_switch_calculator() {
  update_top_line();
  show_f9_label();
  calc.pending_error = 0;
}

const TaskSwitchVersion CALC_TASK_SWITCH{show_error_box_calculator, after_switch_calculator};

}  // namespace

char* make_return_text(char* out) {
  char work[64];
  // X as the display shows it: a number being typed as typed.
  std::snprintf(work, sizeof work, "%s", display_text());
  remove_blanks(work);
  std::snprintf(out, RETURN_TEXT_SIZE, "%.*s", RETURN_TEXT_SIZE - 1, work);
  return out;
}

void return_x_to_program() {
  if (find_return_task() <= 0) return;
  char text[RETURN_TEXT_SIZE];
  make_return_text(text);
  kernel_call(KERNEL_FN_RETURN_TEXT, 0, text);
  switch_task_calculator();
  calc.pending_error = 0;
}

void switch_task_calculator() { switch_task_as(CALC_TASK_SWITCH); }

int16_t handle_query_suspend_calculator(int16_t notification) {
  if (notification == 1) save_state();
  return 0;
}
