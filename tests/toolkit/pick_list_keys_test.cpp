// Pick lists, list helpers, hot letters and the scroll bar on the headless
// machine.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "screen_test_fixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

int count_tones(uint32_t frequency) {
  int n = 0;
  for (const ToneRecord& t : headless::tones())
    if (t.frequency == frequency) ++n;
  return n;
}

// Entries "E01".."Enn" with a null at the end.
struct Entries {
  std::vector<std::string> texts;
  std::vector<const char*> list;
  explicit Entries(int n) {
    for (int i = 1; i <= n; ++i) texts.push_back((i < 10 ? "E0" : "E") + std::to_string(i));
    for (const std::string& s : texts) list.push_back(s.c_str());
    list.push_back(nullptr);
  }
  const char* const* data() const { return list.data(); }
};

class PickListTest : public ToolkitMachineTest {
 protected:
  // Help and centring are switched off so that entries start at the list's left column, where the
  // cell checks look. Tests that want either option set it after this call.
  void begin(const headless::Script& script, bool mouse = false) {
    start(script);
    init_screen();
    if (mouse) {
      ASSERT_EQ(start_mouse(), 1);
    }
    tk.pick.key_help = 0;
    tk.pick.centre = 0;
  }
  static std::string cells(int row, int column, int count) { return headless::screen_line(row).substr(column, count); }
};

// Just the end mark: the list then ends only by its own keys or a click.
const KeyCode kNoExitKeys[] = {0};

TEST_F(PickListTest, ShortListUsesOnlyItsRowsAndDrawsNoScrollBar) {
  begin(headless::Script{}, true);
  Entries e(3);
  // The list is drawn and 0 returned without reading a key, which is why the script can be empty.
  tk.pick.display_only = 1;
  EXPECT_EQ(run_pick_list(e.data(), 5, 10, 14, 30, kNoExitKeys), 0);
  EXPECT_EQ(cells(5, 10, 3), "E01");
  EXPECT_EQ(cells(7, 10, 3), "E03");
  // The zone of the list covers the three used rows only.
  EXPECT_NE(find_zone(7, 20), nullptr);
  EXPECT_EQ(find_zone(8, 20), nullptr);
  // Column 79 is the right border of the full-screen window, where a scroll bar would go; three
  // entries fit, so it stays blank.
  for (int row = 1; row < 24; ++row) EXPECT_EQ(headless::screen_char(row, 79), ' ') << row;
}

TEST_F(PickListTest, LongListDrawsAScrollBarOnTheWindowBorder) {
  begin(headless::Script{}.key("Enter"));
  Entries e(20);
  // The list takes up rows 5..9, but the bar belongs to the current window, here the whole screen,
  // so its arrows are on rows 1 and 23.
  EXPECT_EQ(run_pick_list(e.data(), 5, 10, 9, 30, kNoExitKeys), 1);
  EXPECT_EQ(headless::screen_char(1, 79), 24);
  EXPECT_EQ(headless::screen_char(23, 79), 25);
  EXPECT_EQ(headless::screen_char(2, 79), 219);  // thumb on the first track row
}

struct MoveCase {
  const char* keys;
  int16_t result;
};

TEST_F(PickListTest, MovementKeysAndEndingKeys) {
  // 20 entries in 5 rows: a page moves 4 entries.
  const MoveCase cases[] = {
      {"PgDn Enter", 5},
      {"PgDn PgDn PgUp Enter", 5},
      {"PgDn PgDn PgDn PgDn PgDn PgDn Enter", 20},
      {"Down Down PgUp Enter", 1},
      {"End PgDn Enter", 20},
      {"End Home Enter", 1},
      {"Up Down Down Up F9", 2},
      {"End Down Enter", 20},
      {"Down Esc", 0},
      {"Down F10", 0},
  };
  Entries e(20);
  for (const MoveCase& c : cases) {
    SCOPED_TRACE(c.keys);
    begin(headless::Script{}.keys(c.keys));
    EXPECT_EQ(run_pick_list(e.data(), 5, 10, 9, 30, kNoExitKeys), c.result);
  }
}

