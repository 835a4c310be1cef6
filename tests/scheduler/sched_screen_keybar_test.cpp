// The scheduler's function-key bar: its labels, the F9 label after the
// caller it names, its zones, and the refresh after a task switch.
#include "runtime/kernel_block.h"
#include "sched_screen_fixture.h"

namespace {

TEST_F(SchedScreenRun, KeyBarNamesWhereF9Returns) {
  struct Case {
    bool called;
    const char* bar;
  };
  const Case cases[] = {
      {false, "1Help   2Menu   3Calen  4Appts  5Memo   6To-Do  7Weekly 8Month  9RetPVX 10Exit  "},
      {true, "1Help   2Menu   3Calen  4Appts  5Memo   6To-Do  7Weekly 8Month  9RetPgm 10Exit  "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.called);
    set_calling_task(c.called);
    auto result = run_scheduler(headless::Script{});
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(text(24), c.bar);
    // Key numbers in the bar's bright colour, labels in its normal one.
    EXPECT_EQ(headless::screen_attr(24, 0), 0x0F);
    EXPECT_EQ(headless::screen_attr(24, 1), 0x07);
    EXPECT_EQ(headless::screen_attr(24, 72), 0x0F);
    headless::uninstall();

    // F9 goes back and the bar keeps naming the same place.
    result = run_scheduler(headless::Script{}.key("F9"));
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(kernel_switch_count(), c.called ? 1 : 0);
    EXPECT_EQ(kernel_return_count(), c.called ? 0 : 1);
    EXPECT_EQ(text(24), c.bar);
    headless::uninstall();
  }
}

// After a task switch the idle hook looks the return task up again and
// redraws the bar: a caller that has gone makes F9 go back to the kernel.
TEST_F(SchedScreenRun, SuspendRefreshRedrawsTheF9Label) {
  set_calling_task(true);
  auto result = run_scheduler(headless::Script{});
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(text(24, 64, 7), "9RetPgm");
  ASSERT_NE(kernel_link.own_task, nullptr);
  tr_set_caller_id(kernel_link.own_task, 0);
  EXPECT_EQ(text(24, 64, 7), "9RetPgm");
  ASSERT_NE(idle.actions.redraw_after_switch, nullptr);
  idle.actions.redraw_after_switch();
  EXPECT_EQ(text(24, 64, 7), "9RetPVX");

  // The same through the idle hook itself, once the task switcher has
  // counted a suspension made while the scheduler had no caller.
  tr_set_caller_id(kernel_link.own_task, 3);
  idle.had_return_task = false;
  idle.suspend_count = 1;
  run_idle_hook();
  EXPECT_EQ(idle.suspend_count, 0);
  EXPECT_EQ(text(24, 64, 7), "9RetPgm");
}

// A switch that leaves the caller as it was leaves the screen as it was: a
// form's hint line or the open menu keeps the bottom line, not the main
// key bar drawn over it.
TEST_F(SchedScreenRun, ASwitchLeavesAnOpenFormOrMenuAlone) {
  const struct {
    const char* name;
    const char* keys;
  } cases[] = {
      {"the appointment form", "F4 Down Down Ins"},
      {"the menu", "F2"},
      {"the main screen", "F4"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    set_calling_task(true);
    auto result = run_scheduler(headless::Script{}.keys(c.keys));
    ASSERT_TRUE(result.script_ended);
    const std::string bottom = text(24);
    headless::uninstall();

    result = run_scheduler(headless::Script{}.keys(c.keys).suspend().advance_ms(200));
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(text(24), bottom);
    EXPECT_EQ(idle.suspend_count, 0);  // the suspension was seen
    headless::uninstall();
  }
}

// Each key of the bar can be clicked.
TEST_F(SchedScreenRun, KeyBarClicks) {
  struct Case {
    int column;
    SchedulerView view;
  };
  const Case cases[] = {
      {17, VIEW_CALENDAR}, {26, VIEW_DAY}, {33, VIEW_MEMO_PAD}, {41, VIEW_TODO},
      {48, VIEW_WEEK},     {61, VIEW_MONTH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.column);
    auto result = run_scheduler(headless::Script{}.key("F4").click(24, c.column));
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(sched.view, c.view);
    headless::uninstall();
  }
  // 2 Menu opens the menu at "File".
  auto result = run_scheduler(headless::Script{}.click(24, 10));
  ASSERT_TRUE(result.script_ended);
  EXPECT_STREQ(sched.help_topic, "File Menu");
  EXPECT_EQ(text(2, 2, 8), "Load/new");
}

}  // namespace
