#include "calculator/return_x.h"

#include <cstdio>

#include "calculator/calc_menus.h"
#include "calculator/calc_screens.h"
#include "calculator/calc_state.h"
#include "calculator/calculator_versions.h"
#include "calculator/entry_line.h"
#include "calculator/state_file.h"
#include "platform/dos_files.h"
#include "platform/kernel.h"
#include "platform/task_switcher.h"
#include "runtime/common_boxes.h"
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
  if (notification != 1) return 0;
  const uint16_t error = save_state();
  // An end the user did not ask for can show no box: the failure is told on
  // standard error once the terminal is given back.
  if (switcher_ending() && error != DOS_OK) {
    char text[ERROR_TEXT_SIZE];
    char path[FILE_NAME_BUFFER_SIZE];
    make_state_file_path(path);
    char told[ERROR_TEXT_SIZE + FILE_NAME_BUFFER_SIZE + 4];
    std::snprintf(told, sizeof told, "%s (%s)", state_save_failure_text(error, text, sizeof text), path);
    switcher_tell_end_failure(told);
  }
  return 0;
}