TEST_F(PickListTest, InitialItemSevenOfTwentyInFiveRowsShowsEntriesThreeToSeven) {
  begin(headless::Script{}.key("Esc"));
  Entries e(20);
  // The entry is put on the bottom row, so the top one is 7 - 5 + 1 = 3. The request serves one
  // call and is then set back to 0.
  tk.pick.in_item = 7;
  // An odd value that the list would not produce itself, to show that it puts current_item back
  // when it ends, as a list run from within another needs.
  const uint16_t saved_current = tk.pick.current_item = 42;
  EXPECT_EQ(run_pick_list(e.data(), 5, 10, 9, 30, kNoExitKeys), 0);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cells(5 + i, 10, 3), e.texts[static_cast<size_t>(2 + i)]);
  EXPECT_EQ(headless::screen_attr(9, 10), tk.attr_reverse);  // entry 7 current on the bottom row
  EXPECT_EQ(headless::screen_attr(8, 10), tk.attr_normal);
  EXPECT_EQ(tk.pick.in_item, 0);
  EXPECT_EQ(tk.pick.out_top, 3);
  EXPECT_EQ(tk.pick.current_item, saved_current);
}

TEST_F(PickListTest, InitialTopAndItemAreHeldInRange) {
  begin(headless::Script{}.key("Enter"));
  Entries e(20);
  // Item 99 is held at 20, and the top at 20 - 5 + 1 = 16, the last one that still fills all five
  // rows.
  tk.pick.in_item = 99;
  tk.pick.in_top = 99;
  EXPECT_EQ(run_pick_list(e.data(), 5, 10, 9, 30, kNoExitKeys), 20);
  EXPECT_EQ(tk.pick.out_top, 16);
  EXPECT_EQ(tk.pick.out_item, 20);
  EXPECT_EQ(tk.pick.in_top, 0);
}

TEST_F(PickListTest, ScrollingUpRedrawsTheTopRow) {
  // End leaves entries 16..20 on the screen, so going Home has to bring every row up to date, not
  // just the one under the bar.
  begin(headless::Script{}.keys("End Home Enter"));
  Entries e(20);
  EXPECT_EQ(run_pick_list(e.data(), 5, 10, 9, 30, kNoExitKeys), 1);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(cells(5 + i, 10, 3), e.texts[static_cast<size_t>(i)]);
}

TEST_F(PickListTest, ExitKeysGiveMinusTheirIndex) {
  const KeyCode exits[] = {KEY_ESC, KEY_F2, KEY_F3, 0};
  Entries e(5);
  begin(headless::Script{}.keys("Down F3"));
  // KEY_F3 has index 2, hence -2. The entry that was current is not in the result and must be read
  // from out_item.
  EXPECT_EQ(run_pick_list(e.data(), 5, 10, 9, 30, exits), -2);
  EXPECT_EQ(tk.pick.out_item, 2);
  // Index 0 reads as 0; Esc is taken by the list itself before the exit list.
  begin(headless::Script{}.keys("Down Down Esc"));
  EXPECT_EQ(run_pick_list(e.data(), 5, 10, 9, 30, exits), 0);
  // Minus zero is 0, the same result as Esc. A caller that must tell an exit key from Esc puts a
  // filler at index 0, as the first list does.
  const KeyCode f5_first[] = {KEY_F5, 0};
  begin(headless::Script{}.keys("Down F5"));
  EXPECT_EQ(run_pick_list(e.data(), 5, 10, 9, 30, f5_first), 0);
  EXPECT_EQ(tk.pick.out_item, 2);
}

TEST_F(PickListTest, OtherKeysAreRefusedWithTheListTone) {
  begin(headless::Script{}.keys("x F4 Down Enter"));
  Entries e(5);
  EXPECT_EQ(run_pick_list(e.data(), 5, 10, 9, 30, kNoExitKeys), 2);
  // One tone for 'x' and one for F4; neither ends the list nor moves the bar, so Down still goes
  // to entry 2.
  EXPECT_EQ(count_tones(400), 2);
}

