// The cash-flow table (CF 0, CF N, # CF), the net present value and the
// internal rate of return.
#include <cmath>

#include "calculator/calc_errors.h"
#include "calculator/calc_state.h"
#include "calculator/financial.h"
#include "calculator/financial_math.h"
#include "platform/machine.h"
#include "runtime/common_boxes.h"
#include "runtime/idle_hook.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

using namespace financial_math;

constexpr int LAST_CASH_FLOW = CASH_FLOW_COUNT - 1;

// The index of the last cash flow from register N: a whole number from 0
// to `highest`, else "Too many cash flows!" at once.
int cash_flow_index(int highest) {
  double n = reg(REG_N);
  if (!(n >= 0 && n <= highest && std::floor(n) == n)) fail_with(CALC_ERR_CASH_FLOWS);
  return static_cast<int>(n);
}

CashFlowTable& table() { return calc.cash_flows; }

// Set while an Esc read by the net present value waits in the KeyQueue.
bool escape_seen = false;

// Closes the IRR status box also when an error abandons the search.
class StatusBox {
 public:
  explicit StatusBox(const char* text) {
    if (!calc.screen_ready) return;
    uint8_t attr = 0x07;
    get_colours(COLOUR_SET_DIALOG, &attr, nullptr, nullptr, nullptr);
    id_ = open_status_box(-1, -1, attr, "%s", text);
  }
  ~StatusBox() { close(); }
  void close() {
    if (id_ > 0) close_status_box(id_);
    id_ = 0;
  }
  StatusBox(const StatusBox&) = delete;
  StatusBox& operator=(const StatusBox&) = delete;

 private:
  int16_t id_ = 0;
};

}  // namespace

void set_first_cash_flow() {
  CashFlowTable& t = table();
  t.flows[0] = calc.stack.x;
  t.repeat_counts[0] = 1;
  t.current = 0;
  reg(REG_N) = 0;
  calc.lift_pending = 0;
}

void set_next_cash_flow() {
  int n = cash_flow_index(LAST_CASH_FLOW - 1) + 1;
  CashFlowTable& t = table();
  reg(REG_N) = n;
  t.current = static_cast<int16_t>(n);
  t.flows[static_cast<std::size_t>(n)] = calc.stack.x;
  t.repeat_counts[static_cast<std::size_t>(n)] = 1;
  calc.stack.x = n;
  calc.lift_pending = 0;
}

void set_cash_flow_count() {
  CashFlowTable& t = table();
  if (t.current < 0 || t.current > LAST_CASH_FLOW) t.current = 0;
  double x = std::trunc(calc.stack.x);
  // Counts are 16-bit; a larger one is the most the table can hold.
  x = std::fmax(-32768.0, std::fmin(32767.0, std::isnan(x) ? 0.0 : x));
  t.repeat_counts[static_cast<std::size_t>(t.current)] = static_cast<int16_t>(x);
  calc.lift_pending = 0;
}

namespace {
// The sum of the discounted cash flows; once an Esc has been seen, every
// further sum stops at once.
double present_value_sum() {
  int last = cash_flow_index(LAST_CASH_FLOW);
  const CashFlowTable& t = table();
  double r = add(1, divide(reg(REG_I), 100));
  double sum = 0, period = 0;
  for (int j = 0; j <= last; ++j) {
    // The sums are work done between two looks at the keyboard, not a
    // wait for a key.
    note_machine_activity();
    KeyCode key = escape_seen ? KEY_ESC : check_key();
    if (key == KEY_ESC) {
      if (!escape_seen) push_key(KEY_ESC);
      escape_seen = true;
      break;
    }
    // Each term is the flow times r^-t, so the terms of far periods go to 0
    // instead of overflowing r^t.
    for (int c = 0; c < t.repeat_counts[static_cast<std::size_t>(j)]; ++c) {
      sum = add(sum, mul(t.flows[static_cast<std::size_t>(j)], power_or_zero(r, -period)));
      period += 1;
    }
  }
  return sum;
}
}  // namespace

double net_present_value() {
  escape_seen = false;
  double sum = present_value_sum();
  escape_seen = false;
  return sum;
}

double internal_rate_of_return() {
  cash_flow_index(LAST_CASH_FLOW);
  const double start = reg(REG_I);
  escape_seen = false;
  StatusBox box("Calculating IRR ..");
  // Each phase walks the rate up until the value falls to 0.1 or below,
  // then steps back for the next, finer phase.
  const double steps[4] = {10, 1, 0.1, 0.01};
  const double backs[4] = {20, 2, 0.2, 0.01};
  bool gave_up = false;
  for (int phase = 0; phase < 4 && !gave_up; ++phase) {
    double v = 1;
    int count = 0;
    while (v > 0.1) {
      // No rate brings the value down (or the rate leaves the range where
      // it has a meaning): the search fails rather than run on.
      if (++count > IRR_MAX_STEPS || reg(REG_I) <= -100) {
        gave_up = true;
        break;
      }
      v = present_value_sum();
      reg(REG_I) = add(reg(REG_I), steps[phase]);
    }
    if (!gave_up) reg(REG_I) = sub(reg(REG_I), backs[phase]);
  }
  box.close();
  if (escape_seen) {
    // The Esc waits in the KeyQueue for the key loop, which ends the
    // calculator; the search just stops.
    escape_seen = false;
    return reg(REG_I);
  }
  // The result must be a rate where the value falls through 0.1: above it
  // one step below, at or below it here. Anything else is a wrong root.
  bool found = !gave_up && reg(REG_I) > -100;
  if (found) {
    double at = present_value_sum();
    double rate = reg(REG_I);
    reg(REG_I) = sub(rate, 0.01);
    double below = reg(REG_I) > -100 ? present_value_sum() : 0;
    reg(REG_I) = rate;
    found = at <= 0.1 && below > 0.1;
  }
  if (!found) {
    reg(REG_I) = start;
    give_up();
  }
  return reg(REG_I);
}
