// The month grid, the date keys and the clicks of the calendar pane.
#include <string>
#include <vector>

#include "sched_calendar_fixture.h"

namespace {

struct MonthCase {
  int16_t month, year;
  const char* heading;
  int first_column;  // pane column of the 1st in the first week
  int days;
  int last_row, last_column;  // the last day's cell
};

}  // namespace

TEST_F(SchedCalendarRun, MonthGridsStartOnTheirWeekdayAndEndOnTheirLastDay) {
  const MonthCase cases[] = {
      {2, 2024, "February   2024", 20, 29, 13, 20},  // Thursday, leap year
      {2, 2025, "February   2025", 28, 28, 13, 24},  // Saturday
      {2, 2000, "February   2000", 12, 29, 13, 12},  // Tuesday; 2000 is a leap year
      {4, 2025, "April      2025", 12, 30, 13, 16},  // Tuesday
      {9, 2024, "September  2024", 4, 30, 13, 8},    // Sunday
      {3, 2025, "March      2025", 28, 31, 14, 8},   // Saturday: six weeks
  };
  for (const MonthCase& c : cases) {
    SCOPED_TRACE(c.heading);
    run_body(headless::Script{}, [&] {
      set_date(c.month, 1, c.year);
      draw_month(c.month, 1, c.year);
    });
    EXPECT_EQ(pane_text(MONTH_ROW, 9, 15), c.heading);
    EXPECT_EQ(pane_text(FIRST_WEEK_ROW, c.first_column, 2), " 1");
    if (c.first_column > 4) {
      EXPECT_EQ(pane_text(FIRST_WEEK_ROW, c.first_column - 4, 2), "  ");
    }
    EXPECT_EQ(pane_text(c.last_row, c.last_column, 2), std::to_string(c.days));
    // The cell after the last day is blank.
    EXPECT_EQ(pane_text(c.last_row, c.last_column + 4, 2), "  ");
    int16_t row = 0, column = 0;
    day_cell_position(c.month, static_cast<int16_t>(c.days), c.year, &row, &column);
    EXPECT_EQ(row, c.last_row);
    EXPECT_EQ(column, c.last_column);
  }
}

TEST_F(SchedCalendarRun, TodayIsMarkedAndTheCurrentDayIsReverse) {
  // The virtual clock says Monday 5 January 2026.
  uint8_t normal = 0, reverse = 0;
  run_body(headless::Script{}, [&] {
    normal = main_panes.calendar_window->normal;
    reverse = main_panes.calendar_window->reverse;
    set_date(1, 20, 2026);
    navigate_calendar(KEY_REFRESH);
  });
  // January 2026 starts on a Thursday: the 5th is Monday of the second week.
  EXPECT_EQ(pane_text(10, 8, 2), " 5");
  EXPECT_EQ(pane_attr(10, 8), normal | 0x80);
  EXPECT_EQ(pane_attr(10, 12), normal);  // the 6th
  EXPECT_EQ(pane_text(12, 12, 2), "20");
  EXPECT_EQ(pane_attr(12, 12), reverse);
  EXPECT_EQ(pane_attr(12, 13), reverse);

  // Another month: the 5th is not today there.
  run_body(headless::Script{}, [&] {
    set_date(2, 5, 2026);
    draw_month(2, 5, 2026);
    EXPECT_EQ(day_cell_colour(2, 5, 2026), normal);
    EXPECT_EQ(day_cell_colour(1, 5, 2026), normal | 0x80);
  });
}

namespace {

struct MoveCase {
  int16_t month, day, year;
  KeyCode key;
  int16_t to_month, to_day, to_year;
  int16_t result;
};

}  // namespace

