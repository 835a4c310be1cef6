// Window records, ids, the shown list, the history, saving the screen under
// a window, flags and colour sets.
#include "tests/toolkit/windows_fixture.h"

namespace {

// A corner above or left of the screen is moved to 0, but a bottom or right edge past the last row
// or column is refused. The rectangle must still be at least one cell after the clipping.
TEST_F(WindowsTest, CreateChecksTheRectangleAgainstTheScreen) {
  struct Case {
    int16_t top, left, bottom, right;
    uint16_t error;
    uint8_t top_out, left_out;  // the stored corner when created
  } cases[] = {
      {0, 0, 24, 79, TK_ERR_NONE, 0, 0},
      {5, 0, 4, 79, TK_ERR_ROWS, 0, 0},
      {0, 0, 25, 79, TK_ERR_ROWS, 0, 0},
      {0, 5, 10, 4, TK_ERR_COLUMNS, 0, 0},
      {0, 0, 10, 80, TK_ERR_COLUMNS, 0, 0},
      {-3, -2, 4, 5, TK_ERR_NONE, 0, 0},  // clipped to the screen
      {-3, 0, -1, 5, TK_ERR_ROWS, 0, 0},  // wholly above the screen
      {0, -9, 4, -2, TK_ERR_COLUMNS, 0, 0},
      {7, 8, 7, 8, TK_ERR_NONE, 7, 8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << "," << c.left << "," << c.bottom << "," << c.right);
    int16_t id = create_window(c.top, c.left, c.bottom, c.right);
    // Good cases follow bad ones in the table, so this also checks that a successful call resets
    // the error.
    EXPECT_EQ(tk.error, c.error);
    if (c.error != TK_ERR_NONE) {
      EXPECT_EQ(id, 0);
      continue;
    }
    ASSERT_NE(id, 0);
    Window* w = find_window(id);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->top, c.top_out);
    EXPECT_EQ(w->left, c.left_out);
    // Only the top left corner is adjusted; bottom and right are stored as given.
    EXPECT_EQ(w->bottom, c.bottom);
    EXPECT_EQ(w->right, c.right);
    EXPECT_EQ(w->state, 0) << "a new window is not shown";
    delete_window(id);
  }
  // Windows that were created and deleted without being selected leave the screen window, id 0,
  // current.
  EXPECT_EQ(tk.current_window_id, 0);
}

TEST_F(WindowsTest, IdsAreTheLowestFreeOnesAndRunOutAt127) {
  // The machine is fresh and id 0 belongs to the screen window, so numbering starts at 1.
  for (int expected = 1; expected <= 127; ++expected) ASSERT_EQ(create_window(0, 0, 1, 1), expected);
  EXPECT_EQ(create_window(0, 0, 1, 1), 0);
  EXPECT_EQ(tk.error, TK_ERR_NO_ID);
  // 128 bits cover ids 0 to 127, and the screen window's bit is among them.
  for (uint8_t byte : tk.window_id_bitmap) EXPECT_EQ(byte, 0xFF);

  // Deleted with the higher id first, so getting 9 back before 50 shows that the lowest free id
  // wins, not the order of deletion.
  delete_window(50);
  delete_window(9);
  // Ids count from the top bit of each byte: 9 is byte 1, bit 80h >> 1 = 40h, and FFh without it
  // is BFh.
  EXPECT_EQ(tk.window_id_bitmap[1], 0xBF) << "id 9 is bit 40h of byte 1";
  EXPECT_EQ(create_window(0, 0, 1, 1), 9);
  EXPECT_EQ(create_window(0, 0, 1, 1), 50);
  EXPECT_EQ(tk.error, TK_ERR_NONE);
}

