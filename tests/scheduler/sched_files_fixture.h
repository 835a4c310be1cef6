// Set-up of the appointment file, date and note file tests: a fresh headless
// machine with a key script, a temporary host folder as drive D: whose HOME
// folder is the kernel block's home directory, a user number, the
// scheduler's tables allocated zero-filled as at start-up, the settings at
// their defaults, and a kernel alarm table full of AA bytes.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <strings.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "runtime/common_boxes.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "scheduler/alarms.h"
#include "scheduler/appointment_file.h"
#include "scheduler/dates.h"
#include "scheduler/scheduler_config.h"
#include "scheduler/scheduler_state.h"
#include "support/fresh_program.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

class SchedFilesTest : public ::testing::Test {
 protected:
  static constexpr uint16_t USER = 0x0A;

  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-sched-files-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/HOME");
    begin(headless::Script{});
  }
  void TearDown() override {
    release();
    headless::uninstall();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }

  // Starts again on a fresh machine with the script; files on the host stay.
  void begin(const headless::Script& script, uint16_t user = USER) {
    release();
    fresh_program(script);
    reset_scheduler();
    dos_map_drive(3, root_);
    dos_set_current_drive(3);
    message_table = &scheduler_message_table;
    for (int i = 0; i < 8; ++i)
      kconfig.colour_scheme.classes[static_cast<std::size_t>(i)] =
          ColourClass{static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>(0x20 + i),
                      static_cast<uint8_t>(0x30 + i), static_cast<uint8_t>(0x40 + i)};
    init_screen();
    apply_colour_scheme();

    block_.assign(0x1500, 0);
    std::strcpy(reinterpret_cast<char*>(block_.data() + KB_HOME_DIR), "D:\\HOME");
    write_le16(block_.data() + KB_USER_NUMBER, user);
    kernel_link.block = block_.data();

    sched.appointments = static_cast<Appointment*>(far_calloc(MAX_APPOINTMENTS, sizeof(Appointment)));
    sched.memo_index = static_cast<MemoIndexEntry*>(far_calloc(MAX_MEMOS, sizeof(MemoIndexEntry)));
    sched.todo_items = static_cast<TodoItem*>(far_calloc(MAX_TODO_ITEMS, sizeof(TodoItem)));
    alarm_table_.assign(ALARM_TABLE_SIZE, 0xAA);
    kernel_link.alarm_table = alarm_table_.data();
  }

  static void release() {
    far_free(sched.appointments);
    far_free(sched.memo_index);
    far_free(sched.todo_items);
    sched.appointments = nullptr;
    sched.memo_index = nullptr;
    sched.todo_items = nullptr;
    drop_zone_sets();
    while (tk.screen_window.next != nullptr) delete_window(tk.screen_window.next->id);
    while (tk.hot_keys != nullptr) {
      HotKey* next = tk.hot_keys->next;
      far_free(tk.hot_keys);
      tk.hot_keys = next;
    }
    reset_scheduler_config();
  }

  // Host files under drive D:. DOS names ignore case (files DOS creates
  // are named in upper case on the host), so the last part is looked up
  // without regard to case.
  std::string host(const std::string& relative) const { return root_ + "/" + relative; }
  std::string find_host(const std::string& relative) const {
    const std::filesystem::path wanted(host(relative));
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(wanted.parent_path(), ec))
      if (strcasecmp(entry.path().filename().c_str(), wanted.filename().c_str()) == 0) return entry.path();
    return wanted;
  }
  bool host_exists(const std::string& relative) const { return std::filesystem::exists(find_host(relative)); }
  std::string get(const std::string& relative) const {
    std::ifstream in(find_host(relative), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  void put(const std::string& relative, const std::string& bytes) const {
    std::ofstream(host(relative), std::ios::binary) << bytes;
  }
  void put(const std::string& relative, const std::vector<uint8_t>& bytes) const {
    std::ofstream(host(relative), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Runs a routine whose script ends while it waits for a key (a box is
  // still on the screen then).
  template <typename Routine>
  static void run_until_script_ends(Routine routine) {
    EXPECT_THROW(routine(), headless::ScriptEnded);
  }

  std::string root_;
  std::vector<uint8_t> block_;
  std::vector<uint8_t> alarm_table_;  // the kernel's alarm table, filled with AA bytes
};
