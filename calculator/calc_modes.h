// How the key loops reach the financial, programmer's and tape calculators'
// own handlers: one table per mode, the only place those handlers are
// wired in (calc_modes.cpp). The key loops draw each mode's screen and
// status line and call nothing of a mode but its table. The do-nothing
// defaults below stand for a mode without handlers: its keys refused with
// the toolkit's beep (RPN modes) or left to the common menu dispatch
// (tape), its labels blank.
//
//   start(): the mode's calculator has just started afresh (not after an
//            error). RPN modes: draw the Ctrl and Alt label rows of the key
//            panel ("%-6s" at columns 5 and 15 of rows 12-21); called by
//            set_rpn_mode whenever the mode is entered or redrawn. Tape: the
//            tape is emptied and its paper drawn (clear_tape).
//   key(k):  one key the common loop does not handle itself (k upper-cased
//            for letters). RPN modes: the mode's key handler (financial_key,
//            programmer_key), also called for the Function menu's commands
//            whatever the mode; it refuses keys it does not know with
//            flush_keys_beep and returns 0 for them, 1 when handled. Tape:
//            1 when the key was the tape's own (operators, total, '%', F2-F8,
//            Alt-F8 and the rest), 0 to let the loop pass it to the menu
//            dispatch (Alt letters, the scientific keys).
//   leave(): the mode's calculator is being left for another type (tape:
//            clear_tape); may be null.
//   command(id): a menu command that is the mode's own: for the tape the
//            Options entry 3200 "Print tape" (choose_tape_output); may be
//            null.
//   took_value(): a menu command has changed X (tape: the new value is the
//            operand the next operator or total takes); may be null.
//
// Errors: a handler sets calc.pending_error (or calls report_error) as
// every calculation does; the loop reports it after the key.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

struct CalcModeHandlers {
  void (*start)();
  int16_t (*key)(KeyCode key);
  void (*leave)();
  void (*command)(int16_t id);
  void (*took_value)();
};

extern const CalcModeHandlers financial_mode;
extern const CalcModeHandlers programmer_mode;
extern const CalcModeHandlers tape_mode;

// The defaults: nothing drawn; a key refused with the beep (returns 0).
void no_mode_labels();
int16_t refuse_mode_key(KeyCode key);
// The tape default: every key goes on to the menu dispatch (returns 0).
int16_t pass_tape_key(KeyCode key);
