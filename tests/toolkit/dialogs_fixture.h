// Shared set-up of the dialog tests: a fresh headless machine with the
// screen and the mouse started, distinct dialog colours, and every window,
// zone set and hot key gone again afterwards. A dialog run with a script
// that ends while it waits for a key stays on the screen (ScriptEnded
// unwinds through it), which lets a test read its layout.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screen_test_fixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/windows.h"

class DialogsTest : public ToolkitMachineTest {
 protected:
  static constexpr uint8_t DLG_NORMAL = 0x1E, DLG_REVERSE = 0x71, DLG_BRIGHT = 0x1F, DLG_BORDER = 0x1B;

  void SetUp() override { begin(headless::Script{}); }
  void TearDown() override {
    clear_windows();
    ToolkitMachineTest::TearDown();
  }

  void begin(const headless::Script& script) {
    clear_windows();
    start(script);
    init_screen();
    ASSERT_EQ(start_mouse(), 1);
    set_colours(COLOUR_SET_DIALOG, DLG_NORMAL, DLG_REVERSE, DLG_BRIGHT, DLG_BORDER);
  }

  static void clear_windows() {
    drop_zone_sets();
    while (tk.screen_window.next != nullptr) delete_window(tk.screen_window.next->id);
  }

  // Runs a dialog whose script ends while it still waits for a key.
  template <typename Dialog>
  static void run_until_script_ends(Dialog dialog) {
    EXPECT_THROW(dialog(), headless::ScriptEnded);
  }

  static std::vector<uint8_t> video() {
    const uint8_t* base = segment_base(tk.screen_segment);
    return std::vector<uint8_t>(base, base + (tk.last_row + 1) * (tk.last_col + 1) * 2);
  }
  static void fill_pattern() {
    for (int r = 0; r <= tk.last_row; ++r)
      for (int c = 0; c <= tk.last_col; ++c)
        poke_word(tk.screen_segment, static_cast<uint16_t>((r * (tk.last_col + 1) + c) * 2),
                  static_cast<uint16_t>((r * 16 + c % 7 + 1) << 8 | ('0' + (r * 7 + c) % 64)));
  }
  static Window* current() { return tk.current_window; }
};
