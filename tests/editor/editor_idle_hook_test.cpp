// The editor's idle hook: the free memory text at the top right while the
// clock switch is on, the key bar after a task switch, the KeyQueue first.
#include <gtest/gtest.h>

#include <string>

#include "editor/editor_versions.h"
#include "editor_deletions_fixture.h"
#include "runtime/idle_hook.h"

namespace {

class EditorIdleHookTest : public EditorDocumentTest {
 protected:
  void SetUp() override {
    EditorDocumentTest::SetUp();
    install_idle_hook_editor();
  }
  static std::string memory_text() { return headless::screen_line(0).substr(57); }
};

TEST_F(EditorIdleHookTest, ShowsTheFreeMemoryOnlyWhileTheClockIsOn) {
  struct Case {
    const char* name;
    std::size_t free_bytes;
    int16_t clock, in_error;
    const char* text;  // at columns 57-79 of the top row; null: not drawn
  };
  const Case cases[] = {
      {"a small heap", 300 * 1024 + 512, 1, 0, "Available memory = 300k"},
      {"a tiny one", 9 * 1024, 1, 0, "Available memory =   9k"},
      {"more than three digits", 64u << 20, 1, 0, "Available memory = 999k"},
      {"the clock off", 300 * 1024, 0, 0, nullptr},
      {"in the critical-error box", 300 * 1024, 1, 1, nullptr},
  };
  uint8_t menu_normal = 0;
  get_colours(COLOUR_SET_MENU, &menu_normal, nullptr, nullptr, nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    put_string(0, 57, 0x07, "                       ");
    set_far_heap_free(c.free_bytes);
    set_clock_enabled(c.clock);
    idle.in_error_count = c.in_error;
    tk.cursor_visible = 1;
    EXPECT_EQ(tk.idle_hook(), 0);
    EXPECT_EQ(tk.cursor_visible, 1);
    if (c.text == nullptr) {
      EXPECT_EQ(memory_text(), std::string(23, ' '));
    } else {
      EXPECT_EQ(memory_text(), c.text);
      EXPECT_EQ(headless::screen_attr(0, 57), menu_normal);
    }
    idle.in_error_count = 0;
  }
}

TEST_F(EditorIdleHookTest, ASwitchRedrawsTheKeyBarAndAQueuedKeyComesFirst) {
  ed.clipboard_mode = 1;  // F9 leads back to the clipboard's caller: "RetCut"
  put_string(24, 0, 0x07, std::string(80, ' ').c_str());
  idle.suspend_count = 2;
  push_key('x');
  set_far_heap_free(300 * 1024);
  EXPECT_EQ(tk.idle_hook(), 'x');
  EXPECT_EQ(idle.suspend_count, 0);
  EXPECT_NE(headless::screen_line(24).find("9RetCut"), std::string::npos);
  // The key went out instead of the memory text.
  EXPECT_EQ(memory_text().find("Available"), std::string::npos);
  EXPECT_EQ(tk.idle_hook(), 0);
  EXPECT_EQ(memory_text(), "Available memory = 300k");
}

}  // namespace
