// What the user sees at the default settings (4 display digits, no
// Shift-F7): key sequences through the real program and its key loops, and
// the X and Y the screen then shows (and the tape's lines).
#include <cmath>
#include <string>
#include <vector>

#include "calc_program_fixture.h"
#include "calculator/financial.h"
#include "calculator/tape.h"

namespace {

const std::string SEPARATOR(21, '\xc4');

// "%20s %c": a tape line.
std::string tape_line(const std::string& shown, char op) { return std::string(20 - shown.size(), ' ') + shown + " " + op; }

std::string trimmed(const std::string& text) {
  const std::size_t first = text.find_first_not_of(' ');
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

// The main display (row 3 of the calculator window, columns 28-48) and the
// stack panel's Y (row 5, columns 59-77).
std::string shown_x() { return trimmed(headless::screen_line(4).substr(28, 21)); }
std::string shown_y() { return trimmed(headless::screen_line(6).substr(59, 19)); }

std::vector<std::string> tape_lines() {
  std::vector<std::string> out;
  for (int i = 0; i < tape.count; ++i) out.emplace_back(tape.lines[static_cast<std::size_t>(i)].get());
  return out;
}

class CalcShownValues : public CalcProgramRun {
 protected:
  enum class Start { Financial, Scientific, Tape };

  void run_from(Start start, const std::string& keys) {
    TearDown();
    SetUp();
    reset_calc_state();
    if (start == Start::Financial) {
      calc.calculator_type = CALC_TYPE_RPN;
      calc.rpn_mode = RPN_MODE_FINANCIAL;
    } else if (start == Start::Scientific) {
      calc.calculator_type = CALC_TYPE_RPN;
      calc.rpn_mode = RPN_MODE_SCIENTIFIC;
    } else {
      calc.calculator_type = CALC_TYPE_TAPE;
    }
    calc.regs.registers[23] = 42;  // R3
    write_state(calculator_state_image());
    headless::RunResult result = run(key_script(keys));
    EXPECT_TRUE(result.script_ended);
  }
};

TEST_F(CalcShownValues, AtTheDefaultSettings) {
  struct Case {
    const char* name;
    Start start;
    std::string keys;
    const char* x;                   // the main display
    const char* y;                   // the stack panel's Y; null: not looked at
    std::vector<std::string> tape;   // the tape calculator's lines
    int reg = -1;                    // a register, and the value it holds
    double reg_value = 0;
  };
  const std::string loan = "12 Ctrl-N 1 Ctrl-I 1000 Ctrl-P 0 Ctrl-F ";
  const Case cases[] = {
      // Dates typed at 4 digits keep their year; a new date shows as one.
      {"days between 1 Feb and 1 Mar 1992", Start::Financial, "2.011992 Enter 3.011992 Alt-F10", "29.0000",
       "30.0000", {}},
      {"a new date over the new year", Start::Financial, "12.311991 Enter 1 Alt-F9", "1.011992", "12.321991", {}},
      {"ten days on", Start::Financial, "12.251990 Enter 10 Alt-F9", "1.041991", nullptr, {}},
      // The entry line shows the number as typed, and keeps every digit.
      {"typing shows the text", Start::Scientific, "88.848789", "88.848789", "0.0000", {}},
      {"the payment typed in full", Start::Financial, "88.848789 C Ctrl-T", "-88.8488", nullptr, {}, REG_PMT,
       -88.848789},
      {"a full amortisation leaves nothing", Start::Financial, loan + "88.848789 C Ctrl-T 12 Alt-F4", "-66.1855",
       "-1000.0000", {}, REG_PV, 0},
      {"Shift-F7 in the middle of a number", Start::Scientific, "1.5 Shift-F7 F9 25 Enter", "1.5250", "1.5250", {}},
      // The results of the financial formulas.
      {"straight line, second year", Start::Financial, "1000 Ctrl-P 0 Ctrl-F 3 Ctrl-N 2 Enter 12 Alt-F6",
       "333.3333", "333.3333", {}},
      {"straight line, the year after the life", Start::Financial,
       "1000 Ctrl-P 100 Ctrl-F 5 Ctrl-N 6 Enter 12 Alt-F6", "0.0000", "100.0000", {}},
      {"the nearest rate", Start::Financial, "23 Ctrl-N 1000 Ctrl-P 53.445452 C Ctrl-T 0 Ctrl-F Alt-F3 B",
       "1.7940", nullptr, {}, REG_I, 1.794},
      {"a loan without interest", Start::Financial, "10 Ctrl-N 1000 Ctrl-P 100 C Ctrl-T 0 Ctrl-F Alt-F3 B",
       "0.0000", nullptr, {}, REG_I, 0},
      {"ROUND of a decimal half", Start::Financial, "1.005 Ctrl-F4", "1.0100", nullptr, {}},
      {"NPV over 8000 periods", Start::Financial, "1000 C Ctrl-F8 1 Ctrl-F9 8000 Ctrl-F10 10 Tab Alt-F1",
       "-990.0000", nullptr, {}},
      {"IRR over 8000 periods", Start::Financial, "1000 C Ctrl-F8 100 Ctrl-F9 8000 Ctrl-F10 0 Tab Alt-F2",
       "10.0000", nullptr, {}, REG_I, 10},
      // The tape adds what the user sees (R3 holds 42).
      {"a number stored after an operator", Start::Tape, "100 + 5 F5 3 =", "105.0000", nullptr,
       {tape_line("100.0000", '+'), tape_line("5.0000", ' '), SEPARATOR, tape_line("105.0000", 'T'), ""}, 23, 5},
      {"a number recalled after an operator", Start::Tape, "100 + F6 3 =", "142.0000", nullptr,
       {tape_line("100.0000", '+'), tape_line("42.0000", ' '), SEPARATOR, tape_line("142.0000", 'T'), ""}},
      {"a recalled number, then another", Start::Tape, "100 + F6 3 + 1 =", "143.0000", nullptr,
       {tape_line("100.0000", '+'), tape_line("42.0000", '+'), tape_line("1.0000", ' '), SEPARATOR,
        tape_line("143.0000", 'T'), ""}},
      {"Shift-F7 in the middle of a number", Start::Tape, "100 + 1 Shift-F7 F9 2 =", "112.0000", nullptr,
       {tape_line("100.0000", '+'), tape_line("12.0000", ' '), SEPARATOR, tape_line("112.0000", 'T'), ""}},
      {"a square root after an operator", Start::Tape, "100 + 9 F2 =", "103.0000", nullptr,
       {tape_line("100.0000", '+'), tape_line("3.0000", ' '), SEPARATOR, tape_line("103.0000", 'T'), ""}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    run_from(c.start, c.keys);
    EXPECT_EQ(std::string(calc.error_text.data()), "");
    EXPECT_EQ(shown_x(), c.x);
    if (c.y != nullptr) {
      EXPECT_EQ(shown_y(), c.y);
    }
    if (c.start == Start::Tape) {
      EXPECT_EQ(tape_lines(), c.tape);
    }
    if (c.reg >= 0) {
      EXPECT_NEAR(calc.regs.registers[static_cast<std::size_t>(c.reg)], c.reg_value, 1e-5);
    }
  }
}

}  // namespace
