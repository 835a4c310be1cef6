// Joined box lines and the bottom border.
#include "tests/toolkit/windows_fixture.h"
#include "toolkit/box_join.h"

namespace {

// The arms a box character must show for an arm combination: a lone arm
// stands for the whole line, a double flag counts only with arms in its
// direction.
uint8_t expected_arms(uint8_t a) {
  // Splits the mask into the horizontal and the vertical arms, leaving the double flags out. A
  // mask that holds flags but no arm, such as 0x30, therefore ends as 0, which the test below
  // takes to mean a space.
  uint8_t h = a & (ARM_LEFT | ARM_RIGHT), v = a & (ARM_UP | ARM_DOWN);
  // An arm with nothing crossing it is widened to the full line: 0x14 has h = 0x04 and v = 0, so
  // it becomes 0x0C with the flag 0x10, or 0x1C.
  if (h) h = static_cast<uint8_t>((v ? h : (ARM_LEFT | ARM_RIGHT)) | (a & ARM_DOUBLE_H));
  // h may have been widened by now, but only whether it is zero matters here. For 0x13 it is zero,
  // so v stays 0x03 and the flag 0x10 is lost: a plain single vertical line.
  if (v) v = static_cast<uint8_t>((h ? v : (ARM_UP | ARM_DOWN)) | (a & ARM_DOUBLE_V));
  return h | v;
}

TEST(BoxJoinTables, EveryArmCombinationHasItsCharacter) {
  // Six bits make 64 masks: four arms plus one double flag for each direction.
  for (int a = 0; a < 64; ++a) {
    SCOPED_TRACE(testing::Message() << "arms " << std::hex << a);
    const uint8_t ch = box_char(static_cast<uint8_t>(a));
    if (expected_arms(static_cast<uint8_t>(a)) == 0) {
      EXPECT_EQ(ch, ' ');
    } else {
      ASSERT_TRUE(is_box_char(ch));
      EXPECT_EQ(box_arms(ch), expected_arms(static_cast<uint8_t>(a)));
    }
  }
  // The way back: a character's own arms must lead to that same character, so no two characters of
  // the range may share a mask.
  for (int ch = BOX_CHAR_FIRST; ch <= BOX_CHAR_LAST; ++ch)
    EXPECT_EQ(box_char(box_arms(static_cast<uint8_t>(ch))), ch) << ch;
  EXPECT_EQ(box_arms('-'), 0);
  EXPECT_EQ(box_arms(219), 0);

  // Pinned glyphs.
  struct Pin {
    // The loops above only show that the two functions agree with each other and with
    // expected_arms. These literal codes also tie them to the real glyphs.
    uint8_t arms, ch;
  } pins[] = {
      {0x0F, 197}, {0x3F, 206}, {0x1F, 216}, {0x2F, 215}, {0x07, 195}, {0x0B, 180}, {0x0E, 194}, {0x0D, 193},
      {0x06, 218}, {0x36, 201}, {0x16, 213}, {0x26, 214}, {0x09, 217}, {0x39, 188}, {0x2B, 182}, {0x1B, 181},
      {0x01, 179}, {0x22, 186}, {0x08, 196}, {0x14, 205}, {0x10, 32},  {0x23, 186}, {0x13, 179},
  };
  for (const Pin& p : pins) EXPECT_EQ(box_char(p.arms), p.ch) << std::hex << int(p.arms);
}

TEST_F(WindowsTest, CrossingLinesMakeCrossPieces) {
  struct Case {
    int16_t vstyle, hstyle;
    uint8_t vertical, horizontal, cross;
  } cases[] = {
      {1, 1, 179, 196, 197},
      {2, 1, 186, 196, 215},
      {1, 2, 179, 205, 216},
      {2, 3, 186, 205, 206},  // any style but 1 is double
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.vstyle << "/" << c.hstyle);
    // The lines of the last case must go first, because new lines join whatever box characters
    // they meet.
    fill_rect(0, 0, tk.last_row, tk.last_col, 0x07, ' ');
    // Ten cells from row 2 reach row 11, so row 12 has to stay blank.
    draw_vline(2, 10, 10, c.vstyle, 0x1F, 0);
    draw_hline(5, 0, 30, c.hstyle, 0x2E, 0);
    EXPECT_EQ(headless::screen_char(2, 10), c.vertical);
    EXPECT_EQ(headless::screen_char(11, 10), c.vertical);
    EXPECT_EQ(headless::screen_char(12, 10), ' ');
    EXPECT_EQ(headless::screen_char(5, 0), c.horizontal);
    EXPECT_EQ(headless::screen_char(5, 29), c.horizontal);
    EXPECT_EQ(headless::screen_char(5, 30), ' ');
    // The vertical line was there first. The horizontal line adds its arms to that cell and each
    // direction keeps its own doubling, as with 186 and 196 giving 215.
    EXPECT_EQ(headless::screen_char(5, 10), c.cross);
    // The shared cell takes the attribute of the line drawn last; the rest of the vertical line
    // keeps 0x1F.
    EXPECT_EQ(headless::screen_attr(5, 10), 0x2E);
    EXPECT_EQ(headless::screen_attr(3, 10), 0x1F);
  }
}

