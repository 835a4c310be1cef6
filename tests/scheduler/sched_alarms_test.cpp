// Alarms: the kernel's alarm table filled from the appointments (byte by
// byte, at most 50 entries, a pending alarm kept across a refill), and the
// handling of an alarm that went off, for each alarm type, read back from
// the headless screen.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless.h"
#include "platform/kernel.h"
#include "platform/kernel_alarms.h"
#include "platform/kernel_directory.h"
#include "platform/little_endian.h"
#include "platform/memory.h"
#include "runtime/common_boxes.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/kernel_test_support.h"
#include "runtime/screen_setup.h"
#include "scheduler/alarms.h"
#include "scheduler/dates.h"
#include "scheduler/scheduler_main.h"
#include "scheduler/scheduler_state.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"
#include "support/fresh_program.h"
#include "support/kernel_config_file.h"

namespace {


// Builds an appointment one hour long. The description is cut to fit its field, while the weekday
// flags are copied as a fixed number of bytes, so a caller's string must be at least that long.
// Program, question and note fields are left to the tests that need them.
Appointment appointment(int16_t alarm_type, const char* description, uint32_t start, uint32_t until,
                        int16_t frequency = FREQUENCY_ONCE, const char* weekdays = "NNNNNNN") {
  Appointment a;
  a.alarm_type = alarm_type;
  std::memcpy(a.weekdays, weekdays, WEEKDAY_FLAGS_SIZE);
  std::snprintf(a.description, sizeof a.description, "%s", description);
  a.frequency = frequency;
  a.start = start;
  a.repeat_until = until;
  a.stop = start + 3600;
  return a;
}

uint32_t seconds(int year, int month, int day, int hour, int minute) {
  return make_local_seconds(year, month, day, hour, minute, 0);
}

// Gives each test a kernel directory of its own with a two-program configuration. begin() may be
// called again within a test to restart the machine with a new script; the files in the directory
// stay, while the appointments and the alarm table have to be filled again.
class SchedAlarms : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(create_kernel_directory(dir_.path(), &error)) << error;
    write_test_kernel_config(config_path(), {{"Editor", 7}, {"Calculator", 9}});
    // The variable has to name the directory before begin() runs, because begin() checks the
    // kernel and reads its configuration.
    setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
    begin(headless::Script{});
  }
  void TearDown() override {
    // Windows and hot keys are freed while the headless machine is still installed.
    release();
    reset_alarm_watch();
    headless::uninstall();
    unsetenv("PVX_KERNEL_DIR");
  }

  std::string config_path() const { return (std::filesystem::path(dir_.path()) / KERNEL_CONFIG_NAME).string(); }

  // A fresh machine running the script, linked to the stand-in kernel as
  // the scheduler is at start-up, with its screen, idle hook and tables.
  void begin(const headless::Script& script, uint8_t kind = 0) {
    // A repeated call first frees what the last run left, while the lists that lead to it are
    // still intact.
    release();
    fresh_program(script);
    reset_scheduler();
    message_table = &scheduler_message_table;
    kernel_config_hooks.show_error_box = [](const char* message) { show_error_box("%s", message); };
    // The kind is set before check_kernel(), which uses it to decide whether the scheduler gets an
    // alarm table.
    kernel_settings().kind = kind;
    check_kernel(SCHEDULER_KERNEL_CHECK);
    set_text_mode(0);
    ASSERT_EQ(read_kernel_config(nullptr), 1);
    install_idle_hook(-1, 0, -1, 0, 0x07, 0x07);
    // This is the link between the key reader and the alarms: the idle hook calls handle_alarm
    // when it finds an entry marked.
    idle.actions.handle_alarm = &handle_alarm;
    sched.appointments = static_cast<Appointment*>(far_calloc(MAX_APPOINTMENTS, sizeof(Appointment)));
    // Every slot gets the scheduler's own empty value, so that unused slots do not depend on zero
    // bytes being a valid empty appointment.
    for (int i = 0; i < MAX_APPOINTMENTS; ++i) sched.appointments[i] = zero_appointment();
  }

  static void release() {
    // Switches off an allocation failure that a test may have left armed.
    fail_allocation_after(0);
    drop_zone_sets();
    while (tk.screen_window.next != nullptr) delete_window(tk.screen_window.next->id);
    stop_mouse();
    while (tk.hot_keys != nullptr) {
      // The link is read before the node that holds it is freed.
      HotKey* next = tk.hot_keys->next;
      far_free(tk.hot_keys);
      tk.hot_keys = next;
    }
  }

  // Fills the slots from 0 and sets the count to match. Slots behind the list keep what they held,
  // and the list must not be longer than MAX_APPOINTMENTS.
  void set_appointments(const std::vector<Appointment>& list) {
    for (std::size_t i = 0; i < list.size(); ++i) sched.appointments[i] = list[i];
    sched.appointment_count = static_cast<int16_t>(list.size());
  }

  static std::vector<uint8_t> table_bytes() {
    return std::vector<uint8_t>(kernel_link.alarm_table, kernel_link.alarm_table + ALARM_TABLE_SIZE);
  }
  static std::vector<uint8_t> entry(int index) {
    // Entries follow a two-byte header and are 15 bytes each, so entry 2 starts at byte 2 + 2 x 15
    // = 32.
    const uint8_t* e = kernel_link.alarm_table + ALARM_TABLE_ENTRIES + ALARM_ENTRY_SIZE * index;
    return std::vector<uint8_t>(e, e + ALARM_ENTRY_SIZE);
  }
  // Counts up to the first entry whose alarm type is 0, which is right because the table is filled
  // from the front without gaps. The bound is tested first, so a full table is not read past its
  // last entry.
  static int entry_count() {
    int n = 0;
    while (n < ALARM_SLOT_COUNT && entry(n)[AE_ALARM_TYPE] != 0) ++n;
    return n;
  }
  // Two bytes per cell, character then attribute, row by row. The last row is therefore the final
  // 2 x columns bytes, which the note tests use to leave it out.
  static std::vector<uint8_t> screen_image() {
    std::vector<uint8_t> image;
    for (int r = 0; r < headless::screen_rows(); ++r)
      for (int c = 0; c < headless::screen_columns(); ++c) {
        image.push_back(headless::screen_char(r, c));
        image.push_back(headless::screen_attr(r, c));
      }
    return image;
  }

  TempKernelDir dir_;
};