TEST_F(WindowsTest, FailedAllocationLeavesListAndIdsAlone) {
  // Makes the next allocation fail, once: the second create below succeeds without a reset.
  fail_allocation_after(1);
  EXPECT_EQ(create_window(2, 2, 5, 5), 0);
  EXPECT_EQ(tk.error, TK_ERR_NO_MEMORY);
  EXPECT_EQ(tk.screen_window.next, nullptr);
  // Only the screen window's bit is set, so the failed call did not use up id 1.
  EXPECT_EQ(tk.window_id_bitmap[0], 0x80);
  EXPECT_EQ(create_window(2, 2, 5, 5), 1);
}

TEST_F(WindowsTest, NewWindowTakesCurrentColoursAndDefaultFlags) {
  // The four values are the normal, reverse, bright and border attributes, in this order.
  set_colours(0, 0x1E, 0x71, 0x1F, 0x1B);  // the screen window, which is current
  EXPECT_EQ(tk.attr_normal, 0x1E);
  EXPECT_EQ(set_default_window_flags(WF_BOX_ON_SHOW | WF_SHADOW), 0);
  EXPECT_EQ(get_default_window_flags(), WF_BOX_ON_SHOW | WF_SHADOW);

  int16_t id = create_window(3, 3, 8, 20);
  // WF_FRAMED was not asked for. It is added because the window has a box flag.
  EXPECT_EQ(get_window_flags(id), WF_BOX_ON_SHOW | WF_SHADOW | WF_FRAMED);
  uint8_t n = 0, r = 0, b = 0, d = 0;
  get_colours(id, &n, &r, &b, &d);
  EXPECT_EQ(n, 0x1E);
  EXPECT_EQ(r, 0x71);
  EXPECT_EQ(b, 0x1F);
  EXPECT_EQ(d, 0x1B);

  EXPECT_EQ(set_window_flags(id, WF_BOX_ON_SELECT), 1);
  // Setting flags replaces the old ones, and WF_FRAMED is worked out anew: either box flag brings
  // it, and without one it goes away, as the next call shows.
  EXPECT_EQ(get_window_flags(id), WF_BOX_ON_SELECT | WF_FRAMED);
  EXPECT_EQ(set_window_flags(id, WF_CLEAR_ON_SHOW), 1);
  EXPECT_EQ(get_window_flags(id), WF_CLEAR_ON_SHOW);
  EXPECT_EQ(set_window_flags(99, WF_BOX_ON_SHOW), 0);
  EXPECT_EQ(get_window_flags(99), 0);
}

TEST_F(WindowsTest, SelectMakesTheWindowCurrent) {
  int16_t id = create_window(4, 10, 9, 39);
  set_colours(id, 0x1F, 0x70, 0x1E, 0x19);
  set_window_flags(id, WF_BOX_ON_SHOW);
  EXPECT_EQ(select_window(id), id);
  EXPECT_EQ(tk.error, TK_ERR_NONE);
  EXPECT_EQ(tk.current_window_id, id);
  EXPECT_EQ(tk.current_window, find_window(id));
  EXPECT_EQ(tk.win_top, 4);
  EXPECT_EQ(tk.win_bottom, 9);
  EXPECT_EQ(tk.win_left, 10);
  EXPECT_EQ(tk.win_right, 39);
  // Both edges count: rows 4 to 9 are 6 and columns 10 to 39 are 30.
  EXPECT_EQ(tk.win_height, 6);
  EXPECT_EQ(tk.win_width, 30);
  EXPECT_EQ(tk.win_flags, WF_BOX_ON_SHOW | WF_FRAMED);
  EXPECT_EQ(tk.attr_normal, 0x1F);
  EXPECT_EQ(tk.attr_reverse, 0x70);
  EXPECT_EQ(tk.attr_bright, 0x1E);
  EXPECT_EQ(tk.attr_border, 0x19);

  // A failed select returns the window that is still current, so the caller has to look at
  // tk.error to tell it from success.
  EXPECT_EQ(select_window(77), id);
  EXPECT_EQ(tk.error, TK_ERR_NO_WINDOW);
  EXPECT_EQ(tk.current_window_id, id);
}

