// Mouse support: clicks into keys, zones and zone sets, the key queue, the
// pointer visibility stack and the hooks.
#include "platform/mouse_driver.h"
#include "screen_test_fixture.h"
#include "toolkit/keyboard.h"

namespace {

class MouseTest : public ToolkitMachineTest {
 protected:
  // Most tests enter through here; the ones that make start_mouse fail run the same three steps by
  // hand, because they must change the machine between them.
  void begin(const headless::Script& script) {
    start(script);
    init_screen();
    ASSERT_EQ(start_mouse(), 1);
  }
  // Adding queue_size before the modulo keeps the count right after the write index has wrapped:
  // write 2, read 28, size 30 gives 4. Equal indexes mean empty, so a full ring holds one key
  // fewer than its slots.
  static int queued() {
    return (tk.queue_write - tk.queue_read + tk.queue_size) % tk.queue_size;
  }
};

// A zone's callback receives the zone's key and its return value is what gets queued. It answers
// only KEY_F3, so reading 'z' shows that the zone passed its own key.
uint16_t callback_gives_z(KeyCode key) { return key == KEY_F3 ? encode_bios_key('z') : 0; }

TEST_F(MouseTest, LeftClickOnAZoneQueuesItsKey) {
  begin(headless::Script{}.click(3, 12).click(3, 40).click(7, 7).text("e"));
  ASSERT_EQ(add_screen_zone(2, 10, 4, 20, KEY_F5, nullptr), 1);
  ASSERT_EQ(add_screen_zone(7, 5, 7, 9, KEY_F3, callback_gives_z), 1);
  EXPECT_EQ(get_key(), KEY_F5);
  // Tells a key that came from a click apart from one typed on the keyboard.
  EXPECT_EQ(tk.last_key_from_queue, 1);
  // The click at (3, 40) is outside every zone: nothing; then the callback's key.
  EXPECT_EQ(get_key(), 'z');
  EXPECT_EQ(get_key(), 'e');
}

TEST_F(MouseTest, RightClickIsEscAndLeftClickWithoutZonesIsEnter) {
  begin(headless::Script{}.click(10, 10, 1).click(10, 10));
  EXPECT_EQ(get_key(), KEY_ESC);
  EXPECT_EQ(get_key(), KEY_ENTER);

  begin(headless::Script{}.click(0, 0, 1));
  // The zone covers exactly the clicked cell, so a right click that looked at zones would give
  // KEY_F5 here.
  ASSERT_EQ(add_screen_zone(0, 0, 0, 0, KEY_F5, nullptr), 1);
  EXPECT_EQ(get_key(), KEY_ESC);  // right clicks ignore zones
}

// The small zone lies inside the large one and is added later. Cell (5, 5) is in both and gives
// 'n', (1, 1) is only in the large one, and row 11 is just past its inclusive bottom row 10.
TEST_F(MouseTest, NewestOverlappingZoneWins) {
  begin(headless::Script{}.click(5, 5).click(1, 1));
  ASSERT_EQ(add_screen_zone(0, 0, 10, 10, 'o', nullptr), 1);
  ASSERT_EQ(add_screen_zone(4, 4, 6, 6, 'n', nullptr), 1);
  EXPECT_EQ(find_zone(5, 5)->key, 'n');
  EXPECT_EQ(find_zone(1, 1)->key, 'o');
  EXPECT_EQ(find_zone(11, 1), nullptr);
  EXPECT_EQ(get_key(), 'n');
  EXPECT_EQ(get_key(), 'o');
}

TEST_F(MouseTest, TheKeyQueueKeeps29OfThirtyClicks) {
  begin(headless::Script{});
  // The handler is called directly, so no key is read between clicks and the queue has to fill up.
  for (int i = 0; i < 30; ++i) handle_mouse_event(0x04, 0, 8, 8);  // no zones: Enter
  EXPECT_EQ(queued(), 29);
  for (int i = 0; i < 29; ++i) EXPECT_EQ(poll_key(), tk.left_click_key) << i;
  EXPECT_EQ(queued(), 0);
  // The ring goes on around its end.
  for (int i = 0; i < 40; ++i) put_mouse_key(static_cast<uint16_t>(0x1E61 + i));
  EXPECT_EQ(queued(), 29);
  // A full queue refuses new keys and does not overwrite old ones: 0x1E61 to 0x1E7D are kept and
  // the last 11 are lost.
  EXPECT_EQ(poll_key(), 0x1E61);
}

TEST_F(MouseTest, PushZonesHidesTheOlderSetUntilPopZones) {
  // Each typed letter closes one phase. If a click on a hidden zone had queued a key, it would be
  // read in place of the letter.
  begin(headless::Script{}.click(1, 1).click(8, 8).text("x").click(1, 1).click(8, 8).text("y"));
  ASSERT_EQ(add_screen_zone(0, 0, 2, 2, 'a', nullptr), 1);
  ASSERT_EQ(push_zones(), 1);
  EXPECT_EQ(current_zones(), nullptr);
  ASSERT_EQ(add_screen_zone(7, 7, 9, 9, 'b', nullptr), 1);
  EXPECT_EQ(get_key(), 'b');  // the click on 'a' did nothing
  EXPECT_EQ(get_key(), 'x');
  pop_zones();
  EXPECT_EQ(get_key(), 'a');  // and the click on 'b' now does nothing
  EXPECT_EQ(get_key(), 'y');
  pop_zones();  // no saved set: the current one is emptied
  EXPECT_EQ(current_zones(), nullptr);
}

TEST_F(MouseTest, ZoneSetsNestAndDrop) {
  begin(headless::Script{});
  // The keys 1, 2 and 3 label the sets, so the key at the head of the current list shows which set
  // a pop has brought back.
  add_screen_zone(0, 0, 0, 0, 1, nullptr);
  push_zones();
  add_screen_zone(1, 1, 1, 1, 2, nullptr);
  push_zones();
  add_screen_zone(2, 2, 2, 2, 3, nullptr);
  pop_zones();
  ASSERT_NE(current_zones(), nullptr);
  EXPECT_EQ(current_zones()->key, 2);
  pop_zones();
  EXPECT_EQ(current_zones()->key, 1);

  push_zones();
  push_zones();
  drop_zone_sets();  // frees both saved sets; the current (empty) one stays
  pop_zones();
  EXPECT_EQ(current_zones(), nullptr);

  // Makes the next allocation fail, and just that one: the same call works when repeated below.
  fail_allocation_after(1);
  add_screen_zone(3, 3, 3, 3, 4, nullptr);  // refused
  EXPECT_EQ(tk.error, TK_ERR_NO_MEMORY);
  ASSERT_EQ(add_screen_zone(3, 3, 3, 3, 4, nullptr), 1);
  fail_allocation_after(1);
  // A failed push must leave the current zones in use, or the screen would lose its clickable
  // areas without any saved copy to return to.
  EXPECT_EQ(push_zones(), 0);
  EXPECT_EQ(tk.error, TK_ERR_NO_MEMORY);
  EXPECT_EQ(current_zones()->key, 4);  // the set is kept
}

// A rectangle relative to the window and the error it should set; the return value and the
// presence of a zone follow from the error.
struct AddZoneCase {
  int16_t top, left, bottom, right;
  uint16_t error;
};

TEST_F(MouseTest, AddZoneChecksTheRectangleAgainstTheWindow) {
  begin(headless::Script{});
  // Current window rows 5..10, columns 10..30.
  tk.win_top = 5;
  tk.win_bottom = 10;
  tk.win_left = 10;
  tk.win_right = 30;
  tk.current_window_id = 3;
  const AddZoneCase cases[] = {
      {0, 0, 5, 20, TK_ERR_NONE},     {1, 1, 6, 1, TK_ERR_ROWS},      // reaches below the window
      {-1, 0, 2, 2, TK_ERR_ROWS},     {3, 0, 2, 2, TK_ERR_ROWS},      // bottom above top
      {0, 0, -1, 2, TK_ERR_ROWS},     {0, 0, 1, 21, TK_ERR_COLUMNS},  // beyond the right column
      {0, -1, 1, 2, TK_ERR_COLUMNS},  {0, 5, 1, 4, TK_ERR_COLUMNS},
      {6, 0, 6, 0, TK_ERR_ROWS},
  };
  for (const AddZoneCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.top << "," << c.left << "," << c.bottom << "," << c.right);
    // Clears the zone of the case before, so that the check for an empty list after a refusal
    // means something.
    remove_window_zones(0);
    int16_t result = add_zone(c.top, c.left, c.bottom, c.right, KEY_F4, nullptr);
    EXPECT_EQ(tk.error, c.error);
    EXPECT_EQ(result, c.error == TK_ERR_NONE ? 1 : 0);
    EXPECT_EQ(current_zones() != nullptr, c.error == TK_ERR_NONE);
  }
  const MouseZone* zone = current_zones();
  remove_window_zones(0);
  // The window's origin is added to each side: rows 5 + 1 and 5 + 3, columns 10 + 2 and 10 + 4.
  // The zone is stored in screen cells, with the current window as owner.
  ASSERT_EQ(add_zone(1, 2, 3, 4, KEY_F4, nullptr), 1);
  zone = current_zones();
  EXPECT_EQ(zone->top, 6);
  EXPECT_EQ(zone->left, 12);
  EXPECT_EQ(zone->bottom, 8);
  EXPECT_EQ(zone->right, 14);
  EXPECT_EQ(zone->owner, 3);