TEST_F(SchedCalendarRun, DateKeysMoveAcrossMonthAndYearEndsWithinTheScheduledYears) {
  const MoveCase cases[] = {
      {1, 31, 2025, KEY_RIGHT, 2, 1, 2025, 1},
      {3, 1, 2024, KEY_LEFT, 2, 29, 2024, 1},
      {12, 31, 2025, KEY_RIGHT, 1, 1, 2026, 1},
      {1, 1, 2026, KEY_LEFT, 12, 31, 2025, 1},
      {12, 28, 2025, KEY_DOWN, 1, 4, 2026, 1},
      {1, 3, 2026, KEY_UP, 12, 27, 2025, 1},
      {1, 15, 2025, KEY_PGUP, 12, 15, 2024, 1},
      {2, 29, 2024, KEY_CTRL_PGDN, 3, 1, 2025, 1},
      {1, 31, 2025, KEY_PGDN, 3, 3, 2025, 1},
      {3, 31, 2025, KEY_PGUP, 3, 3, 2025, 1},  // February 31st carries into March
      {6, 15, 2025, KEY_HOME, 6, 1, 2025, 1},
      {2, 10, 2024, KEY_END, 2, 29, 2024, 1},
      {6, 15, 2025, KEY_CTRL_PGUP, 6, 15, 2024, 1},
      {6, 15, 2030, KEY_CTRL_HOME, 1, 5, 2026, 1},
      {6, 1, 2025, KEY_HOME, 6, 1, 2025, 0},
      {6, 1, 2025, 'x', 6, 1, 2025, 0},
      // The first and last scheduled years hold the date.
      {1, 1, 1980, KEY_LEFT, 1, 1, 1980, 0},
      {1, 5, 1980, KEY_UP, 1, 5, 1980, 0},
      {1, 15, 1980, KEY_PGUP, 1, 15, 1980, 0},
      {7, 4, 1980, KEY_CTRL_PGUP, 7, 4, 1980, 0},
      {12, 31, 2099, KEY_RIGHT, 12, 31, 2099, 0},
      {12, 28, 2099, KEY_DOWN, 12, 28, 2099, 0},
      {12, 1, 2099, KEY_PGDN, 12, 1, 2099, 0},
      {3, 3, 2099, KEY_CTRL_PGDN, 3, 3, 2099, 0},
      {1, 2, 1980, KEY_LEFT, 1, 1, 1980, 1},
      {12, 30, 2099, KEY_RIGHT, 12, 31, 2099, 1},
  };
  run_body(headless::Script{}, [&] {
    for (const MoveCase& c : cases) {
      SCOPED_TRACE(testing::Message() << c.month << "/" << c.day << "/" << c.year << " key " << c.key);
      set_date(c.month, c.day, c.year);
      draw_month(c.month, c.day, c.year);
      EXPECT_EQ(navigate_calendar(c.key), c.result);
      EXPECT_EQ(sched.current_month, c.to_month);
      EXPECT_EQ(sched.current_day, c.to_day);
      EXPECT_EQ(sched.current_year, c.to_year);
    }
  });
}

TEST_F(SchedCalendarRun, MovesRedrawTheGridAndTheCurrentCell) {
  uint8_t main_reverse = 0;
  run_body(headless::Script{}, [&] {
    main_reverse = main_panes.calendar_window->reverse;
    set_date(1, 31, 2025);
    draw_month(1, 31, 2025);
    navigate_calendar(KEY_RIGHT);
  });
  // February 2025 drawn, starting on Saturday; the 1st reverse.
  EXPECT_EQ(pane_text(MONTH_ROW, 9, 15), "February   2025");
  EXPECT_EQ(pane_text(FIRST_WEEK_ROW, 28, 2), " 1");
  EXPECT_EQ(pane_attr(FIRST_WEEK_ROW, 28), main_reverse);
  EXPECT_EQ(pane_text(13, 24, 2), "28");
  EXPECT_EQ(pane_text(13, 28, 2), "  ");

  // Within the month only the two cells change colour.
  uint8_t normal = 0, reverse = 0;
  run_body(headless::Script{}, [&] {
    normal = main_panes.calendar_window->normal;
    reverse = main_panes.calendar_window->reverse;
    set_date(2, 10, 2025);
    draw_month(2, 10, 2025);
    navigate_calendar(KEY_REFRESH);
    navigate_calendar(KEY_DOWN);
  });
  EXPECT_EQ(sched.current_day, 17);
  EXPECT_EQ(pane_attr(11, 8), normal);   // the 10th (Monday of week 3)
  EXPECT_EQ(pane_attr(12, 8), reverse);  // the 17th
}

TEST_F(SchedCalendarRun, ViewKeysButtonsAndClicksOnTheGrid) {
  // February 2025 starts on Saturday: the cells of the first week before it
  // are blank. The view starts on 5 January 2026 (Thursday the 1st).
  const int grid_row = PANE_TOP + FIRST_WEEK_ROW;
  run_body(headless::Script{}
               .click(grid_row, PANE_LEFT + 4)        // blank cell before the 1st: no change
               .click(grid_row + 2, PANE_LEFT + 25)   // the cell of Friday the 16th (second half of cell 24)
               .click(PANE_TOP + MONTH_ROW, PANE_LEFT + 29)  // the PgDn button: February
               .click(PANE_TOP + MONTH_ROW, PANE_LEFT + 26),  // the Ctrl-PgDn button: 2027
           [] { run_calendar_view(); });
  EXPECT_EQ(sched.current_day, 16);
  EXPECT_EQ(sched.current_month, 2);
  EXPECT_EQ(sched.current_year, 2027);
  EXPECT_EQ(sched.help_topic, std::string(CALENDAR_HELP));

  const struct {
    const char* key;
    SchedulerView view;
  } keys[] = {{"Enter", VIEW_DAY}, {"Tab", VIEW_DAY}, {"Shift-Tab", VIEW_TODO}, {"F5", VIEW_MEMO_PAD},
              {"F7", VIEW_WEEK}, {"F8", VIEW_MONTH}};
  for (const auto& k : keys) {
    SCOPED_TRACE(k.key);
    SchedulerView left = -1;
    run_body(headless::Script{}.key(k.key), [&] {
      run_calendar_view();
      left = sched.view;
    });
    EXPECT_EQ(left, k.view);
  }
}