TEST_F(WindowsTest, ShownListFollowsSelectsAndHides) {
  int16_t a = create_window(1, 1, 3, 3), b = create_window(4, 4, 6, 6), c = create_window(7, 7, 9, 9);
  select_window(a);
  select_window(b);
  select_window(c);
  // The screen window, id 0, is part of the list and starts at the bottom.
  EXPECT_EQ(shown_ids(), (std::vector<int>{0, a, b, c}));
  // Selecting a shown window moves it to the top; the others keep their order.
  select_window(a);
  EXPECT_EQ(shown_ids(), (std::vector<int>{0, b, c, a}));

  EXPECT_EQ(hide_window(a), c) << "the window under it becomes current";
  EXPECT_EQ(shown_ids(), (std::vector<int>{0, b, c}));
  EXPECT_EQ(find_window(a)->state & WS_SHOWN, 0);

  // Hiding a window that is not current: it comes to the top first, so the
  // one that was under it there is current afterwards.
  EXPECT_EQ(hide_window(b), c);
  EXPECT_EQ(shown_ids(), (std::vector<int>{0, c}));
  EXPECT_EQ(hide_window(b), c) << "not shown: nothing happens";

  // The screen window moves like any other when selected; it is never hidden.
  EXPECT_EQ(select_lower_window(), 0);
  // Only 0 was below c. Selecting it raises it, so the two change places.
  EXPECT_EQ(shown_ids(), (std::vector<int>{c, 0}));
  EXPECT_EQ(hide_window(0), 0);
  EXPECT_EQ(shown_ids(), (std::vector<int>{c, 0}));
  // c is under the screen window here. It is raised first and then taken out, which leaves the
  // screen window current.
  EXPECT_EQ(hide_window(c), 0);
  EXPECT_EQ(shown_ids(), (std::vector<int>{0}));
  EXPECT_EQ(select_lower_window(), 0) << "the bottom window has nothing below";
}

TEST_F(WindowsTest, ClearAndBorderOnShowOrOnEverySelect) {
  fill_pattern();
  int16_t on_show = create_window(2, 2, 6, 20);
  int16_t on_select = create_window(10, 2, 14, 20);
  int16_t other = create_window(18, 40, 20, 60);
  // The interior is cleared with the normal attribute and the box drawn with the border attribute,
  // so the two values tell them apart.
  set_colours(on_show, 0x1F, 0, 0, 0x1A);
  set_colours(on_select, 0x2F, 0, 0, 0x2A);
  // WF_SINGLE_LINE gives the corner 218; the other window goes without it and gets the double
  // corner 201.
  set_window_flags(on_show, WF_CLEAR_ON_SHOW | WF_BOX_ON_SHOW | WF_SINGLE_LINE);
  set_window_flags(on_select, WF_CLEAR_ON_SELECT | WF_BOX_ON_SELECT);

  select_window(on_show);
  EXPECT_EQ(headless::screen_char(2, 2), 218);
  EXPECT_EQ(headless::screen_attr(2, 2), 0x1A);
  EXPECT_EQ(headless::screen_char(4, 10), ' ');
  EXPECT_EQ(headless::screen_attr(4, 10), 0x1F);
  select_window(on_select);
  EXPECT_EQ(headless::screen_char(10, 2), 201);
  EXPECT_EQ(headless::screen_attr(10, 2), 0x2A);

  // Scribble over both, then select them again.
  fill_rect(0, 0, tk.last_row, 30, 0x07, 'x');
  select_window(other);
  select_window(on_show);
  // The on-show flags act when the window enters the shown list. Being raised again does not
  // count, so the scribble stays.
  EXPECT_EQ(headless::screen_char(2, 2), 'x') << "shown already: no new border";
  EXPECT_EQ(headless::screen_char(4, 10), 'x');
  select_window(on_select);
  EXPECT_EQ(headless::screen_char(10, 2), 201);
  EXPECT_EQ(headless::screen_char(12, 10), ' ');
  EXPECT_EQ(headless::screen_char(9, 10), 'x') << "only the rectangle is cleared";

  // Selecting the current window again does it all again.
  fill_rect(10, 2, 14, 20, 0x07, 'y');
  select_window(on_select);
  EXPECT_EQ(headless::screen_char(10, 2), 201);
  EXPECT_EQ(headless::screen_char(12, 10), ' ');
}

