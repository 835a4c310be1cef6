// The to-do view's record commands through the keyboard: adding with the
// form, editing, deleting, the 80-item limit, and "List all".
#include "sched_todo_fixture.h"

namespace {

// Ins opens " New Item! " for the shown date; F9 appends the item, sorted,
// and counts the change.
TEST_F(SchedTodoRun, InsAddsAnItemThroughTheForm) {
  write_tables({todo_item("Zebra", todo_date(1, 5), todo_date(1, 5))});
  auto result = run_at(headless::Script{}.keys("F6 Ins"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" New Item! "));
  EXPECT_TRUE(headless::screen_contains("Warn by date"));
  EXPECT_TRUE(headless::screen_contains("01/05/2026"));
  headless::uninstall();

  // Description, Status stays Pending, Priority two steps on to High, the
  // due date typed, F9.
  result = run_at(headless::Script{}
                      .keys("F6 Ins")
                      .text("Apples")
                      .keys("Tab Tab Right Right Tab")
                      .text("01092026")
                      .key("F9"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.todo_count, 2);
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Zebra", "Apples"}));
  const TodoItem& added = sched.todo_items[1];
  EXPECT_EQ(added.priority, PRIORITY_HIGH);
  EXPECT_EQ(added.status, TODO_PENDING);
  EXPECT_EQ(added.due_date, todo_date(1, 9));
  EXPECT_EQ(added.warn_date, todo_date(1, 5));
  EXPECT_EQ(added.note_number, NO_NOTE);
  EXPECT_EQ(sched.dirty, 1);
  // The pane is rebuilt: High first.
  EXPECT_EQ(pane_text(0), " 1) Apples");
  EXPECT_EQ(pane_text(1), " 2) Zebra");
  headless::uninstall();

  // F10 leaves the table as it was.
  result = run_at(headless::Script{}.keys("F6 Ins").text("Apples").key("F10"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.todo_count, 1);
  EXPECT_EQ(sched.dirty, 0);
}

// A note typed in the form's memo field goes to a note file of its own.
TEST_F(SchedTodoRun, FormKeepsTheNoteInANoteFile) {
  write_tables({});
  auto result = run_at(headless::Script{}
                           .keys("F6 Ins")
                           .text("Taxes")
                           .keys("Tab Tab Tab Tab Tab Ctrl-Enter")
                           .text("Receipts in the drawer")
                           .keys("Esc F9"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.todo_count, 1);
  const int16_t note = sched.todo_items[0].note_number;
  ASSERT_NE(note, NO_NOTE);
  ASSERT_TRUE(note_exists(note));
  char name[32];
  std::snprintf(name, sizeof name, "NOTE%04x.N01", note);
  std::ifstream in(home() / name, std::ios::binary);
  const std::string saved((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(saved.find("Receipts in the drawer"), std::string::npos);
  EXPECT_EQ(pane_marks(0), "\xf0!");
}

// A due date before the warn-by date is refused on F9 and the form stays.
TEST_F(SchedTodoRun, DueDateBeforeWarnDateIsRefused) {
  write_tables({});
  auto result = run_at(headless::Script{}.keys("F6 Ins Tab Tab Tab").text("01042026").key("F9"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains("Due date is BEFORE warning date!"));
  EXPECT_EQ(sched.todo_count, 0);
  headless::uninstall();

  // After the box the form is still open; F10 cancels.
  result = run_at(headless::Script{}.keys("F6 Ins Tab Tab Tab").text("01042026").keys("F9 Esc F10"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.todo_count, 0);
  EXPECT_FALSE(headless::screen_contains(" New Item! "));
}

// Enter edits the selected item in " Edit To-Do Item "; the table is
// sorted again afterwards.
TEST_F(SchedTodoRun, EnterEditsTheSelectedItem) {
  write_tables({
      todo_item("Bravo", todo_date(1, 5), todo_date(1, 1), PRIORITY_HIGH),
      todo_item("Charlie", todo_date(1, 6), todo_date(1, 1), PRIORITY_LOW),
  });
  auto result = run_at(headless::Script{}.keys("F6 Down Enter").text("Alpha").key("F9"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Bravo", "Alpha"}));
  EXPECT_EQ(sched.dirty, 1);
  EXPECT_EQ(pane_text(1), " 2) Alpha");
  headless::uninstall();

  result = run_at(headless::Script{}.keys("F6 Enter"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" Edit To-Do Item "));
  EXPECT_TRUE(headless::screen_contains("Bravo"));
  EXPECT_TRUE(headless::screen_contains("High"));
}

// Del asks " Delete To-Do Item " (default No); Yes removes the item and its
// note file.
TEST_F(SchedTodoRun, DelAsksAndRemovesTheItemWithItsNote) {
  write_note(4, "Call before noon");
  const std::vector<TodoItem> table = {
      todo_item("Keep", todo_date(1, 5), todo_date(1, 1), PRIORITY_HIGH),
      todo_item("Drop", todo_date(1, 6), todo_date(1, 1), PRIORITY_LOW, TODO_PENDING, 4),
  };
  struct Case {
    const char* answer;
    std::vector<std::string> left;
    bool note_kept;
  };
  const Case cases[] = {
      {"N", {"Keep", "Drop"}, true},
      {"Enter", {"Keep", "Drop"}, true},  // the default is No
      {"Y", {"Keep"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    write_tables(table);
    auto result = run_at(headless::Script{}.keys("F6 Down Del"));
    ASSERT_TRUE(result.script_ended);
    EXPECT_TRUE(headless::screen_contains(" Delete To-Do Item "));
    EXPECT_TRUE(headless::screen_contains("Delete item 'Drop'?"));
    headless::uninstall();

    result = run_at(headless::Script{}.keys("F6 Down Del").key(c.answer));
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(descriptions(), c.left);
    EXPECT_EQ(sched.dirty, c.left.size() == 1 ? 1 : 0);
    EXPECT_EQ(note_exists(4), c.note_kept);
    EXPECT_EQ(pane_text(static_cast<int>(c.left.size())), "");
    headless::uninstall();
  }
}

// The 81st item is refused with the message; nothing changes.
TEST_F(SchedTodoRun, EightyItemsAreTheLimit) {
  std::vector<TodoItem> table;
  for (int i = 0; i < MAX_TODO_ITEMS; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Item %02d", i);
    table.push_back(todo_item(name, todo_date(2, 1), todo_date(2, 1)));
  }
  write_tables(table);
  auto result = run_at(headless::Script{}.keys("F6 Ins"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains("Chronel only supports 80 items per To-Do list!"));
  EXPECT_FALSE(headless::screen_contains(" New Item! "));
  EXPECT_EQ(sched.todo_count, MAX_TODO_ITEMS);
  EXPECT_EQ(sched.dirty, 0);
}

// The pane scrolls: End shows the last item on the pane's last row, Home
// goes back to the first.
TEST_F(SchedTodoRun, CursorKeysScrollThePane) {
  std::vector<TodoItem> table;
  for (int i = 0; i < 12; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "Task %02d", i + 1);
    table.push_back(todo_item(name, todo_date(1, 5), todo_date(1, 1)));
  }
  write_tables(table);
  // Eight rows in the pane (rows 14 to 21).
  auto result = run_at(headless::Script{}.keys("F6 End"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(pane_text(0), " 5) Task 05");
  EXPECT_EQ(pane_text(7), "12) Task 12");
  EXPECT_EQ(headless::screen_attr(PANE_TOP + 8, PANE_LEFT + 5), 0x70);
  headless::uninstall();

  result = run_at(headless::Script{}.keys("F6 End Home"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(pane_text(0), " 1) Task 01");
  EXPECT_EQ(headless::screen_attr(PANE_TOP + 1, PANE_LEFT + 5), 0x70);
  headless::uninstall();

  // PgDn goes to the last shown line first, then a page on.
  result = run_at(headless::Script{}.keys("F6 PgDn PgDn Enter"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains("Task 12"));
  EXPECT_TRUE(headless::screen_contains(" Edit To-Do Item "));
}

// "List all" (Ctrl-L): the whole table, adding and deleting there, and the
// view's list rebuilt afterwards.
TEST_F(SchedTodoRun, ListAllShowsTheWholeTable) {
  write_tables({});
  auto result = run_at(headless::Script{}.keys("F6 Ctrl-L"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" To-Do Item List "));
  EXPECT_TRUE(headless::screen_contains("Due Date             Description           Status   Notes"));
  EXPECT_TRUE(headless::screen_contains("No to-do items! Use F3 to add."));
  EXPECT_TRUE(headless::screen_contains("Use cursor keys to move selection bar"));
  EXPECT_EQ(text(24, 16, 8), "3Add    ");
  headless::uninstall();

  write_note(2, "Remember the receipt");
  write_tables({
      todo_item("Old one", todo_date(1, 2), todo_date(1, 1), PRIORITY_LOW, TODO_DONE, 2),
      todo_item("Future", todo_date(3, 1), todo_date(2, 20)),
  });
  result = run_at(headless::Script{}.keys("F6 Ctrl-L"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains("01/02/2026  Old one                         Done!     Yes"));
  EXPECT_TRUE(headless::screen_contains("03/01/2026  Future                          Pending   No "));
  headless::uninstall();

  // F4 on the second line, Yes: gone; Esc closes and the pane is rebuilt
  // (the future item was never in it).
  result = run_at(headless::Script{}.keys("F6 Ctrl-L Down F4 Y"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Old one"}));
  EXPECT_FALSE(headless::screen_contains("Future"));
  headless::uninstall();

  // F3 adds through the form; + sets the cursor item Done; after Esc the
  // pane shows the new item.
  result = run_at(headless::Script{}.keys("F6 Ctrl-L F3").text("Fresh").keys("F9 Home Down - Esc"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(descriptions(), (std::vector<std::string>{"Old one", "Fresh", "Future"}));
  EXPECT_EQ(sched.dirty, 1);
  EXPECT_FALSE(headless::screen_contains(" To-Do Item List "));
  EXPECT_EQ(pane_text(0), " 1) Fresh");
  headless::uninstall();

  // An unknown key beeps and changes nothing.
  result = run_at(headless::Script{}.keys("F6 Ctrl-L x"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_FALSE(headless::tones().empty());
  EXPECT_TRUE(headless::screen_contains(" To-Do Item List "));
}

}  // namespace
