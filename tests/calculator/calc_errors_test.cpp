// Calculation errors: the messages by code, report_error's unwinding with
// X := 0, what it leaves alone, the floating-point checks (masked underflow
// in plain arithmetic), repeated errors, and the error box and display on a
// headless screen.
#include <cfenv>
#include <cmath>
#include <string>

#include "calc_fixture.h"
#include "runtime/screen_setup_fixture.h"

namespace {

TEST(CalcErrorMessages, EveryCodeHasItsText) {
  struct Case {
    CalcErrorCode code;
    const char* text;
  };
  const Case cases[] = {
      {1, "Invalid argument!"},
      {2, "Invalid argument!"},
      {3, "Overflow!"},
      {4, "Underflow / Overflow!"},
      {5, "Underflow / Overflow!"},
      {6, "Underflow / Overflow!"},
      {33, "Invalid argument!"},
      {34, "Underflow / Overflow!"},
      {102, "Not enough data points!"},
      {103, "Attempt negative factorial!"},
      {104, "Attempt noninteger factorial!"},
      {105, "Too many cash flows!"},
      {106, "Invalid date!"},
      {107, "Day range execceds 365!"},
      {129, "Invalid argument!"},
      {130, "Error code = 130"},
      {131, "Attempt to divide by zero!"},
      {132, "Overflow!"},
      {133, "Underflow / Overflow!"},
      {134, "Underflow / Overflow!"},
      {7, "Error code = 7"},
      {-32768, "Error code = -32768"},
  };
  char buffer[84];
  for (const Case& c : cases) EXPECT_STREQ(calc_error_message(c.code, buffer, sizeof buffer), c.text) << c.code;
}

class CalcErrorsTest : public CalcTest {};

TEST_F(CalcErrorsTest, DivideByZeroUnwindsWithXZeroAndTheStackKept) {
  EXPECT_EQ(type("1n0/"), 1);
  EXPECT_EQ(error_text(), "Attempt to divide by zero!");
  EXPECT_DOUBLE_EQ(calc.stack.x, 0);
  EXPECT_DOUBLE_EQ(calc.stack.y, 1);  // the stack was not dropped
  EXPECT_DOUBLE_EQ(calc.stack.last_x, 0);
  // The pending error stays for the key loop to see on its next pass.
  EXPECT_EQ(calc.pending_error, CALC_ERR_FPE_ZERODIVIDE);
}

TEST_F(CalcErrorsTest, ReportErrorKeepsRegistersAndTheRestOfTheStack) {
  calc.regs.registers[3] = 11;
  calc.stack = RpnStack{5, 6, 7, 8, 9};
  calc.pending_error = CALC_ERR_DATA_POINTS;
  try {
    report_error();
    FAIL() << "report_error returned";
  } catch (const CalcErrorUnwind& unwind) {
    EXPECT_EQ(unwind.code, CALC_ERR_DATA_POINTS);
  }
  EXPECT_DOUBLE_EQ(calc.stack.x, 0);
  EXPECT_DOUBLE_EQ(calc.stack.y, 6);
  EXPECT_DOUBLE_EQ(calc.stack.z, 7);
  EXPECT_DOUBLE_EQ(calc.stack.t, 8);
  EXPECT_DOUBLE_EQ(calc.stack.last_x, 9);
  EXPECT_DOUBLE_EQ(calc.regs.registers[3], 11);
}

TEST_F(CalcErrorsTest, RecoveryPointAbandonsTheRestOfTheCalculation) {
  bool after = false;
  EXPECT_EQ(run_calculation([&] {
              calc_divide(1, 0);
              after = true;
            }),
            1);
  EXPECT_FALSE(after);
  EXPECT_EQ(run_calculation([] { calc_add(1, 2); }), 0);
}

TEST_F(CalcErrorsTest, TrapHandlersSetThePendingError) {
  EXPECT_EQ(run_calculation([] { handle_fpe_calculator(8, CALC_ERR_FPE_DENORMAL); }), 1);
  EXPECT_EQ(error_text(), "Error code = 130");
  EXPECT_EQ(run_calculation([] { handle_math_error_calculator(CALC_ERR_SINGULARITY); }), 1);
  EXPECT_EQ(error_text(), "Invalid argument!");
  EXPECT_EQ(calc.pending_error, CALC_ERR_SINGULARITY);
}

TEST_F(CalcErrorsTest, PlainArithmeticChecks) {
  struct Case {
    double (*op)(double, double);
    double a, b;
    CalcErrorCode code;  // 0: no error
  };
  const Case cases[] = {
      {calc_divide, 1, 0, CALC_ERR_FPE_ZERODIVIDE},
      {calc_divide, 0, 0, CALC_ERR_FPE_ZERODIVIDE},  // every zero divisor, 0 / 0 included
      {calc_divide, -5, 0, CALC_ERR_FPE_ZERODIVIDE},
      {calc_multiply, HUGE_VAL, 0, CALC_ERR_FPE_INVALID},
      {calc_multiply, 1e200, 1e200, CALC_ERR_FPE_OVERFLOW},
      {calc_add, 1.7e308, 1.7e308, CALC_ERR_FPE_OVERFLOW},
      {calc_subtract, -1.7e308, 1.7e308, CALC_ERR_FPE_OVERFLOW},
      {calc_multiply, 1e-200, 1e-200, 0},  // underflow is masked: 0, no message
      {calc_divide, 1, 3, 0},              // inexact is masked
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    calc.pending_error = 0;
    EXPECT_EQ(run_calculation([&] { c.op(c.a, c.b); }), c.code != 0);
    EXPECT_EQ(calc.pending_error, c.code);
  }
}

TEST_F(CalcErrorsTest, UnderflowInArithmeticGivesZeroWithoutMessage) {
  EXPECT_EQ(type("1E99Cn1E99C*1E99C*1E99C*"), 0);
  EXPECT_DOUBLE_EQ(calc.stack.x, 0);
  EXPECT_EQ(calc.pending_error, 0);
}

TEST_F(CalcErrorsTest, TwoErrorsInARowAreBothReported) {
  EXPECT_EQ(type("1n0/"), 1);
  calc.error_text[0] = 0;
  EXPECT_EQ(type("5n0/"), 1);
  EXPECT_EQ(error_text(), "Attempt to divide by zero!");
  EXPECT_DOUBLE_EQ(calc.stack.x, 0);
  EXPECT_DOUBLE_EQ(calc.stack.y, 5);
}

TEST_F(CalcErrorsTest, AfterAnErrorTheNextDigitStartsANewNumber) {
  EXPECT_EQ(type("12n0/"), 1);
  calc.entry_active = 0;  // the key loop ends any number entry when re-entered
  type("7");
  EXPECT_DOUBLE_EQ(calc.stack.x, 7);
  EXPECT_DOUBLE_EQ(calc.stack.y, 0);  // lifted: the old X (0) moved up
}

TEST_F(CalcErrorsTest, ReportErrorLeavesNoExceptionFlags) {
  type("1n0/");
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

// The error box and the display on a headless screen with the calculator
// window current.
class CalcErrorScreenTest : public RuntimeScreenTest {
 protected:
  void start(const headless::Script& script) {
    begin(script);
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_RPN;
    window = create_window(1, 0, 23, 79);
    select_window(window);
    calc.screen_ready = 1;
  }
  void TearDown() override {
    reset_calc_state();
    RuntimeScreenTest::TearDown();
  }
  int16_t window = 0;
};

TEST_F(CalcErrorScreenTest, ErrorBoxShowsTheMessageUntilEnter) {
  start(headless::Script{});
  calc.stack = RpnStack{0, 1, 0, 0, 0};
  EXPECT_THROW(run_calculation([] { divide_key(); }), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains(" Error "));
  EXPECT_TRUE(headless::screen_contains("Attempt to divide by zero!"));
}

TEST_F(CalcErrorScreenTest, AfterTheBoxXShowsZero) {
  start(headless::Script{}.key("Enter"));
  calc.stack = RpnStack{0, 1, 0, 0, 0};
  show_stack_panel();
  show_x();
  EXPECT_EQ(run_calculation([] { divide_key(); }), 1);
  EXPECT_FALSE(headless::screen_contains("Attempt to divide by zero!"));
  show_x();
  // Main display: row 3 of the window (screen row 4), right-aligned in 21
  // columns from column 28; stack X line: window row 6, "%19s" at column 59.
  EXPECT_EQ(headless::screen_line(4).substr(28, 21), std::string(15, ' ') + "0.0000");
  EXPECT_EQ(headless::screen_line(7).substr(59, 19), std::string(13, ' ') + "0.0000");
  EXPECT_EQ(headless::screen_line(6).substr(59, 19), std::string(13, ' ') + "1.0000");  // Y kept
}

}  // namespace
