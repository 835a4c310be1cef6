// The two key loops: the RPN loop shared by the scientific, financial and
// programmer's calculators, and the tape calculator's loop, whose own keys
// reach the tape handler of calc_modes.h. Each returns only when a menu
// command has chosen a calculator of the other type; quitting ends the
// program from inside them.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

void run_rpn_loop();
void run_tape_loop();

// One key of the RPN loop, upper-cased letters, as the loop handles it
// after reading it: the key's action, then ARC and HYP cleared (unless the
// key was Ctrl-F1 or Ctrl-F2), the status and LAST X lines redrawn and a
// pending error reported. Returns 0 when the calculator type changed and
// the loop must return.
int16_t rpn_key(KeyCode key);