TEST_F(PickListTest, ClickChoosesTheEntryUnderThePointer) {
  // The click alone chooses, with no Enter after it. The entry is top plus row offset: 16 + (7 -
  // 5) = 18.
  begin(headless::Script{}.key("End").click(7, 15), true);
  Entries e(20);
  // After End entries 16..20 are shown on rows 5..9; row 7 holds entry 18.
  EXPECT_EQ(run_pick_list(e.data(), 5, 10, 9, 30, kNoExitKeys), 18);
}

TEST_F(PickListTest, MouseKeyOffTheEntriesIsRefused) {
  // A zone of someone else that gives KEY_MOUSE below the list's rows.
  begin(headless::Script{}.click(12, 15).key("Down").key("Enter"), true);
  // Row 12 is inside the list's rectangle but past its three entries on rows 5..7, so the key
  // arrives with no entry under the pointer. The list goes on and reads Down and Enter.
  ASSERT_EQ(add_screen_zone(12, 10, 12, 30, KEY_MOUSE, nullptr), 1);
  Entries e(3);
  EXPECT_EQ(run_pick_list(e.data(), 5, 10, 14, 30, kNoExitKeys), 2);
}

TEST_F(PickListTest, EmptyListOrRectangleReturnsZeroWithoutReadingKeys) {
  begin(headless::Script{});
  const char* none[] = {nullptr};
  Entries e(3);
  EXPECT_EQ(run_pick_list(none, 5, 10, 9, 30, kNoExitKeys), 0);
  // Bottom above top here, and right before left in the next call.
  EXPECT_EQ(run_pick_list(e.data(), 9, 10, 5, 30, kNoExitKeys), 0);
  EXPECT_EQ(run_pick_list(e.data(), 5, 30, 9, 10, kNoExitKeys), 0);
}

TEST_F(PickListTest, CentredEntriesAndKeyHelpOnTheWindowBottomRow) {
  begin(headless::Script{}.key("Enter"));
  tk.pick.centre = 1;
  tk.pick.key_help = 1;
  const char* list[] = {"ab", "abcd", nullptr};
  EXPECT_EQ(run_pick_list(list, 5, 10, 9, 29, kNoExitKeys), 1);
  // The whole list is centred by its widest entry, "abcd". Centred by itself, "ab" would start at
  // column 19.
  EXPECT_EQ(cells(5, 18, 2), "ab");  // column 10 + (20 - 4) / 2
  // The longest help that fits 20 columns is the second.
  const std::string help = " \x18\x19, \x11\xc4\xd9 or Esc ";
  EXPECT_NE(headless::screen_line(24).find(help), std::string::npos);
}

// The text is built in the caller's scratch buffer and that same pointer is returned, so it is
// good only until the buffer is written again.
const char* record_text(const void* record, char* scratch) {
  const int value = *static_cast<const int*>(record);
  std::snprintf(scratch, 255, "item %d", value);
  return scratch;
}

TEST_F(PickListTest, RecordsThroughACallback) {
  begin(headless::Script{}.keys("Down Enter"));
  const int a = 7, b = 1234;
  const void* records[] = {&a, &b, nullptr};
  EXPECT_EQ(run_pick_list(records, 5, 10, 9, 30, record_text, kNoExitKeys), 2);
  EXPECT_EQ(cells(6, 10, 9), "item 1234");
  EXPECT_EQ(get_item_list_width(records, record_text), 9);
}

