// The idle hook's order of work, the KeyQueue and the clock texts.
#include <array>
#include <string>
#include <vector>

#include "platform/bios_keyboard.h"
#include "runtime/kernel_block.h"
#include "screen_setup_fixture.h"

namespace {

using IdleHookTest = RuntimeScreenTest;

// Formats 0 and 1 use a 12-hour clock with am or pm, with and without seconds; formats 2 and 3 do
// the same on 24 hours. Midnight shows as 00 am, not 12 am, while noon is 12 pm.
TEST(ClockTextTest, TimeInEveryFormat) {
  struct Case {
    int16_t format, hour, minute, second;
    const char* text;
  };
  // Format numbers outside 0 to 3, such as 4, 9 and -1, give the format 0 text. A field out of
  // range becomes 0 on its own and leaves the others alone: hour -1, minute -5, second 30 gives
  // 00:00:30.
  const Case cases[] = {
      {0, 13, 5, 9, "01:05:09 pm"}, {0, 0, 0, 0, "00:00:00 am"},  {0, 23, 59, 59, "11:59:59 pm"},
      {1, 0, 30, 0, "00:30 am"},    {1, 12, 0, 0, "12:00 pm"},    {1, 11, 59, 30, "11:59 am"},
      {2, 13, 5, 9, "13:05:09"},    {3, 13, 5, 9, "13:05"},       {3, 0, 7, 0, "00:07"},
      {4, 9, 8, 7, "09:08:07 am"},  {9, 15, 0, 1, "03:00:01 pm"}, {-1, 12, 1, 2, "12:01:02 pm"},
      {2, 24, 60, 61, "00:00:00"},  {2, -1, -5, 30, "00:00:30"},
  };
  char out[TIME_TEXT_SIZE];
  for (const Case& c : cases)
    EXPECT_STREQ(format_time(out, c.format, c.hour, c.minute, c.second), c.text)
        << c.format << " " << c.hour << ":" << c.minute << ":" << c.second;
}

TEST(ClockTextTest, DateInEveryFormatAndTheFallbacks) {
  struct Case {
    int16_t format, month, day, year;
    const char* text;
  };
  // Unknown formats fall back to format 0 here too. Each bad field is replaced separately: month
  // by January, day by 1, year outside 1980 to 2099 by 1980. So month -3, day 31, year 2099 keeps
  // its day and year and reads 2099 Jan 31.
  const Case cases[] = {
      {0, 1, 5, 1992, "Jan 5, 1992"},  {1, 1, 5, 1992, "5 Jan 1992"},    {2, 1, 5, 1992, "1992 Jan 5"},
      {3, 12, 31, 2099, "Dec 31, 2099"}, {7, 6, 15, 1980, "Jun 15, 1980"},
      {0, 13, 0, 2100, "Jan 1, 1980"}, {1, 0, 32, 1979, "1 Jan 1980"},   {2, -3, 31, 2099, "2099 Jan 31"},
  };
  char out[DATE_TEXT_SIZE];
  for (const Case& c : cases)
    EXPECT_STREQ(format_date(out, c.format, c.month, c.day, c.year), c.text) << c.format << " " << c.month;
  // The table counts from 0, so month 9 is at index 8.
  EXPECT_EQ(short_month_names[8], std::string("Sep"));
}

TEST_F(IdleHookTest, TodayAndNowUseTheKernelFormatsAndTheDosClock) {
  char out[DATE_TEXT_SIZE];
  kconfig.date_format = 1;
  kconfig.time_format = 2;
  EXPECT_STREQ(format_today(out), "5 Jan 2026");  // the headless start time
  EXPECT_STREQ(format_now(out), "09:00:00");
}

// Records what the hook did, in order.
std::vector<std::string> events;
// The hook looks at the word at offset 752 to see whether an alarm is due; 0xFFFF there means
// none.
std::array<uint8_t, 755> alarm_table{};
void record_alarm() {
  events.push_back("alarm");
  write_le16(alarm_table.data() + 752, 0xFFFF);  // handled: nothing due any more
}
void record_suspend() { events.push_back("suspend"); }
void record_clock() { events.push_back("clock"); }

TEST_F(IdleHookTest, OrderIsAlarmSuspendQueuedKeyThenClock) {
  // Row -1 keeps the date off; the time goes to row 0, column 71.
  install_idle_hook(-1, 0, 0, 71, 0x07, 0x07);
  idle.actions = IdleActions{.handle_alarm = record_alarm, .refresh_after_suspend = record_suspend, .draw_time = record_clock};
  events.clear();
  write_le16(alarm_table.data() + 752, 3);
  kernel_link.alarm_table = alarm_table.data();
  idle.suspend_count = 2;
  push_key('k');

  // The alarm and the suspension are dealt with before the queue is read, so both are recorded
  // even though this pass returns early with the key.
  EXPECT_EQ(run_idle_hook(), 'k');  // a key handed out: no clock
  EXPECT_EQ(events, (std::vector<std::string>{"alarm", "suspend"}));
  // Two suspensions were pending, yet one refresh served both and the count went straight to 0.
  EXPECT_EQ(idle.suspend_count, 0);
  EXPECT_EQ(run_idle_hook(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"alarm", "suspend", "clock"}));

