// The scheduler's start-up, view loop and exit, run headless.
#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos_files.h"
#include "platform/interrupts.h"
#include "platform/kernel.h"
#include "platform/task_switcher.h"
#include "platform/memory.h"
#include "runtime/kernel_block.h"
#include "scheduler/alarms.h"
#include "scheduler_test_support.h"
#include "toolkit/form.h"
#include "toolkit/screen.h"

namespace {

void sentinel_int2f(Registers&) {}

TEST_F(SchedulerRun, FatalStartUpFailures) {
  struct Case {
    const char* name;
    bool with_kernel;
    std::function<void()> before;
    const char* message;
    headless::Script script = {};
  };
  const std::string config = (std::filesystem::path(dir_.path()) / "PVX.CFG").string();
  const Case cases[] = {
      {"no kernel directory", false, {}, "Must be run from within PVX kernel!"},
      {"kernel absent", true, [] { kernel_settings().present = false; }, "Must be run from within PVX kernel!"},
      {"version 199", true, [] { kernel_settings().version = 199; }, "Wrong version of Pivora Professional!"},
      {"configuration file deleted", true, [&] { std::filesystem::remove(config); },
       "Unable to find configuration file (has it been deleted?)."},
      // The corrupted file is told in an error box first; a key closes it.
      {"configuration file corrupted", true,
       [&] { std::ofstream(config, std::ios::binary | std::ios::in | std::ios::out).put('X'); },
       "Unable to load PVX Pro configuration file.", headless::Script{}.key("Enter")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_test_kernel_config(config);
    auto result = run(c.script, c.with_kernel, [&] {
      set_vector(INT_MULTIPLEX, &sentinel_int2f);
      if (c.before) c.before();
    });
    fail_allocation_after(0);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, 255);
    EXPECT_EQ(headless::stdout_text(), std::string(c.message) + "\r\n");
    // The message stands under the product banner.
    EXPECT_TRUE(headless::screen_contains("Pivora Professional Version 2.00"));
    EXPECT_EQ(headless::screen_line(4).substr(0, std::string(c.message).size()), c.message);
    EXPECT_EQ(get_vector(INT_MULTIPLEX), &sentinel_int2f);
    headless::uninstall();
  }
}

// Each of the four tables failing in turn ends the program with the
// memory message; other refused allocations end or stall it otherwise.
TEST_F(SchedulerRun, EveryTableAllocationIsChecked) {
  int memory_messages = 0;
  int first = 0, last = 0;
  for (int k = 1; k <= 16; ++k) {
    SCOPED_TRACE(k);
    auto result = run(headless::Script{}, true, [k] { fail_allocation_after(k); });
    fail_allocation_after(0);
    if (result.exited && headless::stdout_text() == std::string(SCHEDULER_NO_MEMORY_MESSAGE) + "\r\n") {
      EXPECT_EQ(result.exit_code, 255);
      if (memory_messages++ == 0) first = k;
      last = k;
    }
    headless::uninstall();
  }
  EXPECT_EQ(memory_messages, 4);
  EXPECT_EQ(last - first, 3);
}

// The view keys of the key bar reach every view from the calendar, and
// the loop runs the view each one names.
TEST_F(SchedulerRun, KeysMoveThroughTheViews) {
  struct Case {
    const char* keys;
    SchedulerView view;
  } cases[] = {
      {"F4", VIEW_DAY}, {"F5", VIEW_MEMO_PAD}, {"F6", VIEW_TODO}, {"F7", VIEW_WEEK},
      {"F8", VIEW_MONTH}, {"F4 F3", VIEW_CALENDAR}, {"F7 F8", VIEW_MONTH},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto result = run(headless::Script{}.keys(c.keys));
    EXPECT_TRUE(result.script_ended);
    EXPECT_EQ(sched.view, c.view);
    headless::uninstall();
  }
}

TEST_F(SchedulerRun, QuitEndsWithCodeZeroAndLeavesNothingBehind) {
  auto result = run(headless::Script{}.key("F4").alarm(3).keys("F10 Y"), true,
                    [] { set_vector(INT_MULTIPLEX, &sentinel_int2f); });
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(sched.view, VIEW_QUIT);
  EXPECT_TRUE(headless::stdout_text().empty());

  // The kernel's alarm table is empty: all zero, fired index -1.
  const uint8_t* table = kernel_alarm_table();
  ASSERT_NE(table, nullptr);
  for (int i = 0; i < ALARM_TABLE_SIZE; ++i) {
    if (i == ALARM_TABLE_FIRED_INDEX || i == ALARM_TABLE_FIRED_INDEX + 1) continue;
    ASSERT_EQ(table[i], 0) << "byte " << i;
  }
  EXPECT_EQ(read_le16(table + ALARM_TABLE_FIRED_INDEX), 0xFFFF);

  // INT 2Fh points where it pointed before the scheduler started.
  EXPECT_EQ(get_vector(INT_MULTIPLEX), &sentinel_int2f);
  // The screen is cleared in grey on black.
  for (int row = 0; row < headless::screen_rows(); ++row)
    ASSERT_EQ(headless::screen_line(row), std::string(80, ' ')) << "row " << row;
  EXPECT_EQ(headless::screen_attr(12, 40), 0x07);
}

// A settings file is only data: a last file anywhere but this user's own
// appointment files in the home directory is neither opened nor touched
// (as a damaged file it would be set aside); the selector opens instead.
TEST_F(SchedulerRun, ALastFileOutsideTheUsersOwnFilesIsNotOpened) {
  namespace fs = std::filesystem;
  const fs::path kernel(dir_.path());
  const fs::path outside = kernel / "outside";
  fs::create_directories(outside);
  std::ofstream(outside / "X.TXT") << "not an appointment file";
  std::ofstream(kernel / "HOME" / "OTHER.A02") << "another user's file";
  struct Case {
    std::string last_file;
    fs::path host;  // the file it names
  };
  const std::vector<Case> cases = {
      {"C:" + (outside / "X.TXT").string(), outside / "X.TXT"},
      {"K:\\PVX.CFG", kernel / "PVX.CFG"},
      {"K:\\HOME\\OTHER.A02", kernel / "HOME" / "OTHER.A02"},
      {"K:\\HOME\\..\\outside\\X.TXT", outside / "X.TXT"},
  };
  for (Case c : cases) {
    for (char& ch : c.last_file)
      if (ch == '/') ch = '\\';
    SCOPED_TRACE(c.last_file);
    SchedulerConfig config = SCHEDULER_CONFIG_DEFAULTS;
    std::snprintf(config.last_file, sizeof config.last_file, "%s", c.last_file.c_str());
    const auto settings = scheduler_config_file_image(config);
    std::ofstream(kernel / "HOME" / "APPOINT.V01", std::ios::binary)
        .write(reinterpret_cast<const char*>(settings.data()), static_cast<std::streamsize>(settings.size()));
    std::ifstream before_in(c.host, std::ios::binary);
    const std::string before((std::istreambuf_iterator<char>(before_in)), std::istreambuf_iterator<char>());

    auto result = run(headless::Script{});
    EXPECT_TRUE(result.script_ended);
    EXPECT_TRUE(headless::screen_contains("Select Appointment File to Load"));
    std::ifstream after_in(c.host, std::ios::binary);
    EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after_in)), std::istreambuf_iterator<char>()), before);
    headless::uninstall();
  }
}

