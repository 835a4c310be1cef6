// Headless runs of the scheduler for its main screen, menu and key bar:
// a settings file that names an appointment file (so no file selector
// comes up at start) and the line mode, and a kernel task table with or
// without a calling task.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "platform/bios_video.h"
#include "platform/cp437.h"
#include "platform/headless.h"
#include "platform/kernel_directory.h"
#include "runtime/idle_hook.h"
#include "runtime/screen_setup.h"
#include "scheduler/main_menu.h"
#include "scheduler/main_screen.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "scheduler_test_support.h"
#include "scheduler/dates.h"
#include "toolkit/keyboard.h"
#include "toolkit/menu_bar.h"
#include "toolkit/mouse.h"
#include "toolkit/windows.h"

class SchedScreenRun : public SchedulerRun {
 protected:
  void SetUp() override {
    SchedulerRun::SetUp();
    write_settings(0);
  }

  std::filesystem::path home() const { return std::filesystem::path(dir_.path()) / KERNEL_HOME_NAME; }
  std::filesystem::path settings_file() const { return home() / "APPOINT.V01"; }

  // The settings file of user 1 with the line mode and an appointment file
  // that does not exist yet (it opens empty).
  void write_settings(int16_t line_mode) const {
    SchedulerConfig config = SCHEDULER_CONFIG_DEFAULTS;
    config.line_mode = line_mode;
    std::snprintf(config.last_file, sizeof config.last_file, "%s", "K:\\HOME\\TEST.A01");
    const auto image = scheduler_config_file_image(config);
    std::ofstream out(settings_file(), std::ios::binary);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
  }

  // The line mode as the settings file holds it now; -1 when it is not a
  // good settings file.
  int16_t saved_line_mode() const {
    std::ifstream in(settings_file(), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const auto config = parse_scheduler_config_file(bytes);
    return config ? config->line_mode : -1;
  }

  // Slot 1 (the scheduler) called from the task in slot 2, or started from
  // the kernel's menu.
  void set_calling_task(bool called) const {
    KernelIni ini = default_kernel_ini();
    if (called) {
      ini.task_count = 3;
      ini.tasks[1] = {2, 3};
      ini.tasks[2] = {3, 0};
    }
    ASSERT_TRUE(write_kernel_ini(dir_.path(), ini));
  }

  // The scheduler run with the state of a previous run forgotten; before
  // runs on the fresh machine just ahead of the program.
  headless::RunResult run_scheduler(const headless::Script& script, const std::function<void()>& before = {}) {
    return launch(script, &scheduler_main, before);
  }

  // Only the main screen, without a view over it: start-up, the screen
  // built and prepared for the view, then a wait for a key.
  headless::RunResult run_main_screen(SchedulerView view, const std::function<void()>& before = {}) {
    shown_view() = view;
    return launch(headless::Script{}, &show_main_screen, before);
  }

  headless::RunResult launch(const headless::Script& script, ProgramEntry entry, const std::function<void()>& before) {
    setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
    fresh_program(script);
    reset_scheduler();
    if (before) before();
    return headless::run(entry);
  }

  // Cells of a screen row as UTF-8 (box glyphs as their Unicode characters).
  static std::string text(int row, int column = 0, int count = 80) {
    const std::string line = headless::screen_line(row);
    std::string out;
    for (int c = column; c < column + count && c < static_cast<int>(line.size()); ++c) {
      char glyph[4];
      out.append(glyph, cp437_to_utf8(static_cast<uint8_t>(line[static_cast<std::size_t>(c)]), glyph));
    }
    return out;
  }
  static std::string glyph(int row, int column) { return text(row, column, 1); }
  static bool bar_item_enabled(int16_t id) {
    for (int i = 0; i < MAIN_MENU_BAR_ITEMS; ++i)
      if (main_menu_bar[i].id == id || main_menu_bar[i].id == -id) return main_menu_bar[i].id > 0;
    ADD_FAILURE() << "no bar item " << id;
    return false;
  }

 private:
  static SchedulerView& shown_view() {
    static SchedulerView view = VIEW_CALENDAR;
    return view;
  }
  static void show_main_screen(int, char**) {
    start_up();
    get_today(&sched.current_month, &sched.current_day, &sched.current_year);
    build_main_screen();
    draw_main_menu_bar();
    sched.view = shown_view();
    prepare_view();
    get_key();
  }
};
