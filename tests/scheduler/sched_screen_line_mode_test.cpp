// "43/50 line mode": the setting flips, is saved, and the whole screen is
// built again in the new line count with the calendar view.
#include "sched_screen_fixture.h"

namespace {

TEST_F(SchedScreenRun, LineModeToggleRebuildsTheScreen) {
  struct Case {
    const char* name;
    int16_t start_mode;
    const char* keys;
    int16_t mode;
    int rows;
  };
  const Case cases[] = {
      {"on from the calendar", 0, "Alt-O 4", 1, 50},
      {"on from the appointment book", 0, "F4 Alt-O 4", 1, 50},
      {"on from the month view", 0, "F8 F2 Right Down Enter", 1, 50},
      {"off again", 0, "Alt-O 4 Alt-O 4", 0, 25},
      {"off from the tall screen", 1, "F6 Alt-O 4", 0, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_settings(c.start_mode);
    auto result = run_scheduler(headless::Script{}.keys(c.keys));
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(sched_config.line_mode, c.mode);
    EXPECT_EQ(saved_line_mode(), c.mode);
    EXPECT_EQ(sched.view, VIEW_CALENDAR);
    ASSERT_EQ(headless::screen_rows(), c.rows);
    const int last = c.rows - 1;
    EXPECT_EQ(text(last, 0, 15), "1Help   2Menu  ");
    EXPECT_EQ(text(0, 0, 4), "File");
    // The calendar pane is the active one again; the to-do pane is where
    // the line count puts it.
    EXPECT_EQ(text(2, 1, 2), "╔═");
    if (c.rows == 25)
      EXPECT_EQ(text(13, 35, 5), "┌───┬");
    else
      EXPECT_EQ(text(24, 1, 5), "┌───┬");
    EXPECT_EQ(text(last - 2, c.rows == 25 ? 35 : 1, 5), "└───┴");
    EXPECT_TRUE(headless::screen_contains("Calendar"));
    headless::uninstall();
  }
}

// The Options menu shows the line mode as a check mark.
TEST_F(SchedScreenRun, LineModeCheckMark) {
  for (int16_t mode : {0, 1}) {
    SCOPED_TRACE(mode);
    write_settings(mode);
    auto result = run_scheduler(headless::Script{}.key("Alt-O"));
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(text(3, 42, 16), mode == 1 ? "\u221a43/50 line mode" : " 43/50 line mode");
    headless::uninstall();
  }
  write_settings(0);
  auto result = run_scheduler(headless::Script{}.keys("Alt-O 4 Alt-O"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(text(3, 42, 16), "\u221a43/50 line mode");
}

}  // namespace