  fail_allocation_after(1);
  EXPECT_EQ(add_zone(1, 2, 3, 4, KEY_F4, nullptr), 0);
  EXPECT_EQ(tk.error, TK_ERR_NO_MEMORY);
}

TEST_F(MouseTest, RemovingZonesByRectangleAndOwner) {
  begin(headless::Script{});
  tk.win_top = 5;
  tk.win_left = 10;
  tk.win_bottom = 20;
  tk.win_right = 60;
  tk.current_window_id = 1;
  add_screen_zone(6, 11, 6, 15, 'a', nullptr);
  add_screen_zone(7, 11, 7, 15, 'b', nullptr);
  tk.current_window_id = 2;
  add_screen_zone(6, 11, 6, 15, 'c', nullptr);
  add_screen_zone(9, 11, 9, 40, 'd', nullptr);

  // Relative (1, 1, 1, 5) is screen row 6, columns 11..15, the rectangle shared by 'a' and 'c'.
  // One call takes away one zone, so 'a' shows again underneath.
  EXPECT_EQ(remove_zone(1, 1, 1, 5), 1);  // the newest with that rectangle: 'c'
  EXPECT_EQ(find_zone(6, 12)->key, 'a');
  EXPECT_EQ(remove_screen_zone(1, 1, 1, 1), 0);

  // Window 2's zones wholly inside rows 0..5: 'd' reaches too far right.
  EXPECT_EQ(remove_zones_in_rect(0, 0, 5, 20), 0);
  // Right column 30 is screen column 40, which just takes in 'd'. Zones 'a' and 'b' also lie
  // inside but belong to window 1, so the count is 1.
  EXPECT_EQ(remove_zones_in_rect(0, 0, 5, 30), 1);
  EXPECT_EQ(find_zone(9, 12), nullptr);
  // Window 2 is still current; the last argument is what lets the call reach the two zones of
  // window 1.
  EXPECT_EQ(remove_screen_zones_in_rect(0, 0, 24, 79, 1), 2);
  EXPECT_EQ(current_zones(), nullptr);

  add_screen_zone(0, 0, 0, 0, 'e', nullptr);
  tk.current_window_id = 4;
  add_screen_zone(0, 1, 0, 1, 'f', nullptr);
  // 'e' was added while window 2 was current, so it goes by its owner although window 4 is current
  // now.
  EXPECT_EQ(remove_window_zones(2), 1);
  EXPECT_EQ(current_zones()->key, 'f');
  EXPECT_EQ(remove_window_zones(0), 1);
}

