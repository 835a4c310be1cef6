// The calculator program: its entry with the recovery point to which every
// calculation error returns, start-up, the first-use start menu, the main
// loop that alternates between the RPN and the tape key loops, and the two
// ways out.
#pragma once
#include <cstdint>

#include "runtime/kernel_services.h"

// The calculator's globals (state block and menu bar) back to their values
// at load, for a fresh program.
void reset_calculator();
// The program entry; never returns (ends through exit_calculator).
void calculator_main(int argc, char** argv);
// Everything before the first screen; returns only when all of it worked.
void start_up_calculator();
// The last run's state from the state file, or the defaults and the start
// menu.
void start_calculator();
// The start menu: one of the four calculators, or Esc, which ends the
// program with "No calculator was selected!" and 255.
void select_calculator();
// F10 and Esc of every calculator: the state saved, then the end (code 0).
// When the save fails its error box is shown and the calculator goes on,
// the state unsaved; the next F10 or Esc tries again.
void quit_calculator();
// Num Lock, the INT 2Fh vector, mouse and cursor put back; a null message
// clears the screen, a non-empty one is shown under the fatal banner; the
// program ends with the low byte of code.
[[noreturn]] void exit_calculator(const char* message, int16_t code);
void check_kernel_calculator();
// The top-line window (row 0, class 5) and the bottom-line window (last
// row, class 2), kept in line_windows; earlier windows are not deleted.
void open_line_windows_calculator();
// The idle hook's clock texts; both clear the pending error.
char* format_today_calculator(char* out);
char* format_now_calculator(char* out);

extern const KernelCheck CALCULATOR_KERNEL_CHECK;
constexpr int16_t CALC_EXIT_OK = 0;
constexpr int16_t CALC_EXIT_FATAL = 255;