// ---- Filling the table ----------------------------------------------------------------

TEST_F(SchedAlarms, EntriesAreWrittenFieldByFieldAtTheirOffsets) {
  // Four appointments give three entries, because the first has no alarm. Entry numbers and
  // appointment numbers therefore differ, and each entry has to store the number of its
  // appointment.
  set_appointments({
      appointment(ALARM_TYPE_OFF, "no alarm", seconds(2026, 1, 5, 8, 0), seconds(2026, 1, 5, 9, 0)),
      appointment(ALARM_TYPE_PROGRAM, "weekly", seconds(2026, 1, 5, 9, 30), seconds(2026, 3, 31, 10, 0),
                  FREQUENCY_WEEKLY, "NYNNYNN"),
      // Past 2038: the stored seconds are read unsigned.
      appointment(ALARM_TYPE_SOUND, "late", seconds(2099, 12, 31, 23, 59), seconds(2099, 12, 31, 23, 59)),
      // Only 'Y' counts as a set weekday.
      appointment(ALARM_TYPE_MESSAGE, "daily", seconds(2026, 2, 28, 0, 0), seconds(2026, 12, 31, 1, 0),
                  FREQUENCY_DAILY, "YyYNYNY"),
  });
  // Makes sure that the 2099 date really lies in the range where a signed reading would turn
  // negative; otherwise the case would prove nothing.
  ASSERT_GT(sched.appointments[2].start, 0x80000000u);
  std::memset(kernel_link.alarm_table, 0xAA, ALARM_TABLE_SIZE);  // whatever was there before
  fill_alarm_table();

  // All bytes that no entry covers are expected to be 0, so the 0xAA pattern must be gone from the
  // unused entries as well.
  std::vector<uint8_t> expected(ALARM_TABLE_SIZE, 0);
  const std::vector<std::vector<uint8_t>> entries = {
      {0x01, 0x02, 0x12, 0x05, 0x01, 0xEA, 0x07, 0x1F, 0x03, 0xEA, 0x07, 0x09, 0x1E, 0x01, 0x00},
      {0x02, 0x00, 0x00, 0x1F, 0x0C, 0x33, 0x08, 0x1F, 0x0C, 0x33, 0x08, 0x17, 0x3B, 0x02, 0x00},
      {0x03, 0x01, 0x55, 0x1C, 0x02, 0xEA, 0x07, 0x1F, 0x0C, 0xEA, 0x07, 0x00, 0x00, 0x03, 0x00},
  };
  for (std::size_t e = 0; e < entries.size(); ++e)
    std::copy(entries[e].begin(), entries[e].end(), expected.begin() + 2 + 15 * static_cast<long>(e));
  // The fired index comes right behind the fifty entries, at 2 + 50 x 15 = 752, and both its bytes
  // are 0xFF when no alarm is marked.
  expected[752] = 0xFF;
  expected[753] = 0xFF;
  EXPECT_EQ(table_bytes(), expected);
}

