// Line insertion, deletion and rectangle scrolling inside the current
// window on the headless machine.
#include "toolkit/line_scroll.h"

#include <gtest/gtest.h>

#include <string>

#include "dialogs_fixture.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

// Moves numbered text rows inside a window and checks on screen where the labels land. open_framed
// has to run first in the framed tests: it draws the pop-up, writes the labels and stores the
// border cells that later frame() calls are compared with. The last test makes its own window
// without a frame, so it has no border to compare.
class LineScrollTest : public DialogsTest {
 protected:
  // A framed pop-up 10 rows high (screen rows 5-14, columns 10-30) with
  // "Ln" written on each text row n (1-8).
  void open_framed() {
    ASSERT_GT(open_popup(5, 10, 14, 30, " W ", COLOUR_SET_DIALOG), 0);
    for (int r = 1; r <= 8; ++r) put_string_in_window(static_cast<int16_t>(r), 1, DLG_NORMAL, ("L" + std::to_string(r)).c_str());
    border_before = frame();
  }
  // The border cells of the framed window: top, bottom and both sides.
  std::string frame() {
    // Each row_text takes 21 cells, columns 10 to 30, so the corners are included here and the
    // loop needs just the sides of rows 6 to 13.
    std::string f = row_text(5, 10, 21) + row_text(14, 10, 21);
    for (int r = 6; r <= 13; ++r) f += std::string{static_cast<char>(char_at(r, 10)), static_cast<char>(char_at(r, 30))};
    return f;
  }
  std::string text_row(int window_row) { return row_text(5 + window_row, 11, 2); }
  std::string border_before;
};

TEST_F(LineScrollTest, InsertedLineIsBlankAndTheLastTextLineIsLost) {
  open_framed();
  insert_window_line(1);
  EXPECT_EQ(text_row(1), "  ");
  EXPECT_EQ(attr_at(6, 11), DLG_NORMAL);
  for (int r = 2; r <= 8; ++r) EXPECT_EQ(text_row(r), "L" + std::to_string(r - 1)) << r;
  EXPECT_EQ(frame(), border_before);
}

TEST_F(LineScrollTest, DeletedLineIsLostAndTheBottomTextLineBecomesBlank) {
  open_framed();
  delete_window_line(3);
  EXPECT_EQ(text_row(1), "L1");
  EXPECT_EQ(text_row(2), "L2");
  for (int r = 3; r <= 7; ++r) EXPECT_EQ(text_row(r), "L" + std::to_string(r + 1)) << r;
  EXPECT_EQ(text_row(8), "  ");
  EXPECT_EQ(frame(), border_before);
}

TEST_F(LineScrollTest, AreaScrollsBySeveralLinesAndZeroLinesClearsIt) {
  open_framed();
  // Rows 2 to 8 move up three: L5 lands on row 2, L8 on row 5, and rows 6 to 8 become blank.
  scroll_window_area_up(2, 3);
  EXPECT_EQ(text_row(1), "L1");
  EXPECT_EQ(text_row(2), "L5");
  EXPECT_EQ(text_row(5), "L8");
  EXPECT_EQ(text_row(6), "  ");
  scroll_window_area_down(4, 0);
  EXPECT_EQ(text_row(3), "L6");
  for (int r = 4; r <= 8; ++r) EXPECT_EQ(text_row(r), "  ") << r;
  EXPECT_EQ(frame(), border_before);
}

TEST_F(LineScrollTest, RectangleScrollsUpOnlyForTheUpKey) {
  open_framed();
  // Columns 1-2 of rows 2-4 only; the rest of those rows stays.
  put_string_in_window(2, 3, DLG_NORMAL, "x");
  scroll_window_rect(KEY_UP, 1, 2, 1, 4, 2);
  EXPECT_EQ(text_row(2), "L3");
  EXPECT_EQ(text_row(3), "L4");
  EXPECT_EQ(text_row(4), "  ");
  EXPECT_EQ(text_row(5), "L5");
  EXPECT_EQ(char_at(7, 13), 'x');
  // Rows 2 to 4 now hold L3, L4 and blanks; moving down two puts L3 on row 4 and drops the other
  // two.
  scroll_window_rect(KEY_DOWN, 2, 2, 1, 4, 2);
  EXPECT_EQ(text_row(2), "  ");
  EXPECT_EQ(text_row(3), "  ");
  EXPECT_EQ(text_row(4), "L3");
}

TEST_F(LineScrollTest, UnframedWindowScrollsItsWholeWidth) {
  const int16_t id = create_window(2, 0, 5, 79);
  ASSERT_GT(id, 0);
  select_window(id);
  put_string(2, 0, 0x07, "A");
  put_string(2, 79, 0x07, "B");
  insert_window_line(0);
  EXPECT_EQ(char_at(3, 0), 'A');
  EXPECT_EQ(char_at(3, 79), 'B');
  EXPECT_EQ(char_at(2, 0), ' ');
}

}  // namespace
