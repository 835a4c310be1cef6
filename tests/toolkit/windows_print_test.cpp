// Formatted printing into windows and onto the screen.
#include <cstring>

#include "tests/toolkit/windows_fixture.h"

namespace {

// A framed window at rows 2-6, columns 10-29: height 5, width 20, the
// interior at window columns 1-18.
constexpr int TOP = 2, LEFT = 10;

// Two windows share one rectangle and differ in the box flag. The frame limits text to columns 1
// to 18, while without it column 0 can be used as well.
class PrintTest : public WindowsTest {
 protected:
  // The base set-up has to run first, since the fill and the windows need the toolkit and the
  // screen.
  void SetUp() override {
    WindowsTest::SetUp();
    // Dots make untouched cells differ from cells that were cleared to blanks.
    fill_rect(0, 0, tk.last_row, tk.last_col, 0x07, '.');
    framed = create_window(TOP, LEFT, 6, 29);
    // With both flags acting on every select, selecting the window gives each case an empty
    // interior and a whole border.
    set_window_flags(framed, WF_CLEAR_ON_SELECT | WF_BOX_ON_SELECT | WF_SINGLE_LINE);
    plain = create_window(TOP, LEFT, 6, 29);
    set_window_flags(plain, WF_CLEAR_ON_SELECT);
  }
  // The window row as it should read after `text` was written from window
  // column `column` on.
  static std::string expected_row(int row, int column, const std::string& text) {
    // Starts from what is on the screen now, border included, so it must be called after the
    // select and before the print.
    std::string line = text_at(TOP + row, LEFT, 20);
    if (!text.empty()) line.replace(static_cast<std::size_t>(column), text.size(), text);
    return line;
  }
  int16_t framed = 0, plain = 0;
};

// The result expected is the number of characters kept plus one, but no more than the cells left
// up to the last usable column: 6 for "Hello" at column 1, 1 for "AB" at column 18. It is 0 when
// nothing is printed.
struct Case {
  int16_t row, column;
  const char* text;
  int16_t result;
  int written_row, written_col;  // where the kept text lands (window cells)
  const char* kept;
};

TEST_F(PrintTest, PrintAtCutsToTheWindowInterior) {
  // Longer than the 18 inner columns, so it has to be cut on the right.
  const std::string long_text(30, 'x');
  const Case cases[] = {
      {1, 1, "Hello", 6, 1, 1, "Hello"},
      {1, 0, "ABCDEF", 6, 1, 1, "BCDEF"},  // the border column is skipped
      {1, -3, "ABCDEF", 3, 1, 1, "EF"},
      {1, 1, long_text.c_str(), 18, 1, 1, "xxxxxxxxxxxxxxxxxx"},
      {2, 18, "AB", 1, 2, 18, "A"},
      {1, 19, "A", 0, 1, 1, ""},
      {1, 25, "A", 0, 1, 1, ""},
      {0, 3, "top", 4, 0, 3, "top"},  // the border rows are allowed
      {4, 3, "end", 4, 4, 3, "end"},
      {5, 1, "B", 0, 1, 1, ""},
      {-2, 1, "B", 0, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.row << "," << c.column << " " << c.text);
    select_window(framed);
    const std::string expected = expected_row(c.written_row, c.written_col, c.kept);
    const std::vector<uint8_t> before = video_snapshot();
    EXPECT_EQ(print_at(c.row, c.column, 0x1E, "%s", c.text), c.result);
    EXPECT_EQ(text_at(TOP + c.written_row, LEFT, 20), expected);
    // A result of 0 promises that no cell was written, so the whole segment is compared.
    if (c.result == 0) {
      EXPECT_EQ(video_snapshot(), before);
    }
  }
  select_window(plain);
  EXPECT_EQ(print_at(1, 0, 0x1E, "%s", "ABC"), 4) << "no border: column 0 is inside";
  EXPECT_EQ(text_at(TOP + 1, LEFT, 4), "ABC ");
  EXPECT_EQ(headless::screen_attr(TOP + 1, LEFT), 0x1E);
}

TEST_F(PrintTest, MinusOneMeansTheCursor) {
  select_window(framed);
  // The cursor is set in screen cells while print_at counts from the window's corner, hence TOP
  // and LEFT here.
  set_cursor(TOP + 2, LEFT + 5);
  EXPECT_EQ(print_at(-1, -1, 0x07, "%s", "ab"), 3);
  EXPECT_EQ(print_at(-1, -1, 0x07, "%d", 42), 3) << "continues right after the text";
  EXPECT_EQ(text_at(TOP + 2, LEFT + 5, 5), "ab42 ");
  // Row and column are taken from the cursor independently: here only the row is.
  EXPECT_EQ(print_at(-1, 1, 0x07, "%c", 'Z'), 2);
  EXPECT_EQ(headless::screen_char(TOP + 2, LEFT + 1), 'Z');
  // Screen row 9 is window row 7, below the window, so a row taken from the cursor is checked like
  // one that was passed in.
  set_cursor(TOP + 7, LEFT + 5);
  EXPECT_EQ(print_at(-1, 1, 0x07, "%s", "below"), 0);
}

TEST_F(PrintTest, PrintCentredUsesTheFullWidth) {
  const Case cases[] = {
      {1, 0, "ABCD", 5, 1, 8, "ABCD"},
      {1, 0, "ABC", 4, 1, 8, "ABC"},
      {3, 0, "0123456789012345678", 19, 3, 0, "0123456789012345678"},  // over the left border
      {1, 0, "012345678901234567890", 0, 1, 0, ""},                    // wider than the window
      {7, 0, "A", 0, 1, 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    select_window(framed);
    const std::string expected = expected_row(c.written_row, c.written_col, c.kept);
    // The text starts at (20 - length) / 2, rounded down: 8 for both "ABCD" and "ABC", and 0 for
    // 19 characters. The border column is not skipped here, and the column in the table is not
    // used.
    EXPECT_EQ(print_centred(c.row, 0x07, "%s", c.text), c.result);
    EXPECT_EQ(text_at(TOP + c.written_row, LEFT, 20), expected);
  }
}

TEST_F(PrintTest, PrintRightEndsAtTheColumn) {
  const Case cases[] = {
      {1, 10, "ABC", 4, 1, 8, "ABC"},
      {1, 2, "ABCDE", 3, 1, 1, "DE"},  // a start left of the border is cut
      {1, 18, "xyz", 3, 1, 16, "xyz"},  // ends on the last inner column
      {1, -5, "A", 0, 1, 1, ""},
      {1, 25, "ABC", 0, 1, 1, ""},
      {9, 5, "A", 0, 1, 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.column << " " << c.text);
    select_window(framed);
    const std::string expected = expected_row(c.written_row, c.written_col, c.kept);
    // The column is that of the last character: "ABC" at 10 starts at 10 - 3 + 1 = 8. "ABCDE" at 2
    // would start at -2, so three characters are cut and "DE" lands on column 1.
    EXPECT_EQ(print_right(c.row, c.column, 0x07, "%s", c.text), c.result);
    EXPECT_EQ(text_at(TOP + c.written_row, LEFT, 20), expected);
  }
  select_window(framed);
  set_cursor(TOP + 3, LEFT + 12);
  // The cursor's column 12 is where the text ends, so it occupies columns 10 to 12.
  EXPECT_EQ(print_right(-1, -1, 0x07, "%s", "end"), 4);
  EXPECT_EQ(text_at(TOP + 3, LEFT + 10, 3), "end");
}

TEST_F(PrintTest, FormattedTextIsCutAt254AndUserTextIsNeverAFormat) {
  const std::string long_text(300, 'x');
  EXPECT_EQ(print_at_screen(0, 0, 0x07, "%s", long_text.c_str()), 80) << "cut at the screen's edge";
  // The cut to 254 happens while formatting, before the cut to the screen, so the buffer holds
  // more than the 80 characters shown.
  EXPECT_EQ(std::strlen(tk.print_buffer.data()), 254u);
  EXPECT_EQ(print_at_screen(1, 0, 0x07, "%s|%d", long_text.c_str(), 7), 80);
  EXPECT_EQ(std::strlen(tk.print_buffer.data()), 254u);

  // The percent signs are in the argument and not in the format, so they are printed as they are:
  // 9 characters, result 10.
  EXPECT_EQ(print_at_screen(3, 4, 0x07, "%s", "100%d%s%n"), 10);
  EXPECT_EQ(text_at(3, 4, 10), "100%d%s%n.");
  EXPECT_EQ(print_at_screen(4, 0, 0x07, "%d-%s-%04x", 42, "ab", 0xBEEFu), 11);
  EXPECT_EQ(text_at(4, 0, 11), "42-ab-beef.");
}

TEST_F(PrintTest, PrintAtScreenNeverWritesOffTheScreen) {
  const std::vector<uint8_t> before = video_snapshot();
  EXPECT_EQ(print_at_screen(25, 0, 0x07, "%s", "below"), 0);
  EXPECT_EQ(print_at_screen(200, 70, 0x07, "%s", "far below"), 0);
  EXPECT_EQ(print_at_screen(3, -2, 0x07, "%s", "left"), 0);
  EXPECT_EQ(print_at_screen(3, 80, 0x07, "%s", "right"), 0);
  EXPECT_EQ(video_snapshot(), before);
  // Columns 77 to 79 hold three characters, so the "e" at the end is dropped.
  EXPECT_EQ(print_at_screen(24, 77, 0x07, "%s", "edge"), 3);
  EXPECT_EQ(text_at(24, 76, 4), ".edg");
}

}  // namespace
