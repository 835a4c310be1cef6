// Shared set-up of the screen set-up, idle hook, common box and hint line
// tests: a fresh headless machine, the runtime's globals back at their
// start values, a colour scheme whose every byte is different, the screen
// and the mouse started. Windows, zone sets and hot keys are removed again
// at the end.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "platform/pc_memory.h"
#include "runtime/common_boxes.h"
#include "runtime/idle_hook.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/screen_setup.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"
#include "support/fresh_program.h"

class RuntimeScreenTest : public ::testing::Test {
 protected:
  void SetUp() override { begin(headless::Script{}); }
  void TearDown() override {
    release();
    headless::uninstall();
  }

  void begin(const headless::Script& script, MachineAdapter adapter = MachineAdapter::VGA) {
    release();
    fresh_program(script);
    set_machine_adapter(adapter);
    message_table = &scheduler_message_table;
    for (int i = 0; i < 8; ++i) kconfig.colour_scheme.classes[static_cast<std::size_t>(i)] = scheme_class(i);
    init_screen();
    start_mouse();
  }

  // Class i: border 0x1i, normal 0x2i, highlight 0x3i, hot 0x4i.
  static ColourClass scheme_class(int i) {
    return ColourClass{static_cast<uint8_t>(0x10 + i), static_cast<uint8_t>(0x20 + i),
                       static_cast<uint8_t>(0x30 + i), static_cast<uint8_t>(0x40 + i)};
  }

  static void release() {
    fail_allocation_after(0);
    drop_zone_sets();
    while (tk.screen_window.next != nullptr) delete_window(tk.screen_window.next->id);
    stop_mouse();
    while (tk.hot_keys != nullptr) {
      HotKey* next = tk.hot_keys->next;
      far_free(tk.hot_keys);
      tk.hot_keys = next;
    }
  }

  static int window_count() {
    int n = 0;
    for (Window* w = tk.screen_window.next; w != nullptr; w = w->next) ++n;
    return n;
  }
  static uint16_t cell(int row, int column) {
    return peek_word(tk.screen_segment, static_cast<uint16_t>((row * (tk.last_col + 1) + column) * 2));
  }
  static uint8_t char_at(int row, int column) { return static_cast<uint8_t>(cell(row, column)); }
  static uint8_t attr_at(int row, int column) { return static_cast<uint8_t>(cell(row, column) >> 8); }
  static std::string row_text(int row, int column, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += static_cast<char>(char_at(row, column + i));
    return text;
  }
  static std::vector<uint8_t> video() {
    const uint8_t* base = segment_base(tk.screen_segment);
    return std::vector<uint8_t>(base, base + (tk.last_row + 1) * (tk.last_col + 1) * 2);
  }
  template <typename Dialog>
  static void run_until_script_ends(Dialog dialog) {
    EXPECT_THROW(dialog(), headless::ScriptEnded);
  }
};
