// The calculator's program globals in one block: which calculator runs, the
// RPN stack and the 30 registers, the entry line, the display settings, the
// scientific modifiers and the pending error. Tests reset it with
// reset_calc_state.
#pragma once
#include <array>
#include <cstdint>

#include "platform/interrupts.h"

// Which key loop runs: 0 nothing chosen yet, 1 RPN family, 2 tape.
using CalculatorType = int16_t;
constexpr CalculatorType CALC_TYPE_NONE = 0;
constexpr CalculatorType CALC_TYPE_RPN = 1;
constexpr CalculatorType CALC_TYPE_TAPE = 2;

// The member of the RPN family: 0 scientific/statistical, 1 financial,
// 3 programmer's (2 is not used).
using RpnMode = int16_t;
constexpr RpnMode RPN_MODE_SCIENTIFIC = 0;
constexpr RpnMode RPN_MODE_FINANCIAL = 1;
constexpr RpnMode RPN_MODE_PROGRAMMER = 3;

struct RpnStack {
  double x = 0, y = 0, z = 0, t = 0;
  double last_x = 0;
};

// Registers 0-9 statistical, 10-19 financial, 20-29 user (R0-R9).
constexpr int REGISTER_COUNT = 30;
constexpr int REGISTER_SET_SIZE = 10;
constexpr int REGISTER_SET_STATISTICAL = 0;
constexpr int REGISTER_SET_FINANCIAL = 1;
constexpr int REGISTER_SET_USER = 2;
struct RegisterSet {
  std::array<double, REGISTER_COUNT> registers{};
};

// The number being typed: mantissa (optional '-', digits, optional '.'),
// then optionally 'E', the exponent sign and two exponent digits.
constexpr int ENTRY_TEXT_SIZE = 15;
struct EntryLine {
  std::array<char, ENTRY_TEXT_SIZE> text{};
  int16_t length = 0;           // mantissa characters, sign and point included
  uint8_t point_typed = 0;      // 1 once a '.' is in the mantissa
  uint8_t exponent_typed = 0;   // 1 while the text holds "E+nn" or "E-nn"
};

constexpr int FORMAT_TEXT_SIZE = 11;

// The values the financial calculator last computed or read as dates; they
// are shown with the six decimals a date needs (M.DDYYYY), whatever the
// display digits. Not saved.
constexpr int DATE_VALUE_COUNT = 6;
struct DateValues {
  std::array<double, DATE_VALUE_COUNT> values{};
  int16_t count = 0;   // 0-6 in use
  int16_t next = 0;    // the slot the next one replaces
};

// The financial calculator's cash flows: 22 amounts with their repeat
// counts and the current index (0-21), kept in the state file.
constexpr int CASH_FLOW_COUNT = 22;
struct CashFlowTable {
  std::array<double, CASH_FLOW_COUNT> flows{};
  std::array<int16_t, CASH_FLOW_COUNT> repeat_counts{};
  int16_t current = 0;
};

struct CalcState {
  CalculatorType calculator_type = CALC_TYPE_NONE;
  RpnMode rpn_mode = RPN_MODE_SCIENTIFIC;
  RpnStack stack;
  RegisterSet regs;
  int16_t shown_register_set = REGISTER_SET_USER;

  EntryLine entry;
  int16_t entry_active = 0;   // 1 while a number is being typed
  int16_t lift_pending = 0;   // 1: the next number started lifts the stack first

  int16_t display_format = 'F';  // 'F' fixed, 'S' scientific, 'C' programmer's
  int16_t digits = 4;            // 0-9 decimals
  int16_t base = 10;             // 8, 10 or 16
  std::array<char, FORMAT_TEXT_SIZE> format_text{};
  DateValues dates;

  int16_t angle_mode = 'D';   // 'D' degrees, 'R' radians
  int16_t arc = 0;            // 0 or 1
  int16_t hyp = 0;            // 0 or 2
  double pi_value = 3.141592654;

  // Financial settings shown in the status line (set by set_rpn_mode).
  int16_t payment_mode = 0;   // 1 BEGIN, 0 END
  int16_t interest_mode = 1;
  int16_t date_order = 0;     // 1 day-month-year, 0 month-day-year
  CashFlowTable cash_flows;
  int16_t reserved = 0;       // stored in the state file, not used

  const char* help_topic = nullptr;  // the topic F1 shows
  const char* help_file = nullptr;   // "RPNCALC.HLP" or "TAPECALC.HLP"

  int16_t pending_error = 0;  // a CalcErrorCode waiting to be reported, 0 none
  std::array<char, 84> error_text{};  // the message of the last reported error

  // Set once the calculator window is on the screen; until then the panel,
  // display and error-box routines only update the values.
  int16_t screen_ready = 0;

  // Program start-up and exit.
  uint16_t start_shift_flags = 0;          // only Num Lock (20h) is used, at exit
  InterruptHandler old_task_switch_vector = nullptr;
  bool task_switch_hooked = false;
  int16_t calc_window = 0;                 // rows 1-23, created once and reused
  int16_t start_window = 0;                // the start menu's row-24 line
};

extern CalcState calc;

void reset_calc_state();