TEST_F(SchedAlarms, FiftyAlarmsFitAndMoreAreRefusedAtEveryRefill) {
  std::vector<Appointment> list;
  for (int i = 0; i < 52; ++i)
    list.push_back(appointment(i == 10 ? ALARM_TYPE_OFF : ALARM_TYPE_SOUND, "a", seconds(2026, 1, 6, 9, i),
                               seconds(2026, 1, 6, 9, i)));
  // Exactly 50 alarms (the 52nd appointment has none): no message (the
  // empty script would end at a box).
  list[51].alarm_type = ALARM_TYPE_OFF;
  set_appointments(list);
  fill_alarm_table();
  EXPECT_EQ(entry_count(), 50);
  // Appointment 10 has no alarm, so appointments 0 to 9 fill entries 0 to 9 and appointments 11 to
  // 50 fill entries 10 to 49. The last entry thus names appointment 50.
  EXPECT_EQ(read_le16(entry(49).data() + AE_APPOINTMENT), 50);
  EXPECT_EQ(alarm_fired_index(), ALARM_NONE);

  // 51: the first 50 in table order get alarms, and the message comes at
  // each refill.
  list[51].alarm_type = ALARM_TYPE_SOUND;
  // The single Enter closes the message of the first refill. Restarting also gives a new
  // appointment table, so the list has to be set again.
  begin(headless::Script{}.key("Enter"));
  set_appointments(list);
  fill_alarm_table();
  EXPECT_EQ(entry_count(), 50);
  EXPECT_EQ(read_le16(entry(49).data() + AE_APPOINTMENT), 50);
  EXPECT_EQ(alarm_fired_index(), ALARM_NONE);
  // A fifty-first entry would start at byte 752, over the fired index. The index still reading as
  // none and a zero in the byte behind it show that nothing was written there.
  EXPECT_EQ(kernel_link.alarm_table[754], 0);
  // No key is left for the second message, so the box is still on the screen when the script ends
  // and its text can be read.
  EXPECT_THROW(fill_alarm_table(), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains("Pivora Professional kernel only supports 50 active alarms!"));
}

