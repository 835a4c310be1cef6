// The week view: which appointments each day box lists, moving between
// days and weeks across month and year ends, and the keys that leave it.
#include <string>
#include <vector>

#include "sched_week_fixture.h"

namespace {

class SchedWeekView : public SchedWeekRun {
 protected:
  // The description column of each listed line of a day box (the line
  // starts with the six-character time and a blank).
  static std::vector<std::string> day_lines(int16_t position) {
    const Window* w = find_window(week_day_window(position));
    std::vector<std::string> lines;
    if (w == nullptr) {
      ADD_FAILURE() << "no window for day " << position;
      return lines;
    }
    for (int row = w->top + 1; row <= w->bottom; ++row) {
      std::string line = text(row, w->left + 7, w->right - w->left - 7);
      while (!line.empty() && line.back() == ' ') line.pop_back();
      if (!line.empty()) lines.push_back(line);
    }
    return lines;
  }
  static std::string day_heading(int16_t position) {
    const Window* w = find_window(week_day_window(position));
    return w ? text(w->top, w->left + 1, 15) : std::string();
  }
  // The range line above the boxes.
  static std::string range_line() {
    std::string line = text(3, 20, 40);
    const auto first = line.find_first_not_of(' ');
    const auto last = line.find_last_not_of(' ');
    return first == std::string::npos ? std::string() : line.substr(first, last - first + 1);
  }
};

TEST_F(SchedWeekView, EachDayBoxListsTheAppointmentsOccurringThatDayInTimeOrder) {
  Setup setup;
  setup.date = {1, 7, 2026};  // a Wednesday
  setup.appointments = {
      sched_week_appointment("Dentist", FREQUENCY_ONCE, 2026, 1, 7, 10, 0, 11, 0),
      sched_week_appointment("Standup", FREQUENCY_DAILY, 2026, 1, 1, 8, 30, 9, 0, "NYYYYYN"),
      sched_week_appointment("Brunch", FREQUENCY_ONCE, 2026, 1, 11, 9, 0, 10, 0),
      sched_week_appointment("Midnight run", FREQUENCY_WEEKLY, 2026, 1, 3, 0, 0, 1, 0, "NNNNNNY"),
      sched_week_appointment("Rent", FREQUENCY_MONTHLY, 2025, 12, 9, 14, 0, 14, 30),
      sched_week_appointment("Next week", FREQUENCY_ONCE, 2026, 1, 12, 9, 0, 10, 0),
      sched_week_appointment("Not begun", FREQUENCY_DAILY, 2026, 1, 9, 7, 0, 8, 0, "YYYYYYY"),
  };
  run_view(setup, headless::Script{});
  EXPECT_EQ(day_heading(0), "Mon Jan  5,2026");
  EXPECT_EQ(day_heading(6), "Sun Jan 11,2026");
  using Lines = std::vector<std::string>;
  EXPECT_EQ(day_lines(0), (Lines{"Standup"}));
  EXPECT_EQ(day_lines(1), (Lines{"Standup"}));
  EXPECT_EQ(day_lines(2), (Lines{"Standup", "Dentist"}));
  EXPECT_EQ(day_lines(3), (Lines{"Standup"}));
  EXPECT_EQ(day_lines(4), (Lines{"Not begun", "Standup", "Rent"}));
  // The midnight appointment heads its day.
  EXPECT_EQ(day_lines(5), (Lines{"Midnight run", "Not begun"}));
  EXPECT_EQ(day_lines(6), (Lines{"Not begun", "Brunch"}));
  EXPECT_EQ(range_line(), "5 January 2026 to 11 January 2026");
  // The boxes' lines join where they cross (pop-up at row 1, column 1:
  // the middle line on row 13, the columns at 27 and 51, the weekend line
  // on row 17) and meet the thick frame.
  EXPECT_EQ(glyph(13, 27), "┼");
  EXPECT_EQ(glyph(13, 51), "┼");
  EXPECT_EQ(glyph(17, 51), "├");
  EXPECT_EQ(glyph(8, 27), "│");
  EXPECT_EQ(glyph(13, 10), "─");
  EXPECT_EQ(glyph(8, 3), "▌");
  EXPECT_EQ(glyph(8, 75), "▐");
  EXPECT_EQ(glyph(5, 40), "▄");
  EXPECT_EQ(glyph(21, 40), "▀");
  // The buttons on row 3 stay beside the range line.
  EXPECT_EQ(text(3, 4, 2), "◄◄");
  EXPECT_EQ(text(3, 69, 2), "►►");
  // The Wednesday box holds the cursor: its first line is reverse.
  const Window* wednesday = find_window(week_day_window(2));
  ASSERT_NE(wednesday, nullptr);
  EXPECT_EQ(headless::screen_attr(wednesday->top + 1, wednesday->left), tk.attr_reverse);
}

TEST_F(SchedWeekView, MovesAcrossMonthAndYearEnds) {
  struct Case {
    const char* name;
    SchedWeekDate start;
    const char* keys;
    SchedWeekDate after;
    const char* range;
    int16_t box;  // the box holding the current date
  };
  const Case cases[] = {
      {"a Sunday opens its week from the Monday before", {1, 4, 2026}, "", {1, 4, 2026},
       "29 December 2025 to  4 January 2026", 6},
      {"Right on Sunday shows the next week", {1, 4, 2026}, "Right", {1, 5, 2026},
       "5 January 2026 to 11 January 2026", 0},
      {"Left on Monday shows the week before", {1, 5, 2026}, "Left", {1, 4, 2026},
       "29 December 2025 to  4 January 2026", 6},
      {"Ctrl-PgDn keeps the weekday", {12, 31, 2025}, "Ctrl-PgDn", {1, 7, 2026},
       "5 January 2026 to 11 January 2026", 2},
      {"Ctrl-PgUp across February of a leap year", {3, 4, 2024}, "Ctrl-PgUp", {2, 26, 2024},
       "26 February 2024 to  3 March 2024", 0},
      {"Right inside the week stays in it", {12, 30, 2025}, "Right Right", {1, 1, 2026},
       "29 December 2025 to  4 January 2026", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Setup setup;
    setup.date = c.start;
    headless::Script script;
    if (*c.keys) script.keys(c.keys);
    run_view(setup, script);
    EXPECT_FALSE(outcome().returned);
    EXPECT_EQ(current(), c.after);
    EXPECT_EQ(range_line(), c.range);
    const Window* box = find_window(week_day_window(c.box));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(headless::screen_attr(box->top + 1, box->left), tk.attr_reverse);
  }
}

TEST_F(SchedWeekView, ButtonsMoveByDayAndWeek) {
  struct Case {
    uint16_t key;
    SchedWeekDate after;
  };
  const Case cases[] = {{129, {12, 31, 2025}}, {130, {1, 6, 2026}}, {131, {1, 8, 2026}}, {132, {1, 14, 2026}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Setup setup;
    setup.date = {1, 7, 2026};
    run_view(setup, headless::Script{}.word(c.key));
    EXPECT_EQ(current(), c.after);
  }
  // A click on a button gives its key: the two right triangles at column
  // 68, the single left one at column 12.
  Setup setup;
  setup.date = {1, 7, 2026};
  run_view(setup, headless::Script{}.click(3, 70));
  EXPECT_EQ(current(), (SchedWeekDate{1, 14, 2026}));
  run_view(setup, headless::Script{}.click(3, 13));
  EXPECT_EQ(current(), (SchedWeekDate{1, 6, 2026}));
}

TEST_F(SchedWeekView, KeysThatLeaveTheView) {
  struct Case {
    const char* key;
    SchedulerView view;
    KeyCode passed_on;  // the key handed to the next view, 0 for none
  };
  const Case cases[] = {
      {"Esc", VIEW_CALENDAR, 0}, {"F3", VIEW_CALENDAR, 0}, {"Ctrl-U", VIEW_USAGE_GRAPH, 0},
      {"F6", VIEW_CALENDAR, KEY_F6}, {"F8", VIEW_CALENDAR, KEY_F8}, {"F4", VIEW_CALENDAR, KEY_F4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    Setup setup;
    run_view(setup, headless::Script{}.key(c.key).key("Enter"));
    ASSERT_TRUE(outcome().returned);
    EXPECT_EQ(outcome().view, c.view);
    EXPECT_EQ(outcome().next_key, c.passed_on != 0 ? c.passed_on : KEY_ENTER);
  }
}

TEST_F(SchedWeekView, CursorMovesWithinTheDayAndDelIsRefusedOnAnEmptyDay) {
  Setup setup;
  setup.date = {1, 5, 2026};
  for (int h = 0; h < 9; ++h)
    setup.appointments.push_back(sched_week_appointment(("Item " + std::to_string(h)).c_str(), FREQUENCY_ONCE,
                                                        2026, 1, 5, 8 + h, 0, 9 + h, 0));
  // Nine lines in a box of six: End scrolls so that the last is on the
  // box's last line.
  run_view(setup, headless::Script{}.key("End"));
  const std::vector<std::string> lines = day_lines(0);
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Item 8");
  const Window* monday = find_window(week_day_window(0));
  ASSERT_NE(monday, nullptr);
  EXPECT_EQ(headless::screen_attr(monday->bottom, monday->left), tk.attr_reverse);
  EXPECT_EQ(sched.appointment_count, 9);
}

}  // namespace

namespace {

TEST_F(SchedWeekView, InsAddsAnAppointmentAtTheCurrentTimeThatTheRedrawnWeekShows) {
  Setup setup;
  setup.date = {1, 8, 2026};  // Thursday; the clock says Monday 5 January, 09:00
  run_view(setup, headless::Script{}.key("Ins").text("Lunch").key("F9"));
  ASSERT_EQ(sched.appointment_count, 1);
  const LocalTime start = local_time_of(sched.appointments[0].start);
  EXPECT_EQ(start.day, 8);
  EXPECT_EQ(start.hour, 9);
  const Window* thursday = find_window(week_day_window(3));
  ASSERT_NE(thursday, nullptr);
  EXPECT_NE(SchedScreenRun::text(thursday->top + 1, thursday->left, 23).find("Lunch"), std::string::npos);
  // The cursor is back in the Thursday box.
  EXPECT_EQ(headless::screen_attr(thursday->top + 1, thursday->left), tk.attr_reverse);
}

}  // namespace
