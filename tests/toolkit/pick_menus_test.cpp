// The vertical pick menu, the pop-up menu and the list viewer on the
// headless machine.
#include "toolkit/pick_menus.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

// The four attributes differ from one another, so the attribute read back from a cell tells which
// part of the menu painted it.
constexpr uint8_t MENU_NORMAL = 0x30, MENU_REVERSE = 0x4F, MENU_BRIGHT = 0x3E, MENU_BORDER = 0x3B;

// The null pointer ends the list. "Gamma mode", with 10 characters, is the longest choice and so
// fixes the text column and the pop-up width.
const char* const kChoices[] = {"Alpha", "Beta", "Gamma mode", nullptr};
const char* const kSharedHot[] = {"Alpha", "Beta", "Bravo", nullptr};
// The list ends with 0. A key's place in it decides the menu's result: F10 comes first and gives
// 0, Esc comes second and gives -1.
const KeyCode kExitKeys[] = {KEY_F10, KEY_ESC, 0};

// The tests load a script of input, open a window where the menu needs one, and run the menu. An
// empty script under run_until_script_ends leaves the menu on the screen as drawn, so that its
// cells can be read; with scripted keys or clicks the return value is checked instead.
class PickMenusTest : public DialogsTest {
 protected:
  void begin_menu(const headless::Script& script) {
    begin(script);
    set_colours(COLOUR_SET_MENU, MENU_NORMAL, MENU_REVERSE, MENU_BRIGHT, MENU_BORDER);
  }
  // A framed menu window 10 rows by 40 columns at screen (5, 20).
  void open_menu_window() {
    window = open_popup(5, 20, 14, 59, " Menu ", COLOUR_SET_MENU);
    // When this fails it leaves only the helper; the test that called it still runs on.
    ASSERT_GT(window, 0);
  }
  int16_t window = 0;
};

TEST_F(PickMenusTest, ChoicesAreDoubleSpacedFromTheLongestOnesCentredColumn) {
  begin_menu(headless::Script{});
  open_menu_window();
  // 77 is no choice number here, so the 2 found afterwards must have been stored by the menu.
  tk.menu_help_id = 77;
  run_until_script_ends([] { run_vertical_pick_menu(kChoices, 2, kExitKeys); });
  // (40 - 10) / 2 = 15: every choice starts in window column 15.
  EXPECT_EQ(row_text(7, 35, 5), "Alpha");
  EXPECT_EQ(row_text(9, 35, 4), "Beta");
  EXPECT_EQ(row_text(11, 35, 10), "Gamma mode");
  EXPECT_EQ(char_at(8, 35), ' ');
  // The others in the normal attribute with a bright hot letter; the
  // current one wholly reverse.
  EXPECT_EQ(attr_at(7, 35), MENU_BRIGHT);
  EXPECT_EQ(attr_at(7, 36), MENU_NORMAL);
  EXPECT_EQ(attr_at(9, 35), MENU_REVERSE);
  EXPECT_EQ(attr_at(9, 36), MENU_REVERSE);
  // The end of the script cut the menu off, so the id still names the current choice. A menu that
  // returns puts the old id back.
  EXPECT_EQ(tk.menu_help_id, 2);
  EXPECT_EQ(tk.cursor_visible & 0xFF, 0);
  const std::string help = PICK_MENU_HELP_LONG;
  // The help is centred on the bottom border: a text of 20 characters would start in column 20 +
  // (40 - 20) / 2 = 30.
  EXPECT_EQ(row_text(14, 20 + (40 - static_cast<int>(help.size())) / 2, static_cast<int>(help.size())), help);
  EXPECT_EQ(attr_at(14, 20 + (40 - static_cast<int>(help.size())) / 2), MENU_BRIGHT);
}

TEST_F(PickMenusTest, KeyHelpFollowsTheWindowWidthAndTheListStyle) {
  struct Case {
    int16_t right;  // window from column 20 to this one
    uint16_t style;
    const char* help;
  };
  // The span is the window's right column minus its left column.
  const Case cases[] = {{59, 0, PICK_MENU_HELP_LONG},  {52, 0, PICK_MENU_HELP_LONG},  // span 32
                        {51, 0, PICK_MENU_HELP_SHORT}, {38, 0, PICK_MENU_HELP_SHORT},  // spans 31, 18
                        {37, 0, nullptr},                                             // span 17
                        {59, 2, nullptr}};
  for (const Case& c : cases) {
    begin_menu(headless::Script{});
    tk.list_style = c.style;
    ASSERT_GT(open_popup(5, 20, 14, c.right, nullptr, COLOUR_SET_MENU), 0);
    run_until_script_ends([] { run_vertical_pick_menu(kChoices, 1, kExitKeys); });
    // Reads between the two corners: for a right column of 59 these are the 38 columns 21 to 58.
    const std::string bottom = row_text(14, 21, c.right - 21);
    if (c.help == nullptr) {
      EXPECT_EQ(bottom.find("use"), std::string::npos) << c.right;
    } else {
      EXPECT_NE(bottom.find(c.help), std::string::npos) << c.right << " [" << bottom << "]";
    }
    clear_windows();
  }
}

