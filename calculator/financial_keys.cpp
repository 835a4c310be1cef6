// The financial calculator's keys: setting the business registers, the
// solves and the CALC menu, the mode toggles, the percentages and ROUND,
// the cash-flow keys, and the labels of its key panel.
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calculator/calc_state.h"
#include "calculator/calculator_versions.h"
#include "calculator/entry_line.h"
#include "calculator/financial.h"
#include "calculator/financial_math.h"
#include "calculator/rpn_stack.h"
#include "calculator/sci_functions.h"
#include "runtime/common_boxes.h"
#include "runtime/screen_setup.h"
#include "toolkit/keyboard.h"
#include "toolkit/pick_menus.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

using namespace financial_math;

const char* const CALCULATION_ITEMS[] = {
    "A. Compute # of payments  (N)",   "B. Compute interest rate  (I)",   "C. Compute present value  (PV)",
    "D. Compute future value   (FV)",  "E. Compute payment amount (PMT)", nullptr,
};
// Runs parallel to CALCULATION_ITEMS: the menu's 1-based choice minus one is the index, so choice
// 3 gives 'P', the present value. A new item needs its letter at the same place here, a case in
// compute_financial and a wider range check in choose_financial_calculation.
const char CALCULATION_LETTERS[] = {'N', 'I', 'P', 'F', 'M'};

// Only stores X and redraws; no solve starts from here, so the other business registers keep their
// values until a compute key is pressed.
void set_register_from_x(int index) {
  reg(index) = calc.stack.x;
  show_register_panel();
  show_x();
}

double percent_change_of(double x, double y) { return percent_change(x, y); }
double percent_of_total_of(double x, double y) { return percent_of_total(x, y); }

// With no window open there is no window colour to take, so the toolkit's default attribute stands
// in.
uint8_t normal_colour() { return tk.current_window != nullptr ? tk.current_window->normal : tk.attr_normal; }

// Works on decimal text, not on binary arithmetic. 1.005 prints as "1.005", its third decimal is
// '5', the text is cut to "1.00", and one cent more gives 1.01. Multiplying by 100 would instead
// depend on the binary error in x.
double round_to_cents(double x) {
  if (!std::isfinite(x)) return x;
  // The shortest decimal text that reads back as x is the number the user
  // means (1.005, not the binary value just below it); it is rounded as
  // decimal digits, halves away from zero.
  char text[400];
  // to_chars writes no terminator, so one byte is held back for it.
  auto [end, error] = std::to_chars(text, text + sizeof text - 1, x, std::chars_format::fixed);
  if (error != std::errc{}) return x;
  *end = 0;
  // With no point or at most two decimals x already lies on a cent and goes back unchanged.
  char* point = std::strchr(text, '.');
  if (point == nullptr || std::strlen(point + 1) <= 2) return x;
  // One digit decides, because the cut below drops the rest towards zero: 2.3449 has '4' there and
  // stays 2.34.
  const bool up = point[3] >= '5';
  point[3] = 0;
  double cut = std::strtod(text, nullptr);
  // Adding 0.0 turns a negative zero into a plain one: -0.001 is cut to "-0.00", which would
  // otherwise show its sign.
  if (!up) return cut + 0.0;
  // The sign comes from x, since the cut value may have lost it: -0.005 is cut to -0.00 and must
  // still go to -0.01.
  const double cent = x < 0 ? -0.01 : 0.01;
  // One cent further from zero, read back from its two-decimal text: the
  // double nearest the decimal result.
  char sum[420];
  std::snprintf(sum, sizeof sum, "%.2f", cut + cent);
  return std::strtod(sum, nullptr);
}

}  // namespace

double round_x() { return round_to_cents(calc.stack.x); }

// X is the percentage and Y the base: 15 in X and 200 in Y give 30.
double percent_of_y() { return divide(mul(calc.stack.x, calc.stack.y), 100); }

// Y is the old value and X the new one: 120 over 100 gives 20, and 80 over 100 gives -20. A zero y
// is reported as a division by zero by divide.
double percent_change(double x, double y) { return mul(divide(sub(x, y), y), 100); }

double percent_of_total(double x, double y) { return mul(divide(x, y), 100); }

// The solves write their result into its register as well as returning it, so the caller has to
// redraw the register panel. A letter without a case does nothing.
void compute_financial(int16_t letter) {
  switch (letter) {
    case 'N': apply_nullary(compute_n); break;
    case 'I': apply_nullary(compute_i); break;
    case 'P': apply_nullary(compute_pv); break;
    case 'F': apply_nullary(compute_fv); break;
    case 'M': apply_nullary(compute_pmt); break;
    default: break;
  }
}

