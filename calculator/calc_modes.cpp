// The mode handler tables (see calc_modes.h).
#include "calculator/calc_modes.h"

#include "toolkit/keyboard.h"

void no_mode_labels() {}

int16_t refuse_mode_key(KeyCode) {
  flush_keys_beep();
  return 0;
}

int16_t pass_tape_key(KeyCode) { return 0; }

const CalcModeHandlers financial_mode{no_mode_labels, refuse_mode_key, nullptr, nullptr};
const CalcModeHandlers programmer_mode{no_mode_labels, refuse_mode_key, nullptr, nullptr};
const CalcModeHandlers tape_mode{no_mode_labels, pass_tape_key, nullptr, nullptr};
