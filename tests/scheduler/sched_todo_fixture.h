// Headless runs of the scheduler with to-do items and appointments in its
// appointment file, started on a chosen date.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/cp437.h"
#include "platform/headless.h"
#include "runtime/idle_hook.h"
#include "runtime/screen_setup.h"
#include "scheduler/appointment_file.h"
#include "scheduler/dates.h"
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "scheduler/todo_items.h"
#include "scheduler/todo_view.h"
#include "scheduler_test_support.h"
#include "toolkit/menu_bar.h"

// A stored date at midnight.
inline uint32_t todo_date(int month, int day, int year = 2026) { return make_local_seconds(year, month, day, 0, 0, 0); }

// Status and priority are plain numbers stored as given, so a test can pass a value outside the
// named ones, such as status 7.
inline TodoItem todo_item(const char* description, uint32_t due, uint32_t warn, int16_t priority = PRIORITY_LOW,
                          int16_t status = TODO_PENDING, int16_t note = NO_NOTE) {
  TodoItem item = zero_todo_item();
  std::snprintf(item.description, sizeof item.description, "%s", description);
  item.due_date = due;
  item.warn_date = warn;
  item.priority = priority;
  item.status = status;
  item.note_number = note;
  return item;
}

// The weekday flags are all 'N' and repeat_until equals the stop time. The year is fixed at 2026.
inline Appointment appointment_at(const char* description, int month, int day, int hour, int minute,
                                  int16_t alarm = ALARM_TYPE_OFF, int16_t note = NO_NOTE) {
  Appointment a = zero_appointment();
  std::snprintf(a.description, sizeof a.description, "%s", description);
  std::memset(a.weekdays, 'N', sizeof a.weekdays);
  a.start = make_local_seconds(2026, month, day, hour, minute, 0);
  // The end is one hour of seconds later, so a 23:30 start stops at 00:30 the next day.
  a.stop = a.start + 3600;
  a.repeat_until = a.stop;
  a.alarm_type = alarm;
  a.note_number = note;
  return a;
}

// A test writes its tables and notes first, then calls run_at, then reads sched and the screen.
// Between two runs the tests call headless::uninstall, after the checks on the screen.
class SchedTodoRun : public SchedulerRun {
 protected:
  std::filesystem::path home() const { return std::filesystem::path(dir_.path()) / "HOME"; }

  // The appointment file DIARY.A01 with these tables (in this order).
  void write_tables(std::vector<TodoItem> items, std::vector<Appointment> appointments = {}) const {
    // The tables have their full size, with zeroed entries after the given ones, so neither list
    // may be longer than its maximum.
    std::vector<TodoItem> todo_table(MAX_TODO_ITEMS, zero_todo_item());
    std::vector<Appointment> appointment_table(MAX_APPOINTMENTS, zero_appointment());
    std::vector<MemoIndexEntry> memo_table(MAX_MEMOS, zero_memo_index_entry());
    for (std::size_t i = 0; i < items.size(); ++i) todo_table[i] = items[i];
    for (std::size_t i = 0; i < appointments.size(); ++i) appointment_table[i] = appointments[i];
    // The image is built from the global sched, so it is reset before it borrows these tables.
    reset_scheduler_state();
    sched.todo_items = todo_table.data();
    sched.todo_count = static_cast<int16_t>(items.size());
    sched.appointments = appointment_table.data();
    sched.appointment_count = static_cast<int16_t>(appointments.size());
    sched.memo_index = memo_table.data();
    std::vector<uint8_t> image(APPOINTMENT_FILE_SIZE);
    build_appointment_file_image(image);
    // The tables are locals of this function, so sched must not keep pointing at them once it
    // returns.
    reset_scheduler_state();
    // The temporary stream closes at the end of this statement, so the file is complete before a
    // run reads it.
    std::ofstream(home() / "DIARY.A01", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }

  void write_note(int16_t number, const std::string& text) const {
    char name[32];
    // The number is in lower-case hex with four digits: note 26 is NOTE001a.N01.
    std::snprintf(name, sizeof name, "NOTE%04x.N01", number);
    std::ofstream(home() / name, std::ios::binary) << text;
  }
  bool note_exists(int16_t number) const {
    char name[32];
    std::snprintf(name, sizeof name, "NOTE%04x.N01", number);
    return std::filesystem::exists(home() / name);
  }

  // The scheduler started at that moment with the script.
  headless::RunResult run_at(const headless::Script& script, const char* start = "2026-01-05 09:00:00") {
    setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
    fresh_program(script, start);
    reset_scheduler();
    return headless::run(&scheduler_main);
  }

  // Cells of a screen row as UTF-8.
  static std::string text(int row, int column = 0, int count = 80) {
    const std::string line = headless::screen_line(row);
    std::string out;
    // Cells past the end of the line are left out, so the result can cover fewer than count cells.
    for (int c = column; c < column + count && c < static_cast<int>(line.size()); ++c) {
      char glyph[4];
      // The cast keeps codes above 127 from turning negative where char is signed. One cell can
      // give several bytes.
      out.append(glyph, cp437_to_utf8(static_cast<uint8_t>(line[static_cast<std::size_t>(c)]), glyph));
    }
    return out;
  }
  static std::string trimmed(std::string s) {
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
  }

  // Follows the order of the table, which can differ from the pane's.
  std::vector<std::string> descriptions() const {
    std::vector<std::string> out;
    for (int i = 0; i < sched.todo_count; ++i) out.emplace_back(sched.todo_items[i].description);
    return out;
  }

  // The to-do pane on a 25-line screen: rows 13 to 22, columns 35 to 78.
  static constexpr int PANE_TOP = 13, PANE_LEFT = 35;
  // Entry row r (0-based) of the pane: its two marks and its text.
  static std::string pane_marks(int r) {
    // These are raw CP437 bytes, untrimmed, so a lone warning mark reads " !". Entry 0 is on
    // screen row 14, columns 37 and 38.
    const std::string line = headless::screen_line(PANE_TOP + 1 + r);
    return line.substr(PANE_LEFT + 2, 2);
  }
  // Entry 0 covers columns 40 to 77 and keeps its running number, as in " 1) Apples". A blank row
  // gives an empty string.
  static std::string pane_text(int r) { return trimmed(text(PANE_TOP + 1 + r, PANE_LEFT + 5, 38)); }
};
