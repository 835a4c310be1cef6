// Which to-do items a day shows, in which order, and with which marks.
#include "sched_todo_fixture.h"

namespace {

// The day lists of an item due on the 10th with the warn-by date on the
// 5th, and of a Done item, over several days.
TEST_F(SchedTodoRun, ItemsBelongToTheirDays) {
  std::vector<TodoItem> table = {
      todo_item("Report", todo_date(1, 10), todo_date(1, 5)),
      todo_item("Filed", todo_date(1, 8), todo_date(1, 2), PRIORITY_LOW, TODO_DONE),
      todo_item("Odd status", todo_date(1, 8), todo_date(1, 2), PRIORITY_LOW, 7),
  };
  sched.todo_items = table.data();
  sched.todo_count = static_cast<int16_t>(table.size());
  struct Case {
    int day;
    std::vector<std::string> shown;
  };
  const Case cases[] = {
      {4, {}}, {5, {"Report"}}, {8, {"Filed", "Report"}}, {10, {"Report"}}, {11, {"Report"}}, {20, {"Report"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    TodoItem* list[TODO_DAY_LIST_SIZE];
    const int16_t count = build_todo_day_list(1, static_cast<int16_t>(c.day), 2026, list);
    std::vector<std::string> shown;
    for (int i = 0; i < count; ++i) shown.emplace_back(list[i]->description);
    EXPECT_EQ(shown, c.shown);
    EXPECT_EQ(list[count], nullptr);
  }
  reset_scheduler_state();
}

// A day list orders by priority first; the table by due date first.
TEST_F(SchedTodoRun, DayListAndTableOrders) {
  std::vector<TodoItem> table = {
      todo_item("Low early", todo_date(1, 2), todo_date(1, 1), PRIORITY_LOW),
      todo_item("High late", todo_date(1, 9), todo_date(1, 1), PRIORITY_HIGH),
      todo_item("Beta", todo_date(1, 4), todo_date(1, 1), PRIORITY_MEDIUM),
      todo_item("Alpha", todo_date(1, 4), todo_date(1, 1), PRIORITY_MEDIUM),
      todo_item("High early", todo_date(1, 4), todo_date(1, 1), PRIORITY_HIGH),
  };
  sched.todo_items = table.data();
  sched.todo_count = static_cast<int16_t>(table.size());
  TodoItem* list[TODO_DAY_LIST_SIZE];
  const int16_t count = build_todo_day_list(1, 5, 2026, list);
  std::vector<std::string> shown;
  for (int i = 0; i < count; ++i) shown.emplace_back(list[i]->description);
  EXPECT_EQ(shown, (std::vector<std::string>{"High early", "High late", "Alpha", "Beta", "Low early"}));

  sort_todo_items();
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Low early", "High early", "Alpha", "Beta", "High late"}));
  reset_scheduler_state();
}

// The pane of the to-do view: running numbers, descriptions and the two
// marks for the shown date.
TEST_F(SchedTodoRun, PaneShowsMarksForTheShownDate) {
  write_note(3, "Some note text");
  write_tables({
      todo_item("Report", todo_date(1, 10), todo_date(1, 5), PRIORITY_HIGH, TODO_PENDING, 3),
      todo_item("Later", todo_date(1, 30), todo_date(1, 6), PRIORITY_LOW),
      todo_item("Filed", todo_date(1, 6), todo_date(1, 1), PRIORITY_MEDIUM, TODO_DONE),
  });
  struct Case {
    const char* start;
    std::vector<std::string> marks;  // per entry
    std::vector<std::string> texts;
  };
  const std::string note = "\xf0", done = "\xfb", overdue = "\x13";
  const Case cases[] = {
      {"2026-01-05 09:00:00", {note + "!"}, {" 1) Report"}},
      {"2026-01-06 09:00:00", {note + "!", " " + done, " !"}, {" 1) Report", " 2) Filed", " 3) Later"}},
      {"2026-01-10 09:00:00", {note + "!", " !"}, {" 1) Report", " 2) Later"}},
      {"2026-01-11 09:00:00", {note + overdue, " !"}, {" 1) Report", " 2) Later"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    auto result = run_at(headless::Script{}.key("F6"), c.start);
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(sched.view, VIEW_TODO);
    for (std::size_t i = 0; i < c.marks.size(); ++i) {
      EXPECT_EQ(pane_marks(static_cast<int>(i)), c.marks[i]) << i;
      EXPECT_EQ(pane_text(static_cast<int>(i)), c.texts[i]) << i;
    }
    EXPECT_EQ(pane_text(static_cast<int>(c.marks.size())), "");
    // The selection bar on the first entry, in reverse.
    EXPECT_EQ(headless::screen_attr(PANE_TOP + 1, PANE_LEFT + 5), 0x70);
    EXPECT_EQ(headless::screen_attr(PANE_TOP + 2, PANE_LEFT + 5), 0x07);
    headless::uninstall();
  }
}

// The date keys of the view move the current date and rebuild the list:
// the warning mark from the 5th to the 10th, the overdue mark after it.
TEST_F(SchedTodoRun, DateKeysRebuildTheList) {
  write_tables({todo_item("Report", todo_date(1, 10), todo_date(1, 5))});
  struct Case {
    const char* keys;
    int day;
    const char* marks;  // null: not shown
  };
  const Case cases[] = {
      {"Left", 3, nullptr}, {"Right", 5, " !"}, {"Right Right Right Right Right", 9, " !"},
      {"Right Right Right Right Right Right Right", 11, " \x13"},
      {"Right Right Right Right Right Right Right Ctrl-Home", 4, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto result = run_at(headless::Script{}.key("F6").keys(c.keys), "2026-01-04 09:00:00");
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(sched.view, VIEW_TODO);
    EXPECT_EQ(sched.current_day, c.day);
    if (c.marks == nullptr) {
      EXPECT_EQ(pane_text(0), "");
    } else {
      EXPECT_EQ(pane_text(0), " 1) Report");
      EXPECT_EQ(pane_marks(0), c.marks);
    }
    headless::uninstall();
  }
}

// + and - change the status and redraw without rebuilding: a pending item
// set Done keeps its place, with the Done mark, until the list is rebuilt.
TEST_F(SchedTodoRun, StatusKeysKeepTheItemShown) {
  write_tables({
      todo_item("First", todo_date(1, 9), todo_date(1, 1), PRIORITY_HIGH),
      todo_item("Second", todo_date(1, 9), todo_date(1, 1), PRIORITY_LOW),
  });
  auto result = run_at(headless::Script{}.keys("F6 +"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.todo_items[0].status, TODO_DONE);
  EXPECT_EQ(sched.dirty, 1);
  EXPECT_EQ(pane_marks(0), " \xfb");
  EXPECT_EQ(pane_text(0), " 1) First");
  headless::uninstall();

  // Down, + then -: back to pending; the second - changes nothing.
  result = run_at(headless::Script{}.keys("F6 Down + - -"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.todo_items[1].status, TODO_PENDING);
  EXPECT_EQ(sched.dirty, 2);
  EXPECT_EQ(pane_marks(1), " !");
  EXPECT_EQ(headless::screen_attr(PANE_TOP + 2, PANE_LEFT + 5), 0x70);
  headless::uninstall();

  // Done with + leaves the list when it is rebuilt (KEY_TODO_REFRESH).
  result = run_at(headless::Script{}.keys("F6 +").word(KEY_TODO_REFRESH));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(pane_text(0), " 1) Second");
  EXPECT_EQ(pane_text(1), "");
}

}  // namespace
