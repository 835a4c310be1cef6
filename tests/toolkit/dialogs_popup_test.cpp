// Placement, the pop-up window and clicks on its bottom border.
#include "dialogs_fixture.h"

namespace {

using PopupTest = DialogsTest;

TEST_F(PopupTest, PlacementCentresAndClampsOnTheScreen) {
  struct Case {
    int16_t row_or_col, size;
    bool column;
    int16_t expected;
  };
  const Case cases[] = {
      {-1, 7, false, 9},    // 24 / 2 - 7 / 2
      {20, 7, false, 18},   // would run off the bottom
      {-1, 40, true, 19},   // 79 / 2 - 40 / 2
      {-5, 4, false, 10},   // any negative value centres
      {-1, 30, false, 0},   // taller than the screen: never above row 0
      {70, 20, true, 60},   // would run off the right edge
      {3, 5, false, 3},
  };
  for (const Case& c : cases) {
    int16_t got = c.column ? place_col(c.row_or_col, c.size) : place_row(c.row_or_col, c.size);
    EXPECT_EQ(got, c.expected) << (c.column ? "column " : "row ") << c.row_or_col << " size " << c.size;
  }
}

TEST_F(PopupTest, PlacementInsideTheCurrentWindow) {
  int16_t id = create_window(5, 10, 14, 49);  // 10 rows, 40 columns
  select_window(id);
  tk.place_in_window = 1;
  EXPECT_EQ(place_row(-1, 4), 5 + 9 / 2 - 2);
  EXPECT_EQ(place_row(2, 3), 7);
  EXPECT_EQ(place_col(-1, 10), 10 + 39 / 2 - 5);
  EXPECT_EQ(place_col(1, 10), 11);
}

TEST_F(PopupTest, OpenPopupFramesColoursAndTitles) {
  int16_t before = static_cast<int16_t>(tk.current_window_id);
  int16_t id = open_popup(5, 20, 9, 40, " T ", COLOUR_SET_DIALOG);
  ASSERT_GT(id, 0);
  EXPECT_EQ(tk.current_window_id, id);
  EXPECT_NE(id, before);
  Window* w = current();
  EXPECT_EQ(w->normal, DLG_NORMAL);
  EXPECT_EQ(w->border, DLG_BORDER);
  EXPECT_EQ(char_at(5, 20), 218);  // single frame (popup_box_style 1)
  EXPECT_EQ(char_at(9, 40), 217);
  EXPECT_EQ(attr_at(5, 20), DLG_BORDER);
  EXPECT_EQ(char_at(7, 30), ' ');
  EXPECT_EQ(attr_at(7, 30), DLG_NORMAL);
  EXPECT_EQ(row_text(5, 20 + (21 - 3) / 2, 3), " T ");
  EXPECT_EQ(attr_at(5, 30), DLG_BRIGHT);
  EXPECT_EQ(tk.cursor_visible & 0xFF, 0);
  EXPECT_NE(w->state & WS_SHADOWED, 0);
}

TEST_F(PopupTest, TitleWiderThanTheBoxWidensItOnBothSides) {
  const char* title = "ABCDEFGHIJKLMNOPQRST";  // 20 characters, box 10 wide (right - left)
  open_popup(10, 30, 14, 40, title, COLOUR_SET_DIALOG);
  Window* w = current();
  EXPECT_EQ(w->left, 30 - 6);  // (20 - 10 + 2) / 2 more on each side
  EXPECT_EQ(w->right, 40 + 6);
  EXPECT_EQ(row_text(10, 24 + (23 - 20) / 2, 20), title);
}

TEST_F(PopupTest, ClosePopupRestoresEveryCellTheCursorAndTheWindow) {
  fill_pattern();
  int16_t below = create_window(2, 2, 20, 70);
  select_window(below);
  set_cursor(3, 4);
  show_cursor();
  std::vector<uint8_t> before = video();

  open_popup(6, 10, 16, 60, " Box ", COLOUR_SET_DIALOG);
  EXPECT_NE(video(), before);
  close_popup();

  EXPECT_EQ(video(), before);  // shadow cells included
  EXPECT_EQ(tk.current_window_id, below);
  EXPECT_EQ(tk.cursor_row, 3);
  EXPECT_EQ(tk.cursor_col, 4);
  EXPECT_EQ(tk.cursor_visible & 0xFF, 1);
  EXPECT_EQ(current_zones(), nullptr);  // the close zone went with it
}

TEST_F(PopupTest, BorderClicksGiveTheKeyUnderThePointer) {
  // Bottom border on row 10; text written into it, with traps on the rows
  // around it for a routine that would read past the screen's edges.
  headless::Script script;
  struct Click {
    int column;
    KeyCode key;
  };
  const Click clicks[] = {
      {10, KEY_ESC}, {11, KEY_ESC}, {12, KEY_ESC},       // "Esc"
      {14, KEY_UP}, {15, KEY_DOWN}, {16, KEY_RIGHT}, {17, KEY_LEFT},
      {19, 'Y'}, {21, 'N'},
      {23, KEY_ENTER},                                   // 'x': the zone's key
      {25, KEY_ENTER},                                   // 's' without 'E' before it
      {26, KEY_ENTER},                                   // 'c' after " s"
      {0, KEY_ENTER},                                    // 'c' at the first column
      {79, KEY_ENTER},                                   // 'E' at the last column
  };
  for (const Click& c : clicks) script.click(10, c.column);
  begin(script);
  open_popup(5, 0, 10, 79, nullptr, COLOUR_SET_DIALOG);
  put_string(10, 10, 0x1F, "Esc \x18\x19\x1a\x1b Y N x sc");
  put_char(10, 0, 'c');
  put_string(9, 78, 0x1F, "Es");   // what lies before column 0 of row 10
  put_char(10, 79, 'E');
  put_string(11, 0, 0x1F, "sc");   // what lies after column 79
  set_cursor(2, 3);
  for (const Click& c : clicks) {
    EXPECT_EQ(get_key(), c.key) << "column " << c.column;
    EXPECT_EQ(tk.cursor_row, 2);
    EXPECT_EQ(tk.cursor_col, 3);
  }
}

TEST_F(PopupTest, NoCloseZoneWhenSwitchedOff) {
  tk.popup_close_zone = 0;
  open_popup(5, 10, 10, 40, nullptr, COLOUR_SET_DIALOG);
  EXPECT_EQ(current_zones(), nullptr);
}

}  // namespace
