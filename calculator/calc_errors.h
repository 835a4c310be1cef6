// Calculation errors: the pending-error word and its codes, report_error
// (X := 0 and a jump back to the recovery point in the calculator's main
// loop, which shows the " Error " box) and the floating-point checks that
// stand in for the maths-library hook and the floating-point trap.
//
// The jump back is a C++ exception of its own type, CalcErrorUnwind, caught
// only at the recovery point (run_calculation). Division by zero, invalid
// operations and overflow are detected from the IEEE exception flags right
// after the operation that raised them; underflow and inexact results in
// plain arithmetic pass silently, as with the masked hardware exceptions.
#pragma once
#include <cstdint>

#include "calculator/calc_state.h"

using CalcErrorCode = int16_t;
// Maths library exception types.
constexpr CalcErrorCode CALC_ERR_DOMAIN = 1;
constexpr CalcErrorCode CALC_ERR_SINGULARITY = 2;
constexpr CalcErrorCode CALC_ERR_OVERFLOW = 3;
constexpr CalcErrorCode CALC_ERR_UNDERFLOW = 4;
constexpr CalcErrorCode CALC_ERR_TOTAL_LOSS = 5;
constexpr CalcErrorCode CALC_ERR_PARTIAL_LOSS = 6;
// Run-time library error numbers.
constexpr CalcErrorCode CALC_ERR_EDOM = 33;
constexpr CalcErrorCode CALC_ERR_ERANGE = 34;
// The calculator's own checks.
constexpr CalcErrorCode CALC_ERR_DATA_POINTS = 102;
constexpr CalcErrorCode CALC_ERR_NEGATIVE_FACTORIAL = 103;
constexpr CalcErrorCode CALC_ERR_NONINTEGER_FACTORIAL = 104;
constexpr CalcErrorCode CALC_ERR_CASH_FLOWS = 105;
constexpr CalcErrorCode CALC_ERR_INVALID_DATE = 106;
constexpr CalcErrorCode CALC_ERR_DAY_RANGE = 107;
// Floating-point unit sub-codes.
constexpr CalcErrorCode CALC_ERR_FPE_INVALID = 129;
constexpr CalcErrorCode CALC_ERR_FPE_DENORMAL = 130;
constexpr CalcErrorCode CALC_ERR_FPE_ZERODIVIDE = 131;
constexpr CalcErrorCode CALC_ERR_FPE_OVERFLOW = 132;
constexpr CalcErrorCode CALC_ERR_FPE_UNDERFLOW = 133;
constexpr CalcErrorCode CALC_ERR_FPE_INEXACT = 134;

// Thrown by report_error; carries the reported code.
struct CalcErrorUnwind {
  CalcErrorCode code;
};

// The message for a code ("Error code = %d" for codes without one of their
// own), written into buffer (at least 84 bytes).
const char* calc_error_message(CalcErrorCode code, char* buffer, int size);

// Resets the floating-point state, takes the pending error's message into
// calc.error_text, sets X := 0 and unwinds to the recovery point, which
// shows the message (show_reported_error) once everything the abandoned
// calculation had open (a status box, a menu's hint line) is put back. The
// pending error stays set for the key loop to see.
[[noreturn]] void report_error();
// At the recovery point: the key loop's top and bottom lines, then the
// " Error " box with calc.error_text, until Enter or Esc. Nothing before
// the calculator screen is up.
void show_reported_error();

// The maths-library hook (type is the exception type 1-6) and the
// floating-point trap (sub-code 129-134): both set the pending error and
// report it.
[[noreturn]] void handle_math_error_calculator(int16_t exception_type);
[[noreturn]] void handle_fpe_calculator(int16_t signal_number, int16_t sub_code);

// The recovery point: runs body and returns 0, or 1 when report_error
// abandoned it; then the error is shown. The reported code is the pending
// error again afterwards: the idle hook's clock clears the word while the
// error box waits for its key, and the key loop entered next must still see
// that it comes back from an error (and so keep its screen).
template <typename F>
int16_t run_calculation(F&& body) {
  try {
    body();
    return 0;
  } catch (const CalcErrorUnwind& unwind) {
    show_reported_error();
    calc.pending_error = unwind.code;
    return 1;
  }
}

// Floating-point checks. begin_fp_check clears the IEEE flags; the end
// routines read them and trap: end_arith_check for plain arithmetic
// (division by zero 131, invalid 129, overflow 132), end_math_check for a
// maths-library call (singularity 2, domain 1, overflow 3, underflow 4).
void begin_fp_check();
void end_arith_check();
void end_math_check(double result);

// Plain arithmetic with the hardware traps.
double calc_add(double a, double b);
double calc_subtract(double a, double b);
double calc_multiply(double a, double b);
double calc_divide(double a, double b);

// Maths-library calls with the library's error hook.
double calc_math(double (*f)(double), double x);
double calc_math2(double (*f)(double, double), double a, double b);