void choose_financial_calculation() {
  static const KeyCode exit_keys[] = {KEY_ESC, 0};
  set_hotkey(KEY_F9, remap_accept_cancel_key);
  set_hotkey(KEY_F10, remap_accept_cancel_key);
  int16_t hint = show_pick_hint_calculator();
  int16_t choice = run_popup_menu(-1, -1, CALCULATION_ITEMS, 1, exit_keys, " Select Financial Calculation ");
  // The hint and both hot keys are cleaned up before the solve starts: a failing solve leaves
  // through report_error, which does not return, so cleanup placed after it could be skipped.
  if (hint > 0) close_window(hint);
  set_hotkey(KEY_F10, nullptr);
  set_hotkey(KEY_F9, nullptr);
  if (choice >= 1 && choice <= 5) compute_financial(CALCULATION_LETTERS[choice - 1]);
}

void show_financial_key_labels() {
  if (!calc.screen_ready) return;
  static const char* const ctrl_labels[10] = {"B / E", "MD/DM", "C / S", "ROUND", "%",
                                              "% CHG", "% TTL", "CF 0",  "CF N",  "# CF"};
  static const char* const alt_labels[10] = {"NPV",   "IRR",  "CALC", "AMORT", "S INT",
                                             "SLDEP", "SOYD", "DDB",  "DATE",  "#DAYS"};
  // Entry i labels function key i + 1, so both tables must follow the order of the Ctrl and Alt
  // cases in financial_key. The padding to six characters wipes a longer label left from another
  // panel.
  for (int i = 0; i < 10; ++i) {
    print_at(static_cast<int16_t>(12 + i), 5, normal_colour(), "%-6s", ctrl_labels[i]);
    print_at(static_cast<int16_t>(12 + i), 15, normal_colour(), "%-6s", alt_labels[i]);
  }
}

int16_t financial_key(KeyCode key) {
  RpnStack& s = calc.stack;
  switch (key) {
    case 14: set_register_from_x(REG_N); break;    // Ctrl-N
    case 9: set_register_from_x(REG_I); break;     // Ctrl-I
    case 16: set_register_from_x(REG_PV); break;   // Ctrl-P
    case 6: set_register_from_x(REG_FV); break;    // Ctrl-F
    case 20: set_register_from_x(REG_PMT); break;  // Ctrl-T
    case KEY_COMPUTE_N: compute_financial('N'); break;
    case KEY_COMPUTE_I: compute_financial('I'); break;
    case KEY_COMPUTE_PV: compute_financial('P'); break;
    case KEY_COMPUTE_FV: compute_financial('F'); break;
    case KEY_COMPUTE_PMT: compute_financial('M'); break;
    case key_alt_f(1): apply_nullary(net_present_value); break;
    case key_alt_f(2): apply_nullary(internal_rate_of_return); break;
    case key_alt_f(3): choose_financial_calculation(); break;
    case key_alt_f(4): apply_nullary(amortise); break;
    case key_alt_f(5): apply_nullary(simple_interest); break;
    case key_alt_f(6): apply_nullary(straight_line_depreciation); break;
    case key_alt_f(7): apply_nullary(sum_of_years_depreciation); break;
    case key_alt_f(8): apply_nullary(declining_balance_depreciation); break;
    case key_alt_f(9): apply_nullary(new_date); break;
    case key_alt_f(10): apply_nullary(days_between_dates); break;
    case key_ctrl_f(1): calc.payment_mode = static_cast<int16_t>(calc.payment_mode == 1 ? 0 : 1); break;
    case key_ctrl_f(2): calc.date_order = static_cast<int16_t>(calc.date_order == 1 ? 0 : 1); break;
    // Decides how tvm_factors treats the odd part of a period: 1 means simple interest, otherwise
    // compound. At 1% and half a period the factor is 1.005 or about 1.004988.
    case key_ctrl_f(3): calc.interest_mode = static_cast<int16_t>(calc.interest_mode == 1 ? 0 : 1); break;
    case key_ctrl_f(4): apply_nullary(round_x); break;
    case key_ctrl_f(5):
    case '%': apply_nullary(percent_of_y); break;
    case key_ctrl_f(6): apply_binary(percent_change_of, s.x, s.y, 1); break;
    case key_ctrl_f(7): apply_binary(percent_of_total_of, s.x, s.y, 0); break;
    case key_ctrl_f(8): set_first_cash_flow(); break;
    case key_ctrl_f(9): set_next_cash_flow(); break;
    case key_ctrl_f(10): set_cash_flow_count(); break;
    case KEY_F2:
    case KEY_F3:
    case KEY_F4:
    case KEY_F5:
    case KEY_F6:
    case KEY_F7:
    case KEY_F8:
    case 'R':
    case '!':
    case 'A':
    case 'C':
    case 'F':
    case 'I':
      // These keys return directly, so the entry reset and the redraws below are not run for them.
      return scientific_key(key);
    default:
      flush_keys_beep();
      return 0;
  }
  // Reached by each key handled here. The register panel is redrawn along with the stack because
  // solves and amortisation change registers too.
  calc.entry_active = 0;
  show_register_panel();
  show_stack_panel();
  show_x();
  return 1;
}