  // Clock switched off, or a critical-error box up: alarms, suspensions and
  // queued keys still work, the clock holds still.
  events.clear();
  // Zero counts as due as well, so the alarm fires once more until record_alarm writes 0xFFFF.
  write_le16(alarm_table.data() + 752, 0);
  idle.suspend_count = 1;
  push_key('z');
  // set_clock_enabled returns the previous setting, hence 1 here and 0 when the clock is switched
  // back on.
  EXPECT_EQ(set_clock_enabled(0), 1);
  EXPECT_EQ(run_idle_hook(), 'z');
  EXPECT_EQ(run_idle_hook(), 0);
  EXPECT_EQ(set_clock_enabled(1), 0);
  // The clock is enabled again by now, so only the error count can be holding it still.
  idle.in_error_count = 1;
  EXPECT_EQ(run_idle_hook(), 0);
  EXPECT_EQ(events, (std::vector<std::string>{"alarm", "suspend"}));
  idle.in_error_count = 0;
  EXPECT_EQ(run_idle_hook(), 0);
  EXPECT_EQ(events.back(), "clock");
  kernel_link.alarm_table = nullptr;
}

TEST_F(IdleHookTest, DefaultActionsDrawTheTimeAndLeaveTheCursorAlone) {
  kconfig.time_format = 0;
  kconfig.date_format = 0;
  install_idle_hook(0, 0, 0, 71, 0x1E, 0x2F);
  EXPECT_EQ(tk.idle_hook, run_idle_hook);
  set_cursor(5, 5);
  show_cursor();
  idle.suspend_count = 1;  // the default refresh looks the return task up: no block, no harm
  EXPECT_EQ(run_idle_hook(), 0);
  EXPECT_EQ(row_text(0, 71, 8), "09:00:00");
  EXPECT_EQ(attr_at(0, 71), 0x2F);
  EXPECT_EQ(row_text(0, 0, 11), "Jan 5, 2026");
  EXPECT_EQ(attr_at(0, 0), 0x1E);
  EXPECT_EQ(tk.cursor_visible, 1);
  uint8_t cursor[4];
  read_bios_cursor(cursor);
  EXPECT_EQ(cursor[0], 5);  // the hardware cursor did not follow the clock
  EXPECT_EQ(cursor[1], 5);

  // No date while a menu item's help topic is unset.
  put_string(0, 0, 0x07, "           ");
  // The date was just blanked by hand, so blanks after the next pass prove that the hook did not
  // write it again.
  tk.menu_help_id = -1;
  run_idle_hook();
  EXPECT_EQ(row_text(0, 0, 3), "   ");
}

// Rows 1 and 3 are valid, but the switched-off formats turn both into -1 at installation. The
// clock switch itself stays at 1; there is simply nothing to draw.
TEST_F(IdleHookTest, FormatsThreeAndFourSwitchDateAndTimeOff) {
  kconfig.date_format = 3;
  kconfig.time_format = 4;
  install_idle_hook(1, 2, 3, 4, 0x07, 0x07);
  EXPECT_EQ(idle.clock.date_row, -1);
  EXPECT_EQ(idle.clock.time_row, -1);
  EXPECT_EQ(idle.clock.clock_switch, 1);
  std::vector<uint8_t> before = video();
  EXPECT_EQ(run_idle_hook(), 0);
  EXPECT_EQ(video(), before);
  remove_idle_hook();
  EXPECT_EQ(tk.idle_hook, nullptr);
}

TEST_F(IdleHookTest, ThreePushedKeysComeOutInOrder) {
  EXPECT_EQ(push_key('x'), 'x');
  push_key(KEY_F1);
  push_key('z');
  EXPECT_EQ(run_idle_hook(), 'x');
  // Taking a key moves the rest down one place, so the next key is at index 0 and a 0 word ends
  // the queue.
  EXPECT_EQ(idle.key_queue[0], KEY_F1);
  EXPECT_EQ(idle.key_queue[1], 'z');
  EXPECT_EQ(idle.key_queue[2], 0);
  EXPECT_EQ(run_idle_hook(), KEY_F1);
  EXPECT_EQ(run_idle_hook(), 'z');
  EXPECT_EQ(run_idle_hook(), 0);

  push_keys("a\xe9");  // characters as unsigned bytes
  EXPECT_EQ(run_idle_hook(), 'a');
  EXPECT_EQ(run_idle_hook(), 0xE9);
}

