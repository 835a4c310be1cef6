// The "Appointment Settings Setup" dialog driven by key scripts: its
// layout, the values stored and saved on F9, the display range kept in
// order by the time hook, cancelling, and what each view gets afterwards.
#include <string>

#include "sched_settings_fixture.h"

namespace {

// Each test calls begin(), sets any state the dialog should find, then runs it. A script that runs
// out while the dialog is open throws ScriptEnded, so those runs go through run_until_script_ends
// and the screen is checked as it was left; scripts ending in F9 or F10 let the dialog return.
class SchedSettingsDialogTest : public SchedSettingsTest {
 protected:
  // The settings as loaded at start-up from what is on disk (the
  // defaults unless a file is kept).
  void begin(const headless::Script& script, bool keep_file = false) {
    // Cases in a loop share one directory, so without this the 15 minutes saved by one case would
    // be the starting value of the next.
    if (!keep_file) std::filesystem::remove(settings_file());
    start(script);
    load_scheduler_config();
  }
  // The settings file read back.
  SchedulerConfig saved() const {
    Bytes file = read_settings();
    auto parsed = parse_scheduler_config_file(file);
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value;
    // a failed parse goes on with a plain record.
    EXPECT_TRUE(parsed.has_value());
    return parsed.value_or(SchedulerConfig{});
  }
  using Bytes = std::vector<uint8_t>;
};

TEST_F(SchedSettingsDialogTest, ShowsTheSettingsInItsForm) {
  begin(headless::Script{});
  // Switched on first, so that the 0 checked at the end can only come from the dialog.
  set_clock_enabled(1);
  run_until_script_ends([] { run_settings_dialog(); });
  EXPECT_TRUE(headless::screen_contains(" Appointment Settings Setup "));
  EXPECT_TRUE(headless::screen_contains("Appointment display range:  8:00a to  5:00p"));
  EXPECT_TRUE(headless::screen_contains("Appointment resolution: 10 minutes"));
  EXPECT_TRUE(headless::screen_contains("Time display/entry format: Standard (am/pm)"));
  EXPECT_TRUE(headless::screen_contains("Enter time in format hh:mm a/p"));  // the time editor's hint
  EXPECT_TRUE(headless::screen_contains("F9-Accept   F10-Cancel"));           // the field hint line
  EXPECT_STREQ(sched.help_topic, "Appointment Settings");
  EXPECT_EQ(idle.clock.clock_switch, 0);  // clock held while the dialog runs
}

// Times are minutes after midnight: 9:30a is 9 * 60 + 30 = 570 and 8:00p is 1200. Four digits
// typed without a letter keep the field's am or pm, so 0800 over 5:00p gives 8:00p.
TEST_F(SchedSettingsDialogTest, AcceptedValuesAreStoredAndSaved) {
  struct Case {
    const char* name;
    int16_t time_format;  // when the dialog opens
    const char* keys;
    int16_t resolution, start, end, format_after;
  };
  // The range never stays reversed: a start of 6:00p (1080) lies past the end of 1020 and pulls it
  // to 1080, and an end of 7:00a (420) pulls the start down from 480. 12:00a is 0 and 12:00p is
  // 720.
  const Case cases[] = {
      {"every field", 0, "0 9 3 0 Tab 0 8 0 0 Tab Right Tab Right F9", 15, 570, 1200, 1},
      {"start after end moves the end", 0, "0 6 0 0 p F9", 10, 1080, 1080, 0},
      {"end before start moves the start", 0, "Tab 0 7 0 0 a F9", 10, 420, 420, 0},
      {"appointments only", 0, "Tab Tab Left F9", 0, 480, 1020, 0},
      {"60 minutes by its letter", 0, "Tab Tab 6 F9", 60, 480, 1020, 0},
      {"military texts", 1, "1 3 3 0 Tab 2 3 0 0 F9", 10, 810, 1380, 1},
      {"back to the 12-hour format", 1, "0 7 0 0 Tab Tab Tab Left F9", 10, 420, 1020, 0},
      {"noon and midnight", 0, "1 2 0 0 a Tab 1 2 0 0 p F9", 10, 0, 720, 0},
  };
  for (const Case& c : cases) {
    begin(headless::Script{}.keys(c.keys));
    // Set after begin(), whose load would put the default 0 back.
    sched_config.time_format = c.time_format;
    int windows_before = 0;
    for (Window* w = tk.screen_window.next; w != nullptr; w = w->next) ++windows_before;
    set_clock_enabled(1);
    run_settings_dialog();
    EXPECT_EQ(sched_config.resolution, c.resolution) << c.name;
    EXPECT_EQ(sched_config.display_start, c.start) << c.name;
    EXPECT_EQ(sched_config.display_end, c.end) << c.name;
    EXPECT_EQ(sched_config.time_format, c.format_after) << c.name;
    ASSERT_TRUE(settings_exist()) << c.name;
    // Comparing the packed bytes also covers the stored fields that the dialog does not show.
    EXPECT_EQ(scheduler_config_bytes(saved()), scheduler_config_bytes(sched_config)) << c.name;
    int windows_after = 0;
    for (Window* w = tk.screen_window.next; w != nullptr; w = w->next) ++windows_after;
    EXPECT_EQ(windows_after, windows_before) << c.name;
    EXPECT_EQ(idle.clock.clock_switch, 1) << c.name;
  }
}

// The script stops before F9, so the 6:00p shown as the end was drawn by the open dialog, though
// nothing was typed in that field.
TEST_F(SchedSettingsDialogTest, TheHookRedrawsTheOtherEndOfTheRange) {
  begin(headless::Script{}.keys("0 6 0 0 p Tab"));
  run_until_script_ends([] { run_settings_dialog(); });
  EXPECT_TRUE(headless::screen_contains("Appointment display range: 06:00p to  6:00p"));
}

TEST_F(SchedSettingsDialogTest, CancelKeepsEverything) {
  begin(headless::Script{}.keys("0 9 0 0 Tab Tab Left Tab Right F10"));
  SchedulerConfig before = sched_config;
  // The day view is the one that gets a queued key after F9, so an empty queue here shows that F10
  // sends no notice.
  sched.view = VIEW_DAY;
  run_settings_dialog();
  EXPECT_EQ(scheduler_config_bytes(sched_config), scheduler_config_bytes(before));
  EXPECT_FALSE(settings_exist());
  EXPECT_EQ(idle.key_queue[0], 0);
}

// At namespace scope because the lambda that counts captures nothing.
int day_list_redraws = 0;

// F9 is pressed with no value changed, and the views are still told.
TEST_F(SchedSettingsDialogTest, EachViewLearnsOfTheChangeItsOwnWay) {
  struct Case {
    SchedulerView view;
    int redraws;
    KeyCode queued;
  };
  const Case cases[] = {
      {VIEW_CALENDAR, 1, 0}, {VIEW_MEMO_PAD, 1, 0}, {VIEW_TODO, 1, 0},         {VIEW_DAY, 0, KEY_REFRESH},
      {VIEW_WEEK, 0, 0},     {VIEW_MONTH, 0, 0},    {VIEW_USAGE_GRAPH, 0, 0},
  };
  for (const Case& c : cases) {
    begin(headless::Script{}.key("F9"));
    settings_hooks.redraw_day_list = [] { ++day_list_redraws; };
    day_list_redraws = 0;
    sched.view = c.view;
    run_settings_dialog();
    EXPECT_EQ(day_list_redraws, c.redraws) << c.view;
    EXPECT_EQ(idle.key_queue[0], c.queued) << c.view;
  }
}

TEST_F(SchedSettingsDialogTest, ALoadedMilitarySettingDrivesTheFieldEditors) {
  take_default_scheduler_config();
  sched_config.time_format = 1;
  save_scheduler_config();
  // Keeping the file is the point here: begin() would otherwise delete it and load format 0.
  begin(headless::Script{}, true);
  ASSERT_EQ(sched_config.time_format, 1);
  run_until_script_ends([] { run_settings_dialog(); });
  EXPECT_TRUE(headless::screen_contains("Appointment display range:  8:00  to 17:00"));
  EXPECT_TRUE(headless::screen_contains("Enter time in military (24 hour based)"));
}

}  // namespace