TEST_F(WindowsTest, HistoryPopsInReverseOrderAndKeeps64Levels) {
  std::vector<int16_t> ids;
  // On a fresh machine the ids come out as 1 to 5, so ids[i] is i + 1; the numbers expected below
  // rely on that.
  for (int i = 0; i < 5; ++i) ids.push_back(create_window(static_cast<int16_t>(i), 0, static_cast<int16_t>(i), 5));
  for (int16_t id : {ids[2], ids[3], ids[4]}) EXPECT_EQ(push_window(id), 1);
  EXPECT_EQ(pop_window(), 5);
  EXPECT_EQ(pop_window(), 4);
  EXPECT_EQ(pop_window(), 3);
  EXPECT_EQ(tk.current_window_id, 3);
  EXPECT_EQ(pop_window(), 3) << "an empty history re-selects the current window";
  // An unknown window is not pushed, and the call returns 0.
  EXPECT_EQ(push_window(99), 0);

  // 65 levels: the oldest (window 1) falls out.
  push_window(ids[0]);
  // Window 1's level is moved on by each later push. After 64 of them it has left the 64 bits held
  // in history_low and history_high.
  for (int i = 0; i < 64; ++i) push_window(ids[1]);
  EXPECT_EQ(find_window(ids[0])->history_low | find_window(ids[0])->history_high, 0u);
  for (int i = 0; i < 64; ++i) ASSERT_EQ(pop_window(), 2) << "level " << i;
  // Makes window 4 current, so that a pop which finds nothing can be told from one more pop of
  // window 2.
  select_window(ids[3]);
  EXPECT_EQ(pop_window(), 4) << "the 65th pop finds nothing and keeps the current window";

  // Bit 31 carries into the high half: a level pushed 40 pushes ago.
  push_window(ids[0]);
  for (int i = 0; i < 39; ++i) push_window(ids[1]);
  // The push sets bit 0 and 39 more pushes move it to bit 39, which is bit 39 - 32 = 7 of the high
  // half.
  EXPECT_EQ(find_window(ids[0])->history_high, 1u << 7);
  // Each pop moves the levels back by one, so the next one must find window 1 again, carried back
  // from the high half.
  for (int i = 0; i < 39; ++i) pop_window();
  EXPECT_EQ(pop_window(), 1);

  // A level whose window was deleted pops as a re-selection of the current one.
  push_window(ids[4]);
  // The history is kept in the window records, so the level pushed above goes with the record.
  delete_window(ids[4]);
  select_window(ids[2]);
  EXPECT_EQ(pop_window(), 3);
}

