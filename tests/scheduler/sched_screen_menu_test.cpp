// The scheduler's menu: the bar and its pull-downs, the items each view
// offers, the hot keys, closing the menu and the Quit command.
#include <string>
#include <vector>

#include "sched_screen_fixture.h"

namespace {

// Screen cells a UTF-8 text takes: one per character.
int cells_of(const std::string& utf8) {
  int n = 0;
  for (char ch : utf8)
    if ((static_cast<unsigned char>(ch) & 0xC0) != 0x80) ++n;
  return n;
}

// A menu opened over a view: the script's keys go to the scheduler, which
// waits in the menu when the script ends.
TEST_F(SchedScreenRun, PullDownsOfEveryBarItem) {
  struct Case {
    const char* name;
    const char* keys;
    int column;  // of the pull-down's left border
    std::vector<std::string> items;
    const char* help_topic;
  };
  const Case cases[] = {
      {"File", "Alt-F", 0, {"Load/new", "Delete", "Print", "Save"}, "File Menu"},
      {"Appointment", "F4 Alt-A", 6,
       {"New          Ins", "Edit         \u25c4\u2500\u2518", "Delete       Del", "List all  Ctrl-L"},
       "Appointment Menu"},
      {"Calendar", "Alt-C", 19,
       {"goto Day                  G", "goto Month           Ctrl-G", "goto Current date Ctrl-Home"},
       "Calendar Menu"},
      {"To-Do list", "F6 Alt-T", 29,
       {"New                       Ins", "Edit                      \u25c4\u2500\u2518",
        "Delete                   Del", "set item to dOne           +", "set item to Pending        -",
        "List all              Ctrl-L"},
       "To-Do List Menu"},
      {"Options", "Alt-O", 41,
       {" Appointment settings", " 43/50 line mode", " Printer setup...", "\u2500\u2500\u2500\u2500",
        " Delete old entries"},
       "Options Menu"},
      {"Window", "Alt-W", 50,
       {"Calendar         F3", "Appointments     F4", "memo Pad         F5", "To-Do list       F6",
        "Weekly view      F7", "Monthly view     F8", "Usage graph  Ctrl-U"},
       "Window Menu"},
      {"F2 opens the first item", "F2", 0, {"Load/new"}, "File Menu"},
      {"Right moves to the next item", "Alt-W Right", 58, {}, "Quit!"},
      {"a click on the bar", "", 41, {" Appointment settings"}, "Options Menu"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Script script;
    if (c.keys[0] != 0) script.keys(c.keys);
    else script.click(0, 43);
    auto result = run_scheduler(script);
    ASSERT_TRUE(result.script_ended);
    EXPECT_STREQ(sched.help_topic, c.help_topic);
    for (std::size_t i = 0; i < c.items.size(); ++i) {
      // Item i on row i + 2 from two columns in (the separator and the
      // check-mark column from one in).
      const std::string& item = c.items[i];
      const bool from_column_1 = item[0] == ' ' || item.rfind("\u2500", 0) == 0;
      const int column = c.column + (from_column_1 ? 1 : 2);
      EXPECT_EQ(text(static_cast<int>(i) + 2, column, cells_of(item)), item) << "item " << i;
    }
    // The menu bar's hint line stands on the last row meanwhile.
    EXPECT_EQ(text(24, 0, 5), "\u2191\u2193 to");
    headless::uninstall();
  }
}

TEST_F(SchedScreenRun, MenuBarTextAndHotLetters) {
  auto result = run_scheduler(headless::Script{});
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(text(0, 0, 70), "File  Appointment  Calendar  To-Do list  Options  Window  Quit!       ");
  // Enabled items show their hot letter in the menu's bright colour; in the
  // calendar view "Appointment" and "To-Do list" are disabled and plain.
  const uint8_t bright = 0x0F, normal = 0x07;
  EXPECT_EQ(headless::screen_attr(0, 0), bright);   // F
  EXPECT_EQ(headless::screen_attr(0, 1), normal);
  EXPECT_EQ(headless::screen_attr(0, 6), normal);   // A of Appointment
  EXPECT_EQ(headless::screen_attr(0, 19), bright);  // C
  EXPECT_EQ(headless::screen_attr(0, 29), normal);  // T of To-Do list
  EXPECT_EQ(headless::screen_attr(0, 41), bright);  // O
  EXPECT_EQ(headless::screen_attr(0, 50), bright);  // W
  EXPECT_EQ(headless::screen_attr(0, 58), bright);  // Q
}

// Which bar items each view offers, and what Ctrl-L (List all) does there.
TEST_F(SchedScreenRun, BarItemsEnabledPerView) {
  struct Case {
    const char* keys;
    SchedulerView view;
    bool appointment, calendar, todo;
    const char* list_all;  // what Ctrl-L shows, null: nothing
  };
  const Case cases[] = {
      {"", VIEW_CALENDAR, false, true, false, nullptr},
      {"F4", VIEW_DAY, true, true, false, " Appointment List "},
      {"F5", VIEW_MEMO_PAD, false, true, false, nullptr},
      {"F6", VIEW_TODO, false, true, true, " To-Do Item List "},
      {"F7", VIEW_WEEK, true, false, false, " Appointment List "},
      {"F8", VIEW_MONTH, false, false, false, nullptr},
      {"Ctrl-U", VIEW_USAGE_GRAPH, false, false, false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.view);
    headless::Script script;
    if (c.keys[0] != 0) script.keys(c.keys);
    auto result = run_scheduler(script);
    ASSERT_TRUE(result.script_ended);
    ASSERT_EQ(sched.view, c.view);
    EXPECT_TRUE(bar_item_enabled(CMD_FILE));
    EXPECT_EQ(bar_item_enabled(CMD_APPOINTMENT), c.appointment);
    EXPECT_EQ(bar_item_enabled(CMD_CALENDAR), c.calendar);
    EXPECT_EQ(bar_item_enabled(CMD_TODO), c.todo);
    EXPECT_TRUE(bar_item_enabled(CMD_OPTIONS));
    EXPECT_TRUE(bar_item_enabled(CMD_WINDOW));
    EXPECT_TRUE(bar_item_enabled(CMD_QUIT));
    headless::uninstall();

    script.key("Ctrl-L");
    result = run_scheduler(script);
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(sched.view, c.view);
    if (c.list_all != nullptr) {
      EXPECT_TRUE(headless::screen_contains(c.list_all));
    } else {
      EXPECT_FALSE(headless::screen_contains(" Appointment List "));
      EXPECT_FALSE(headless::screen_contains(" To-Do Item List "));
    }
    headless::uninstall();
  }
}

// The Alt letter of a disabled bar item opens nothing, and its hot keys are
// not commands; while the menu runs every bar item is enabled as the view
// has it, and after the command the bar is as before.
TEST_F(SchedScreenRun, DisabledItemsOpenNothing) {
  auto result = run_scheduler(headless::Script{}.keys("Alt-A Alt-T"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.view, VIEW_CALENDAR);
  EXPECT_EQ(text(1), std::string(80, ' '));
  EXPECT_FALSE(headless::screen_contains("Ctrl-L"));
  EXPECT_FALSE(bar_item_enabled(CMD_APPOINTMENT));
  EXPECT_TRUE(bar_item_enabled(CMD_FILE));
}

// The Window menu's items and the hot keys they stand for lead to the views.
TEST_F(SchedScreenRun, WindowMenuChoosesTheView) {
  struct Case {
    const char* keys;
    SchedulerView view;
  };
  const Case cases[] = {
      {"F4 Alt-W C", VIEW_CALENDAR}, {"Alt-W A", VIEW_DAY},        {"Alt-W P", VIEW_MEMO_PAD},
      {"Alt-W T", VIEW_TODO},        {"Alt-W W", VIEW_WEEK},       {"Alt-W M", VIEW_MONTH},
      {"Alt-W U", VIEW_USAGE_GRAPH}, {"Alt-W Down Enter", VIEW_DAY}, {"F2 Left Left Down Down Enter", VIEW_MEMO_PAD},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto result = run_scheduler(headless::Script{}.keys(c.keys));
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(sched.view, c.view);
    headless::uninstall();
  }
}

// Esc closes the menu: the view goes on with its screen, zones and clock.
TEST_F(SchedScreenRun, EscClosesTheMenu) {
  auto result = run_scheduler(headless::Script{});
  ASSERT_TRUE(result.script_ended);
  std::vector<std::string> before;
  for (int row = 0; row < 25; ++row) before.push_back(text(row, 0, row == 0 ? 70 : 80));
  headless::uninstall();

  result = run_scheduler(headless::Script{}.keys("F2 Right Right Esc"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.view, VIEW_CALENDAR);
  for (int row = 0; row < 25; ++row) EXPECT_EQ(text(row, 0, row == 0 ? 70 : 80), before[static_cast<std::size_t>(row)]) << row;
  EXPECT_EQ(idle.clock.clock_switch, 1);
  EXPECT_EQ(menu_state.bar_highlight_hook, nullptr);
  EXPECT_EQ(menu_state.pulldown_choose_hook, nullptr);
  headless::uninstall();

  // The panes' zones are back: a click on the appointments pane still
  // leads to the appointment book.
  result = run_scheduler(headless::Script{}.keys("Alt-O Esc").click(5, 50));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.view, VIEW_DAY);
}

TEST_F(SchedScreenRun, QuitAsksFirst) {
  struct Case {
    const char* keys;
    bool exits;
  };
  const Case cases[] = {
      {"Alt-Q Enter", true},       {"Alt-Q Y", true},   {"F2 Left Enter y", true}, {"Alt-W Right Enter Y", true},
      {"F4 Alt-Q Y", true},        {"Alt-Q N", false},  {"Alt-Q Esc", false},     {"F4 Alt-Q n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto result = run_scheduler(headless::Script{}.keys(c.keys));
    EXPECT_EQ(result.exited, c.exits);
    if (c.exits) {
      EXPECT_EQ(result.exit_code, 0);
      EXPECT_EQ(sched.view, VIEW_QUIT);
    } else {
      EXPECT_TRUE(result.script_ended);
      EXPECT_NE(sched.view, VIEW_QUIT);
      EXPECT_FALSE(headless::screen_contains("Exit Scheduler!"));
    }
    headless::uninstall();
  }

  // The question itself.
  auto result = run_scheduler(headless::Script{}.key("Alt-Q"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" Exit Scheduler! "));
  EXPECT_TRUE(headless::screen_contains("Do you wish to exit the PVX appointment system?"));
}

// Commands that open dialogs: the dialog runs with every bar item disabled
// and the view's enables come back afterwards.
TEST_F(SchedScreenRun, DialogCommandsRunWithTheBarDisabled) {
  struct Case {
    const char* keys;
    const char* dialog;
    const char* close = "Enter";
  };
  const Case cases[] = {
      // A settings file without a printer, and no printer database.
      {"Alt-F P", "Printer configuration not set (under Options menu)."},
      {"Alt-O P", "Printer database not found!"},
      // With an empty file the command only says so.
      {"Alt-O D", "No appointments in current scheduler file to delete!"},
      // Enter would edit an entry of a list: Esc closes it.
      {"F4 Alt-A L", " Appointment List ", "Esc"},
      {"F6 Alt-T L", " To-Do Item List ", "Esc"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto result = run_scheduler(headless::Script{}.keys(c.keys));
    ASSERT_TRUE(result.script_ended);
    EXPECT_TRUE(headless::screen_contains(c.dialog));
    for (int16_t id : {CMD_FILE, CMD_APPOINTMENT, CMD_CALENDAR, CMD_TODO, CMD_OPTIONS, CMD_WINDOW, CMD_QUIT})
      EXPECT_FALSE(bar_item_enabled(id)) << id;
    // The bar is drawn without hot letters meanwhile.
    EXPECT_EQ(headless::screen_attr(0, 0), 0x07);
    headless::uninstall();

    result = run_scheduler(headless::Script{}.keys(c.keys).key(c.close));
    ASSERT_TRUE(result.script_ended);
    EXPECT_FALSE(headless::screen_contains(c.dialog));
    EXPECT_TRUE(bar_item_enabled(CMD_FILE));
    EXPECT_EQ(headless::screen_attr(0, 0), 0x0F);
    headless::uninstall();
  }
}

}  // namespace
