// The scheduler's main screen: the panes on 25 and on 43/50 lines, the
// calendar pane's fixed lines, the active pane's double border per view
// and the mouse zones that lead to the other panes' views.
#include <string>
#include <vector>

#include "sched_screen_fixture.h"

namespace {

// Columns [from, from + count) of a row written as UTF-8.
std::string utf8_columns(const std::string& row, int from, int count) {
  std::string out;
  int column = 0;
  for (std::size_t i = 0; i < row.size();) {
    std::size_t length = 1;
    const auto lead = static_cast<unsigned char>(row[i]);
    if (lead >= 0xF0) length = 4;
    else if (lead >= 0xE0) length = 3;
    else if (lead >= 0xC0) length = 2;
    if (column >= from && column < from + count) out.append(row, i, length);
    ++column;
    i += length;
  }
  return out;
}

// The whole 25-line screen in the calendar view, but for the clock's place
// at the end of row 0 and the big clock's on rows 3 to 5 of the calendar
// pane (columns 2 to 31).
const std::vector<std::string> CALENDAR_VIEW_25_LINES = {
    "File  Appointment  Calendar  To-Do list  Options  Window  Quit!        ",
    "                                                                                ",
    " ╔══════════ Calendar ═══════════╗ ┌────────────── Appointments ──────────────┐ ",
    " ║                               ║ │                                          │ ",
    " ║                               ║ ├───┬──────┬───────────────────────────────┤ ",
    " ║                               ║ │   │      │                               │ ",
    " ╟─┬───────────────────────────┬─╢ │   │      │                               │ ",
    " ║ │                           │ ║ │   │      │                               │ ",
    " ║ ╞═══╤═══╤═══╤═══╤═══╤═══╤═══╡ ║ │   │      │                               │ ",
    " ║ │Sun Mon Tue Wed Thu Fri Sat│ ║ │   │      │                               │ ",
    " ║ ╞═══╧═══╧═══╧═══╧═══╧═══╧═══╡ ║ │   │      │                               │ ",
    " ║ │                           │ ║ └───┴──────┴───────────────────────────────┘ ",
    " ║ │                           │ ║                                              ",
    " ║ │                           │ ║ ┌───┬─────────── To-Do List ───────────────┐ ",
    " ║ │                           │ ║ │   │                                      │ ",
    " ║ │                           │ ║ │   │                                      │ ",
    " ║ │                           │ ║ │   │                                      │ ",
    " ║ ╞══════════ Memo ═══════════╡ ║ │   │                                      │ ",
    " ║ │                           │ ║ │   │                                      │ ",
    " ║ │                           │ ║ │   │                                      │ ",
    " ║ │                           │ ║ │   │                                      │ ",
    " ║ │                           │ ║ │   │                                      │ ",
    " ╚═╧═══════════════════════════╧═╝ └───┴──────────────────────────────────────┘ ",
    "                                                                                ",
    "1Help   2Menu   3Calen  4Appts  5Memo   6To-Do  7Weekly 8Month  9RetPVX 10Exit  ",
};

TEST_F(SchedScreenRun, CalendarViewOn25Lines) {
  auto result = run_main_screen(VIEW_CALENDAR);
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(headless::screen_rows(), 25);
  EXPECT_EQ(text(0, 0, 71), CALENDAR_VIEW_25_LINES[0]);
  for (int row = 1; row < 25; ++row) {
    const std::string& want = CALENDAR_VIEW_25_LINES[static_cast<std::size_t>(row)];
    if (row >= 3 && row <= 5) {
      EXPECT_EQ(text(row, 0, 2), utf8_columns(want, 0, 2)) << "row " << row;
      EXPECT_EQ(text(row, 32, 48), utf8_columns(want, 32, 48)) << "row " << row;
    } else {
      EXPECT_EQ(text(row), want) << "row " << row;
    }
  }

  // Pane records: the memo window lies inside the calendar pane, over the
  // four rows below the memo line.
  const Window* memo = find_window(main_panes.memo);
  ASSERT_NE(memo, nullptr);
  EXPECT_EQ(memo->top, 18);
  EXPECT_EQ(memo->bottom, 21);
  EXPECT_EQ(memo->left, 4);
  EXPECT_EQ(memo->right, 30);
  ASSERT_NE(main_panes.calendar_window, nullptr);
  EXPECT_EQ(main_panes.calendar_window, find_window(main_panes.calendar));
  EXPECT_EQ(main_panes.calendar_window->top, 2);
  EXPECT_EQ(main_panes.calendar_window->left, 1);
}

// The taller screens keep the calendar pane, stretch the appointments pane
// down the right half and put the to-do pane under the calendar pane. An
// adapter without tall modes stays on 25 lines and in the 25-line layout.
TEST_F(SchedScreenRun, PanesFollowTheScreenLines) {
  struct Case {
    const char* name;
    MachineAdapter adapter;
    int16_t line_mode;
    int rows;
  };
  const Case cases[] = {
      {"VGA, line mode 0", MachineAdapter::VGA, 0, 25},
      {"VGA, line mode 1", MachineAdapter::VGA, 1, 50},
      {"EGA, line mode 1", MachineAdapter::EGA, 1, 43},
      {"CGA, line mode 1", MachineAdapter::CGA, 1, 25},
  };
  std::vector<std::string> calendar_pane;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_settings(c.line_mode);
    auto result = run_main_screen(VIEW_CALENDAR, [&] { set_machine_adapter(c.adapter); });
    ASSERT_TRUE(result.script_ended);
    ASSERT_EQ(headless::screen_rows(), c.rows);
    const int last = c.rows - 1;
    // The calendar pane is the same on every screen.
    for (int row = 2; row <= 22; ++row) {
      if (calendar_pane.size() < 21) calendar_pane.push_back(text(row, 0, 34));
      else EXPECT_EQ(text(row, 0, 34), calendar_pane[static_cast<std::size_t>(row - 2)]) << "row " << row;
    }
    EXPECT_EQ(text(2, 1, 33), "╔══════════ Calendar ═══════════╗");
    EXPECT_EQ(text(last).substr(0, 15), "1Help   2Menu  ");
    EXPECT_EQ(text(last - 1), std::string(80, ' '));
    if (c.rows == 25) {
      EXPECT_EQ(text(2, 35, 2), "┌─");
      EXPECT_EQ(text(11, 35, 2), "└─");
      EXPECT_EQ(text(13, 35, 5), "┌───┬");
      EXPECT_EQ(text(22, 74, 5), "────┘");
    } else {
      // Appointments: rows 2 to last - 2, columns 36-78.
      EXPECT_EQ(text(2, 35, 2), " ┌");
      EXPECT_EQ(text(2, 78, 1), "┐");
      EXPECT_EQ(text(4, 36, 12), "├───┬──────┬");
      EXPECT_EQ(text(last - 2, 36, 12), "└───┴──────┴");
      EXPECT_EQ(text(last - 2, 78, 1), "┘");
      EXPECT_EQ(text(last - 3, 36, 1), "│");
      // To-do: rows 24 to last - 2, columns 1-33.
      EXPECT_EQ(text(23, 0, 35), std::string(35, ' '));
      EXPECT_EQ(text(24, 1, 33), "┌───┬───── To-Do List ──────────┐");
      EXPECT_EQ(text(last - 2, 1, 6), "└───┴─");
      EXPECT_EQ(text(last - 2, 33, 1), "┘");
    }
    headless::uninstall();
  }
}

