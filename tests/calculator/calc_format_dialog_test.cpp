// The display-format dialog on a headless screen: F9 applies the choice
// and the digits, F10 and Esc change nothing; a number being typed goes on
// either way.
#include "calculator/calc_state.h"
#include "calculator/entry_line.h"
#include "runtime/screen_setup_fixture.h"

namespace {

// Runs the display-format dialog on a headless screen from a key script and checks the settings it
// leaves in calc. start has to come before every dialog, because it installs the script and the
// idle hook and puts the settings back to their defaults.
class CalcFormatDialogTest : public RuntimeScreenTest {
 protected:
  void start(const headless::Script& script) {
    begin(script);
    install_idle_hook(-1, 0, -1, 0, 0x07, 0x07);  // the KeyQueue reaches the key reader
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_RPN;
    // Starts at 1 so that F9 clearing it can be told from F10 and Esc leaving it alone.
    calc.entry_active = 1;
  }
  void TearDown() override {
    remove_idle_hook();
    reset_calc_state();
    RuntimeScreenTest::TearDown();
  }
};

TEST_F(CalcFormatDialogTest, Outcomes) {
  struct Case {
    const char* keys;
    int16_t format, digits;
  };
  const Case cases[] = {
      {"F9", 'F', 4},
      {"Right F9", 'S', 4},
      {"Right Tab 7 F9", 'S', 7},
      {"Tab 2 F9", 'F', 2},
      {"Right Tab 7 F10", 'F', 4},
      {"Right Tab 7 Esc", 'F', 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    start(headless::Script{}.keys(c.keys));
    ASSERT_NO_THROW(set_display_format());
    EXPECT_EQ(calc.display_format, c.format);
    EXPECT_EQ(calc.digits, c.digits);
    EXPECT_EQ(calc.entry_active, 1);
    EXPECT_STREQ(calc.help_topic, "Number Display mode - [Shift][F7]");
    EXPECT_EQ(tk.hot_keys, nullptr);  // the Esc binding is removed again
  }
}

TEST_F(CalcFormatDialogTest, ShowsTheFieldsWithTheCurrentSettings) {
  start(headless::Script{});
  calc.display_format = 'S';
  calc.digits = 6;
  // With no keys the dialog ends in ScriptEnded, leaving its fields on the screen to be read.
  EXPECT_THROW(set_display_format(), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains(" Set Display Format "));
  EXPECT_TRUE(headless::screen_contains("Display format"));
  EXPECT_TRUE(headless::screen_contains("Scientific"));
  EXPECT_TRUE(headless::screen_contains("# of digits"));
}

}  // namespace