TEST(ListHelpers, WidthCountAndHotLetters) {
  // Each \b is a marker that takes no column, so the second entry holds 8 characters but is 6
  // wide. The empty string counts as an entry; only the null ends the list.
  const char* list[] = {"abc", "a\bbc\bdef", "", nullptr};
  EXPECT_EQ(get_list_width(list), 6);
  EXPECT_EQ(count_list_items(list), 3);
  // The hot letter is the first capital or digit, wherever it stands in the text.
  EXPECT_EQ(find_hot_letter("open File"), 'F');
  EXPECT_EQ(find_hot_letter("no 2nd"), '2');
  EXPECT_EQ(find_hot_letter("none"), 0);
  // This test has no fixture, and matching depends on hot_letters_shown, so the state must be
  // reset first.
  reset_toolkit_state();
  EXPECT_EQ(match_hot_letter('f', "open File"), 1);
  EXPECT_EQ(match_hot_letter('o', "open File"), 0);
  EXPECT_EQ(match_hot_letter(KEY_F1, "open File"), 0);
  tk.hot_letters_shown = 0;
  EXPECT_EQ(match_hot_letter('f', "open File"), 0);
}

TEST_F(PickListTest, DrawHotTextMarksTheHotLetter) {
  begin(headless::Script{});
  EXPECT_EQ(draw_hot_text(3, 4, 0x07, 0x0F, "eXit"), 'X');
  EXPECT_EQ(cells(3, 4, 4), "eXit");
  EXPECT_EQ(headless::screen_attr(3, 5), 0x0F);
  EXPECT_EQ(headless::screen_attr(3, 4), 0x07);
  tk.hot_letters_shown = 0;
  // With hot letters off the text is still drawn, but in one attribute, and 0 tells the caller
  // there is no letter to react to.
  EXPECT_EQ(draw_hot_text(4, 4, 0x07, 0x0F, "eXit"), 0);
  EXPECT_EQ(headless::screen_attr(4, 5), 0x07);
}

struct ThumbCase {
  int16_t height;
  int16_t position, total;
  int thumb;
};

TEST_F(PickListTest, ScrollBarThumbRows) {
  // Rows count from the window's top border. The arrows take rows 1 and h - 2, so the track is
  // 2..h - 3: rows 2..9 for height 12. Its two ends are kept for the first and last positions if
  // there is room: position 1 of 100 is on row 3, 98 on row 8. Height 5 has a single track row,
  // and position 200 is held at the end.
  const ThumbCase cases[] = {
      {12, 0, 100, 2},  {12, 99, 100, 9}, {12, 1, 100, 3},  {12, 98, 100, 8},
      {12, 50, 100, 6}, {12, 0, 1, 2},    {12, 1, 2, 9},    {6, 1, 3, 2},
      {6, 0, 3, 2},     {6, 2, 3, 3},     {5, 1, 3, 2},     {12, 200, 100, 9},
  };
  for (const ThumbCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "h " << c.height << " p " << c.position << " n " << c.total);
    begin(headless::Script{}, true);
    // The window starts at screen row 2, so row r of the table is screen row 2 + r, and its right
    // border is column 40.
    const int16_t id = create_window(2, 10, static_cast<int16_t>(2 + c.height - 1), 40);
    ASSERT_GT(id, 0);
    select_window(id);
    draw_scroll_bar(c.position, c.total);
    const int col = 40;
    EXPECT_EQ(headless::screen_char(3, col), 24);
    EXPECT_EQ(headless::screen_char(2 + c.height - 2, col), 25);
    for (int r = 2; r <= c.height - 3; ++r)
      EXPECT_EQ(headless::screen_char(2 + r, col), r == c.thumb ? 219 : 176) << "row " << r;
    // The track above the thumb pages up, below it pages down.
    if (c.thumb > 2) {
      ASSERT_NE(find_zone(2 + 2, col), nullptr);
      EXPECT_EQ(find_zone(2 + 2, col)->key, KEY_PGUP);
    }
    if (c.thumb < c.height - 3) {
      ASSERT_NE(find_zone(2 + c.height - 3, col), nullptr);
      EXPECT_EQ(find_zone(2 + c.height - 3, col)->key, KEY_PGDN);
    }
    EXPECT_EQ(find_zone(2 + c.thumb, col), nullptr);
    ASSERT_NE(find_zone(3, col), nullptr);
    EXPECT_EQ(find_zone(3, col)->key, KEY_UP);
    delete_window(id);
  }
}

