// Schedule printing runs: the scheduler on Monday 5 January 2026 with the
// shipped printer database in its home folder, a printer chosen in its
// settings, appointments and to-do items in its file, and LPT1 written to a
// file that the tests read back with its control codes shown.
#pragma once
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "printing/printer_db_writer.h"
#include "runtime/idle_hook.h"
#include "runtime/screen_setup.h"
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
#include "scheduler/todo_view.h"
#include "sched_day_fixture.h"

inline TodoItem make_todo(const char* description, int year, int month, int day, int16_t status = TODO_PENDING,
                          int16_t note = NO_NOTE) {
  TodoItem t{};
  std::snprintf(t.description, sizeof t.description, "%s", description);
  t.status = status;
  t.due_date = make_local_seconds(year, month, day, 0, 0, 0);
  t.warn_date = t.due_date;
  t.note_number = note;
  return t;
}

// The printer's bytes with the control codes named: "<ESC>", "<CR>", "<FF>",
// a line break after each "<LF>" and "<FF>", other codes below 32 as <xx>.
inline std::string show_codes(const std::string& bytes) {
  std::string out;
  char hex[8];
  for (unsigned char c : bytes) {
    switch (c) {
      case 0x1B: out += "<ESC>"; break;
      case 0x0D: out += "<CR>"; break;
      case 0x0A: out += "<LF>\n"; break;
      case 0x0C: out += "<FF>\n"; break;
      default:
        if (c < 32 || c == 127) {
          std::snprintf(hex, sizeof hex, "<%02X>", c);
          out += hex;
        } else {
          out.push_back(static_cast<char>(c));
        }
    }
  }
  return out;
}

class SchedPrintRun : public SchedDayRun {
 protected:
  void SetUp() override {
    SchedDayRun::SetUp();
    std::string error;
    ASSERT_TRUE(write_printer_database(home().string(), true, &error)) << error;
    out_path_ = (std::filesystem::path(dir_.path()) / "printed.prn").string();
    setenv("PVX_LPT1", out_path_.c_str(), 1);
    configure(GENERIC_PRINTER_NAME);
  }
  void TearDown() override {
    unsetenv("PVX_LPT1");
    unsetenv("PVX_LPT1_COMMAND");
    SchedDayRun::TearDown();
  }

  // The settings file with this printer (empty: none) on device index `device`.
  void configure(const char* printer, int16_t device = 0, int16_t quality = 0) {
    SchedulerConfig config = SCHEDULER_CONFIG_DEFAULTS;
    std::snprintf(config.last_file, sizeof config.last_file, "%s", "K:\\HOME\\DIARY.A01");
    std::snprintf(config.printer_name, sizeof config.printer_name, "%s", printer);
    config.device = device;
    config.print_quality = quality;
    const auto image = scheduler_config_file_image(config);
    std::ofstream(home() / "APPOINT.V01", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }
  SchedulerConfig saved_settings() const {
    std::ifstream in(home() / "APPOINT.V01", std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return parse_scheduler_config_file(bytes).value_or(SchedulerConfig{});
  }

  // The appointment file with these entries.
  void write_book(const std::vector<Appointment>& appointments, const std::vector<TodoItem>& todo_items) {
    std::vector<Appointment> table(MAX_APPOINTMENTS, zero_appointment());
    for (std::size_t i = 0; i < appointments.size(); ++i) table[i] = appointments[i];
    std::vector<TodoItem> todos(MAX_TODO_ITEMS);
    for (std::size_t i = 0; i < todo_items.size(); ++i) todos[i] = todo_items[i];
    std::vector<MemoIndexEntry> memos(MAX_MEMOS);
    reset_scheduler_state();
    sched.appointments = table.data();
    sched.appointment_count = static_cast<int16_t>(appointments.size());
    sched.todo_items = todos.data();
    sched.todo_count = static_cast<int16_t>(todo_items.size());
    sched.memo_index = memos.data();
    std::vector<uint8_t> image(APPOINTMENT_FILE_SIZE);
    build_appointment_file_image(image);
    reset_scheduler_state();
    std::ofstream(home() / "DIARY.A01", std::ios::binary)
        .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }

  // Steps for the waits around a job: the driver looks at the keyboard at
  // every new line, which waits only when the printer does not take the
  // job's bytes.
  static headless::Script& let_print(headless::Script& script, int waits = 200) {
    for (int i = 0; i < waits; ++i) script.advance_ms(1);
    return script;
  }

  // The scheduler run with the script (it starts in the calendar view);
  // `also` arranges more on the fresh machine.
  headless::RunResult run_keys(const headless::Script& script, const std::function<void()>& also = {}) {
    return run(script, true, [&also] {
      reset_day_view_state();
      reset_scheduler_config();
      reset_main_panes();
      reset_idle_state();
      reset_line_windows();
      reset_menu_state();
      if (also) also();
    });
  }

  std::string printed() const {
    std::ifstream in(out_path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }

  std::string out_path_;
};