TEST_F(PickMenusTest, KeysChooseMoveWrapAndExit) {
  struct Case {
    const char* keys;
    const char* const* choices;
    // Counted from 1, like the result. With three choices, 9 is taken as 3 and 0 as 1.
    int16_t default_choice;
    uint16_t choose_on_key;
    int16_t expected;
  };
  // In "Up B Enter" the Up wraps from 1 to 3, B moves to Beta and Enter returns 2. With
  // choose-on-key set, B returns 2 with no Enter at all.
  const Case cases[] = {
      {"Enter", kChoices, 2, 1, 2},
      {"Down Enter", kChoices, 3, 1, 1},   // wraps to the first
      {"Up Enter", kChoices, 1, 1, 3},     // wraps to the last
      {"Down Down Up Enter", kChoices, 1, 1, 2},
      {"Enter", kChoices, 9, 1, 3},        // default clamped
      {"Enter", kChoices, 0, 1, 1},
      {"g", kChoices, 1, 1, 3},            // hot letter chooses at once
      {"B", kSharedHot, 1, 1, 2},          // shared hot letter: the first
      {"Up B Enter", kSharedHot, 1, 0, 2}, // only moves without choose-on-key
      {"x Enter", kChoices, 2, 1, 2},      // no match: nothing moves
      {"Esc", kChoices, 1, 1, -1},
      {"F10", kChoices, 1, 1, 0},
  };
  for (const Case& c : cases) {
    begin_menu(headless::Script{}.keys(c.keys));
    tk.list_choose_on_key = c.choose_on_key;
    open_menu_window();
    tk.menu_help_id = 5;
    EXPECT_EQ(run_vertical_pick_menu(c.choices, c.default_choice, kExitKeys), c.expected) << c.keys;
    // The id has to come back on each way out: Enter, a hot letter and both exit keys.
    EXPECT_EQ(tk.menu_help_id, 5) << c.keys;
    clear_windows();
  }
}

TEST_F(PickMenusTest, UnmatchedKeyBeeps) {
  begin_menu(headless::Script{}.keys("x Enter"));
  open_menu_window();
  const size_t before = headless::tones().size();
  EXPECT_EQ(run_vertical_pick_menu(kChoices, 1, kExitKeys), 1);
  EXPECT_GT(headless::tones().size(), before);
}

TEST_F(PickMenusTest, AcceptKeyChoosesTheCurrentChoice) {
  // F9 is not among the exit keys, so it can end the menu only through menu_accept_key. Down has
  // moved from 1 to 2 by then.
  begin_menu(headless::Script{}.keys("Down F9"));
  tk.menu_accept_key = KEY_F9;
  open_menu_window();
  EXPECT_EQ(run_vertical_pick_menu(kChoices, 1, kExitKeys), 2);
}

TEST_F(PickMenusTest, ClickChoosesTheChoiceOnItsRowAndTheHelpIsWipedAfterwards) {
  // The third choice is on row 7 + 2 x 2 = 11, and column 38 lies within its text, columns 35 to
  // 44.
  begin_menu(headless::Script{}.click(11, 38));
  open_menu_window();
  EXPECT_EQ(run_vertical_pick_menu(kChoices, 1, kExitKeys), 3);
  // The key help is wiped by the redrawn bottom border.
  EXPECT_EQ(row_text(14, 21, 38), std::string(38, '\xc4'));
}

TEST_F(PickMenusTest, ClickOffEveryChoiceRowDoesNothing) {
  begin_menu(headless::Script{}.click(3, 3).keys("Down Enter"));
  open_menu_window();
  // Without a zone on row 3 the click would not be reported as a mouse key from there. The result
  // 2 shows that Down still started from choice 1.
  add_screen_zone(3, 0, 3, 79, KEY_MOUSE, nullptr);  // another list's zone
  EXPECT_EQ(run_vertical_pick_menu(kChoices, 1, kExitKeys), 2);
}