TEST_F(SchedAlarms, RefillEmptiesOldEntriesAndKeepsAPendingAlarm) {
  const Appointment a0 = appointment(ALARM_TYPE_SOUND, "first", seconds(2026, 1, 5, 9, 10), seconds(2026, 1, 5, 9, 10));
  const Appointment a1 = appointment(ALARM_TYPE_SOUND, "second", seconds(2026, 1, 5, 9, 20), seconds(2026, 1, 5, 9, 20));
  const Appointment a2 = appointment(ALARM_TYPE_SOUND, "third", seconds(2026, 1, 5, 9, 30), seconds(2026, 1, 5, 9, 30));
  set_appointments({a0, a1, a2});
  fill_alarm_table();
  // With three alarms and no gaps, entry numbers and appointment numbers are the same here: the
  // third appointment is entry 2.
  ASSERT_EQ(entry_count(), 3);

  // The kernel marked the third; the scheduler refills before its idle
  // hook has seen it: still marked, on the entry that now holds it.
  kernel_fire_alarm(2);
  sched.appointments[1].alarm_type = ALARM_TYPE_OFF;
  fill_alarm_table();
  EXPECT_EQ(entry_count(), 2);
  // Only two entries are in use now, and the place that the third one held must be blank again.
  EXPECT_EQ(entry(2), std::vector<uint8_t>(ALARM_ENTRY_SIZE, 0));
  // The mark follows the appointment, not the position. Without the second alarm, appointment 2
  // moves from entry 2 to entry 1, and the index has to move with it or it would name an empty
  // entry.
  EXPECT_EQ(alarm_fired_index(), 1);
  EXPECT_EQ(read_le16(entry(1).data() + AE_APPOINTMENT), 2);
  // Its appointment lost its alarm: nothing is marked any more.
  sched.appointments[2].alarm_type = ALARM_TYPE_OFF;
  fill_alarm_table();
  EXPECT_EQ(alarm_fired_index(), ALARM_NONE);
  // An alarm being handled stays so.
  write_le16(kernel_link.alarm_table + ALARM_TABLE_FIRED_INDEX, static_cast<uint16_t>(ALARM_HANDLING));
  fill_alarm_table();
  // This value is a state and not an entry number, so a refill has no entry to look up for it and
  // must leave it alone.
  EXPECT_EQ(alarm_fired_index(), ALARM_HANDLING);
  // Clearing empties everything.
  clear_alarm_table();
  std::vector<uint8_t> cleared(ALARM_TABLE_SIZE, 0);
  cleared[752] = cleared[753] = 0xFF;
  EXPECT_EQ(table_bytes(), cleared);
}

TEST_F(SchedAlarms, WithoutAKernelTableNothingHappens) {
  begin(headless::Script{}, 2);  // a kind byte other than 0 or 1: no table asked for
  // The case means something only if there really is no table.
  ASSERT_EQ(kernel_link.alarm_table, nullptr);
  set_appointments({appointment(ALARM_TYPE_SOUND, "x", seconds(2026, 1, 5, 9, 0), seconds(2026, 1, 5, 9, 0))});
  fill_alarm_table();
  clear_alarm_table();
  // The script is empty, so a box opened by any of these calls would end the test with an
  // exception.
  handle_alarm();
  EXPECT_EQ(kernel_alarm_table(), nullptr);
  EXPECT_EQ(alarm_fired_index(), ALARM_NONE);
}

// ---- Program list ---------------------------------------------------------------------

TEST_F(SchedAlarms, ProgramChoicesAndPositions) {
  // begin() has already read the configuration with two programs. The third one showing up below
  // proves that load_program_choices() reads the file again.
  write_test_kernel_config(config_path(), {{"Editor", 7}, {"Calculator", 9}, {"A name over twenty chars", 3}});
  ProgramListEntry programs[PROGRAM_LIST_ENTRIES];
  const char* choices[PROGRAM_CHOICE_COUNT];
  load_program_choices(programs, choices);
  EXPECT_STREQ(choices[0], "None");
  EXPECT_STREQ(choices[1], "Editor");
  EXPECT_STREQ(choices[2], "Calculator");
  // Names are cut to 20 characters, which here ends the text after the "c" of "chars".
  EXPECT_STREQ(choices[3], "A name over twenty c");
  EXPECT_EQ(choices[4], nullptr);
  // Positions are those in the choice list, where "None" takes place 0, so the first program is 1.
  // An id that is not found gives 0 and so selects "None".
  EXPECT_EQ(find_program_index(programs, 7), 1);
  EXPECT_EQ(find_program_index(programs, 3), 3);
  EXPECT_EQ(find_program_index(programs, 5), 0);
  EXPECT_EQ(find_program_index(programs, 0), 0);  // the end of the list is no program

  // The first of two entries with one id; nothing past the ending id 0.
  ProgramListEntry list[PROGRAM_LIST_ENTRIES] = {};
  // Slot 2 keeps its id of 0 from the initialiser and so ends the list. The program in slot 3 is
  // out of reach, which is why id 8 is not found.
  list[0].program_id = 4;
  list[1].program_id = 4;
  list[3].program_id = 8;
  EXPECT_EQ(find_program_index(list, 4), 1);
  EXPECT_EQ(find_program_index(list, 8), 0);

  // A bad file (after its error box): only "None".
  begin(headless::Script{}.key("Enter"));
  // Opened for reading and writing, the file is not truncated; just its first byte is replaced.
  // The temporary stream closes at the end of the statement, before the file is read.
  std::ofstream(config_path(), std::ios::binary | std::ios::in | std::ios::out).put('X');
  load_program_choices(programs, choices);
  EXPECT_STREQ(choices[0], "None");
  EXPECT_EQ(choices[1], nullptr);
}

