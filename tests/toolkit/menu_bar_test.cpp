// The menu bar and pull-down menus on the headless machine: navigation by
// keys and mouse, disabled items, sub-menus, check marks, exit keys, the
// help id and hooks, and the lookups and item operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "platform/headless.h"
#include "toolkit/keyboard.h"
#include "toolkit/menu_bar.h"
#include "toolkit/mouse.h"

namespace {

constexpr uint8_t NORMAL = 0x30, SELECT = 0x1F, HOT = 0x34;
constexpr KeyCode CTRL_P = 16;

// Bar: "File" at column 0, "Edit" 6, "Options" 12, "Help" 21 (disabled),
// "Quit!" 27 (a plain command).
class MenuBarTest : public DialogsTest {
 protected:
  void SetUp() override {
    DialogsTest::SetUp();
    reset_menu_state();
  }
  void TearDown() override {
    reset_menu_state();
    DialogsTest::TearDown();
  }
  void go(const headless::Script& script) {
    begin(script);
    reset_menu_state();
  }
  int16_t run(const headless::Script& script, int16_t start = 1, const KeyCode* exit_keys = kExitKeys) {
    go(script);
    draw_menu_bar(bar, NORMAL, HOT);
    return run_menu_bar(bar, start, exit_keys, NORMAL, SELECT, HOT);
  }
  static int tones_at(uint32_t frequency) {
    int n = 0;
    for (const ToneRecord& t : headless::tones())
      if (t.frequency >= frequency - 10 && t.frequency <= frequency + 10) ++n;
    return n;
  }
  static std::string text(int row, int column, int count) { return headless::screen_line(row).substr(column, count); }

  static constexpr KeyCode kExitKeys[] = {KEY_ESC, KEY_F10, KEY_F3, 0};