TEST_F(PickListTest, ScrollBarNeedsFourRows) {
  begin(headless::Script{});
  const int16_t id = create_window(2, 10, 4, 40);
  select_window(id);
  const uint8_t before = headless::screen_char(3, 40);
  // Rows 2..4 leave one row between the borders, too few for two arrows, so nothing may be drawn.
  draw_scroll_bar(0, 10);
  EXPECT_EQ(headless::screen_char(3, 40), before);
}

TEST_F(PickListTest, ListBoxShrinksToItsEntries) {
  begin(headless::Script{});
  Entries e(3);
  tk.pick.display_only = 1;
  // With display_only the result is the window's id and the pop-up stays open, so the caller has
  // to close it.
  const int16_t id = run_list_box(e.data(), "Pick", 5, 10, 20, 40, kNoExitKeys);
  ASSERT_GT(id, 0);
  EXPECT_EQ(tk.current_window_id, id);
  EXPECT_EQ(tk.win_top, 5);
  EXPECT_EQ(tk.win_bottom, 9);  // three entries and the two border rows
  EXPECT_EQ(cells(6, 12, 3), "E01");
  EXPECT_EQ(cells(8, 12, 3), "E03");
  close_popup();

  // With two header lines and a separator the box keeps a row for the line.
  const char* list[] = {"Head 1", "Head 2", "a", "b", "c", nullptr};
  tk.pick.header_lines = 2;
  tk.pick.separator = 1;
  ASSERT_GT(run_list_box(list, nullptr, 5, 10, 20, 40, kNoExitKeys), 0);
  // Two headers, the separator, three entries and two borders make 8 rows, 5..12.
  EXPECT_EQ(tk.win_bottom, 12);
  close_popup();
}

TEST_F(PickListTest, ListBoxAgainstTheRightEdgeMovesLeft) {
  begin(headless::Script{});
  Entries e(3);
  tk.pick.display_only = 1;
  ASSERT_GT(run_list_box(e.data(), nullptr, 5, 60, 20, 79, kNoExitKeys), 0);
  // The box keeps its 20 columns and moves two to the left, from 60..79 to 58..77.
  EXPECT_EQ(tk.win_right, 77);
  EXPECT_EQ(tk.win_left, 58);
  close_popup();
}

TEST_F(PickListTest, ListBoxClickWithHeaderLinesAndSeparatorPicksTheEntryUnderThePointer) {
  // Rows: 5 top border, 6-7 headers, 8 separator, 9.. entries a, b, c, d.
  begin(headless::Script{}.click(11, 20), true);
  const char* list[] = {"Name", "----", "a", "b", "c", "d", nullptr};
  tk.pick.header_lines = 2;
  tk.pick.separator = 1;
  // The first run reads no input, so the scripted click is still waiting for the second run, after
  // the layout has been checked.
  tk.pick.display_only = 1;
  ASSERT_GT(run_list_box(list, "Files", 5, 10, 20, 40, kNoExitKeys), 0);
  EXPECT_EQ(cells(6, 12, 4), "Name");
  EXPECT_EQ(headless::screen_attr(6, 12), tk.pick.header_attr);
  // The separator runs into both side borders, at columns 10 and 40.
  EXPECT_EQ(headless::screen_char(8, 10), 0xC3);
  EXPECT_EQ(headless::screen_char(8, 25), 0xC4);
  EXPECT_EQ(headless::screen_char(8, 40), 0xB4);
  EXPECT_EQ(cells(9, 12, 1), "a");
  close_popup();

  tk.pick.display_only = 0;
  // Entries are counted without the header lines: row 11 is two below 'a' on row 9, so the result
  // is 3 for "c", not 5.
  EXPECT_EQ(run_list_box(list, "Files", 5, 10, 20, 40, kNoExitKeys), 3);
  EXPECT_EQ(tk.current_window_id, 0);  // the pop-up closed
}

}  // namespace