TEST_F(PickMenusTest, ShortWindowShowsFewerChoicesSingleSpaced) {
  const char* const many[] = {"One", "Two", "Three", "Four", "Five", "Six", nullptr};
  // Up wraps from 1 to the last choice shown, which is 4, so "Five" and "Six" cannot be reached.
  begin_menu(headless::Script{}.key("Up").key("Enter"));
  ASSERT_GT(open_popup(5, 20, 12, 59, nullptr, COLOUR_SET_MENU), 0);  // 8 rows: 4 choices
  EXPECT_EQ(run_vertical_pick_menu(many, 1, kExitKeys), 4);
}

TEST_F(PickMenusTest, EmptyListReturnsAtOnce) {
  const char* const none[] = {nullptr};
  begin_menu(headless::Script{});
  open_menu_window();
  // Called directly with no keys in the script: the menu has to return before it waits for input.
  EXPECT_EQ(run_vertical_pick_menu(none, 1, kExitKeys), 0);
}

TEST_F(PickMenusTest, PopupIsSizedToItsChoicesAndClosedAfterwards) {
  begin_menu(headless::Script{});
  // A position of -1, -1 asks for centring: (24 - 6) / 2 = 9 and (79 - 12) / 2 = 33. Height and
  // width are distances between corners, so the box covers 7 rows and 13 columns.
  run_until_script_ends([] { run_popup_menu(-1, -1, kChoices, 1, kExitKeys, " Mode "); });
  // h = 3 + 3 = 6, w = 10 + 2 = 12: centred from (9, 33) to (15, 45).
  EXPECT_EQ(char_at(9, 33), 218);
  EXPECT_EQ(char_at(15, 45), 217);
  EXPECT_EQ(attr_at(9, 33), MENU_BORDER);
  EXPECT_NE(row_text(9, 33, 13).find(" Mode "), std::string::npos);
  clear_windows();

  begin_menu(headless::Script{}.key("Down").key("Enter"));
  const uint16_t before = tk.current_window_id;
  EXPECT_EQ(run_popup_menu(2, 4, kChoices, 1, kExitKeys, " Mode "), 2);
  EXPECT_EQ(tk.current_window_id, before);
}

TEST_F(PickMenusTest, PopupWidensForItsTitleAndGrowsWithRowSpacing) {
  begin_menu(headless::Script{});
  tk.list_row_spacing = 2;
  // The title's 21 characters outweigh the longest choice's 10. The lower right corner lands at (1
  // + 12, 2 + 23) = (13, 25).
  run_until_script_ends([] { run_popup_menu(1, 2, kChoices, 1, kExitKeys, " A much longer title "); });
  // w = 21 + 2 = 23, h = 6 x 2 = 12.
  EXPECT_EQ(char_at(1, 2), 218);
  EXPECT_EQ(char_at(13, 25), 217);
}

TEST_F(PickMenusTest, ListBoxCutsItsRowsAndKeepsAMinimumWidth) {
  std::vector<std::string> texts;
  for (int i = 1; i <= 40; ++i) texts.push_back("I" + std::to_string(i));
  std::vector<const char*> items;
  // The pointers are taken only once all strings are stored, because a growing vector may move its
  // strings and leave earlier pointers dangling.
  for (const std::string& s : texts) items.push_back(s.c_str());
  items.push_back(nullptr);
  begin_menu(headless::Script{});
  run_until_script_ends([&] { show_list_box(3, 5, items.data(), " T ", 10); });
  // 12 rows high; width 3 + 2 + 2 = 7, raised to 13.
  EXPECT_EQ(char_at(3, 5), 218);
  EXPECT_EQ(char_at(14, 17), 217);

  const char* const three[] = {"a", "b", "c", nullptr};
  begin_menu(headless::Script{});
  clear_windows();
  // Three items need 3 + 2 = 5 rows, 3 to 7, although 10 are allowed. The minimum width of 13
  // still puts the right border in column 17.
  run_until_script_ends([&] { show_list_box(3, 5, three, " T ", 10); });
  EXPECT_EQ(char_at(7, 17), 217);  // cut to 3 rows: 5 high

  clear_windows();
  begin_menu(headless::Script{}.key("Esc"));
  const uint16_t before = tk.current_window_id;
  EXPECT_EQ(show_list_box(-1, -1, three, " T ", 10), 0);
  EXPECT_EQ(tk.current_window_id, before);
}

}  // namespace
