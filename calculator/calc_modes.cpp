// The mode handler tables (see calc_modes.h).
#include "calculator/calc_modes.h"

#include "calculator/financial.h"
#include "calculator/programmer.h"
#include "calculator/tape.h"
#include "toolkit/keyboard.h"

// Has the signature of start, so a table can hold it where a mode draws no labels and the caller
// needs no null test.
void no_mode_labels() {}

int16_t refuse_mode_key(KeyCode) {
  flush_keys_beep();
  return 0;
}

int16_t pass_tape_key(KeyCode) { return 0; }

namespace {
// The Options menu's "Print tape".
void tape_command(int16_t id) {
  // 3200 is CALC_MENU_PRINT_TAPE; other ids pass through without effect.
  if (id == 3200) choose_tape_output();
}
}  // namespace

const CalcModeHandlers financial_mode{show_financial_key_labels, financial_key, nullptr, nullptr, nullptr};
const CalcModeHandlers programmer_mode{show_programmer_key_labels, programmer_key, nullptr, nullptr, nullptr};
// clear_tape is both start and leave, so the paper is emptied on entry and again on leaving.
const CalcModeHandlers tape_mode{clear_tape, tape_key, clear_tape, tape_command, tape_took_value};
