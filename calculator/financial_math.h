// Short names for the checked arithmetic the financial formulas are written
// in: every operation traps as the calculator's arithmetic does, a zero
// divisor (0 / 0 included) is a division by zero, and give_up ends a search
// that finds no answer with "Invalid argument!".
#pragma once
#include <cfloat>
#include <cmath>
#include <cstddef>

#include "calculator/calc_errors.h"
#include "calculator/calc_state.h"

namespace financial_math {

inline double add(double a, double b) { return calc_add(a, b); }
inline double sub(double a, double b) { return calc_subtract(a, b); }
inline double mul(double a, double b) { return calc_multiply(a, b); }
inline double divide(double a, double b) {
  if (b == 0) handle_fpe_calculator(0, CALC_ERR_FPE_ZERODIVIDE);
  return calc_divide(a, b);
}
inline double power(double a, double b) {
  return calc_math2([](double p, double q) { return std::pow(p, q); }, a, b);
}
// a^b where a result too small for a double is simply 0 (or a denormal):
// the discount factor of a far period.
inline double power_or_zero(double a, double b) {
  begin_fp_check();
  volatile double r = std::pow(a, b);
  if (std::isfinite(r) && std::fabs(r) < DBL_MIN) return r;  // an underflow is no error here
  end_math_check(r);
  return r;
}
inline double log_10(double v) {
  return calc_math([](double a) { return std::log10(a); }, v);
}

inline double& reg(int i) { return calc.regs.registers[static_cast<std::size_t>(i)]; }

// Reports the error code at once.
[[noreturn]] inline void fail_with(CalcErrorCode code) {
  calc.pending_error = code;
  report_error();
}
[[noreturn]] inline void give_up() { fail_with(CALC_ERR_DOMAIN); }

}  // namespace financial_math
