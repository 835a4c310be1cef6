// Calculation errors: the message for each error code, report_error's
// box and jump back to the main loop, and the checked arithmetic and
// maths-library calls that turn a floating-point fault into a pending error.
#include "calculator/calc_errors.h"

#include <cerrno>
#include <cfenv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "calculator/calc_menus.h"
#include "calculator/calc_state.h"
#include "calculator/calculator_versions.h"

const char* calc_error_message(CalcErrorCode code, char* buffer, int size) {
  const char* text = nullptr;
  switch (code) {
    case CALC_ERR_DOMAIN:
    case CALC_ERR_SINGULARITY:
    case CALC_ERR_EDOM:
    case CALC_ERR_FPE_INVALID:
      text = "Invalid argument!";
      break;
    case CALC_ERR_OVERFLOW:
    case CALC_ERR_FPE_OVERFLOW:
      text = "Overflow!";
      break;
    case CALC_ERR_UNDERFLOW:
    case CALC_ERR_TOTAL_LOSS:
    case CALC_ERR_PARTIAL_LOSS:
    case CALC_ERR_ERANGE:
    case CALC_ERR_FPE_UNDERFLOW:
    case CALC_ERR_FPE_INEXACT:
      text = "Underflow / Overflow!";
      break;
    case CALC_ERR_DATA_POINTS:
      text = "Not enough data points!";
      break;
    case CALC_ERR_NEGATIVE_FACTORIAL:
      text = "Attempt negative factorial!";
      break;
    case CALC_ERR_NONINTEGER_FACTORIAL:
      text = "Attempt noninteger factorial!";
      break;
    case CALC_ERR_CASH_FLOWS:
      text = "Too many cash flows!";
      break;
    case CALC_ERR_INVALID_DATE:
      text = "Invalid date!";
      break;
    case CALC_ERR_DAY_RANGE:
      text = "Day range execceds 365!";
      break;
    case CALC_ERR_FPE_ZERODIVIDE:
      text = "Attempt to divide by zero!";
      break;
    default:
      break;
  }
  if (text != nullptr)
    std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text);
  else
    std::snprintf(buffer, static_cast<std::size_t>(size), "Error code = %d", code);
  return buffer;
}

void report_error() {
  // Nothing of a trap in mid-operation is left behind.
  std::feclearexcept(FE_ALL_EXCEPT);
  std::fesetround(FE_TONEAREST);
  errno = 0;
  const CalcErrorCode code = calc.pending_error;
  calc_error_message(code, calc.error_text.data(), static_cast<int>(calc.error_text.size()));
  calc.stack.x = 0;
  throw CalcErrorUnwind{code};
}

void show_reported_error() {
  if (!calc.screen_ready) return;
  // The abandoned command may have left its own hint on the bottom line
  // (a menu's); the lines are the key loop's again under the box.
  update_top_line();
  show_error_box_calculator(calc.error_text.data());
}

void handle_math_error_calculator(int16_t exception_type) {
  calc.pending_error = exception_type;
  report_error();
}

void handle_fpe_calculator(int16_t /*signal_number*/, int16_t sub_code) {
  calc.pending_error = sub_code;
  report_error();
}

void begin_fp_check() {
  std::feclearexcept(FE_ALL_EXCEPT);
  errno = 0;
}

void end_arith_check() {
  int raised = std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
  if (raised & FE_DIVBYZERO) handle_fpe_calculator(0, CALC_ERR_FPE_ZERODIVIDE);
  if (raised & FE_INVALID) handle_fpe_calculator(0, CALC_ERR_FPE_INVALID);
  if (raised & FE_OVERFLOW) handle_fpe_calculator(0, CALC_ERR_FPE_OVERFLOW);
}

void end_math_check(double result) {
  int error = errno;
  int raised = std::fetestexcept(FE_DIVBYZERO | FE_INVALID | FE_OVERFLOW);
  if (raised & FE_DIVBYZERO) handle_math_error_calculator(CALC_ERR_SINGULARITY);
  if ((raised & FE_INVALID) || error == EDOM || std::isnan(result)) handle_math_error_calculator(CALC_ERR_DOMAIN);
  if ((raised & FE_OVERFLOW) || std::isinf(result)) handle_math_error_calculator(CALC_ERR_OVERFLOW);
  // The library reports underflow through its range error; an inexact tiny
  // intermediate alone is no error.
  if (error == ERANGE) handle_math_error_calculator(CALC_ERR_UNDERFLOW);
}

// The operands pass through volatile objects so that the operation happens
// between the flag clearing and the flag test.
double calc_add(double a, double b) {
  begin_fp_check();
  volatile double va = a, vb = b;
  volatile double r = va + vb;
  end_arith_check();
  return r;
}

double calc_subtract(double a, double b) {
  begin_fp_check();
  volatile double va = a, vb = b;
  volatile double r = va - vb;
  end_arith_check();
  return r;
}

double calc_multiply(double a, double b) {
  begin_fp_check();
  volatile double va = a, vb = b;
  volatile double r = va * vb;
  end_arith_check();
  return r;
}

double calc_divide(double a, double b) {
  // Every zero divisor is a division by zero, 0 / 0 included (the IEEE
  // flag of 0 / 0 is "invalid").
  if (b == 0) handle_fpe_calculator(0, CALC_ERR_FPE_ZERODIVIDE);
  begin_fp_check();
  volatile double va = a, vb = b;
  volatile double r = va / vb;
  end_arith_check();
  return r;
}

double calc_math(double (*f)(double), double x) {
  begin_fp_check();
  volatile double r = f(x);
  end_math_check(r);
  return r;
}

double calc_math2(double (*f)(double, double), double a, double b) {
  begin_fp_check();
  volatile double r = f(a, b);
  end_math_check(r);
  return r;
}
