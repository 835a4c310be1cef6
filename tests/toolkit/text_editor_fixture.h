// Shared set-up of the text-editor tests: a fresh headless machine with the
// screen and the widget started, an EditBuffer over a fixed text buffer,
// a recording key callback (every key with the cursor's window row and
// column when it was read), and every window gone again afterwards.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless.h"
#include "screen_test_fixture.h"
#include "toolkit/text_editor.h"
#include "toolkit/windows.h"

struct TextEditorKeySeen {
  KeyCode key;
  int16_t row, column;
};
inline std::vector<TextEditorKeySeen> text_editor_keys_seen;

inline KeyCode text_editor_record_key(EditBuffer*, KeyCode key, int16_t* row, int16_t* column) {
  text_editor_keys_seen.push_back({key, *row, *column});
  return key;
}

class TextEditorTest : public ToolkitMachineTest {
 protected:
  static constexpr std::size_t BUFFER_SIZE = 2048;

  void TearDown() override {
    clear_windows();
    ToolkitMachineTest::TearDown();
  }

  void begin(const headless::Script& script) {
    clear_windows();
    start(script);
    init_screen();
    init_text_editor();
    text_editor_keys_seen.clear();
  }

  static void clear_windows() {
    while (tk.screen_window.next != nullptr) delete_window(tk.screen_window.next->id);
  }

  // An unframed window of 20 columns and 4 rows at screen row 5, column 10.
  int16_t open_plain_window(int rows = 4, int columns = 20) {
    const int16_t id = create_window(5, 10, static_cast<int16_t>(5 + rows - 1), static_cast<int16_t>(10 + columns - 1));
    EXPECT_GT(id, 0);
    set_window_flags(id, 0);
    select_window(id);
    return id;
  }

  // The buffer holds `text`; the other fields as given.
  void set_text(std::string_view text, uint16_t flags = 0, int16_t line_width = 0, int16_t max_lines = 100,
                uint16_t capacity = BUFFER_SIZE) {
    storage.fill('\0');
    std::memcpy(storage.data(), text.data(), text.size());
    eb = EditBuffer{};
    eb.text = storage.data();
    eb.capacity = capacity;
    eb.length = static_cast<uint16_t>(text.size());
    eb.flags = flags;
    eb.line_width = line_width;
    eb.max_lines = max_lines;
    eb.key_callback = text_editor_record_key;
  }

  std::string text() const { return std::string(eb.text, eb.length); }

  // The cursor when the last key (the exit key) was read.
  static TextEditorKeySeen last_seen() {
    return text_editor_keys_seen.empty() ? TextEditorKeySeen{0, -1, -1} : text_editor_keys_seen.back();
  }

  static std::string screen_text(int row, int column, int count) {
    return headless::screen_line(row).substr(static_cast<std::size_t>(column), static_cast<std::size_t>(count));
  }
  static int tone_count() { return static_cast<int>(headless::tones().size()); }

  std::array<char, BUFFER_SIZE + 1> storage{};
  EditBuffer eb{};
};
