// The register commands' dialogs on a headless screen: the set menu, the
// operator and digit box, cancelling, refused keys, and the clear and
// display choices.
#include <string>
#include <vector>

#include "calculator/calc_state.h"
#include "calculator/register_dialogs.h"
#include "calculator/rpn_stack.h"
#include "runtime/screen_setup_fixture.h"

namespace {

int16_t menu_answer = 0;
std::vector<std::string> menu_titles;
std::vector<int16_t> menu_defaults;
int16_t recording_menu(const char* title, const char* const* /*items*/, int16_t default_item) {
  menu_titles.emplace_back(title);
  menu_defaults.push_back(default_item);
  return menu_answer;
}

class CalcRegisterDialogTest : public RuntimeScreenTest {
 protected:
  void start(const headless::Script& script, int16_t answer) {
    begin(script);
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_RPN;
    calc_pick_menu = recording_menu;
    menu_answer = answer;
    menu_titles.clear();
    menu_defaults.clear();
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
    start(headless::Script{}.keys(c.keys), c.menu);
    calc.regs.registers.fill(5);
    calc.stack.x = 2;
    store_register();
    EXPECT_DOUBLE_EQ(reg(c.index), c.value);
    for (int i = 0; i < REGISTER_COUNT; ++i) {
      if (i != c.index) {
        EXPECT_DOUBLE_EQ(reg(i), 5) << i;
      }
    }
    EXPECT_EQ(menu_titles, std::vector<std::string>{" Store to which Register? "});
    EXPECT_STREQ(calc.help_topic, "Store x into a Register - [Shift][F1]");
  }
}

TEST_F(CalcRegisterDialogTest, TheBoxShowsItsLinesAndTheOperator) {
  start(headless::Script{}.keys("-"), 3);
  EXPECT_THROW(recall_register(), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains(" Recall which Register? "));
  EXPECT_TRUE(headless::screen_contains("Enter operation [+-/*] if any and register # from 0 to 9"));
  EXPECT_TRUE(headless::screen_contains("Recall -"));
}

TEST_F(CalcRegisterDialogTest, RecallLiftsAndCancelChangesNothing) {
  start(headless::Script{}.keys("+ 5"), 3);
  calc.regs.registers[25] = 5;
  calc.stack = RpnStack{2, 1, 0, 0, 0};
  recall_register();
  EXPECT_DOUBLE_EQ(calc.stack.x, 7);
  EXPECT_DOUBLE_EQ(calc.stack.y, 2);

  start(headless::Script{}.keys("+ Esc"), 3);
  calc.stack = RpnStack{2, 1, 0, 0, 0};
  recall_register();
  EXPECT_DOUBLE_EQ(calc.stack.x, 2);
  EXPECT_DOUBLE_EQ(calc.stack.y, 1);

  start(headless::Script{}, 0);  // Esc in the set menu: no box at all
  recall_register();
  EXPECT_DOUBLE_EQ(calc.stack.x, 0);
}

TEST_F(CalcRegisterDialogTest, TapeCalculatorUsesTheUserRegistersWithoutAMenu) {
  start(headless::Script{}.keys("4"), 1);
  calc.calculator_type = CALC_TYPE_TAPE;
  calc.stack.x = 9;
  store_register();
  EXPECT_DOUBLE_EQ(reg(24), 9);
  EXPECT_TRUE(menu_titles.empty());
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
    start(headless::Script{}, c.answer);
    calc.shown_register_set = REGISTER_SET_FINANCIAL;
    calc.regs.registers.fill(3);
    calc.stack.x = 4;
    clear_registers(0);
    for (int i = 0; i < REGISTER_COUNT; ++i)
      EXPECT_DOUBLE_EQ(reg(i), i >= c.cleared_first && i <= c.cleared_last ? 0 : 3) << i;
    EXPECT_DOUBLE_EQ(calc.stack.x, c.answer ? 0 : 4);
    EXPECT_EQ(menu_defaults, std::vector<int16_t>{2});  // the shown set + 1
  }
}

TEST_F(CalcRegisterDialogTest, ChooseShownRegisters) {
  start(headless::Script{}, 2);
  choose_shown_registers();
  EXPECT_EQ(calc.shown_register_set, REGISTER_SET_FINANCIAL);
  EXPECT_EQ(menu_defaults, std::vector<int16_t>{1});
  menu_answer = 0;
  choose_shown_registers();
  EXPECT_EQ(calc.shown_register_set, REGISTER_SET_FINANCIAL);
}

TEST_F(CalcRegisterDialogTest, DefaultPickMenuStartsOnTheDefaultItem) {
  const char* const items[] = {"Statistical registers", "Financial registers", "User registers", nullptr};
  struct Case {
    const char* keys;
    int16_t default_item, result;
  };
  const Case cases[] = {{"Enter", 2, 2}, {"Down Enter", 2, 3}, {"F9", 3, 3}, {"Esc", 2, 0}, {"F10", 1, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    start(headless::Script{}.keys(c.keys), 0);
    EXPECT_EQ(calc_list_box_pick_menu(" Title ", items, c.default_item), c.result);
  }
}

}  // namespace