TEST_F(MouseTest, WindowZoneCoversTheWholeWindow) {
  begin(headless::Script{});
  Window other{};
  other.id = 7;
  other.top = 3;
  other.bottom = 6;
  other.left = 20;
  other.right = 35;
  tk.screen_window.next = &other;
  EXPECT_EQ(add_window_zone(7, KEY_F6, nullptr), 1);
  EXPECT_EQ(add_window_zone(9, KEY_F6, nullptr), 0);
  // The window is a local variable, so it must be unlinked before the test ends, or the list would
  // point at a dead object.
  tk.screen_window.next = nullptr;
  const MouseZone* zone = current_zones();
  ASSERT_NE(zone, nullptr);
  EXPECT_EQ(zone->top, 3);
  EXPECT_EQ(zone->bottom, 6);
  EXPECT_EQ(zone->left, 20);
  EXPECT_EQ(zone->right, 35);
  // The refused call for id 9, which is not in the window list, added no second zone.
  EXPECT_EQ(zone->next, nullptr);
}

TEST_F(MouseTest, StartAndStopFillAndEmptyTheHooks) {
  begin(headless::Script{});
  EXPECT_EQ(tk.using_mouse, 1);
  EXPECT_EQ(tk.queue_size, 30);
  EXPECT_EQ(tk.hooks.before_write, push_mouse_visibility);
  EXPECT_EQ(tk.hooks.add_zone, add_zone);
  EXPECT_EQ(tk.pointer_shown, 1);
  EXPECT_TRUE(mouse_pointer_visible());
  int row = 0, column = 0;
  mouse_pointer_cell(row, column);
  EXPECT_EQ(row, tk.last_row - 2);
  EXPECT_EQ(column, tk.last_col - 2);
  EXPECT_EQ(tk.hooks.add_zone(0, 0, 1, 1, 'k', nullptr), 1);
  push_zones();

  stop_mouse();
  EXPECT_EQ(tk.using_mouse, 0);
  EXPECT_EQ(tk.mouse_queue, nullptr);
  EXPECT_EQ(tk.hooks.before_write, null_hook);
  EXPECT_EQ(tk.hooks.add_zone(0, 0, 1, 1, 'k', nullptr), 0);
  EXPECT_EQ(current_zones(), nullptr);
  pop_zones();  // the saved set went too
  EXPECT_EQ(current_zones(), nullptr);
  EXPECT_FALSE(mouse_pointer_visible());
  put_mouse_key(0x1C0D);  // no queue: dropped
  EXPECT_EQ(poll_key(), 0);
}

