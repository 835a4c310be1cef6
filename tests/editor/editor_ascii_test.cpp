// The ASCII table on a headless screen: the list row of a code, moving the
// highlight by keys and by typing a character, the pick buffer (Ins, its
// limit, code 0 refused) and the F9 / F10 results.
#include <string>

#include "editor/ascii_table.h"
#include "runtime/screen_setup_fixture.h"

namespace {

class EditorAsciiTest : public RuntimeScreenTest {
 protected:
  // Runs the table at the editor's place with a 20-character buffer.
  int16_t pick(const char* keys) {
    begin(headless::Script{}.keys(keys));
    return ascii_table(1, 4, buffer, ASCII_PICK_LENGTH);
  }
  // The list row text shown on a screen row (window at row 1, column 4).
  std::string list_row(int window_row) { return row_text(1 + window_row, 4 + 2, 27); }
  // The screen row whose list row is highlighted (reverse over its columns).
  int highlighted_row() {
    for (int row = 4; row <= 21; ++row) {
      if (attr_at(row, 4 + 2) == tk.attr_reverse && attr_at(row, 4 + 29) == tk.attr_reverse) return row - 1;
    }
    return -1;
  }
  char buffer[ASCII_PICK_LENGTH + 1] = {};
};

TEST_F(EditorAsciiTest, ListRowsShowEveryBase) {
  char text[40];
  format_ascii_row(65, text, sizeof text);
  EXPECT_STREQ(text, " 65  101   41  01000001   A");
  format_ascii_row(255, text, sizeof text);
  EXPECT_STREQ(text, "255  377   FF  11111111   \xff");
  format_ascii_row(0, text, sizeof text);
  EXPECT_STREQ(text, "  0    0    0  00000000    ");
  EXPECT_STREQ(binary_text(13), "00001101");
}

TEST_F(EditorAsciiTest, TypingACharacterJumpsToItsRowAndScrolls) {
  begin(headless::Script{}.text("A"));
  EXPECT_THROW(ascii_table(1, 4, nullptr, 0), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains(" ASCII Table "));
  EXPECT_TRUE(headless::screen_contains("Dec  Oct  Hex   Binary  Char"));
  // Moving down past the rows shown puts 65 on the last of the 18 rows.
  EXPECT_EQ(list_row(20), " 65  101   41  01000001   A");
  EXPECT_EQ(highlighted_row(), 20);
}

TEST_F(EditorAsciiTest, EndShowsTheLastCodesAndHomeTheFirst) {
  struct Case {
    const char* keys;
    bool picking;
    int first_code;
  };
  const Case cases[] = {
      {"End", false, 238}, {"End", true, 241}, {"End Home", true, 0}, {"PgDn PgDn Up", true, 16},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    begin(headless::Script{}.keys(c.keys));
    EXPECT_THROW(ascii_table(1, 4, c.picking ? buffer : nullptr, c.picking ? ASCII_PICK_LENGTH : 0),
                 headless::ScriptEnded);
    char text[40];
    format_ascii_row(static_cast<int16_t>(c.first_code), text, sizeof text);
    EXPECT_EQ(list_row(3), text);
  }
}

TEST_F(EditorAsciiTest, PickBufferCollectsRefusesZeroAndReplacesTheLast) {
  // Enter jumps to code 13, Ins takes it; Home is code 0, refused.
  EXPECT_EQ(pick("Enter Ins Home Ins F9"), 1);
  EXPECT_STREQ(buffer, "\r");
  EXPECT_EQ(headless::tones().size(), 1u);

  std::string keys;
  for (char c = 'a'; c < 'a' + 21; ++c) keys += std::string(1, c) + " Ins ";
  EXPECT_EQ(pick((keys + "F9").c_str()), 20);
  EXPECT_EQ(std::string(buffer), "abcdefghijklmnopqrsu");
  begin(headless::Script{}.keys(keys));
  EXPECT_THROW(ascii_table(1, 4, buffer, ASCII_PICK_LENGTH), headless::ScriptEnded);
  EXPECT_EQ(row_text(20, 4 + 10, 20), "abcdefghijklmnopqrsu");

  EXPECT_EQ(pick("x Ins y Ins F10"), 0);
  EXPECT_EQ(pick("F9"), 0);
  EXPECT_STREQ(buffer, "");
}

TEST_F(EditorAsciiTest, ViewerReturnsMinusOneOnF9AndLeavesTheScreen) {
  begin(headless::Script{}.keys("Down F9"));
  const auto before = video();
  begin(headless::Script{}.keys("Down F9"));
  EXPECT_EQ(ascii_table(1, 4, nullptr, 0), -1);
  const auto after = video();
  ASSERT_EQ(after.size(), before.size());
  for (std::size_t i = 0; i < after.size(); ++i) ASSERT_EQ(after[i], before[i]) << i;
}

}  // namespace