// Views 0-3 mark their pane with a double border; the joins of the inner
// lines with the borders follow each pane's border.
TEST_F(SchedScreenRun, ActivePaneHasTheDoubleBorder) {
  struct Case {
    SchedulerView view;
    bool calendar_double, appointments_double, todo_double;
  };
  const Case cases[] = {
      {VIEW_CALENDAR, true, false, false},
      {VIEW_DAY, false, true, false},
      {VIEW_MEMO_PAD, true, false, false},
      {VIEW_TODO, false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    auto result = run_main_screen(c.view);
    ASSERT_TRUE(result.script_ended);
    // Calendar pane: its corners, the joins on row 4 at both edges and on
    // the bottom row under the grid's sides.
    if (c.calendar_double) {
      EXPECT_EQ(text(2, 1, 2) + text(6, 1, 1) + text(6, 33, 1), "╔═╟╢");
      EXPECT_EQ(text(22, 1, 33), "╚═╧═══════════════════════════╧═╝");
    } else {
      EXPECT_EQ(text(2, 1, 2) + text(6, 1, 1) + text(6, 33, 1), "┌─├┤");
      EXPECT_EQ(text(22, 1, 33), "└─┴───────────────────────────┴─┘");
    }
    EXPECT_EQ(text(2, 12, 10), " Calendar ");
    // Appointments pane: row 2 at both edges, the bottom row under the two
    // columns of the time.
    if (c.appointments_double) {
      EXPECT_EQ(text(4, 35, 1) + text(4, 78, 1), "╟╢");
      EXPECT_EQ(text(11, 35, 13), "╚═══╧══════╧═");
    } else {
      EXPECT_EQ(text(4, 35, 1) + text(4, 78, 1), "├┤");
      EXPECT_EQ(text(11, 35, 13), "└───┴──────┴─");
    }
    EXPECT_EQ(text(2, 50, 14), " Appointments ");
    // To-do pane: the column of the markers on its top and bottom rows.
    if (c.todo_double)
      EXPECT_EQ(text(13, 35, 6) + text(22, 35, 6), "╔═══╤═╚═══╧═");
    else
      EXPECT_EQ(text(13, 35, 6) + text(22, 35, 6), "┌───┬─└───┴─");
    EXPECT_EQ(text(13, 51, 12), " To-Do List ");
    headless::uninstall();
  }
}

// The views that open their own windows leave the panes as they were built.
TEST_F(SchedScreenRun, OtherViewsLeaveThePaneBorders) {
  for (SchedulerView view : {VIEW_WEEK, VIEW_MONTH, VIEW_USAGE_GRAPH}) {
    SCOPED_TRACE(view);
    auto result = run_main_screen(view);
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(text(2, 1, 1) + text(2, 35, 1) + text(13, 35, 1), "┌┌┌");
    EXPECT_EQ(text(22, 1, 33), "└─┴───────────────────────────┴─┘");
    EXPECT_EQ(find_zone(5, 50), nullptr);
    EXPECT_EQ(find_zone(19, 10), nullptr);
    headless::uninstall();
  }
}

// A click on an inactive pane goes to its view; the memo window leads to
// the Memo Pad; the active pane has no zone.
TEST_F(SchedScreenRun, ClicksOnThePanesSwitchViews) {
  struct Case {
    const char* name;
    headless::Script script;
    SchedulerView view;
  };
  const Case cases[] = {
      {"appointments from the calendar", headless::Script{}.click(5, 50), VIEW_DAY},
      {"memo window from the calendar", headless::Script{}.click(19, 10), VIEW_MEMO_PAD},
      {"to-do pane from the calendar", headless::Script{}.click(16, 60), VIEW_TODO},
      {"calendar pane from the appointments", headless::Script{}.key("F4").click(5, 10), VIEW_CALENDAR},
      {"memo window from the to-do list", headless::Script{}.key("F6").click(20, 20), VIEW_MEMO_PAD},
      {"the active pane", headless::Script{}.click(5, 10), VIEW_CALENDAR},
      {"the active appointments pane", headless::Script{}.key("F4").click(5, 50), VIEW_DAY},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto result = run_scheduler(c.script);
    EXPECT_TRUE(result.script_ended);
    EXPECT_EQ(sched.view, c.view);
    headless::uninstall();
  }
}

}  // namespace