TEST_F(SchedulerRun, StateAfterStartUp) {
  auto result = run(headless::Script{}, true, [] { set_vector(INT_MULTIPLEX, &sentinel_int2f); });
  EXPECT_TRUE(result.script_ended);
  EXPECT_NE(get_vector(INT_MULTIPLEX), &sentinel_int2f);
  EXPECT_TRUE(sched.task_switch_hooked);
  EXPECT_EQ(sched.old_task_switch_vector, &sentinel_int2f);
  // The tables are there, the printer database path is in the home directory.
  EXPECT_NE(sched.appointments, nullptr);
  EXPECT_NE(sched.todo_items, nullptr);
  EXPECT_NE(sched.memo_index, nullptr);
  EXPECT_NE(sched.memo_text, nullptr);
  EXPECT_STREQ(sched.printer_db_path, "K:\\HOME\\PRINTERS.DB");
  EXPECT_STREQ(sched.help_file, "chronel.hlp");
  EXPECT_EQ(sched.current_year, 2026);
  EXPECT_EQ(sched.current_month, 1);
  EXPECT_EQ(sched.current_day, 5);
  // Toolkit and form options.
  EXPECT_EQ(tk.popup_close_zone, 0);
  EXPECT_EQ(tk.pick.key_help, 0);
  EXPECT_EQ(tk.shadow_on_mono, 1);
  EXPECT_EQ(tk.popup_shadow, 1);
  EXPECT_EQ(tk.shadow_char, 178);
  EXPECT_EQ(tk.shadow_attr, 0x70);
  EXPECT_EQ(form_options.form_flags, 0x34);
  EXPECT_STREQ(form_options.yes_no_chars, "yYnN");
  EXPECT_EQ(form_options.list_key, -65);
  EXPECT_STREQ(form_options.list_prompt, "Use \x1b \x1a or press F7 for pop-up list selection");
  // The own task slot is known.
  EXPECT_EQ(kernel_link.own_task, kb_task_record(kernel_link.block, 1));
}