// ---- Handling an alarm ----------------------------------------------------------------

TEST_F(SchedAlarms, SoundOnlyAndMessageWithoutNoteShowTheAlarmBox) {
  for (int16_t type : {ALARM_TYPE_SOUND, ALARM_TYPE_MESSAGE}) {
    SCOPED_TRACE(type);
    begin(headless::Script{});
    set_appointments({appointment(type, "Dentist", seconds(2026, 1, 5, 9, 30), seconds(2026, 1, 5, 9, 30))});
    fill_alarm_table();
    kernel_fire_alarm(0);
    EXPECT_THROW(handle_alarm(), headless::ScriptEnded);  // the box waits for a key
    EXPECT_TRUE(headless::screen_contains(" Alarm! "));
    EXPECT_TRUE(headless::screen_contains("09:30a -\x10 Dentist"));
    // The mark changes to "being handled" while the box is open and goes back to none only after
    // it closes.
    EXPECT_EQ(alarm_fired_index(), ALARM_HANDLING);

    begin(headless::Script{}.key("Enter"));
    set_appointments({appointment(type, "Dentist", seconds(2026, 1, 5, 9, 30), seconds(2026, 1, 5, 9, 30))});
    fill_alarm_table();
    // Picture and current window are taken before the alarm, so that the box can be shown to leave
    // no trace.
    const std::vector<uint8_t> before = screen_image();
    const int16_t window = static_cast<int16_t>(tk.current_window_id);
    kernel_fire_alarm(0);
    handle_alarm();
    EXPECT_EQ(alarm_fired_index(), ALARM_NONE);
    EXPECT_EQ(screen_image(), before);
    EXPECT_EQ(tk.current_window_id, window);
    // These two types only inform the user; control must not pass to the kernel.
    EXPECT_EQ(kernel_return_count(), 0);
  }
}

