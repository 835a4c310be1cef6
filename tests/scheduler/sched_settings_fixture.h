// Shared set-up of the scheduler settings tests: a temporary kernel
// directory (user number 1Ah) linked on a fresh headless machine, the
// screen, mouse, line windows and idle hook started, and the settings file
// reached on the host.
#pragma once
#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/kernel.h"
#include "platform/kernel_directory.h"
#include "platform/memory.h"
#include "platform/pc_memory.h"
#include "runtime/common_boxes.h"
#include "runtime/field_checks.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/kernel_test_support.h"
#include "runtime/screen_setup.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "support/fresh_program.h"
#include "toolkit/form.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

struct SchedSettingsExit {};
// Handed to check_kernel as its way out. Throwing keeps the promise not to return and makes a
// failed check fail one test instead of ending the whole test program.
[[noreturn]] inline void sched_settings_exit(const char*, int16_t) { throw SchedSettingsExit{}; }

// The kernel directory lasts for the whole test while start() may be called again and again, so a
// test can save settings, start anew and load them as a second run of the program would.
class SchedSettingsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(create_kernel_directory(dir_.path(), &error)) << error;
    KernelIni ini = default_kernel_ini();
    // Gives the name APPOINT.V1a that settings_file() looks for, so it must be set before start().
    ini.user_number = 0x1A;
    ASSERT_TRUE(write_kernel_ini(dir_.path(), ini));
    start(headless::Script{});
  }
  void TearDown() override {
    // Windows and hot keys are given back while the headless machine is still installed.
    release();
    headless::uninstall();
    reset_field_check_hooks();
    unsetenv("PVX_KERNEL_DIR");
  }

  // A fresh machine with the script, linked to the kernel directory.
  void start(const headless::Script& script) {
    // Clears what an earlier start left hanging on tk before the program state is made new.
    release();
    setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
    fresh_program(script);
    reset_scheduler();
    message_table = &scheduler_message_table;
    init_screen();
    start_mouse();
    open_line_windows();
    install_idle_hook(-1, 0, -1, 0, 0x07, 0x07);
    const KernelCheck check{"no kernel", 255, "wrong version", true, &sched_settings_exit};
    check_kernel(check);
  }

  // Deletes the window after the root until none is left; the root, screen_window, stays.
  static void release() {
    fail_allocation_after(0);
    drop_zone_sets();
    while (tk.screen_window.next != nullptr) delete_window(tk.screen_window.next->id);
    stop_mouse();
    while (tk.hot_keys != nullptr) {
      // Read before the free, since the link lies in the block being freed.
      HotKey* next = tk.hot_keys->next;
      far_free(tk.hot_keys);
      tk.hot_keys = next;
    }
  }

  static std::vector<uint8_t> video() {
    const uint8_t* base = segment_base(tk.screen_segment);
    // Two bytes a cell, character and attribute. last_row and last_col are the highest indexes,
    // hence the + 1: 24 and 79 give 25 * 80 * 2 = 4000 bytes.
    return std::vector<uint8_t>(base, base + (tk.last_row + 1) * (tk.last_col + 1) * 2);
  }

  // An action that returns normally fails the test, so use this only where the script runs out
  // during a wait.
  template <typename Action>
  static void run_until_script_ends(Action action) {
    EXPECT_THROW(action(), headless::ScriptEnded);
  }

  // The settings file on the host (names are matched without regard to case).
  std::filesystem::path home() const { return std::filesystem::path(dir_.path()) / KERNEL_HOME_NAME; }
  // Searched afresh on each call, as the file may come and go. If none matches, the usual name is
  // returned, which lets write_settings() create it.
  std::filesystem::path settings_file() const {
    for (const auto& entry : std::filesystem::directory_iterator(home())) {
      std::string name = entry.path().filename().string();
      for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      if (name == "appoint.v1a") return entry.path();
    }
    return home() / "APPOINT.V1a";
  }
  bool settings_exist() const { return std::filesystem::exists(settings_file()); }
  // A missing file reads as an empty vector, the same as an empty file.
  std::vector<uint8_t> read_settings() const {
    std::ifstream in(settings_file(), std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void write_settings(const std::vector<uint8_t>& bytes) const {
    std::ofstream out(settings_file(), std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Made anew for each test, as gtest builds a new fixture object every time.
  TempKernelDir dir_;
};
