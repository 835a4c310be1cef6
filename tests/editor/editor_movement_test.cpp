// Cursor movement, the line commands and scrolling the view, each through
// the edit loop on a file opened through the prompt: keys -> where the
// cursor ends, the line on the window's first text row, and the lines.
#include <gtest/gtest.h>

#include <string>

#include "editor_test_support.h"
#include "toolkit/toolkit_state.h"

namespace {

// "1" to "40", one a line.
std::string numbered_lines() {
  std::string text;
  for (int i = 1; i <= 40; ++i) text += std::to_string(i) + "\r\n";
  return text;
}

TEST_F(EditorRun, MovementAndLineCommandsOverATableOfKeys) {
  const std::string words = "alpha beta gamma\r\ndelta\r\nepsilon zeta\r\n";
  const std::string numbers = numbered_lines();
  const std::string long_line = std::string(510, 'a') + "\r\n";
  const char* unchanged = nullptr;
  struct Case {
    const std::string* file;
    const char* keys;
    uint16_t line;
    int16_t column;
    uint16_t top;               // the line on the first text row
    const char* document;       // null: as loaded
  };
  const Case cases[] = {
      // Within the line.
      {&words, "End", 1, 16, 1, unchanged},
      {&words, "End Home", 1, 0, 1, unchanged},
      {&words, "Right Right Right", 1, 3, 1, unchanged},
      {&words, "Ctrl-Right", 1, 6, 1, unchanged},
      {&words, "Ctrl-Right Ctrl-Right Ctrl-Right", 1, 16, 1, unchanged},       // the end of the text
      {&words, "Ctrl-Right Ctrl-Right Ctrl-Right Ctrl-Right", 2, 0, 1, unchanged},  // then the next line
      {&words, "End Ctrl-Left", 1, 11, 1, unchanged},
      {&words, "End Left Left Left Ctrl-Left", 1, 6, 1, unchanged},  // from inside a word: the word before
      {&words, "Ctrl-Left", 1, 0, 1, unchanged},
      {&long_line, "End Right Right Right x", 1, 512, 1, unchanged},  // up to position 512, where typing beeps
      // Across lines.
      {&words, "Down Left", 1, 16, 1, unchanged},  // Left at a line's start: the end of the line above
      {&words, "Left Up", 1, 0, 1, unchanged},     // nothing on the first line
      {&words, "End Down", 2, 16, 1, unchanged},   // the column is kept, past the shorter line's end
      {&words, "Down Down Down Down", 3, 0, 1, unchanged},
      {&words, "End Ctrl-End", 3, 0, 1, unchanged},
      {&words, "Down End Ctrl-Home", 1, 0, 1, unchanged},
      {&numbers, "PgDn", 19, 0, 19, unchanged},  // the cursor keeps its row
      {&numbers, "PgDn PgUp", 1, 0, 1, unchanged},
      {&numbers, "Ctrl-PgDn", 18, 0, 1, unchanged},
      {&numbers, "Ctrl-PgDn Up Up Ctrl-PgUp", 1, 0, 1, unchanged},
      {&numbers, "Ctrl-End", 40, 0, 40, unchanged},
      // Scrolling the view.
      {&numbers, "Ctrl-W", 1, 0, 1, unchanged},  // the first line is on top already
      {&numbers, "Ctrl-Z", 2, 0, 2, unchanged},  // the cursor goes along from the top row
      {&numbers, "Ctrl-Z Ctrl-Z Ctrl-W", 3, 0, 2, unchanged},
      {&numbers, "Down Ctrl-Z", 2, 0, 2, unchanged},
      {&numbers, "Ctrl-PgDn Shift-F7", 18, 0, 18, unchanged},
      {&numbers, "Ctrl-PgDn Shift-F8", 18, 0, 10, unchanged},
      {&numbers, "PgDn Shift-F9", 19, 0, 2, unchanged},
      {&numbers, "Down Down Shift-F9", 3, 0, 1, unchanged},  // no line above the first
      {&numbers, "Down Down Down Down Down Down Down Down Shift-F8", 9, 0, 1, unchanged},  // the middle row
      // The line commands.
      {&words, "F5", 2, 0, 1, "alpha beta gamma||delta|epsilon zeta"},
      {&words, "Alt-F5", 2, 0, 1, "alpha beta gamma|alpha beta gamma|delta|epsilon zeta"},
      {&words, "Shift-F5", 1, 0, 1, "|alpha beta gamma|delta|epsilon zeta"},
      {&words, "Down Shift-F5", 2, 0, 1, "alpha beta gamma||delta|epsilon zeta"},
      {&words, "Right Right Alt-F10", 1, 2, 1, " alpha beta gamma|delta|epsilon zeta"},
      {&words, "Right Right Alt-F9", 1, 2, 1, "lpha beta gamma|delta|epsilon zeta"},
      {&words, "Down Shift-F2", 2, 26, 1, "alpha beta gamma|                          delta|epsilon zeta"},
      {&words, "Down Ctrl-O C", 2, 26, 1, "alpha beta gamma|                          delta|epsilon zeta"},
      {&words, "Alt-F7", 1, 16, 1, "alpha beta gammadelta|epsilon zeta"},
      {&words, "Right Right Alt-F8", 1, 2, 1, "al|pha beta gamma|delta|epsilon zeta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    write_host_file(docs() / "M.TXT", *c.file);
    headless::Script s;
    open_file(s, "M.TXT").keys(c.keys);
    auto result = run(s);
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(ed.current_line_number, c.line);
    EXPECT_EQ(ed.cursor_column, c.column);
    EXPECT_EQ(ed.top_line, c.top);
    std::string loaded = *c.file;
    for (std::size_t at; (at = loaded.find("\r\n")) != std::string::npos;) loaded.replace(at, 2, "|");
    loaded.pop_back();
    EXPECT_EQ(shown_document(), c.document != nullptr ? std::string(c.document) : loaded);
    headless::uninstall();
  }
}

}  // namespace

namespace {

constexpr uint8_t THUMB = 219;
constexpr int BAR_COLUMN = 79;
constexpr int FIRST_TRACK_ROW = 6, LAST_TRACK_ROW = 21;  // the text window's right border, between its arrows

int thumb_row() {
  for (int row = FIRST_TRACK_ROW; row <= LAST_TRACK_ROW; ++row)
    if (headless::screen_char(row, BAR_COLUMN) == THUMB) return row;
  return -1;
}

TEST_F(EditorRun, TheScrollBarShowsAndTakesTheLineCountedFromTheFirst) {
  write_host_file(docs() / "TWO.TXT", "one\r\ntwo\r\n");
  write_host_file(docs() / "N.TXT", numbered_lines());
  struct Case {
    const char* file;
    std::function<void(headless::Script&)> then;
    int thumb;
    uint16_t line;
  };
  const Case cases[] = {
      {"TWO.TXT", [](headless::Script&) {}, FIRST_TRACK_ROW, 1},
      {"TWO.TXT", [](headless::Script& s) { s.key("Down"); }, LAST_TRACK_ROW, 2},
      {"N.TXT", [](headless::Script& s) { s.key("Ctrl-End"); }, LAST_TRACK_ROW, 40},
      // A click on the track: the line at its share of the text.
      {"N.TXT", [](headless::Script& s) { s.click(FIRST_TRACK_ROW + 8, BAR_COLUMN); }, FIRST_TRACK_ROW + 9, 25},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    headless::Script s;
    open_file(s, c.file);
    c.then(s);
    auto result = run(s);
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(ed.current_line_number, c.line);
    EXPECT_EQ(thumb_row(), c.thumb);
    headless::uninstall();
  }
}

}  // namespace