TEST_F(WindowsTest, LinesFromABoxsSidesMakeTPieces) {
  struct Case {
    BoxStyle box;
    int16_t style;
    uint8_t left_t, right_t, top_t, bottom_t;
  } cases[] = {
      {BOX_SINGLE, 1, 195, 180, 194, 193},
      {BOX_DOUBLE, 1, 199, 182, 209, 207},
      {BOX_DOUBLE, 2, 204, 185, 203, 202},
      {BOX_SINGLE, 2, 198, 181, 210, 208},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "box " << c.box << " line " << c.style);
    fill_rect(0, 0, tk.last_row, tk.last_col, 0x07, ' ');
    draw_box(2, 5, 10, 30, c.box);
    // 26 cells from column 5 end exactly on column 30, so both ends lie on the box's sides. The 9
    // cells below do the same for rows 2 to 10.
    draw_hline(6, 5, 26, c.style, 0x07, 0);
    draw_vline(2, 15, 9, c.style, 0x07, 0);
    // The side brings its up and down arms, the line only the arm that points inwards. A double
    // box with a single line gives 199 here.
    EXPECT_EQ(headless::screen_char(6, 5), c.left_t);
    EXPECT_EQ(headless::screen_char(6, 30), c.right_t);
    EXPECT_EQ(headless::screen_char(2, 15), c.top_t);
    EXPECT_EQ(headless::screen_char(10, 15), c.bottom_t);
    EXPECT_EQ(headless::screen_char(6, 4), ' ');
    EXPECT_EQ(headless::screen_char(6, 31), ' ');
    EXPECT_EQ(headless::screen_char(1, 15), ' ');
  }
}

TEST_F(WindowsTest, LineEndsJoinOnlyWhereANeighbourReachesThem) {
  fill_rect(0, 0, tk.last_row, tk.last_col, 0x07, ' ');
  draw_vline(5, 10, 4, 1, 0x07, 0);   // rows 5-8
  draw_hline(8, 10, 6, 1, 0x07, 0);   // starts on the vertical line's last cell
  EXPECT_EQ(headless::screen_char(8, 10), 192) << "up and right only";
  draw_hline(5, 4, 7, 1, 0x07, 0);    // ends on its first cell
  EXPECT_EQ(headless::screen_char(5, 10), 191) << "left and down only";
  // Row 6 is inside the vertical line, so the cell already has arms up and down and only gains the
  // one to the right.
  draw_hline(6, 10, 2, 1, 0x07, 0);
  EXPECT_EQ(headless::screen_char(6, 10), 195);
  draw_hline(7, 10, 1, 1, 0x07, 0);   // one cell is both ends: nothing to join
  EXPECT_EQ(headless::screen_char(7, 10), 179);
}

TEST_F(WindowsTest, LinesStayWithinTheirBounds) {
  fill_rect(0, 0, tk.last_row, tk.last_col, 0x07, ' ');
  const std::vector<uint8_t> blank = video_snapshot();
  int16_t id = create_window(4, 20, 12, 40);
  select_window(id);
  // A clipped line whose start lies outside the window is dropped whole, not drawn from the
  // window's edge on.
  draw_hline(4, 19, 10, 1, 0x07, 1);  // starts left of the window
  draw_vline(3, 25, 10, 1, 0x07, 1);  // starts above it
  EXPECT_EQ(video_snapshot(), blank);

  draw_hline(6, 30, 50, 1, 0x07, 1);
  // From column 30 to the window's right edge at 40 are 11 cells. The blanks at 29, 41 and 42 show
  // that nothing spills over.
  EXPECT_EQ(text_at(6, 29, 14), " \xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4\xc4  ");
  draw_vline(10, 22, 10, 2, 0x07, 1);
  EXPECT_EQ(headless::screen_char(12, 22), 186);
  EXPECT_EQ(headless::screen_char(13, 22), ' ');

  // Unclipped lines stop at the screen's edge: nothing wraps onto the next
  // row or past the last one.
  draw_hline(1, 70, 20, 2, 0x07, 0);
  EXPECT_EQ(headless::screen_char(1, 79), 205);
  EXPECT_EQ(headless::screen_char(2, 0), ' ');
  draw_vline(20, 3, 20, 2, 0x07, 0);
  const std::vector<uint8_t> after = video_snapshot();
  // 80 columns by 25 rows at 2 bytes a cell make 4000 bytes; beyond them the segment must be as it
  // was.
  EXPECT_TRUE(std::equal(after.begin() + 4000, after.end(), blank.begin() + 4000));
  draw_hline(25, 0, 5, 1, 0x07, 0);
  draw_vline(0, 80, 5, 1, 0x07, 0);
  EXPECT_EQ(video_snapshot(), after);
}

TEST_F(WindowsTest, RedrawBottomBorderWipesTextOnIt) {
  struct Case {
    BoxStyle box;
    uint8_t line;
  } cases[] = {
      {BOX_DOUBLE, 205}, {BOX_DOUBLE_TOP, 205}, {BOX_SINGLE, 196}, {BOX_DOUBLE_SIDES, 196}, {-219, 220}, {-'*', ' '},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "box " << c.box);
    // The bottom border is row 8, with its corners in columns 10 and 30.
    int16_t id = create_window(3, 10, 8, 30);
    set_colours(id, 0, 0, 0, 0x1B);
    select_window(id);
    draw_box(3, 10, 8, 30, c.box);
    // The text covers columns 12 to 19 in another attribute, so both character and colour have to
    // be put back.
    put_string(8, 12, 0x4F, " status ");
    // The corners depend on the box style, so they are read before the redraw instead of being
    // listed in the cases.
    const uint8_t left_corner = headless::screen_char(8, 10), right_corner = headless::screen_char(8, 30);
    set_cursor(1, 1);
    redraw_bottom_border();
    for (int col = 11; col <= 29; ++col) {
      EXPECT_EQ(headless::screen_char(8, col), c.line) << col;
      EXPECT_EQ(headless::screen_attr(8, col), 0x1B) << col;
    }
    EXPECT_EQ(headless::screen_char(8, 10), left_corner);
    EXPECT_EQ(headless::screen_char(8, 30), right_corner);
    EXPECT_EQ(tk.cursor_row, 1) << "the cursor stays";
    delete_window(id);
  }
}

}  // namespace
