// A fresh headless machine and toolkit state for the screen, keyboard and
// mouse tests. Frees what the toolkit allocated (mouse queue, zones, hot
// keys) at the end of each test, so no test sees another's leftovers.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "platform/bios_video.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "platform/pc_memory.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"

inline void free_hot_keys() {
  while (tk.hot_keys != nullptr) {
    HotKey* next = tk.hot_keys->next;
    far_free(tk.hot_keys);
    tk.hot_keys = next;
  }
}

class ToolkitMachineTest : public ::testing::Test {
 protected:
  void SetUp() override { start(headless::Script{}); }

  // Starts again on a freshly reset machine with a key script.
  void start(const headless::Script& script) {
    release();
    headless::install(script);
    reset_toolkit();
  }

  void TearDown() override {
    release();
    headless::uninstall();
  }

  static void release() {
    fail_allocation_after(0);
    stop_mouse();
    free_hot_keys();
  }

  // Video memory read back directly, leaving the toolkit's cursor alone.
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
};
