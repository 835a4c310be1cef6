// Screen mode, line windows, colour classes and the window helpers.
#include <array>

#include "runtime/kernel_block.h"
#include "screen_setup_fixture.h"

namespace {

using ScreenSetupTest = RuntimeScreenTest;

// Each case restarts the whole machine, because begin() sets the adapter before the screen is
// initialised. The tall flag gives 43 lines on EGA and 50 on VGA, while CGA and MONO stay at 25
// even when it is set.
TEST_F(ScreenSetupTest, TextModeLinesFollowTheAdapter) {
  struct Case {
    MachineAdapter adapter;
    int16_t tall;
    int lines;
    uint8_t mode;
  };
  const Case cases[] = {
      {MachineAdapter::CGA, 1, 25, 3}, {MachineAdapter::MONO, 1, 25, 7}, {MachineAdapter::EGA, 1, 43, 3},
      {MachineAdapter::VGA, 1, 50, 3}, {MachineAdapter::VGA, 0, 25, 3},  {MachineAdapter::EGA, 0, 25, 3},
  };
  for (const Case& c : cases) {
    begin(headless::Script{}, c.adapter);
    set_text_mode(c.tall);
    // The trace number packs both inputs, ten times the adapter plus the tall flag, so a last
    // digit of 1 means tall lines were asked for.
    SCOPED_TRACE(static_cast<int>(c.adapter) * 10 + c.tall);
    EXPECT_EQ(tk.last_row + 1, c.lines);
    EXPECT_EQ(get_video_mode(), c.mode);
    // begin() started the mouse, and the mode change must leave it in use.
    EXPECT_EQ(tk.using_mouse, 1);
    // The line windows follow the new size.
    Window* bottom = find_window(line_windows.bottom_line);
    ASSERT_NE(bottom, nullptr);
    // Rows count from 0, so on a 50-line screen the bottom line window sits on row 49.
    EXPECT_EQ(bottom->top, c.lines - 1);
  }
}

TEST_F(ScreenSetupTest, SpecialVideoFlagUsesTheExtensionInsteadOfTheLineCount) {
  std::array<uint8_t, 0x1500> block{};
  block[KB_SPECIAL_VIDEO] = 1;
  kernel_link.block = block.data();
  set_text_mode(1);
  EXPECT_EQ(tk.last_row, 24);  // the extension is absent: no 50-line font either
  // Taking the block away restores the ordinary path, and it also keeps the link from pointing at
  // a local array after the test returns. The same call now gives 50 lines.
  kernel_link.block = nullptr;
  set_text_mode(1);
  EXPECT_EQ(tk.last_row, 49);
  EXPECT_EQ(has_special_video_mode(0x11), 0);
}

TEST_F(ScreenSetupTest, LineWindowsTwiceLeaveOneOfEach) {
  open_line_windows();
  open_line_windows();
  // The second call must replace the first pair, not add to it. window_count() starts behind the
  // screen window, so 2 means just the two line windows.
  EXPECT_EQ(window_count(), 2);
  Window* top = find_window(line_windows.top_line);
  Window* bottom = find_window(line_windows.bottom_line);
  ASSERT_NE(top, nullptr);
  ASSERT_NE(bottom, nullptr);
  EXPECT_EQ(top->top, 0);
  EXPECT_EQ(top->bottom, 0);
  EXPECT_EQ(top->right, 79);
  EXPECT_EQ(bottom->top, 24);
  EXPECT_EQ(bottom->left, 0);
  EXPECT_EQ(bottom->right, 79);
  EXPECT_EQ(top->flags, WF_CLEAR_ON_SHOW);
  EXPECT_EQ(top->state & WS_SHOWN, 0);  // created, not shown
  // The low digit of a test colour is its class: 0x25 is normal of class 5 for the top line, and
  // 0x22 below is normal of class 2 for the bottom line.
  EXPECT_EQ(top->normal, 0x25);
  EXPECT_EQ(top->reverse, 0x35);
  EXPECT_EQ(top->bright, 0x45);
  EXPECT_EQ(top->border, 0x15);
  EXPECT_EQ(bottom->normal, 0x22);
}

TEST_F(ScreenSetupTest, ColourSchemeGoesToScreenAndColourSets) {
  apply_colour_scheme();
  struct Case {
    int16_t selector;
    int colour_class;
  };
  // Each selector is paired with the scheme class it must receive. For the menu set that is class
  // 5: normal 0x25, reverse from highlight 0x35, bright from hot 0x45 and border 0x15.
  for (Case c : {Case{0, 0}, Case{COLOUR_SET_MENU, 5}, Case{COLOUR_SET_DIALOG, 6}, Case{COLOUR_SET_FIELD, 4}}) {
    uint8_t normal = 0, reverse = 0, bright = 0, border = 0;
    get_colours(c.selector, &normal, &reverse, &bright, &border);
    ColourClass expected = scheme_class(c.colour_class);
    EXPECT_EQ(normal, expected.normal) << c.selector;
    EXPECT_EQ(reverse, expected.highlight) << c.selector;
    EXPECT_EQ(bright, expected.hot) << c.selector;
    EXPECT_EQ(border, expected.border) << c.selector;
  }
  EXPECT_EQ(tk.attr_normal, 0x20);  // the screen is current
  // Locked: selecting a window no longer hands its colours to the menu set.
  int16_t id = create_coloured_window(3, 3, 6, 30, -1, 1);
  select_window(id);
  uint8_t menu_normal = 0;
  get_colours(COLOUR_SET_MENU, &menu_normal, nullptr, nullptr, nullptr);
  // The selected window has class 1, so a menu set that had followed it would read 0x21 here.
  EXPECT_EQ(menu_normal, 0x25);
}

TEST_F(ScreenSetupTest, OpenWindowByClassSavesTitlesAndCloses) {
  std::vector<uint8_t> before = video();
  int16_t id = open_window(4, 10, 9, 40, " Abc ", -1, 6);
  ASSERT_GT(id, 0);
  EXPECT_EQ(tk.current_window_id, id);
  EXPECT_EQ(char_at(4, 10), 218);  // single frame on first show
  EXPECT_EQ(attr_at(4, 10), 0x16);
  // The title is centred in the top border: the window is 40 - 10 + 1 = 31 columns wide, (31 - 5)
  // / 2 = 13, so the text starts at column 23.
  EXPECT_EQ(row_text(4, 10 + (31 - 5) / 2, 5), " Abc ");
  EXPECT_EQ(attr_at(4, 10 + 13), 0x46);
  close_window(id);
  // Comparing the whole video memory shows that closing puts back every covered cell, frame
  // included.
  EXPECT_EQ(video(), before);
  EXPECT_EQ(find_window(id), nullptr);

  EXPECT_EQ(open_window(20, 0, 30, 10, nullptr, -1, 6), -1);  // below the screen
  EXPECT_EQ(tk.error, TK_ERR_ROWS);
  // Column 90 is past the last column, 79, so creation is refused here too.
  EXPECT_EQ(create_coloured_window(0, 50, 3, 90, -1, 6), -1);
}

TEST_F(ScreenSetupTest, StatusWindowGeometry) {
  std::string message(60, 'm');
  const char* title = " Printing ";  // with the blanks
  std::string title11 = std::string(title) + "!";
  // A row and column of -1 ask for a centred window. Its size is the message plus 4 columns, 64,
  // by 5 rows; half of each is taken from the middle cell, 12 - 2 = 10 and 39 - 32 = 7.
  int16_t id = open_status_window(-1, -1, 6, message.c_str(), title11.c_str());
  ASSERT_GT(id, 0);
  Window* w = find_window(id);
  EXPECT_EQ(w->right - w->left + 1, 64);
  EXPECT_EQ(w->bottom - w->top + 1, 5);
  EXPECT_EQ(w->top, 12 - 2);
  EXPECT_EQ(w->left, 39 - 32);
  EXPECT_EQ(row_text(w->top, w->left + (64 - 11) / 2, 11), title11);
  EXPECT_EQ(attr_at(w->top, w->left + (64 - 11) / 2), 0x46);
  EXPECT_EQ(row_text(w->top + 2, w->left + 2, 60), message);
  EXPECT_EQ(attr_at(w->top + 2, w->left + 2), 0x26);
  EXPECT_EQ(tk.current_window_id, id);  // left on screen
  close_window(id);

  id = open_status_window(3, 5, 6, nullptr, nullptr);  // null texts count as empty
  w = find_window(id);
  // With empty texts only the 4 extra columns are left, and the given row and column are used as
  // they stand.
  EXPECT_EQ(w->right - w->left + 1, 4);
  EXPECT_EQ(w->top, 3);
}

TEST_F(ScreenSetupTest, ButtonsWithAndWithoutShadow) {
  int16_t caller = create_window(0, 0, 5, 5);
  select_window(caller);
  int16_t plain = open_button(10, 20, 6, -1, "Accept", KEY_F9);
  Window* w = find_window(plain);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->bottom - w->top + 1, 1);
  // The face is the text plus one blank, 6 + 1 = 7 columns. A shadow colour of -1 means no shadow,
  // hence one row.
  EXPECT_EQ(w->right - w->left + 1, 7);
  EXPECT_EQ(row_text(10, 20, 7), "Accept ");
  EXPECT_EQ(attr_at(10, 20), 0x26);
  EXPECT_EQ(tk.current_window_id, caller);