TEST_F(WindowsTest, SaveAndRestoreUnderAreByteForByte) {
  fill_pattern();
  // The cursor's place and visibility are saved with the cells, so they get values that are easy
  // to recognise and are changed below.
  set_cursor(3, 4);
  show_cursor();
  const std::vector<uint8_t> before = video_snapshot();

  int16_t id = create_window(5, 10, 12, 40);
  set_colours(id, 0x4E, 0, 0, 0x4F);
  set_window_flags(id, WF_CLEAR_ON_SHOW | WF_BOX_ON_SHOW);
  // The save has to come before the select: with these flags, showing the window overwrites the
  // rectangle.
  ScreenSave* save = save_under(id);
  ASSERT_NE(save, nullptr);
  EXPECT_EQ(find_window(id)->under, save);
  EXPECT_EQ(save->cursor_row, 3);
  EXPECT_EQ(save->cursor_col, 4);
  EXPECT_EQ(save->cursor_visible, 1);
  // A saved cell is a word with the attribute in the high byte and the character in the low one;
  // the first is the rectangle's top left corner.
  EXPECT_EQ(save->cells[0], static_cast<uint16_t>(headless::screen_attr(5, 10) << 8 | headless::screen_char(5, 10)));

  select_window(id);
  print_at(2, 2, 0x4E, "%s", "over the pattern");
  set_cursor(20, 70);
  hide_cursor();
  // Makes sure the screen really changed, as the comparison after the restore would otherwise
  // prove nothing.
  EXPECT_NE(video_snapshot(), before);

  EXPECT_EQ(restore_under(id), 1);
  EXPECT_EQ(find_window(id)->under, nullptr);
  EXPECT_EQ(video_snapshot(), before);
  EXPECT_EQ(tk.cursor_row, 3);
  EXPECT_EQ(tk.cursor_col, 4);
  EXPECT_EQ(tk.cursor_visible, 1);
  // The hardware cursor must have moved back as well, not just the toolkit's copy of its position.
  BiosCursor hw = bios_read_cursor();
  EXPECT_EQ(hw.row, 3);
  EXPECT_EQ(hw.column, 4);

  EXPECT_EQ(restore_under(id), 0) << "the save is gone";
  EXPECT_EQ(restore_under(99), 0);
  EXPECT_EQ(save_under(99), nullptr);
  EXPECT_EQ(tk.error, TK_ERR_NO_WINDOW);
  fail_allocation_after(1);
  EXPECT_EQ(save_under(id), nullptr);
  EXPECT_EQ(tk.error, TK_ERR_NO_MEMORY);
  // A failed save leaves no save attached, so a later restore would do nothing.
  EXPECT_EQ(find_window(id)->under, nullptr);
}

// Written by the hook in the test below. That lambda has no captures, so it needs a variable
// outside the test; -1 means it was not called.
int removed_zones_of = -1;

TEST_F(WindowsTest, DeleteRemovesZonesHidesAndFreesTheId) {
  removed_zones_of = -1;
  tk.hooks.remove_window_zones = [](int16_t id) -> int16_t {
    removed_zones_of = id;
    return 0;
  };
  int16_t a = create_window(1, 1, 5, 20), b = create_window(6, 1, 9, 20);
  select_window(a);
  select_window(b);
  // b is deleted with its save still attached.
  save_under(b);
  EXPECT_EQ(delete_window(b), a);
  EXPECT_EQ(removed_zones_of, b);
  EXPECT_EQ(find_window(b), nullptr);
  EXPECT_EQ(shown_ids(), (std::vector<int>{0, a}));
  // 80h is the screen window and 40h is window a, id 1. The bit of id 2, 20h, is free again.
  EXPECT_EQ(tk.window_id_bitmap[0], 0x80 | 0x40);
  EXPECT_EQ(select_window(b), a);
  EXPECT_EQ(tk.error, TK_ERR_NO_WINDOW);

  removed_zones_of = -1;
  EXPECT_EQ(delete_window(0), a);
  EXPECT_EQ(removed_zones_of, -1) << "the screen window is never deleted";
  // An unknown id deletes nothing and still returns the current window.
  EXPECT_EQ(delete_window(42), a);
}

