// The stack, display and register panels, the entry line's text, the
// status line, the angle mode and the scientific key labels, read back
// from a headless screen with the calculator window (rows 1-23) current.
#include <string>

#include "calculator/calc_state.h"
#include "calculator/entry_line.h"
#include "calculator/rpn_stack.h"
#include "calculator/sci_functions.h"
#include "runtime/screen_setup_fixture.h"

namespace {

// Draws panels into the global calc state's window and compares fixed screen cells with the
// expected text. SetUp puts the calculator in RPN mode and selects the window before setting
// screen_ready, since the drawing calls leave the screen alone while it is 0. Tests then change
// calc, call a show function and read back through at(). TearDown resets calc, which outlives each
// test object.
class CalcPanelsTest : public RuntimeScreenTest {
 protected:
  void SetUp() override {
    RuntimeScreenTest::SetUp();
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_RPN;
    select_window(create_window(1, 0, 23, 79));
    calc.screen_ready = 1;
  }
  void TearDown() override {
    reset_calc_state();
    RuntimeScreenTest::TearDown();
  }
  // Window row r is screen row r + 1.
  static std::string at(int row, int column, int count) {
    return headless::screen_line(row + 1).substr(static_cast<std::size_t>(column), static_cast<std::size_t>(count));
  }
  static std::string right(const std::string& text, int width) {
    // The text must not be longer than width: the unsigned subtraction would wrap and ask for an
    // enormous string.
    return std::string(static_cast<std::size_t>(width) - text.size(), ' ') + text;
  }
};

TEST_F(CalcPanelsTest, StackPanelAndDisplay) {
  // The order is x, y, z, t, last x, while the panel lists T first, so the rows read 1, 2, 3, 4,
  // 9.
  calc.stack = RpnStack{4, 3, 2, 1, 9};
  show_stack_panel();
  show_x();
  const char* values[] = {"1.0000", "2.0000", "3.0000", "4.0000", "9.0000"};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(at(3 + i, 59, 19), right(values[i], 19)) << i;
  EXPECT_EQ(at(3, 28, 21), right("4.0000", 21));
}

TEST_F(CalcPanelsTest, EntryLineTextInTheDisplay) {
  enter_digit('1');
  enter_digit('E');
  enter_digit('5');
  EXPECT_EQ(at(3, 28, 21), right("1E+05", 21));
}

TEST_F(CalcPanelsTest, RegisterPanelPerSet) {
  // Each register holds its own index, so digit d of set s shows 10 * s + d on row 12 + d: user R9
  // shows 29 on row 21.
  for (int i = 0; i < REGISTER_COUNT; ++i) calc.regs.registers[static_cast<std::size_t>(i)] = i;
  calc.shown_register_set = REGISTER_SET_USER;
  show_register_panel();
  EXPECT_EQ(at(10, 61, 14), "User Registers");
  EXPECT_EQ(at(21, 56, 22), "R9: " + right("29.0000", 18));

  calc.shown_register_set = REGISTER_SET_STATISTICAL;
  show_register_panel();
  EXPECT_EQ(at(10, 61, 14), "Stat Registers");
  EXPECT_EQ(at(12, 56, 4), "  N:");
  EXPECT_EQ(at(14, 56, 4), "\xe4x\xfd:");
  EXPECT_EQ(at(17, 56, 22), "\xe4xy:" + right("5.0000", 18));
  EXPECT_EQ(at(18, 56, 22), std::string(22, ' '));  // rows below the labels blanked
  EXPECT_EQ(at(21, 56, 22), std::string(22, ' '));

  calc.shown_register_set = REGISTER_SET_FINANCIAL;
  show_register_panel();
  EXPECT_EQ(at(10, 61, 14), "Business Regs ");
  EXPECT_EQ(at(16, 56, 22), "PMT:" + right("14.0000", 18));
  EXPECT_EQ(at(17, 56, 22), std::string(22, ' '));
}

TEST_F(CalcPanelsTest, StatusAngleAndKeyLabels) {
  calc.arc = 1;
  show_status_line();
  EXPECT_EQ(at(1, 27, 13), "ARC          ");
  calc.angle_mode = 'R';
  show_angle_mode();
  EXPECT_EQ(at(1, 46, 3), "RAD");
  set_rpn_mode(RPN_MODE_SCIENTIFIC);
  EXPECT_EQ(at(12, 5, 6), "ARC   ");
  EXPECT_EQ(at(17, 5, 6), "\xe3     ");
  EXPECT_EQ(at(21, 15, 6), "Py,x  ");
  EXPECT_EQ(at(12, 15, 6), "\xe4+    ");
}

TEST_F(CalcPanelsTest, NothingIsDrawnBeforeTheScreenIsUp) {
  calc.screen_ready = 0;
  std::string before = headless::screen_line(4);
  calc.stack.x = 123;
  show_x();
  show_stack_panel();
  EXPECT_EQ(headless::screen_line(4), before);
}

}  // namespace