  int16_t raised = open_button(14, 20, 6, 0x70, "OK", KEY_F10);
  w = find_window(raised);
  // A shadow adds one row and one column: 2 + 1 + 1 = 4 columns. It is drawn in half blocks
  // shifted one column to the right, so the cell under the button's left end stays blank.
  EXPECT_EQ(w->bottom - w->top + 1, 2);
  EXPECT_EQ(w->right - w->left + 1, 4);
  EXPECT_EQ(char_at(14, 23), 220);
  EXPECT_EQ(attr_at(14, 23), 0x70);
  EXPECT_EQ(char_at(15, 20), ' ');
  EXPECT_EQ(row_text(15, 21, 3), "\xdf\xdf\xdf");
  EXPECT_EQ(attr_at(15, 21), 0x70);

  // A click on a button gives its key.
  begin(headless::Script{}.click(10, 22).click(15, 22));
  // begin() removed the earlier buttons, so they are opened again. The second click is on row 15,
  // the shadow row of "OK", which must count as part of the button.
  open_button(10, 20, 6, -1, "Accept", KEY_F9);
  open_button(14, 20, 6, 0x70, "OK", KEY_F10);
  EXPECT_EQ(get_key(), KEY_F9);
  EXPECT_EQ(get_key(), KEY_F10);
}

TEST_F(ScreenSetupTest, PaneBorderStylesKeepTheCurrentWindow) {
  int16_t pane = open_window(2, 2, 8, 30, nullptr, -1, 0);
  int16_t other = create_window(10, 10, 12, 20);
  select_window(other);
  set_pane_border(pane, 2, " Pane ");
  // The pane's border changes while another window is current, and that window must still be
  // current afterwards.
  EXPECT_EQ(tk.current_window_id, other);
  EXPECT_EQ(char_at(2, 2), 201);
  EXPECT_EQ(char_at(8, 30), 188);
  // The pane is 29 columns wide, so a 6-character title starts (29 - 6) / 2 = 11 columns in, at
  // column 13.
  EXPECT_EQ(row_text(2, 2 + (29 - 6) / 2, 6), " Pane ");
  set_pane_border(pane, 1, nullptr);
  EXPECT_EQ(char_at(2, 2), 218);
  set_pane_border(pane, 7, nullptr);  // other styles leave the border
  EXPECT_EQ(char_at(2, 2), 218);
}

}  // namespace
