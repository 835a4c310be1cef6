// The register commands' dialogs on a headless screen, through the shipped
// pop-up pick menu: the set menu, the operator and digit box, cancelling,
// refused keys, and the clear and display choices.
#include <string>
#include <vector>

#include "calculator/calc_state.h"
#include "calculator/register_dialogs.h"
#include "calculator/rpn_stack.h"
#include "runtime/screen_setup_fixture.h"

namespace {

// The keys that choose item n of the set menus by their hot letters ("S",
// "F", "U"; the clear menu starts with "A"); 0 is Esc.
const char* set_menu_keys(int16_t n) {
  static const char* const keys[] = {"Esc", "S", "F", "U"};
  return keys[n];
}
const char* clear_menu_keys(int16_t n) {
  static const char* const keys[] = {"Esc", "A", "S", "F", "U"};
  return keys[n];
}

class CalcRegisterDialogTest : public RuntimeScreenTest {
 protected:
  void start(const headless::Script& script) {
    begin(script);
    open_line_windows();
    install_idle_hook(-1, 0, -1, 0, 0x07, 0x07);  // F9 and F10 reach the menu as Enter and Esc
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_RPN;
  }
  void TearDown() override {
    reset_calc_state();
    RuntimeScreenTest::TearDown();
  }
  static double reg(int i) { return calc.regs.registers[static_cast<std::size_t>(i)]; }
};

TEST_F(CalcRegisterDialogTest, StoreWithOperatorIntoTheChosenSet) {
  struct Case {
    int16_t menu;
    const char* keys;
    int index;
    double value;
  };
  // X = 2, every register 5 beforehand.
  const Case cases[] = {
      {1, "3", 3, 2},            // statistical
      {2, "+ 4", 14, 7},         // financial, with +
      {3, "+ * 9", 29, 10},      // user; a later operator replaces an earlier one
      {3, "x / 0", 20, 2.5},     // a refused key in between
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    start(headless::Script{}.keys(set_menu_keys(c.menu)).keys(c.keys));
    calc.regs.registers.fill(5);
    calc.stack.x = 2;
    store_register();
    EXPECT_DOUBLE_EQ(reg(c.index), c.value);
    for (int i = 0; i < REGISTER_COUNT; ++i) {
      if (i != c.index) {
        EXPECT_DOUBLE_EQ(reg(i), 5) << i;
      }
    }
    EXPECT_STREQ(calc.help_topic, "Store x into a Register - [Shift][F1]");
  }
}

TEST_F(CalcRegisterDialogTest, TheBoxShowsItsLinesAndTheOperator) {
  start(headless::Script{}.keys("U -"));
  EXPECT_THROW(recall_register(), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains(" Recall which Register? "));
  EXPECT_TRUE(headless::screen_contains("Enter operation [+-/*] if any and register # from 0 to 9"));
  EXPECT_TRUE(headless::screen_contains("Recall -"));
}

TEST_F(CalcRegisterDialogTest, RecallLiftsAndCancelChangesNothing) {
  start(headless::Script{}.keys("U + 5"));
  calc.regs.registers[25] = 5;
  calc.stack = RpnStack{2, 1, 0, 0, 0};
  recall_register();
  EXPECT_DOUBLE_EQ(calc.stack.x, 7);
  EXPECT_DOUBLE_EQ(calc.stack.y, 2);

  start(headless::Script{}.keys("U + Esc"));
  calc.stack = RpnStack{2, 1, 0, 0, 0};
  recall_register();
  EXPECT_DOUBLE_EQ(calc.stack.x, 2);
  EXPECT_DOUBLE_EQ(calc.stack.y, 1);

  start(headless::Script{}.keys("Esc"));  // Esc in the set menu: no box at all
  recall_register();
  EXPECT_DOUBLE_EQ(calc.stack.x, 0);
}

TEST_F(CalcRegisterDialogTest, TapeCalculatorUsesTheUserRegistersWithoutAMenu) {
  start(headless::Script{}.keys("4"));
  calc.calculator_type = CALC_TYPE_TAPE;
  calc.stack.x = 9;
  store_register();
  EXPECT_DOUBLE_EQ(reg(24), 9);
  EXPECT_STREQ(calc.help_topic, "Store Tape Registers - [F5]");
}

TEST_F(CalcRegisterDialogTest, ClearChosenSet) {
  struct Case {
    int16_t answer;
    int cleared_first, cleared_last;
  };
  const Case cases[] = {{1, 0, 29}, {2, 0, 9}, {3, 10, 19}, {4, 20, 29}, {0, 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    start(headless::Script{}.keys(clear_menu_keys(c.answer)));
    calc.shown_register_set = REGISTER_SET_FINANCIAL;
    calc.regs.registers.fill(3);
    calc.stack.x = 4;
    clear_registers(0);
    for (int i = 0; i < REGISTER_COUNT; ++i)
      EXPECT_DOUBLE_EQ(reg(i), i >= c.cleared_first && i <= c.cleared_last ? 0 : 3) << i;
    EXPECT_DOUBLE_EQ(calc.stack.x, c.answer ? 0 : 4);
  }
}

TEST_F(CalcRegisterDialogTest, MenusStartOnTheirDefaultAndTakeF9AndF10) {
  struct Case {
    const char* keys;
    int16_t shown_set;
    int cleared_first, cleared_last;  // first > last: nothing cleared
  };
  // The clear menu's default is the shown set + 1: "Statistical registers"
  // while the financial set is shown.
  const Case cases[] = {
      {"Enter", REGISTER_SET_FINANCIAL, 0, 9},
      {"F9", REGISTER_SET_USER, 10, 19},
      {"Down Enter", REGISTER_SET_FINANCIAL, 10, 19},
      {"Up Enter", REGISTER_SET_STATISTICAL, 20, 29},  // from "All registers" up to the last
      {"F10", REGISTER_SET_STATISTICAL, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    start(headless::Script{}.keys(c.keys));
    calc.shown_register_set = c.shown_set;
    calc.regs.registers.fill(3);
    clear_registers(0);
    for (int i = 0; i < REGISTER_COUNT; ++i)
      EXPECT_DOUBLE_EQ(reg(i), i >= c.cleared_first && i <= c.cleared_last ? 0 : 3) << i;
    EXPECT_EQ(tk.hot_keys, nullptr);
  }
}

TEST_F(CalcRegisterDialogTest, PickMenuShowsItsTitleAndPickHint) {
  start(headless::Script{});
  EXPECT_THROW(choose_shown_registers(), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains(" Select Registers to Display "));
  EXPECT_TRUE(headless::screen_contains("Use \x18\x19 and"));
  EXPECT_TRUE(headless::screen_contains("Financial registers"));
}

TEST_F(CalcRegisterDialogTest, ChooseShownRegisters) {
  start(headless::Script{}.keys("F Esc Enter"));
  choose_shown_registers();
  EXPECT_EQ(calc.shown_register_set, REGISTER_SET_FINANCIAL);
  choose_shown_registers();  // Esc leaves it
  EXPECT_EQ(calc.shown_register_set, REGISTER_SET_FINANCIAL);
  choose_shown_registers();  // the default is the first item
  EXPECT_EQ(calc.shown_register_set, REGISTER_SET_STATISTICAL);
}

}  // namespace