TEST_F(SchedulerRun, AlarmTableStaysAloneForOtherKinds) {
  auto result = run(headless::Script{}.keys("F10 Y"), true, [] { kernel_settings().kind = 2; });
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(kernel_link.alarm_table, nullptr);
  EXPECT_EQ(kernel_alarm_table(), nullptr);
}

// A save that fails at Quit (a disk full at byte 20000 of the appointment
// file) is told, the program stays in the view Quit was chosen in with its
// changes, and the next Quit asks again. Told to end from outside, it ends
// with a status that is not 0 and the failure for standard error, without a
// box nobody could answer.
TEST_F(SchedulerRun, AQuitWhoseSaveFailsStays) {
  namespace fs = std::filesystem;
  const fs::path diary = fs::path(dir_.path()) / "HOME" / "DIARY.A01";
  const std::string before = [&] {
    std::ifstream in(diary, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }();
  const auto diary_holds_dentist = [&] {
    std::ifstream in(diary, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return bytes.find("Dentist") != std::string::npos;
  };
  struct Case {
    const char* what;
    const char* keys;  // after the appointment is added
    bool terminate;    // then SIGTERM
    bool exits;
    int code;
    bool saved;
    bool asked_again;  // the quit question is up at the end
  };
  const Case cases[] = {
      {"Quit, the save fails: the box, then the day view again", "F10 Y Enter", false, false, 0, false, false},
      {"Quit again: asked again", "F10 Y Enter F10", false, false, 0, false, true},
      {"with room on the disk the second Quit saves", "F10 Y Enter F10 Y", false, true, 0, true, false},
      {"SIGTERM, the save fails", "", true, true, 143, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_test_appointment_files(dir_.path());
    headless::Script script = headless::Script{}.keys("F4 Down Down Ins").text("Dentist").key("F9");
    if (c.keys[0] != 0) script.keys(c.keys);
    if (c.terminate) script.terminate();
    auto result = run(script, true, [] { dos_inject_write_failure(20000, ENOSPC); });
    EXPECT_EQ(result.exited, c.exits);
    if (c.exits) {
      EXPECT_EQ(result.exit_code, c.code);
    }
    EXPECT_EQ(diary_holds_dentist(), c.saved);
    if (!c.saved) {
      std::ifstream in(diary, std::ios::binary);
      EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), before)
          << "the old file as it was";
    }
    if (!c.exits) {
      EXPECT_EQ(sched.dirty, 1) << "the changes are kept";
      EXPECT_EQ(sched.view, VIEW_DAY);
      EXPECT_TRUE(headless::screen_contains("Dentist"));
    }
    EXPECT_EQ(headless::screen_contains("Exit Scheduler!"), c.asked_again);
    const std::vector<std::string> told = switcher_end_failures();
    EXPECT_EQ(told, c.code == 143 ? std::vector<std::string>{SAVE_FAILED_MESSAGE} : std::vector<std::string>{});
    headless::uninstall();
  }
}

TEST_F(SchedulerRun, F9GivesControlBackAndTheViewResumes) {
  auto result = run(headless::Script{}.keys("F4 F9 F10 Y"));
  ASSERT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(kernel_return_count(), 1);  // started from the menu: back to the kernel
  EXPECT_EQ(kernel_switch_count(), 0);
}

}  // namespace

namespace {

// exit_program on its own: an empty message leaves the screen as it is, and
// only the low byte of the code counts.
TEST_F(SchedulerRun, ExitProgramMessagesAndCodes) {
  struct Case {
    const char* name;
    ProgramEntry entry;
    uint8_t code;
    bool screen_kept;
    const char* out;
  };
  const Case cases[] = {
      {"empty message", [](int, char**) {
         init_screen();
         put_string(5, 5, 0x1E, "KEEP");
         exit_program("", 0x1FF);
       }, 255, true, ""},
      {"no message", [](int, char**) {
         init_screen();
         put_string(5, 5, 0x1E, "KEEP");
         exit_program(nullptr, 0x100);
       }, 0, false, ""},
      {"a message", [](int, char**) {
         init_screen();
         put_string(5, 5, 0x1E, "KEEP");
         exit_program("Gone.", 7);
       }, 7, false, "Gone.\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fresh_program(headless::Script{});
    reset_scheduler();
    auto result = headless::run(c.entry);
    ASSERT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, c.code);
    EXPECT_EQ(headless::screen_contains("KEEP"), c.screen_kept);
    EXPECT_EQ(headless::stdout_text(), c.out);
    headless::uninstall();
  }
}

}  // namespace
