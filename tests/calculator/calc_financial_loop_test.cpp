// The financial and programmer's calculators through the real program:
// the start menu, the RPN key loop and the mode's handlers, driven by key
// scripts as a user types them.
#include <cmath>
#include <string>

#include "calc_program_fixture.h"
#include "calculator/financial.h"

namespace {

class CalcModesLoop : public CalcProgramRun {
 protected:
  // A first run: the start menu's item (Enter: financial, "Down Enter":
  // programmer's), then the keys.
  void run_keys(const std::string& choose, const std::string& keys) {
    TearDown();
    SetUp();
    headless::RunResult result = run(key_script(choose + " " + keys));
    EXPECT_TRUE(result.script_ended);
  }
  static double reg(int i) { return calc.regs.registers[static_cast<std::size_t>(i)]; }
};

TEST_F(CalcModesLoop, FinancialKeyScripts) {
  struct Case {
    const char* name;
    std::string keys;
    double x, tolerance;
    const char* error;  // the last error shown, "" for none
  };
  const std::string loan = "12 Ctrl-N 1 Ctrl-I 1000 Ctrl-P 0 Ctrl-F ";
  const std::string flows = "1000 C Ctrl-F8 500 Ctrl-F9 3 Ctrl-F10 ";
  const std::string twenty_two = [] {
    std::string keys = "1 Ctrl-F8 ";
    for (int i = 1; i <= 21; ++i) keys += std::to_string(i) + " Ctrl-F9 ";
    return keys;
  }();
  const Case cases[] = {
      {"PMT, END", (loan + "Alt-F3 E"), -88.848789, 5e-7, ""},
      {"PMT, BEGIN", (loan + "Ctrl-F1 Alt-F3 E"), -87.969098, 5e-7, ""},
      {"PMT by the CALC menu's arrows", (loan + "Alt-F3 Up Enter"), -88.848789, 5e-7, ""},
      {"N rounded up", "1000 Ctrl-P 100 C Ctrl-T 1 Ctrl-I 0 Ctrl-F Alt-F3 A", 11, 0, ""},
      {"NPV at I = 10", (flows + "10 Ctrl-I Alt-F1"), 243.43, 0.005, ""},
      {"IRR from I = 10", (flows + "10 Ctrl-I Alt-F2"), 23.37, 0.01, ""},
      {"IRR from I = 0", (flows + "0 Ctrl-I Alt-F2"), 23.37, 0.01, ""},
      {"22 cash flows", twenty_two, 21, 0, ""},
      {"the 23rd refused", (twenty_two + "22 Ctrl-F9 Enter"), 0, 0, "Too many cash flows!"},
      // Dates typed after setting 6 display digits (Shift-F7, Tab to the
      // digits) and at the default 4: the same dates either way.
      {"days between", "Shift-F7 Tab 6 F9 12.311990 Enter 1.311991 Alt-F10", 31, 0, ""},
      {"a valid leap day", "Shift-F7 Tab 6 F9 2.291992 Enter 2.291992 Alt-F10", 0, 0, ""},
      {"an invalid leap day", "Shift-F7 Tab 6 F9 2.291991 Enter 2.291991 Alt-F10 Enter", 0, 0, "Invalid date!"},
      {"ten days on", "Shift-F7 Tab 6 F9 12.251990 Enter 10 Alt-F9", 1.041991, 1e-9, ""},
      // At 4 digits a date goes in with an exponent: 1225199E-05.
      {"a date with an exponent", "1225199E C 5 Enter 10 Alt-F9", 1.041991, 1e-9, ""},
      {"a date at the default digits", "12.251990 Enter 10 Alt-F9", 1.041991, 1e-9, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calc.error_text[0] = 0;
    run_keys("Enter", c.keys);
    EXPECT_EQ(calc.rpn_mode, RPN_MODE_FINANCIAL);
    EXPECT_NEAR(calc.stack.x, c.x, c.tolerance);
    EXPECT_EQ(std::string(calc.error_text.data()), c.error);
  }
}

TEST_F(CalcModesLoop, FinancialScreenShowsTheResults) {
  run_keys("Enter", "12 Ctrl-N 1 Ctrl-I 1000 Ctrl-P 0 Ctrl-F Alt-F3 E Ctrl-F1");
  EXPECT_TRUE(headless::screen_contains("PMT:          -88.8488"));
  EXPECT_TRUE(headless::screen_contains("BEGIN  MDY  S"));
  EXPECT_TRUE(headless::screen_contains("AF3 CALC"));
  EXPECT_NEAR(reg(REG_PMT), -88.848789, 5e-7);
  // The second days-between result (30/360) is in Y.
  run_keys("Enter", "Shift-F7 Tab 6 F9 12.311990 Enter 1.311991 Alt-F10");
  EXPECT_EQ(calc.stack.y, 30);
}

TEST_F(CalcModesLoop, ProgrammerKeyScripts) {
  struct Case {
    const char* name;
    const char* keys;
    double x;
    const char* shown;
  };
  const Case cases[] = {
      {"AND", "12 Enter 10 Alt-F4", 8, "8"},
      {"OR", "12 Enter 10 Alt-F5", 14, "14"},
      {"XOR", "12 Enter 10 Alt-F6", 6, "6"},
      {"NOT in hex", "Alt-F2 0 Alt-F7", -1, "ffffffff"},
      {"NOT in octal", "Alt-F3 0 Alt-F7", -1, "37777777777"},
      {"shift into the sign bit", "1 Enter 31 Alt-F9", -2147483648.0, "-2147483648"},
      {"shift right keeps the sign", "8 Alt-F8 Enter 1 Alt-F10", -4, "-4"},
      {"hex letters are digits", "Alt-F2 FF Enter C Alt-F4", 12, "c"},
      {"over 2147483647 refused", "2147483648", 214748364, "214748364"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_keys("Down Enter", c.keys);
    EXPECT_EQ(calc.rpn_mode, RPN_MODE_PROGRAMMER);
    EXPECT_EQ(calc.stack.x, c.x);
    EXPECT_NE(headless::screen_line(4).find(std::string(" ") + c.shown + "\xb3"), std::string::npos)
        << headless::screen_line(4);
  }
}

}  // namespace
