// Returning X to the program the calculator was called from (kernel call
// 15 with X as its display text, then a switch back), the calculator's F9
// task switch, and its answer to the DOS task switcher's query suspend.
#pragma once
#include <cstdint>

// X as the main display shows it (display_text: a number being typed as
// typed), every blank removed (at most 17 characters).
constexpr int RETURN_TEXT_SIZE = 18;
char* make_return_text(char* out);

// Menu command 4000: nothing without a calling task.
void return_x_to_program();
// F9: back to the calling task (or the kernel), then the top line and the
// F9 label redrawn for whatever caller there is now.
void switch_task_calculator();
// Notification 1 (query suspend) saves the state file; always 0 (allowed).
// A save that fails as the program is told to end is told to the switcher
// (switcher_tell_end_failure), for standard error once the terminal is back.
int16_t handle_query_suspend_calculator(int16_t notification);