TEST_F(MouseTest, StartMouseFailsWithoutADriverOrMemory) {
  start(headless::Script{});
  // Has to follow start() and precede start_mouse(), which finds no driver and gives up without
  // changing the toolkit.
  mouse_driver_set_installed(false);
  init_screen();
  EXPECT_EQ(start_mouse(), 0);
  EXPECT_EQ(tk.using_mouse, 0);
  EXPECT_EQ(add_screen_zone(0, 0, 1, 1, 'k', nullptr), 0);
  EXPECT_EQ(push_mouse_visibility(), 0);

  start(headless::Script{});
  init_screen();
  fail_allocation_after(1);
  EXPECT_EQ(start_mouse(), 0);
  EXPECT_EQ(tk.error, TK_ERR_NO_MEMORY);
  EXPECT_EQ(tk.using_mouse, 0);
  EXPECT_EQ(tk.hooks.before_write, null_hook);  // everything as it was
  EXPECT_EQ(tk.mouse_queue, nullptr);
}

TEST_F(MouseTest, NestedScreenWritesBringThePointerBackAsItWas) {
  begin(headless::Script{});
  ASSERT_EQ(tk.pointer_shown, 1);
  // The result says whether the pointer was showing. The inner push finds it hidden and returns 0,
  // so the inner pop leaves it hidden and only the outer pop shows it again.
  EXPECT_EQ(push_mouse_visibility(), 1);
  EXPECT_EQ(tk.pointer_shown, 0);
  EXPECT_EQ(push_mouse_visibility(), 0);
  EXPECT_EQ(pop_mouse_visibility(), 0);
  EXPECT_EQ(tk.pointer_shown, 0);
  EXPECT_EQ(pop_mouse_visibility(), 1);
  EXPECT_EQ(tk.pointer_shown, 1);
  EXPECT_TRUE(mouse_pointer_visible());

  // Every screen routine brackets its access the same way.
  fill_rect(0, 0, 3, 3, 0x07, 'x');
  draw_box(0, 0, 3, 3, BOX_SINGLE);
  clear_rect(1, 1, 2, 2);
  EXPECT_TRUE(mouse_pointer_visible());
  EXPECT_EQ(tk.visibility_stack, 0u);

  // A pointer hidden on purpose must stay hidden after a drawing routine has done its own push and
  // pop.
  hide_mouse();
  fill_rect(0, 0, 3, 3, 0x07, 'x');
  EXPECT_FALSE(mouse_pointer_visible());
}

TEST_F(MouseTest, PointerPositionInCellsAndWindowCells) {
  begin(headless::Script{});
  // Takes x before y, in pixels of 8 per cell: column 12, row 7. With the window origin at row 2,
  // column 5 that becomes row 5, column 7 in the window.
  set_mouse_position(12 * 8, 7 * 8);
  EXPECT_EQ(get_mouse_row(), 7);
  EXPECT_EQ(get_mouse_col(), 12);
  tk.win_top = 2;
  tk.win_left = 5;
  EXPECT_EQ(get_mouse_row_in_window(), 5);
  EXPECT_EQ(get_mouse_col_in_window(), 7);
  // Filled with 9 so that the 0 for the buttons must have been written by the call.
  uint16_t state[3] = {9, 9, 9};
  get_mouse_state(state);
  EXPECT_EQ(state[0], 0);
  EXPECT_EQ(state[1], 96);
  EXPECT_EQ(state[2], 56);
}

TEST_F(MouseTest, DriverStateIsSavedAroundAChildProgram) {
  begin(headless::Script{});
  set_mouse_position(40, 48);
  // The saved pixels (40, 48) are column 5, row 6. The first restore uses the saved state up.
  save_mouse_state();
  set_mouse_position(0, 0);  // the child moves the pointer
  restore_mouse_state();
  EXPECT_EQ(get_mouse_row(), 6);
  EXPECT_EQ(get_mouse_col(), 5);
  restore_mouse_state();  // nothing saved any more: no effect
}

}  // namespace
