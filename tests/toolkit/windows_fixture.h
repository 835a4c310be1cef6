// Shared set-up of the window manager tests: a fresh headless machine with
// the screen set up, and every window deleted again afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/bios_video.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "platform/pc_memory.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

class WindowsTest : public ::testing::Test {
 protected:
  void SetUp() override { start(MachineAdapter::VGA); }
  void TearDown() override { stop(); }

  // Restarts on another adapter (the machine is reset).
  void start(MachineAdapter adapter) {
    headless::install(headless::Script{});
    set_machine_adapter(adapter);
    reset_toolkit();
    init_screen();
  }
  void stop() {
    fail_allocation_after(0);
    while (tk.screen_window.next) delete_window(tk.screen_window.next->id);
    headless::uninstall();
  }

  // Ids of the shown list from bottom to top.
  static std::vector<int> shown_ids() {
    std::vector<int> ids;
    for (Window* w = tk.shown_head; w; w = w->next_shown) ids.push_back(w->id);
    return ids;
  }

  // Every cell of the screen gets a different character and attribute.
  static void fill_pattern() {
    for (int r = 0; r <= tk.last_row; ++r)
      for (int c = 0; c <= tk.last_col; ++c)
        put_char_attr(static_cast<int16_t>(r), static_cast<int16_t>(c), static_cast<uint8_t>(r * 16 + c % 7 + 1),
                      static_cast<uint8_t>('0' + (r * 7 + c) % 64));
  }

  // The whole video segment, including what lies beyond the visible screen.
  static std::vector<uint8_t> video_snapshot() {
    const uint8_t* base = segment_base(tk.screen_segment);
    return std::vector<uint8_t>(base, base + SEGMENT_SIZE);
  }

  static std::string text_at(int row, int column, int length) {
    return headless::screen_line(row).substr(static_cast<std::size_t>(column), static_cast<std::size_t>(length));
  }
};