TEST_F(SchedAlarms, ProgramAlarmHandsTheProgramToTheKernel) {
  struct Case {
    const char* name;
    int16_t ask;
    const char* keys;
    bool runs;
  };
  // Only "y" and Enter start the program when the question is asked. Esc and F10 count as a
  // refusal, the same as "n".
  const Case cases[] = {
      {"no question", 0, "", true},     {"answer Yes", 1, "y", true},     {"Enter (default Yes)", 1, "Enter", true},
      {"answer No", 1, "n", false},     {"Esc", 1, "Esc", false},         {"F10", 1, "F10", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin(headless::Script{}.keys(c.keys));
    Appointment a = appointment(ALARM_TYPE_PROGRAM, "Report", seconds(2026, 1, 5, 9, 30), seconds(2026, 1, 5, 9, 30));
    a.program_id = 9;  // "Calculator", second in the list
    a.ask_before_run = c.ask;
    // The program alarm belongs to appointment 1 but is the table's entry 0, so handle_alarm() has
    // to go through the number stored in the entry to find it.
    set_appointments({appointment(ALARM_TYPE_OFF, "x", 0, 0), a});
    fill_alarm_table();
    // A marker that is no position in the list: if it is still there afterwards, no program was
    // handed over.
    kb_set_program_to_run(kernel_link.block, 0x5555);
    kernel_fire_alarm(0);
    handle_alarm();
    EXPECT_EQ(alarm_fired_index(), ALARM_NONE);
    EXPECT_EQ(kernel_return_count(), c.runs ? 1 : 0);
    // The kernel is given the position in its own list, counted from 0, and not the program id:
    // "Calculator" has id 9 but position 1.
    EXPECT_EQ(kb_program_to_run(kernel_link.block), c.runs ? 1 : 0x5555);
  }
}

TEST_F(SchedAlarms, ProgramAlarmQuestionAndMissingProgram) {
  Appointment a = appointment(ALARM_TYPE_PROGRAM, "Report", seconds(2026, 1, 5, 14, 5), seconds(2026, 1, 5, 14, 5));
  a.program_id = 9;
  a.ask_before_run = 1;
  set_appointments({a});
  fill_alarm_table();
  kernel_fire_alarm(0);
  EXPECT_THROW(handle_alarm(), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains(" Program Alarm! "));
  // The appointment holds only id 9; the name in the question is looked up in the kernel's list.
  EXPECT_TRUE(headless::screen_contains("Do you wish to run 'Calculator' now?"));

  // A program no longer in the kernel's list: the error box, no kernel call.
  begin(headless::Script{});
  // No program in the configuration has id 5. The question flag is still set, but the error box
  // comes in place of the question.
  a.program_id = 5;
  set_appointments({a});
  fill_alarm_table();
  kernel_fire_alarm(0);
  EXPECT_THROW(handle_alarm(), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains("Program scheduled to run at 02:05p no longer is defined!"));
  begin(headless::Script{}.key("Enter"));
  set_appointments({a});
  fill_alarm_table();
  kernel_fire_alarm(0);
  // One Enter is enough to finish, so no question follows the error box.
  handle_alarm();
  EXPECT_EQ(alarm_fired_index(), ALARM_NONE);
  EXPECT_EQ(kernel_return_count(), 0);
}

TEST_F(SchedAlarms, AlarmsThatCannotBeShownAreDropped) {
  struct Case {
    const char* name;
    int fired;
    uint16_t appointment_index;
  };
  // The table has entries 0 to 49, so 50 is the first index past it. Appointment 3 does not exist
  // when only one is set, and entry 1 is empty because the single alarm sits in entry 0.
  const Case cases[] = {
      {"index past the table", 50, 0},
      {"appointment no longer in the table", 0, 3},
      {"empty entry", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    begin(headless::Script{});  // any box would end the script
    set_appointments({appointment(ALARM_TYPE_SOUND, "x", seconds(2026, 1, 5, 9, 0), seconds(2026, 1, 5, 9, 0))});
    fill_alarm_table();
    // Overwrites the appointment number of entry 0. Only the second case changes anything; in the
    // others the entry already holds 0.
    write_le16(kernel_link.alarm_table + ALARM_TABLE_ENTRIES + AE_APPOINTMENT, c.appointment_index);
    kernel_fire_alarm(c.fired);
    handle_alarm();
    // A dropped alarm must still clear the mark, or the idle hook would keep finding it.
    EXPECT_EQ(alarm_fired_index(), ALARM_NONE);
  }
}

// The whole road: the kernel sees the time come, the idle hook of the key
// reader hands the alarm to handle_alarm, the box takes the next key.
TEST_F(SchedAlarms, DueAlarmReachesTheScreenThroughTheIdleHook) {
  // Nothing here marks the alarm by hand. The clock moves on 29 minutes and then one more, and the
  // kernel side has to notice the 09:30 entry itself.
  begin(headless::Script{}.advance_seconds(29 * 60).advance_seconds(60).advance_ms(0));
  set_appointments({appointment(ALARM_TYPE_SOUND, "Stand-up", seconds(2026, 1, 5, 9, 30), seconds(2026, 1, 5, 9, 30))});
  fill_alarm_table();
  // The caller only asks for a key. The box opens inside that call, from the idle hook, and then
  // waits for a key that the script does not have.
  EXPECT_THROW(get_key(), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains("09:30a -\x10 Stand-up"));
  EXPECT_EQ(alarm_fired_index(), ALARM_HANDLING);

  // Here the script marks entry 0 directly, without waiting for the clock.
  begin(headless::Script{}.alarm(0).key("Enter").key("q"));
  set_appointments({appointment(ALARM_TYPE_SOUND, "Stand-up", seconds(2026, 1, 5, 9, 30), seconds(2026, 1, 5, 9, 30))});
  fill_alarm_table();
  // The box reads its keys while the outer get_key() is still running. It takes Enter for itself,
  // and only the key after that reaches the caller.
  EXPECT_EQ(get_key(), 'q');  // Enter closed the box
  EXPECT_EQ(alarm_fired_index(), ALARM_NONE);
}

// ---- The note of a Message alarm -----------------------------------------------------

class SchedAlarmsNote : public SchedAlarms {
 protected:
  // The file belongs to note 3, the number that start() gives the appointment; the two must stay
  // the same.
  std::filesystem::path note_path() const { return std::filesystem::path(dir_.path()) / "HOME" / "NOTE0003.N01"; }
  // Binary mode keeps the line ends exactly as given, so that the file can be compared byte for
  // byte after an edit.
  void write_note(const std::string& text) const { std::ofstream(note_path(), std::ios::binary) << text; }
  std::string read_note() const {
    std::ifstream in(note_path(), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // A Message alarm with note 3 at 11:15, marked as due.
  void start(const headless::Script& script) {
    // Restarting the machine does not touch the kernel directory, so a note written before start()
    // is still there when the alarm is handled.
    begin(script);
    Appointment a = appointment(ALARM_TYPE_MESSAGE, "Plumber", seconds(2026, 1, 5, 11, 15), seconds(2026, 1, 5, 11, 15));
    a.note_number = 3;
    set_appointments({a});
    fill_alarm_table();
    kernel_fire_alarm(0);
  }
};

TEST_F(SchedAlarmsNote, NoteWindowShowsTheNoteWithItsKeyBar) {
  write_note("Call the plumber\r\nabout the sink\r\n");
  start(headless::Script{});
  EXPECT_THROW(handle_alarm(), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains(" PopUp Alarm -> Plumber "));
  EXPECT_TRUE(headless::screen_contains("Call the plumber"));
  EXPECT_TRUE(headless::screen_contains("about the sink"));
  // 55 columns from column 12, rows 1 to 22.
  EXPECT_EQ(headless::screen_char(1, 12), 0xDA);
  // The right edge is 12 + 55 - 1 = 66.
  EXPECT_EQ(headless::screen_char(1, 66), 0xBF);
  EXPECT_EQ(headless::screen_char(22, 12), 0xC0);
  // The key bar is on the last of the 25 rows, outside the note window, which ends on row 22.
  const std::string bar = headless::screen_line(24);
  EXPECT_EQ(bar.substr(0, 7), "1Help  ");
  EXPECT_EQ(bar.substr(63, 8), " 9RetPgm");
  EXPECT_EQ(bar.substr(71, 7), " 10Exit");
  // The clock is switched off while the note is open; the next test checks that closing switches
  // it on again.
  EXPECT_EQ(idle.clock.clock_switch, 0);
  EXPECT_EQ(alarm_fired_index(), ALARM_HANDLING);
}

TEST_F(SchedAlarmsNote, ClosingKeysKeepTheEditAndF9ReturnsToTheCaller) {
  // The field after is the text expected in the note file, and returns is the number of times
  // control goes back to the kernel.
  struct Case {
    const char* name;
    const char* keys;
    std::string after;
    int returns;
  };
  const Case cases[] = {
      {"F3 and F4 do nothing, Esc closes", "F3 F4 Esc", "Call\r\n", 0},
      {"F10 closes", "F10", "Call\r\n", 0},
      {"typed text is kept", "X Y Esc", "XYCall\r\n", 0},
      {"F9 closes and switches back", "F9", "Call\r\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_note("Call\r\n");
    start(headless::Script{}.keys(c.keys));
    // Taken once the alarm is marked but before it is handled, so it shows the screen without the
    // note window.
    const std::vector<uint8_t> before = screen_image();
    handle_alarm();
    EXPECT_EQ(alarm_fired_index(), ALARM_NONE);
    EXPECT_EQ(read_note(), c.after);
    EXPECT_EQ(sched.appointments[0].note_number, 3);
    // Editing changes only the note file. The appointment keeps its note number, so the
    // appointment data does not count as changed.
    EXPECT_EQ(sched.dirty, 0);
    // The screen under the note comes back; after F9 the key bar on the
    // last row is drawn again for the task returned to.
    std::vector<uint8_t> now = screen_image();
    if (c.returns != 0) {
      // One row of the image is two bytes for each column; that much is cut from the end of both
      // pictures before they are compared.
      const std::size_t bar = 2u * headless::screen_columns();
      now.resize(now.size() - bar);
      EXPECT_EQ(now, std::vector<uint8_t>(before.begin(), before.end() - static_cast<std::ptrdiff_t>(bar)));
    } else {
      EXPECT_EQ(now, before);
    }
    EXPECT_EQ(idle.clock.clock_switch, 1);
    EXPECT_EQ(idle.key_queue[0], 0);  // the closing key was taken back out
    EXPECT_EQ(kernel_return_count(), c.returns);  // no calling task: F9 goes to the kernel
  }
}

TEST_F(SchedAlarmsNote, EmptiedNoteIsDeleted) {
  write_note("ab\r\n");
  // Alt-D takes away the note's only line, so nothing is left to save when Esc closes the window.
  start(headless::Script{}.keys("Alt-D Esc"));
  handle_alarm();
  EXPECT_FALSE(std::filesystem::exists(note_path()));
  EXPECT_EQ(sched.appointments[0].note_number, NO_NOTE);
  // Removing the file also takes the note number out of the appointment. Unlike an edit of the
  // text, that alters the appointment itself and marks the data as changed.
  EXPECT_EQ(sched.dirty, 1);
}

TEST_F(SchedAlarmsNote, NoMemoryForTheNoteWindow) {
  write_note("Call\r\n");
  start(headless::Script{});
  // Armed only after start(), so that the failure strikes the note window and not the set-up of
  // the machine and its tables.
  fail_allocation_after(1, true);
  EXPECT_THROW(show_note_alarm(&sched.appointments[0]), headless::ScriptEnded);
  // Allocation works normally again before the results are checked.
  fail_allocation_after(0);
  EXPECT_TRUE(headless::screen_contains("Not enough memory to display message alarm!"));
  // The failed attempt must leave the note on disk as it was.
  EXPECT_EQ(read_note(), "Call\r\n");
}

TEST_F(SchedAlarms, NoteWindowKeyFilter) {
  struct Case {
    KeyCode key;
    KeyCode result;
    KeyCode queued;
  };
  // The three closing keys are all turned into F3, and the real key is put in the queue so that
  // the caller can tell Esc, F9 and F10 apart afterwards. F3 and F4 typed by the user are
  // swallowed as 0, and other keys pass through unchanged.
  const Case cases[] = {
      {KEY_ESC, KEY_F3, KEY_ESC}, {KEY_F9, KEY_F3, KEY_F9}, {KEY_F10, KEY_F3, KEY_F10},
      {KEY_F3, 0, 0},             {KEY_F4, 0, 0},           {'a', 'a', 0},
      {KEY_ENTER, KEY_ENTER, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // Empties the queue before each case; otherwise a key queued by an earlier one would still be
    // there when 0 is expected.
    reset_idle_state();
    EXPECT_EQ(note_alarm_key_filter(c.key), c.result);
    EXPECT_EQ(idle.key_queue[0], c.queued);
  }
}

}  // namespace
