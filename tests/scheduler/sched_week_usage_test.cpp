// The usage graph: the half hours each day's bar marks, the days shown,
// moving through them, and the keys that leave it.
#include <string>
#include <vector>

#include "sched_week_fixture.h"

namespace {

using SchedWeekUsage = SchedWeekRun;

// The bar of 5 January 2026 (a Monday) for a table of appointments.
std::string bar_for(std::vector<Appointment> table) {
  // build_usage_bar is given no table, so the test's table goes into the global scheduler state
  // for the call. The old pointer and count must both be put back before returning: table is a
  // by-value parameter, and its storage is gone once bar_for ends.
  Appointment* saved = sched.appointments;
  const int16_t saved_count = sched.appointment_count;
  sched.appointments = table.data();
  sched.appointment_count = static_cast<int16_t>(table.size());
  char buffer[USAGE_BAR_BYTES];
  // The date goes in as month, day, year, whereas sched_week_appointment takes year, month, day.
  std::string bar = build_usage_bar(1, 5, 2026, buffer);
  sched.appointments = saved;
  sched.appointment_count = saved_count;
  return bar;
}

// The bar with the given cells marked ('1' one appointment, '!' several).
std::string expected_bar(std::initializer_list<std::pair<int, char>> marks) {
  // Every cell starts free and the marks overwrite single cells. A cell number is twice the hour,
  // plus one for the second half hour, so 09:30 is 19. Numbers must stay below USAGE_BAR_CELLS, as
  // the index is not checked.
  std::string bar(USAGE_BAR_CELLS, USAGE_FREE);
  for (const auto& [cell, mark] : marks) bar[static_cast<std::size_t>(cell)] = mark == '1' ? USAGE_TAKEN : mark;
  return bar;
}

TEST(SchedWeekUsageBar, MarksTheHalfHoursTakenAndWhereAppointmentsOverlap) {
  const Appointment nine_to_half_past_ten = sched_week_appointment("A", FREQUENCY_ONCE, 2026, 1, 5, 9, 0, 10, 30);
  struct Case {
    const char* name;
    std::vector<Appointment> table;
    std::string bar;
  };
  // The stop time's cell is left out: 09:45 to 10:15 runs from cell 19 up to, but not including,
  // 20. In the last case K takes cells 16 and 17 and L takes 17 and 18, so only 17 conflicts. The
  // weekday flags begin with Sunday, so "NNYNNNN" means Tuesday and misses this Monday.
  const std::vector<Case> cases = {
      {"no appointments", {}, expected_bar({})},
      {"09:00 to 10:30 takes cells 18-20", {nine_to_half_past_ten}, expected_bar({{18, '1'}, {19, '1'}, {20, '1'}})},
      {"an overlap from 09:30 to 10:00",
       {nine_to_half_past_ten, sched_week_appointment("B", FREQUENCY_ONCE, 2026, 1, 5, 9, 30, 10, 0)},
       expected_bar({{18, '1'}, {19, '!'}, {20, '1'}})},
      {"the half hour holding the stop time is not taken",
       {sched_week_appointment("C", FREQUENCY_ONCE, 2026, 1, 5, 9, 45, 10, 15)}, expected_bar({{19, '1'}})},
      {"stop equal to start still takes the first half hour",
       {sched_week_appointment("D", FREQUENCY_ONCE, 2026, 1, 5, 14, 0, 14, 0)}, expected_bar({{28, '1'}})},
      {"stop before start takes only the first half hour",
       {sched_week_appointment("E", FREQUENCY_ONCE, 2026, 1, 5, 14, 0, 13, 0)}, expected_bar({{28, '1'}})},
      {"midnight to 01:00 and the last half hour",
       {sched_week_appointment("F", FREQUENCY_ONCE, 2026, 1, 5, 0, 0, 1, 0),
        sched_week_appointment("G", FREQUENCY_ONCE, 2026, 1, 5, 23, 30, 23, 59)},
       expected_bar({{0, '1'}, {1, '1'}, {47, '1'}})},
      {"three at once are still a conflict",
       {nine_to_half_past_ten, nine_to_half_past_ten, nine_to_half_past_ten},
       expected_bar({{18, '!'}, {19, '!'}, {20, '!'}})},
      {"appointments of other days leave the bar free",
       {sched_week_appointment("H", FREQUENCY_ONCE, 2026, 1, 6, 9, 0, 10, 0),
        sched_week_appointment("I", FREQUENCY_WEEKLY, 2026, 1, 1, 9, 0, 10, 0, "NNYNNNN"),
        sched_week_appointment("J", FREQUENCY_MONTHLY, 2025, 12, 6, 9, 0, 10, 0)},
       expected_bar({})},
      {"repeating appointments of the day count",
       {sched_week_appointment("K", FREQUENCY_DAILY, 2026, 1, 1, 8, 0, 9, 0, "NYYYYYN"),
        sched_week_appointment("L", FREQUENCY_MONTHLY, 2025, 11, 5, 8, 30, 9, 30)},
       expected_bar({{16, '1'}, {17, '!'}, {18, '1'}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string bar = bar_for(c.table);
    EXPECT_EQ(bar.size(), static_cast<std::size_t>(USAGE_BAR_CELLS));
    EXPECT_EQ(bar, c.bar);
  }
}

// Helpers that read the screen as the last run left it, so run_view has to come first. Day rows
// start at row 7 and stand two apart, with the label at column 9 and the bar at column 22.
class SchedWeekUsageView : public SchedWeekUsage {
 protected:
  static Setup usage_setup(SchedWeekDate date) {
    Setup setup;
    setup.view = VIEW_USAGE_GRAPH;
    setup.date = date;
    return setup;
  }
  // The labels of the day rows shown (screen rows 7, 9, ...).
  static std::vector<std::string> labels() {
    std::vector<std::string> out;
    // With 25 screen rows the last day row is 19, which gives seven labels.
    for (int row = 7; row <= headless::screen_rows() - 6; row += 2) out.push_back(text(row, 9, 10));
    return out;
  }
  // The width of 49 has to equal USAGE_BAR_CELLS, because whole strings are compared with
  // expected_bar.
  static std::string bar_on_screen(int day_index) { return headless::screen_line(7 + 2 * day_index).substr(22, 49); }
};

TEST_F(SchedWeekUsageView, ShowsSevenDaysFromTheCurrentDateWithTheirBars) {
  // Starting on 29 December makes the seven days cross the year end; 2 January is then day index
  // 4.
  Setup setup = usage_setup({12, 29, 2025});
  setup.appointments = {sched_week_appointment("A", FREQUENCY_ONCE, 2026, 1, 2, 9, 0, 10, 30)};
  run_view(setup, headless::Script{});
  EXPECT_EQ(labels(), (std::vector<std::string>{"Mon Dec 29", "Tue Dec 30", "Wed Dec 31", "Thu Jan  1",
                                                "Fri Jan  2", "Sat Jan  3", "Sun Jan  4"}));
  EXPECT_EQ(bar_on_screen(4), expected_bar({{18, '1'}, {19, '1'}, {20, '1'}}));
  EXPECT_EQ(bar_on_screen(3), expected_bar({}));
  EXPECT_NE(text(4).find("29 December 2025 to  4 January 2026"), std::string::npos) << text(4);
  // The hour scale starts in the bar's first column and gives each hour two columns, one per half
  // hour.
  EXPECT_EQ(text(6, 22, 9), "0 1 2 3 4");
  // The current date's label is reverse.
  EXPECT_EQ(headless::screen_attr(7, 9), tk.attr_reverse);
  EXPECT_EQ(headless::screen_attr(9, 9), tk.attr_normal);
}

TEST_F(SchedWeekUsageView, MovingPastTheShownDaysRedrawsFromTheNewDate) {
  struct Case {
    const char* keys;
    SchedWeekDate after;
    const char* first_label;
    int marked_row;
  };
  // The first day shown changes only when the new date falls outside the seven on screen. From 5
  // January, two Downs reach the 7th on row 7 + 2 * 2 = 11, while seven reach the 12th, which
  // becomes the new top row. After Up the list starts on the 4th, so Ctrl-Home finds the 5th
  // already shown on row 9 and redraws nothing from a new date.
  const Case cases[] = {
      {"Down Down", {1, 7, 2026}, "Mon Jan  5", 11},
      {"Down Down Down Down Down Down Down", {1, 12, 2026}, "Mon Jan 12", 7},
      {"Up", {1, 4, 2026}, "Sun Jan  4", 7},
      {"Right PgDn", {1, 13, 2026}, "Tue Jan 13", 7},
      {"Down Down PgUp", {12, 31, 2025}, "Wed Dec 31", 7},
      {"PgUp", {12, 29, 2025}, "Mon Dec 29", 7},
      {"Down Down Ctrl-Home", {1, 5, 2026}, "Mon Jan  5", 7},
      {"Up Ctrl-Home", {1, 5, 2026}, "Sun Jan  4", 9},
      {"PgDn Ctrl-Home", {1, 5, 2026}, "Mon Jan  5", 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    run_view(usage_setup({1, 5, 2026}), headless::Script{}.keys(c.keys));
    EXPECT_EQ(current(), c.after);
    EXPECT_EQ(labels().front(), c.first_label);
    EXPECT_EQ(headless::screen_attr(c.marked_row, 9), tk.attr_reverse);
  }
}

TEST_F(SchedWeekUsageView, TallScreensShowADayEveryTwoRows) {
  write_settings(1);
  run_view(usage_setup({1, 5, 2026}), headless::Script{});
  // Without a taller screen the checks below would only repeat the 25-row layout.
  ASSERT_GT(headless::screen_rows(), 25);
  // Pop-up rows 2 to the last row - 2: day rows 5 to its height - 4.
  const int height = headless::screen_rows() - 1 - 2 - 2 + 1;
  const std::vector<std::string> shown = labels();
  // For example, 50 rows give a height of 46 and (46 - 9) / 2 + 1 = 19 days, 5 to 23 January.
  EXPECT_EQ(static_cast<int>(shown.size()), (height - 4 - 5) / 2 + 1);
  EXPECT_EQ(shown.front(), "Mon Jan  5");
  EXPECT_EQ(shown.back(), "Fri Jan 23");
  // The legend sits two rows above the pop-up's bottom.
  EXPECT_NE(text(2 + height - 2).find("Conflicting appointments"), std::string::npos);
}

TEST_F(SchedWeekUsageView, ClickOnADayRowMakesItTheCurrentDate) {
  // Row 13 is day index (13 - 7) / 2 = 3, hence 8 January. Column 30 lies in the bar, so a click
  // there counts as well as one on the label.
  run_view(usage_setup({1, 5, 2026}), headless::Script{}.click(13, 30));
  EXPECT_EQ(current(), (SchedWeekDate{1, 8, 2026}));
  EXPECT_EQ(headless::screen_attr(13, 9), tk.attr_reverse);
  // A guide row between two days changes nothing.
  run_view(usage_setup({1, 5, 2026}), headless::Script{}.click(12, 30));
  EXPECT_EQ(current(), (SchedWeekDate{1, 5, 2026}));
}

TEST_F(SchedWeekUsageView, KeysThatLeaveTheView) {
  struct Case {
    const char* key;
    SchedulerView view;
    KeyCode passed_on;
  };
  const Case cases[] = {
      {"Enter", VIEW_CALENDAR, 0}, {"Esc", VIEW_CALENDAR, 0}, {"F3", VIEW_CALENDAR, 0},
      {"F5", VIEW_CALENDAR, KEY_F5}, {"F6", VIEW_CALENDAR, KEY_F6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // The extra "x" shows whether the leaving key was used up: if it was, the next key read is
    // "x"; if it was passed on, that key comes first.
    run_view(usage_setup({1, 5, 2026}), headless::Script{}.key(c.key).key("x"));
    ASSERT_TRUE(outcome().returned);
    EXPECT_EQ(outcome().view, c.view);
    EXPECT_EQ(outcome().next_key, c.passed_on != 0 ? c.passed_on : KeyCode{'x'});
  }
}

}  // namespace