TEST_F(IdleHookTest, FullQueueDropsTheKeyAndKeepsItsEndMark) {
  // Keys start at 1 because 0 is the end mark and also the hook's answer for no key.
  for (int i = 1; i <= KEY_QUEUE_CAPACITY; ++i) push_key(static_cast<KeyCode>(i));
  // The return value is the key even when it was dropped, so a caller cannot tell from it that the
  // queue was full.
  EXPECT_EQ(push_key(500), 500);  // dropped
  EXPECT_EQ(idle.key_queue[KEY_QUEUE_CAPACITY - 1], KEY_QUEUE_CAPACITY);
  EXPECT_EQ(idle.key_queue[KEY_QUEUE_WORDS - 1], 0);
  for (int i = 1; i <= KEY_QUEUE_CAPACITY; ++i) ASSERT_EQ(run_idle_hook(), i);
  EXPECT_EQ(run_idle_hook(), 0);
}

// Three sources compete: 'a' in the BIOS buffer, 'q' in the KeyQueue and 't' still to come from
// the script. The queue is read only once the buffer is empty, and the script's key comes last.
TEST_F(IdleHookTest, TypedKeyComesBeforeAQueuedOne) {
  begin(headless::Script{}.text("t"));
  install_idle_hook(-1, 0, -1, 0, 0x07, 0x07);
  keyboard_buffer_push(encode_bios_key('a'));
  push_key('q');
  EXPECT_EQ(get_key(), 'a');
  EXPECT_EQ(get_key(), 'q');
  EXPECT_EQ(get_key(), 't');
}

// After a task switch: the refresh each time, the redraw of the bars only
// when the task to return to came or went while the applet waited.
int refreshes = 0, redraws = 0;
void count_refresh() { ++refreshes; }
void count_redraw() { ++redraws; }

TEST_F(IdleHookTest, TheBarsAreDrawnAgainOnlyWhenTheTaskToReturnToCameOrWent) {
  // Slot 1 runs (task id 2); slot 2 (task id 3) may be its caller.
  std::array<uint8_t, 0x1500> block{};
  block[KB_TASK_COUNT] = 3;
  block[KB_CURRENT_TASK] = 1;
  write_le32(kb_task_record(block.data(), 1) + TR_TASK_ID, 2);
  write_le32(kb_task_record(block.data(), 2) + TR_TASK_ID, 3);
  // What counts is whether a return task exists before and after, not whether the id changed. Id
  // 99 matches no record, so it counts as no caller, and a task that had one gets a redraw.
  const struct {
    const char* name;
    bool had_caller;
    uint32_t caller_now;
    int redraws;
  } cases[] = {
      {"no caller before or after", false, 0, 0},
      {"the same caller", true, 3, 0},
      {"the caller ended meanwhile", true, 0, 1},
      {"a caller came", false, 3, 1},
      {"the caller id names no task", true, 99, 1},
  };
  install_idle_hook(-1, 0, -1, 0, 0x07, 0x07);
  idle.actions = IdleActions{.handle_alarm = no_alarm_action, .refresh_after_suspend = count_refresh, .draw_time = nullptr, .redraw_after_switch = count_redraw};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    kernel_link.block = block.data();
    write_le32(kb_task_record(block.data(), 1) + TR_CALLER_ID, c.had_caller ? 3 : 0);
    find_return_task();
    refreshes = redraws = 0;
    // The switcher's callout notes the caller with the first suspension.
    idle.suspend_count = 0;
    // This must be noted before caller_now is written below, since the hook compares the noted
    // state with what it finds on waking.
    idle.had_return_task = has_calling_task();
    idle.suspend_count = 2;
    write_le32(kb_task_record(block.data(), 1) + TR_CALLER_ID, c.caller_now);
    EXPECT_EQ(run_idle_hook(), 0);
    EXPECT_EQ(refreshes, 1);
    EXPECT_EQ(redraws, c.redraws);
    // The first pass cleared the suspend count, so a second one must not draw the bars again.
    run_idle_hook();  // picked up once
    EXPECT_EQ(redraws, c.redraws);
  }
  // The link points into this test's local block, which is gone once the test returns.
  reset_kernel_link();
}

}  // namespace
