// The month view: the page of six months, where each day sits in its
// block, moving the date across months, pages and years, clicks on days,
// and the keys that leave it.
#include <string>

#include "sched_week_fixture.h"
#include "toolkit/dialogs.h"

namespace {

class SchedWeekMonth : public SchedWeekRun {
 protected:
  static SchedWeekRun::Setup month_setup(SchedWeekDate date) {
    Setup setup;
    setup.view = VIEW_MONTH;
    setup.date = date;
    return setup;
  }
  static int16_t popup_top() { return place_row(-1, MONTH_VIEW_ROWS); }
  // Screen row and column of a day's cell on the page shown.
  static std::pair<int, int> cell(int16_t month, int16_t day, int16_t year) {
    int16_t row = 0, column = 0;
    month_cell_position(month, day, year, &row, &column);
    return {popup_top() + row, 1 + column};
  }
  static std::string cell_text(int16_t month, int16_t day, int16_t year) {
    const auto [row, column] = cell(month, day, year);
    return text(row, column, 2);
  }
  static SchedWeekDate page_start() {
    int16_t month = 0, year = 0;
    month_page(&month, &year);
    return {month, 1, year};
  }
};

TEST_F(SchedWeekMonth, KeysMoveTheDateAndThePage) {
  struct Case {
    const char* name;
    SchedWeekDate start;
    const char* keys;  // named keys; "#131" style entries are raw key codes
    SchedWeekDate after;
    SchedWeekDate page;  // first month of the page shown (day 1)
  };
  const Case cases[] = {
      {"May opens on April to September", {5, 15, 2025}, "", {5, 15, 2025}, {4, 1, 2025}},
      {"Down from September 28 turns the page on", {4, 28, 2025}, "PgDn PgDn PgDn PgDn PgDn Down", {10, 5, 2025},
       {10, 1, 2025}},
      {"PgUp from April 1 turns the page back", {4, 1, 2025}, "PgUp", {3, 1, 2025}, {1, 1, 2025}},
      {"131 in November goes to February of the next year", {11, 10, 2025}, "#131", {2, 10, 2026}, {10, 1, 2025}},
      {"129 in February goes to November of the year before", {2, 10, 2025}, "#129", {11, 10, 2024},
       {10, 1, 2024}},
      {"132 and 130 step one month", {1, 31, 2025}, "#132 #132 #130", {2, 28, 2025}, {1, 1, 2025}},
      {"PgUp from March 31 of a leap year ends on February 29", {3, 31, 2024}, "PgUp", {2, 29, 2024},
       {1, 1, 2024}},
      {"Right on December 31 goes to January 1 and turns the page", {7, 1, 2025}, "PgDn PgDn PgDn PgDn PgDn End Right",
       {1, 1, 2026}, {1, 1, 2026}},
      {"Left on January 1 goes to December 31 of the year before", {1, 1, 2026}, "Left", {12, 31, 2025},
       {10, 1, 2025}},
      {"Up on the 3rd goes back into the month before", {6, 3, 2025}, "Up", {5, 27, 2025}, {4, 1, 2025}},
      {"Home and End", {6, 17, 2025}, "End Home Home", {6, 1, 2025}, {4, 1, 2025}},
      {"Ctrl-Home outside the page shows today's page", {5, 15, 2025}, "Ctrl-Home", {1, 5, 2026}, {1, 1, 2026}},
      {"Ctrl-Home inside the page keeps it", {11, 15, 2025}, "Ctrl-Home", {1, 5, 2026}, {10, 1, 2025}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Script script;
    std::string keys = c.keys;
    std::size_t at = 0;
    while (at < keys.size()) {
      std::size_t end = keys.find(' ', at);
      if (end == std::string::npos) end = keys.size();
      const std::string name = keys.substr(at, end - at);
      if (!name.empty()) {
        if (name[0] == '#') script.word(static_cast<uint16_t>(std::stoi(name.substr(1))));
        else script.key(name);
      }
      at = end + 1;
    }
    run_view(month_setup(c.start), script);
    EXPECT_FALSE(outcome().returned);
    EXPECT_EQ(current(), c.after);
    EXPECT_EQ(page_start(), c.page);
    // The current date's cell is the one shown reverse.
    const auto [row, column] = cell(c.after.month, c.after.day, c.after.year);
    EXPECT_EQ(headless::screen_attr(row, column), tk.attr_reverse);
    EXPECT_EQ(headless::screen_attr(row, column + 1), tk.attr_reverse);
  }
}

TEST_F(SchedWeekMonth, BlocksPlaceEachDayUnderItsWeekday) {
  run_view(month_setup({1, 20, 2024}), headless::Script{});
  const int top = popup_top();
  EXPECT_EQ(text(top + 2, 1, 76).find("January     2024 - June        2024") != std::string::npos, true)
      << text(top + 2, 1, 76);
  EXPECT_EQ(text(top + 3, 5, 20), "Su Mo Tu We Th Fr Sa");
  EXPECT_EQ(text(top + 5, 5, 20), "January         2024");
  EXPECT_EQ(text(top + 13, 5, 20), "April           2024");
  // January 2024 starts on a Monday: the Sunday cell before it is blank.
  EXPECT_EQ(text(top + 6, 5, 6), "    1 ");
  EXPECT_EQ(cell(1, 1, 2024), std::make_pair(top + 6, 1 + 4 + 3));
  // Saturday the 6th ends the first row; Sunday the 7th starts the next.
  EXPECT_EQ(cell(1, 6, 2024), std::make_pair(top + 6, 1 + 4 + 18));
  EXPECT_EQ(cell(1, 7, 2024), std::make_pair(top + 7, 1 + 4));
  // February 2024 (a Thursday start) has 29 days; the next cell is blank.
  EXPECT_EQ(cell(2, 1, 2024), std::make_pair(top + 6, 1 + 28 + 12));
  EXPECT_EQ(cell_text(2, 29, 2024), "29");
  EXPECT_EQ(text(cell(2, 29, 2024).first, cell(2, 29, 2024).second + 3, 2), "  ");
  // June 2024 starts on a Saturday and needs all six rows.
  EXPECT_EQ(cell(6, 30, 2024), std::make_pair(top + 14 + 5, 1 + 52));
  EXPECT_EQ(cell_text(6, 30, 2024), "30");
  // Weekends bright, weekdays normal.
  EXPECT_EQ(headless::screen_attr(cell(1, 6, 2024).first, cell(1, 6, 2024).second), tk.attr_bright);
  EXPECT_EQ(headless::screen_attr(cell(1, 2, 2024).first, cell(1, 2, 2024).second), tk.attr_normal);
}

TEST_F(SchedWeekMonth, TodayIsMarkedAndFebruaryOfACommonYearHas28Days) {
  run_view(month_setup({1, 20, 2026}), headless::Script{});
  const auto [row, column] = cell(1, 5, 2026);  // today, a Monday
  EXPECT_EQ(headless::screen_attr(row, column), static_cast<uint8_t>(tk.attr_normal | 0x80));
  EXPECT_EQ(month_day_colour(1, 5, 2026), static_cast<uint8_t>(tk.attr_normal | 0x80));
  // February 2026 starts on a Sunday and ends on Saturday the 28th; the
  // place a 29th would take is blank.
  EXPECT_EQ(cell_text(2, 28, 2026), "28");
  EXPECT_EQ(cell_text(2, 29, 2026), "  ");
}

TEST_F(SchedWeekMonth, ClickOnADayChoosesItAndOnABlankCellChangesNothing) {
  // Page January to June 2026; a click on the second column of March 17's
  // cell, then one on the blank cell before June 1.
  run_view(month_setup({1, 20, 2026}), headless::Script{});
  const auto march17 = cell(3, 17, 2026);
  const auto june1 = cell(6, 1, 2026);
  run_view(month_setup({1, 20, 2026}), headless::Script{}.click(march17.first, march17.second + 1));
  EXPECT_EQ(current(), (SchedWeekDate{3, 17, 2026}));
  run_view(month_setup({1, 20, 2026}), headless::Script{}.click(june1.first, june1.second - 3));
  EXPECT_EQ(current(), (SchedWeekDate{1, 20, 2026}));
}

TEST_F(SchedWeekMonth, ButtonsStepByQuarterAndMonth) {
  // Buttons on the pop-up's second row: << at column 3, < at 12, > at
  // width - 17 and >> at width - 9 (the pop-up is 77 columns wide from
  // column 1).
  struct Case {
    int column;
    SchedWeekDate after;
  };
  const Case cases[] = {{4, {2, 10, 2025}}, {13, {4, 10, 2025}}, {61, {6, 10, 2025}}, {69, {8, 10, 2025}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    run_view(month_setup({5, 10, 2025}), headless::Script{}.click(popup_top() + 1, c.column));
    EXPECT_EQ(current(), c.after);
  }
}

TEST_F(SchedWeekMonth, KeysThatLeaveTheView) {
  struct Case {
    const char* key;
    SchedulerView view;
    KeyCode passed_on;
  };
  const Case cases[] = {
      {"Enter", VIEW_CALENDAR, 0}, {"Esc", VIEW_CALENDAR, 0}, {"F3", VIEW_CALENDAR, 0},
      {"Ctrl-U", VIEW_USAGE_GRAPH, 0}, {"F4", VIEW_CALENDAR, KEY_F4}, {"F7", VIEW_CALENDAR, KEY_F7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    run_view(month_setup({3, 9, 2025}), headless::Script{}.key("Right").key(c.key).key("x"));
    ASSERT_TRUE(outcome().returned);
    EXPECT_EQ(outcome().view, c.view);
    EXPECT_EQ(outcome().next_key, c.passed_on != 0 ? c.passed_on : KeyCode{'x'});
    // The date chosen in the view stays the current date.
    EXPECT_EQ(current(), (SchedWeekDate{3, 10, 2025}));
  }
}

}  // namespace
