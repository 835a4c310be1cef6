// The goto dialogs of the calendar.
#include <string>

#include "sched_calendar_fixture.h"

TEST_F(SchedCalendarRun, GotoDialogsTakeValidDatesOnly) {
  const struct {
    const char* keys;
    const char* typed;
    int16_t month, day, year;
    int invalid;  // 0 valid; else 1 + the keys before the message (the field error's Esc)
  } cases[] = {
      {"G", "03152026", 3, 15, 2026, 0},
      {"g", "12312099", 12, 31, 2099, 0},
      {"G", "02302025", 1, 5, 2026, 2},
      {"Ctrl-G", "072030", 7, 5, 2030, 0},
      {"Ctrl-G", "132025", 1, 5, 2026, 1},
      {"Ctrl-G", "061979", 1, 5, 2026, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.keys << " " << c.typed);
    headless::Script script;
    script.keys(c.keys).text(c.typed).key("Enter");
    // With a bad date the script ends while "Invalid date!" waits for its key.
    for (int i = 1; i < c.invalid; ++i) script.key("Esc");
    run_body(script, [&] {
      draw_month(sched.current_month, sched.current_day, sched.current_year);
      const KeyCode key = get_key();
      navigate_calendar(key);
    });
    EXPECT_EQ(headless::screen_contains(INVALID_DATE_MESSAGE), c.invalid != 0);
    EXPECT_EQ(sched.current_month, c.month);
    EXPECT_EQ(sched.current_day, c.day);
    EXPECT_EQ(sched.current_year, c.year);
  }
}