  char width_text[32] = "Width";
  MenuItem format_items[3] = {
      {"Bold", 2310, 0, MENU_CHECKED},
      {"Italic", 2320, KEY_F5, nullptr},
      {nullptr, 0, 0, nullptr},
  };
  MenuItem file_items[6] = {
      {"Load", 1100, 0, nullptr},
      {"Save", 1200, KEY_F2, nullptr},
      {"", 0, 0, nullptr},
      {"Print", -1300, CTRL_P, nullptr},
      {"eXit", 1400, 0, nullptr},
      {nullptr, 0, 0, nullptr},
  };
  MenuItem edit_items[4] = {
      {"Copy   Ins", 2100, KEY_INS, nullptr},
      {"Paste", 2200, 0, nullptr},
      {"Format", 2300, 0, format_items},
      {nullptr, 0, 0, nullptr},
  };
  MenuItem option_items[4] = {
      {"Colours", 3100, 0, MENU_CHECKED},
      {"Beep", 3200, 0, nullptr},
      {width_text, 3300, 0, nullptr},
      {nullptr, 0, 0, nullptr},
  };
  MenuItem help_items[2] = {
      {"About", 4100, KEY_F1, nullptr},
      {nullptr, 0, 0, nullptr},
  };
  MenuBarItem bar[6] = {
      {"File", file_items, 1000, 0},    {"Edit", edit_items, 2000, 0},      {"Options", option_items, 3000, 0},
      {"Help", help_items, -4000, 0},   {"Quit!", nullptr, 7000, KEY_ALT_Q}, {nullptr, nullptr, 0, 0},
  };
};

TEST_F(MenuBarTest, BarDrawsItemsWithHotLettersAndZones) {
  draw_menu_bar(bar, NORMAL, HOT);
  EXPECT_EQ(text(0, 0, 32), "File  Edit  Options  Help  Quit!");
  EXPECT_EQ(attr_at(0, 0), HOT);
  EXPECT_EQ(attr_at(0, 1), NORMAL);
  EXPECT_EQ(attr_at(0, 12), HOT);
  EXPECT_EQ(attr_at(0, 21), NORMAL);  // disabled: no hot letter
  EXPECT_EQ(attr_at(0, 60), NORMAL);  // the row is filled
  struct Case {
    int column;
    int item;       // 0: no zone
    uint8_t scan;   // of the item's Alt key
  } cases[] = {{0, 1, 0x21}, {4, 1, 0x21}, {5, 0, 0}, {6, 2, 0x12}, {13, 3, 0x18}, {21, 4, 0}, {31, 5, 0x10}, {33, 0, 0}};
  for (const Case& c : cases) {
    MouseZone* zone = find_zone(0, static_cast<int16_t>(c.column));
    if (c.item == 0) {
      EXPECT_EQ(zone, nullptr) << c.column;
      continue;
    }
    ASSERT_NE(zone, nullptr) << c.column;
    EXPECT_EQ(static_cast<uint16_t>(zone->key), static_cast<uint16_t>(c.item << 8 | c.scan)) << c.column;
  }
}

TEST_F(MenuBarTest, KeysMoveAlongTheBarAndThroughPulldowns) {
  struct Case {
    int16_t start;
    const char* keys;
    int16_t result;
  } cases[] = {
      {1, "Enter", 1100},
      {1, "Down Enter", 1200},
      {1, "Down Down Enter", 1400},     // over the separator and the disabled item
      {1, "Down Down Down Enter", 1400},  // no wrap at the bottom
      {1, "Up Enter", 1100},
      {1, "Right Enter", 2100},
      {1, "Tab Tab Enter", 3100},
      {1, "Left Enter", 7000},           // wraps to the last item, a plain command
      {1, "Left Left Enter", 3100},      // passes over the disabled "Help"
      {1, "Shift-Tab Right Enter", 1100},
      {5, "Right Enter", 1100},          // from the last item to the first
      {4, "Enter", 7000},                // a disabled start item: the next enabled one
      {0, "Enter", 1100},                // out of range: the first
      {9, "Right Enter", 2100},
      {1, "x", 1400},                    // hot letter
      {1, "S", 1200},
      {1, "F2", 1200},                   // hot key
      {2, "Ins", 2100},
      {1, "Esc", 0},
      {1, "Down Esc", 0},
      {1, "F10", -1},
      {1, "F3", -2},
      {5, "F3", -2},
      {5, "Esc", 0},
  };
  for (const Case& c : cases) {
    headless::Script script;
    script.keys(c.keys);
    EXPECT_EQ(run(script, c.start), c.result) << c.start << ": " << c.keys;
    EXPECT_EQ(menu_state.menu_open_item, 0);
    EXPECT_EQ(tk.screen_window.next, nullptr);  // every pull-down closed
  }
}

TEST_F(MenuBarTest, DisabledEntriesAndOtherKeysAreRefused) {
  struct Case {
    int16_t start;
    const char* keys;
    int16_t result;
    int beeps;
  } cases[] = {
      {1, "p Enter", 1100, 1},       // "Print" is disabled: its letter is refused
      {1, "Ctrl-P Enter", 1100, 1},  // and so is its hot key
      {1, "z Enter", 1100, 1},
      {5, "Enter", 7000, 0},
      {5, "Down q Enter", 7000, 2},  // a plain bar item takes no other keys
  };
  for (const Case& c : cases) {
    headless::Script script;
    script.keys(c.keys);
    EXPECT_EQ(run(script, c.start), c.result) << c.keys;
    EXPECT_EQ(tones_at(400), c.beeps) << c.keys;
  }
  // A bar without an enabled item from the start on ends at once.
  for (MenuBarItem& item : bar)
    if (item.text != nullptr && item.id > 0) item.id = static_cast<int16_t>(-item.id);
  EXPECT_EQ(run(headless::Script{}, 1), 0);
}

TEST_F(MenuBarTest, SubMenusOpenBelowTheirItemAndTakeNoMoves) {
  struct Case {
    const char* keys;
    int16_t result;
  } cases[] = {
      {"Right Down Down Enter Enter", 2310},
      {"Right f i", 2320},                    // hot letters all the way down
      {"Right Down Down Enter F5", 2320},     // a hot key inside the sub-menu
      {"Right Down Down Enter Esc Up Enter", 2200},  // Esc goes back to the parent
      {"Right Down Down Enter F3", -2},
      {"Right Down Down Enter Left Right Enter", 2310},  // moves are refused there
  };
  for (const Case& c : cases) {
    headless::Script script;
    script.keys(c.keys);
    EXPECT_EQ(run(script), c.result) << c.keys;
  }
  EXPECT_EQ(tones_at(400), 2);  // Left and Right in the last case

  // The sub-menu's window: one row below its item, five columns in.
  go(headless::Script{}.keys("Right Down Down Enter"));
  draw_menu_bar(bar, NORMAL, HOT);
  EXPECT_THROW(run_menu_bar(bar, 1, kExitKeys, NORMAL, SELECT, HOT), headless::ScriptEnded);
  // Edit's pull-down: rows 1-5, columns 6-19; Format on row 4.
  EXPECT_EQ(char_at(1, 6), 218);
  EXPECT_EQ(char_at(5, 11), 218);
  EXPECT_EQ(text(6, 13, 4), "Bold");
  EXPECT_EQ(char_at(6, 12), 0xFB);
  EXPECT_EQ(attr_at(6, 12), HOT);
  EXPECT_EQ(attr_at(6, 13), SELECT);
}

TEST_F(MenuBarTest, PulldownLayout) {
  go(headless::Script{});
  draw_menu_bar(bar, NORMAL, HOT);
  set_colours(COLOUR_SET_MENU, NORMAL, SELECT, HOT, 0x3B);
  EXPECT_THROW(run_pulldown(file_items, 1, 0, 79, kExitKeys, 1, 1, NORMAL, SELECT, HOT), headless::ScriptEnded);
  // Width: the longest text + 4; height: the items + 2.
  EXPECT_EQ(char_at(1, 0), 218);
  EXPECT_EQ(char_at(1, 8), 191);
  EXPECT_EQ(char_at(7, 0), 192);
  EXPECT_EQ(text(2, 2, 4), "Load");
  EXPECT_EQ(attr_at(2, 2), SELECT);  // the first enabled item is current
  EXPECT_EQ(attr_at(3, 2), HOT);     // "Save": hot letter S
  EXPECT_EQ(text(4, 0, 9), "\xC3\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xB4");
  EXPECT_EQ(attr_at(4, 3), 0x3B);
  EXPECT_EQ(text(5, 2, 5), "Print");
  EXPECT_EQ(attr_at(5, 2), NORMAL);  // disabled: plain
  EXPECT_EQ(find_zone(5, 3), nullptr);
  ASSERT_NE(find_zone(6, 3), nullptr);
  EXPECT_EQ(find_zone(6, 3)->key, 'X');

  // Kept left of the right limit, and above the bottom of the screen.
  go(headless::Script{});
  EXPECT_THROW(run_pulldown(option_items, 20, 75, 79, kExitKeys, 0, 0, NORMAL, SELECT, HOT), headless::ScriptEnded);
  // Width 11, height 5: left = 79 - 11 + 1, top = 24 - 5 - 2.
  EXPECT_EQ(char_at(17, 69), 218);
  EXPECT_EQ(char_at(17, 79), 191);
  EXPECT_EQ(text(18, 71, 7), "Colours");
  EXPECT_EQ(char_at(18, 70), 0xFB);
}

TEST_F(MenuBarTest, PulldownPutsTheScreenBackAndKeepsTheCallersWindow) {
  go(headless::Script{}.key("Esc"));
  fill_pattern();
  const int16_t caller = create_window(10, 10, 20, 70);
  select_window(caller);
  const std::vector<uint8_t> with_window = video();
  EXPECT_EQ(run_pulldown(edit_items, 12, 20, 70, kExitKeys, 0, 0, NORMAL, SELECT, HOT), 0);
  EXPECT_EQ(video(), with_window);
  EXPECT_EQ(tk.current_window_id, caller);
}

TEST_F(MenuBarTest, MoveResultsOfAPulldown) {
  struct Case {
    int16_t allow_left, allow_right;
    const char* keys;
    int16_t result;
  } cases[] = {
      {1, 1, "Left", MENU_MOVE_LEFT},   {1, 1, "Shift-Tab", MENU_MOVE_LEFT}, {1, 1, "Right", MENU_MOVE_RIGHT},
      {1, 1, "Tab", MENU_MOVE_RIGHT},   {0, 1, "Left Esc", 0},              {1, 0, "Right Enter", 1100},
  };
  for (const Case& c : cases) {
    headless::Script script;
    script.keys(c.keys);
    go(script);
    EXPECT_EQ(run_pulldown(file_items, 1, 0, 79, kExitKeys, c.allow_left, c.allow_right, NORMAL, SELECT, HOT), c.result)
        << c.keys;
  }
  EXPECT_EQ(MENU_MOVE_LEFT, -256);
  EXPECT_EQ(MENU_MOVE_RIGHT, -257);
}

TEST_F(MenuBarTest, MouseOpensItemsMovesThePulldownAndChooses) {
  // Not running: a click on an item gives its Alt key; on a disabled one
  // nothing (the key reader passes the empty word over).
  go(headless::Script{}.click(0, 7).click(0, 22).key("z"));
  draw_menu_bar(bar, NORMAL, HOT);
  EXPECT_EQ(get_key(), KEY_ALT_E);
  EXPECT_EQ(get_key(), 'z');

  struct Case {
    headless::Script script;
    int16_t result;
  } cases[] = {
      // File open: a click on "Options" moves two items right.
      {headless::Script{}.click(0, 13).key("Enter"), 3100},
      {headless::Script{}.key("Right").click(0, 1).key("Enter"), 1100},
      // A click on a pull-down item chooses it.
      {headless::Script{}.click(3, 3), 1200},
      {headless::Script{}.keys("Right Right").click(3, 14), 3200},
  };
  for (const Case& c : cases) EXPECT_EQ(run(c.script), c.result);
}

TEST_F(MenuBarTest, HelpIdHooksAndCheckMarks) {
  static std::vector<int16_t> highlighted, open_items, help_at_choice;
  static int refusals_left;
  highlighted.clear();
  open_items.clear();
  help_at_choice.clear();
  go(headless::Script{}.keys("Right Right Down Enter Enter"));
  menu_state.bar_highlight_hook = [](const MenuBarItem*, int16_t id) {
    highlighted.push_back(id);
    open_items.push_back(menu_state.menu_open_item);
  };
  refusals_left = 1;
  menu_state.pulldown_choose_hook = [](MenuItem* items, int16_t index) -> int16_t {
    help_at_choice.push_back(tk.menu_help_id);
    EXPECT_EQ(items[index].id, 3200);
    return refusals_left-- > 0 ? 0 : 1;
  };
  tk.menu_help_id = 77;
  draw_menu_bar(bar, NORMAL, HOT);
  EXPECT_EQ(run_menu_bar(bar, 1, kExitKeys, NORMAL, SELECT, HOT), 3200);
  EXPECT_EQ(highlighted, (std::vector<int16_t>{1000, 2000, 3000}));
  EXPECT_EQ(open_items, (std::vector<int16_t>{1, 2, 3}));
  EXPECT_EQ(help_at_choice, (std::vector<int16_t>{3200, 3200}));  // refused once, then accepted
  EXPECT_EQ(tk.menu_help_id, 77);

  // A refused choice leaves the pull-down open, drawn again with its marks.
  refusals_left = 100;
  go(headless::Script{}.keys("Right Right Down Enter"));
  menu_state.pulldown_choose_hook = [](MenuItem*, int16_t) -> int16_t { return 0; };
  draw_menu_bar(bar, NORMAL, HOT);
  EXPECT_THROW(run_menu_bar(bar, 1, kExitKeys, NORMAL, SELECT, HOT), headless::ScriptEnded);
  EXPECT_EQ(text(3, 14, 4), "Beep");
  EXPECT_EQ(attr_at(3, 14), SELECT);
  EXPECT_EQ(char_at(2, 13), 0xFB);
  EXPECT_EQ(tk.menu_help_id, 3200);

  // A checked item is chosen like any other; its mark stays.
  reset_menu_state();
  EXPECT_EQ(run(headless::Script{}.keys("Right Right Enter")), 3100);
  EXPECT_EQ(option_items[0].sub_menu, MENU_CHECKED);
}

TEST_F(MenuBarTest, LookupsBetweenKeysAndCommands) {
  struct AltCase {
    KeyCode key;
    int16_t item;
  } alt_cases[] = {{KEY_ALT_F, 1}, {KEY_ALT_O, 3}, {KEY_ALT_Q, 5}, {KEY_ALT_H, 0}, {KEY_ALT_Z, 0}, {'o', 0}, {KEY_F1, 0}};
  for (const AltCase& c : alt_cases) EXPECT_EQ(find_bar_item_by_alt_key(bar, c.key), c.item) << c.key;

  struct CommandCase {
    KeyCode key;
    int16_t id;
  } command_cases[] = {{KEY_F2, 1200}, {KEY_INS, 2100}, {KEY_F5, 2320}, {KEY_ALT_Q, 7000},
                       {CTRL_P, 0},    {KEY_F1, 0},     {'x', 0},       {0, 0}};
  for (const CommandCase& c : command_cases) EXPECT_EQ(find_command_by_key(bar, c.key), c.id) << c.key;

  EXPECT_EQ(find_key_by_command(bar, 1200), KEY_F2);
  EXPECT_EQ(find_key_by_command(bar, 2320), KEY_F5);
  EXPECT_EQ(find_key_by_command(bar, 4100), KEY_F1);
  EXPECT_EQ(find_key_by_command(bar, 7000), KEY_ALT_Q);
  EXPECT_EQ(find_key_by_command(bar, 9999), 0);

  // Disabling an item hides its hot key; enabling the bar item shows its
  // pull-down's keys.
  enable_menu_item(bar, 1200, 0);
  EXPECT_EQ(file_items[1].id, -1200);
  EXPECT_EQ(find_command_by_key(bar, KEY_F2), 0);
  enable_menu_item(bar, 1200, 1);
  EXPECT_EQ(find_command_by_key(bar, KEY_F2), 1200);
  enable_menu_item(bar, 4000, 1);
  EXPECT_EQ(bar[3].id, 4000);
  EXPECT_EQ(find_command_by_key(bar, KEY_F1), 4100);
  EXPECT_EQ(find_bar_item_by_alt_key(bar, KEY_ALT_H), 4);
  enable_menu_item(bar, 1300, 1);
  EXPECT_EQ(find_command_by_key(bar, CTRL_P), 1300);
  enable_menu_item(bar, 2320, 0);  // in a sub-menu
  EXPECT_EQ(format_items[1].id, -2320);
  enable_menu_item(bar, -1300, 0);  // ids <= 0 do nothing
  EXPECT_EQ(file_items[3].id, 1300);
  // A pull-down whose first item is disabled is not searched.
  enable_menu_item(bar, 1100, 0);
  EXPECT_EQ(find_command_by_key(bar, KEY_F2), 0);
}

TEST_F(MenuBarTest, CheckMarksAndItemValues) {
  check_menu_item(bar, 3200, 1);
  EXPECT_EQ(option_items[1].sub_menu, MENU_CHECKED);
  check_menu_item(bar, 3100, 0);
  EXPECT_EQ(option_items[0].sub_menu, nullptr);
  check_menu_item(bar, 1300, 1);  // a disabled item by its positive id
  EXPECT_EQ(file_items[3].sub_menu, MENU_CHECKED);
  check_menu_item(bar, 2320, 1);  // in a sub-menu
  EXPECT_EQ(format_items[1].sub_menu, MENU_CHECKED);
  check_menu_item(bar, -3200, 0);  // ids <= 0 do nothing
  EXPECT_EQ(option_items[1].sub_menu, MENU_CHECKED);
  EXPECT_STREQ(MENU_CHECK_MARK, "\xFB");

  EXPECT_NE(set_menu_item_value(bar, 3300, "abc", 5, 20), 0);
  EXPECT_EQ(std::string(width_text), std::string("Width") + std::string(12, ' ') + "abc");
  EXPECT_EQ(std::strlen(width_text), 20u);
  EXPECT_NE(set_menu_item_value(bar, 3300, "xy", 5, 20), 0);  // the old value goes
  EXPECT_EQ(std::string(width_text).substr(15), "   xy");
  const std::string kept = width_text;
  EXPECT_EQ(set_menu_item_value(bar, 3300, "abc", 19, 20), 18);  // field wider than the item allows
  EXPECT_EQ(set_menu_item_value(bar, 3300, "abcdef", 5, 20), 6);  // value longer than the field
  EXPECT_EQ(set_menu_item_value(bar, 9999, "abc", 5, 20), 0);
  EXPECT_EQ(set_menu_item_value(bar, 0, "abc", 5, 20), 0);
  EXPECT_EQ(width_text, kept);
}

}  // namespace
