// Appointment book tests: appointments made from a few fields, a day-slot
// fixture on a table of their own, and headless scheduler runs that start
// with those appointments in the appointment file and open the book.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "runtime/kernel_services.h"
#include "scheduler/alarms.h"
#include "scheduler/appointment_file.h"
#include "scheduler/dates.h"
#include "scheduler/day_view.h"
#include "scheduler/main_screen.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "scheduler_test_support.h"
#include "runtime/idle_hook.h"
#include "runtime/screen_setup.h"
#include "scheduler/main_menu.h"
#include "toolkit/windows.h"

// An appointment on a date at hh:mm lasting an hour.
inline Appointment make_appointment(const char* description, int year, int month, int day, int hour, int minute,
                                    int16_t frequency = FREQUENCY_ONCE, int until_days = 0) {
  Appointment a{};
  std::snprintf(a.description, sizeof a.description, "%s", description);
  a.frequency = frequency;
  a.start = make_local_seconds(year, month, day, hour, minute, 0);
  a.stop = a.start + 3600;
  a.repeat_until = a.stop + static_cast<uint32_t>(until_days) * 86400u;
  const int16_t weekday = compute_weekday(static_cast<int16_t>(month), static_cast<int16_t>(day),
                                          static_cast<int16_t>(year));
  for (int d = 0; d < 7; ++d) a.weekdays[d] = d == weekday ? 'Y' : 'N';
  return a;
}

// Runs of the scheduler on Monday 5 January 2026, 09:00, with the given
// appointments in its file. The calendar stand-in comes first; F4 opens
// the book.
class SchedDayRun : public SchedulerRun {
 protected:
  std::filesystem::path home() const { return std::filesystem::path(dir_.path()) / "HOME"; }

  void write_diary(const std::vector<Appointment>& appointments) {
    std::vector<Appointment> table(MAX_APPOINTMENTS, zero_appointment());
    for (std::size_t i = 0; i < appointments.size(); ++i) table[i] = appointments[i];
    reset_scheduler_state();
    sched.appointments = table.data();
    sched.appointment_count = static_cast<int16_t>(appointments.size());
    std::vector<MemoIndexEntry> memos(MAX_MEMOS);
    std::vector<TodoItem> todos(MAX_TODO_ITEMS);
    sched.memo_index = memos.data();
    sched.todo_items = todos.data();
    std::vector<uint8_t> image(APPOINTMENT_FILE_SIZE);
    build_appointment_file_image(image);
    reset_scheduler_state();
    std::ofstream(home() / "DIARY.A01", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }

  headless::RunResult run_book(headless::Script script) {
    headless::Script full;
    full.key("F4");
    for (const auto& step : script.steps()) {
      if (step.kind == headless::Step::Kind::Key) full.word(step.word);
      else if (step.kind == headless::Step::Kind::Click) full.click(step.row, step.column, step.button);
    }
    return run(full);
  }

  // The appointments pane's row r (pane-relative) as text.
  static std::string pane_row(int r) {
    Window* w = find_window(main_panes.appointments);
    if (w == nullptr) return {};
    return headless::screen_line(w->top + r).substr(w->left, static_cast<std::size_t>(w->right - w->left + 1));
  }
  static int pane_top() {
    Window* w = find_window(main_panes.appointments);
    return w == nullptr ? 0 : w->top;
  }

  // Filled alarm-table entries.
  static int alarm_entries() {
    if (kernel_link.alarm_table == nullptr) return -1;
    int n = 0;
    while (n < ALARM_SLOT_COUNT &&
           kernel_link.alarm_table[ALARM_TABLE_ENTRIES + ALARM_ENTRY_SIZE * n + AE_ALARM_TYPE] != 0)
      ++n;
    return n;
  }
};