TEST_F(WindowsTest, ColourSetsFollowSelectionsUntilLocked) {
  int16_t first = create_window(1, 1, 3, 10), second = create_window(5, 1, 7, 10);
  set_colours(first, 0x1F, 0x71, 0x1E, 0x1B);
  set_colours(second, 0x2F, 0x72, 0x2E, 0x2B);
  select_window(first);
  uint8_t n = 0, r = 0, b = 0, d = 0;
  // Nobody has set the menu colours yet, so they are those of the window just selected.
  get_colours(COLOUR_SET_MENU, &n, &r, &b, &d);
  EXPECT_EQ((std::vector<int>{n, r, b, d}), (std::vector<int>{0x1F, 0x71, 0x1E, 0x1B}));
  // Null pointers are allowed for the attributes the caller does not want.
  get_colours(COLOUR_SET_FIELD, &n, nullptr, nullptr, nullptr);
  EXPECT_EQ(n, 0x1F);

  // Locking B: only its non-zero attributes change, and it stops following.
  set_colours(COLOUR_SET_MENU, 0x4E, 0, 0x4F, 0);
  // Each set has one lock bit: A is 1, B is 2, C is 4 and D is 8. The menu selector stands for B.
  EXPECT_EQ(tk.colour_set_locks, 2);
  const ColourSet& set_b = tk.colour_sets[COLOUR_SET_B];
  // The zeros in the call keep 0x71 and 0x1B, which came from the first window.
  EXPECT_EQ((std::vector<int>{set_b.normal, set_b.reverse, set_b.bright, set_b.border}),
            (std::vector<int>{0x4E, 0x71, 0x4F, 0x1B}));
  select_window(second);
  EXPECT_EQ(tk.colour_sets[COLOUR_SET_B].normal, 0x4E);
  EXPECT_EQ(tk.colour_sets[COLOUR_SET_C].normal, 0x2F) << "set C still follows";

  // A and D change only through set_colours; other selectors do nothing.
  set_colours(COLOUR_SET_DIALOG, 0x30, 0x31, 0x32, 0x33);
  set_colours(COLOUR_SET_EDIT, 0x50, 0, 0, 0);
  EXPECT_EQ(tk.colour_sets[COLOUR_SET_A].border, 0x33);
  EXPECT_EQ(tk.colour_sets[COLOUR_SET_D].normal, 0x50);
  EXPECT_EQ(tk.colour_set_locks, 1 | 2 | 8);
  select_window(first);
  // Set A is locked, so selecting the first window does not bring its 0x1F here.
  EXPECT_EQ(tk.colour_sets[COLOUR_SET_A].normal, 0x30);
  set_colours(-4, 0x66, 0x66, 0x66, 0x66);
  set_colours(-1, 0x66, 0x66, 0x66, 0x66);
  EXPECT_EQ(tk.colour_set_locks, 1 | 2 | 8);
  // A marker value: unknown selectors and unknown windows must leave the caller's variable
  // untouched.
  n = 0x99;
  get_colours(-4, &n, nullptr, nullptr, nullptr);
  get_colours(42, &n, nullptr, nullptr, nullptr);
  EXPECT_EQ(n, 0x99);

  // The current window's new colours become the screen colours at once.
  set_colours(first, 0x5A, 0, 0, 0);
  EXPECT_EQ(tk.attr_normal, 0x5A);
  EXPECT_EQ(tk.attr_border, 0x1B);
  // This window is not current, so its new colours stay in its record and the screen colours do
  // not move.
  set_colours(second, 0x6A, 0, 0, 0);
  EXPECT_EQ(tk.attr_normal, 0x5A);
}

TEST_F(WindowsTest, SettingUpTheScreenAgainKeepsTheWindows) {
  int16_t a = create_window(1, 1, 5, 20), b = create_window(6, 1, 9, 20);
  select_window(a);
  select_window(b);
  // Pushing only records a level: a does not rise in the shown list, as the order checked below
  // confirms.
  push_window(a);
  init_screen();
  EXPECT_EQ(find_window(a)->id, a);
  EXPECT_EQ(find_window(b)->id, b);
  EXPECT_EQ(shown_ids(), (std::vector<int>{0, a, b}));
  // Ids 1 and 2 are still marked as used after the second set-up, so the next window gets 3.
  EXPECT_EQ(create_window(0, 0, 1, 1), 3);
  EXPECT_EQ(pop_window(), a);
}

TEST_F(WindowsTest, SettingUpTheScreenAgainKeepsTheScreenWindowsHistoryAndFlags) {
  int16_t a = create_window(1, 1, 5, 20);
  set_window_flags(0, WF_CLEAR_ON_SELECT);
  // The screen window has a history and flags like the others. Setting up its record again must
  // not wipe them.
  push_window(0);
  select_window(a);
  init_screen();
  EXPECT_EQ(get_window_flags(0), WF_CLEAR_ON_SELECT);
  EXPECT_EQ(pop_window(), 0);
}

}  // namespace
