// The menus the editor links: the drop-down list (keys, hot letters, a
// click, actions, the highlight hook and help number), the bar of titles
// over such lists, and the numbered choice list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editor/dropdown_menu.h"
#include "editor/numbered_list.h"
#include "runtime/screen_setup_fixture.h"
#include "toolkit/dialogs.h"

namespace {

// The help numbers seen each time F1 was pressed.
std::vector<int16_t> help_ids;
int16_t record_help_id(KeyCode) {
  help_ids.push_back(tk.menu_help_id);
  return 1;
}

// The highlight hook's calls.
std::vector<int16_t> hook_calls;
void record_hook(const DropdownItem*, int16_t index) { hook_calls.push_back(index); }

int16_t action_calls = 0;
int16_t returns_redraw(const char*, int16_t) { return ++action_calls, DROPDOWN_REDRAW; }
int16_t returns_three(const char*, int16_t) { return ++action_calls, 3; }
int16_t moves_to_third(const char*, int16_t) { return ++action_calls, -3; }
int16_t moves_to_unavailable(const char*, int16_t) { return ++action_calls, -4; }

class MenusTest : public RuntimeScreenTest {
 protected:
  void start(const headless::Script& script) {
    begin(script);
    reset_dropdown_state();
    help_ids.clear();
    hook_calls.clear();
    action_calls = 0;
    set_hotkey(KEY_F1, &record_help_id);
  }
  static int beeps() {
    int n = 0;
    for (const ToneRecord& t : headless::tones()) n += t.frequency == 400 ? 1 : 0;
    return n;
  }
  // The screen row whose text holds `text`, -1 when none does.
  static int row_of(const std::string& text) {
    for (int row = 0; row < headless::screen_rows(); ++row)
      if (headless::screen_line(row).find(text) != std::string::npos) return row;
    return -1;
  }
};

// The list opened at row 5, column 10: item i on screen row 6 + i, its text
// from column 12.
constexpr int LIST_ROW = 5, LIST_COLUMN = 10;
int item_row(int index) { return LIST_ROW + 1 + index; }

DropdownItem* list_items() {
  static DropdownItem items[6];
  items[0] = {"Alpha", nullptr, 1};
  items[1] = {"", nullptr, 0};
  items[2] = {"Beta", nullptr, 2};
  items[3] = {"Gamma", nullptr, -3};  // unavailable
  items[4] = {"Delta", nullptr, 4};
  items[5] = {};
  return items;
}

TEST_F(MenusTest, DropdownKeysAndAClickOverATable) {
  struct Case {
    std::function<void(headless::Script&)> keys;
    int16_t default_item;
    int16_t result;
    int beeps;
  };
  auto k = [](const char* names) { return [names](headless::Script& s) { s.keys(names); }; };
  const Case cases[] = {
      {k("Enter"), 1, 1, 0},
      {k("Down Enter"), 1, 2, 0},        // past the separator
      {k("Down Down Enter"), 1, 4, 0},   // past the unavailable item
      {k("Up Enter"), 1, 4, 0},          // from the first to the last
      {k("End Down Enter"), 1, 1, 0},    // from the last to the first
      {k("End Up Enter"), 1, 2, 0},
      {k("End Home Enter"), 1, 1, 0},
      {k("d"), 1, 4, 0},                 // a hot letter chooses at once
      {k("g Enter"), 1, 1, 1},           // an unavailable item's: a beep, nothing else
      {k("z Enter"), 1, 1, 1},
      {k("Esc"), 1, 0, 0},
      {k("Left"), 1, KEY_LEFT, 0},
      {k("Right"), 1, KEY_RIGHT, 0},
      {k("Enter"), 9, 1, 0},             // a default beyond the list: the first selectable
      {k("Enter"), 2, 2, 0},             // on the separator: the next selectable
      {[](headless::Script& s) { s.click(item_row(4), LIST_COLUMN + 3); }, 1, 4, 0},
      {[](headless::Script& s) { s.click(item_row(3), LIST_COLUMN + 3).key("Enter"); }, 1, 1, 0},
  };
  for (const Case& c : cases) {
    headless::Script s;
    c.keys(s);
    start(s);
    EXPECT_EQ(run_dropdown_menu(LIST_ROW, LIST_COLUMN, list_items(), c.default_item, nullptr), c.result);
    EXPECT_EQ(beeps(), c.beeps);
  }
}

TEST_F(MenusTest, DropdownShowsItsItemsAndTellsWhatIsHighlighted) {
  start(headless::Script{}.keys("F1 Down F1 Down F1"));
  dropdown.highlight_hook = &record_hook;
  tk.menu_help_id = 77;
  run_until_script_ends([] { run_dropdown_menu(LIST_ROW, LIST_COLUMN, list_items(), 1, " Pick "); });
  EXPECT_EQ(help_ids, (std::vector<int16_t>{1, 2, 4}));  // the highlighted item's code
  EXPECT_EQ(hook_calls, (std::vector<int16_t>{0, 1, 3, 5}));
  EXPECT_EQ(headless::screen_line(item_row(1)).substr(LIST_COLUMN, 7), "\xc3\xc4\xc4\xc4\xc4\xc4\xc4");
  EXPECT_EQ(headless::screen_line(item_row(3)).substr(LIST_COLUMN + 2, 5), "Gamma");
  EXPECT_EQ(headless::screen_attr(item_row(4), LIST_COLUMN + 2), tk.attr_reverse);

  // Leaving: the hook hears -1.
  start(headless::Script{}.key("Esc"));
  dropdown.highlight_hook = &record_hook;
  run_dropdown_menu(LIST_ROW, LIST_COLUMN, list_items(), 1, nullptr);
  EXPECT_EQ(hook_calls, (std::vector<int16_t>{0, 1, -1}));
}

TEST_F(MenusTest, ANothingSelectableListWaitsForEscOrAnArrowWithoutABeep) {
  DropdownItem items[] = {{"", nullptr, 0}, {"Off", nullptr, -5}, {}};
  struct Case {
    const char* keys;
    int16_t result;
  };
  for (const Case& c : {Case{"Enter o Esc", 0}, Case{"Down Right", KEY_RIGHT}, Case{"Left", KEY_LEFT}}) {
    SCOPED_TRACE(c.keys);
    start(headless::Script{}.keys(c.keys));
    EXPECT_EQ(run_dropdown_menu(-1, -1, items, 1, nullptr), c.result);
    EXPECT_EQ(beeps(), 0);
  }
}

TEST_F(MenusTest, ActionsEndTheListOrKeepItOpen) {
  struct Case {
    DropdownAction action;
    const char* keys;
    int16_t result;
  };
  const Case cases[] = {
      {&returns_three, "Enter", 3},
      {&returns_redraw, "Enter Esc", 0},      // redrawn in place, still open
      {&moves_to_third, "Enter Down Enter", 4},  // the highlight went to Beta, Down passes Gamma
      {&moves_to_unavailable, "Enter", -4},   // to an unavailable item: the list ends
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    start(headless::Script{}.keys(c.keys));
    DropdownItem* items = list_items();
    items[0].action = c.action;
    EXPECT_EQ(run_dropdown_menu(LIST_ROW, LIST_COLUMN, items, 1, nullptr), c.result);
    EXPECT_EQ(action_calls, 1);
    EXPECT_EQ(row_of("Alpha"), -1);  // closed
    items[0].action = nullptr;
  }
}

// ---- The bar ----

DropdownItem file_items[] = {{"Open", nullptr, 11}, {"Save", nullptr, 12}, {}};
DropdownItem edit_items[] = {{"Cut", nullptr, 21}, {"Paste", nullptr, 22}, {}};
MenuBarTitle bar_titles[] = {{"File", file_items}, {"None", nullptr}, {"Edit", edit_items}, {}};
constexpr int EDIT_COLUMN = 12;  // "File", two blanks, "None", two blanks

TEST_F(MenusTest, TheBarOpensListsAndMovesBetweenThem) {
  struct Case {
    const char* name;
    std::function<void(headless::Script&)> keys;
    int16_t start_title;
    uint16_t hold;
    int16_t result;
  };
  auto k = [](const char* names) { return [names](headless::Script& s) { s.keys(names); }; };
  const Case cases[] = {
      {"opens at once", k("Enter"), 1, 0, 11},
      {"Right skips a title without a list", k("Right Enter"), 1, 0, 21},
      {"Right in the last title's list opens the first's", k("Right Right Down Enter"), 1, 0, 12},
      {"Left wraps round", k("Left Enter"), 1, 0, 21},
      {"Esc in a list leaves the bar", k("Esc"), 1, 0, 0},
      {"a start title", k("Down Enter"), 3, 0, 22},
      {"a click on a title", [](headless::Script& s) { s.click(0, EDIT_COLUMN + 1).key("Enter"); }, 1, 0, 21},
      {"a click on a title to the left", [](headless::Script& s) { s.click(0, 2).key("Down").key("Enter"); }, 3, 0, 12},
      {"held: a key first", k("Right Enter Enter"), 1, 1, 21},
      {"held: a hot letter", k("e Down Enter"), 1, 1, 22},
      {"held: no such letter", k("x Esc"), 1, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Script s;
    c.keys(s);
    start(s);
    tk.menu_bar_hold = c.hold;
    EXPECT_EQ(run_dropdown_bar(bar_titles, c.start_title), c.result);
    EXPECT_EQ(beeps(), std::string(c.name) == "held: no such letter" ? 1 : 0);
    EXPECT_EQ(row_of("Open"), -1);
  }
}

TEST_F(MenusTest, TheBarTellsItsTitleAndPutsTheHelpNumberBack) {
  start(headless::Script{}.keys("F1 Right F1 Esc"));
  tk.menu_bar_hold = 1;
  tk.menu_help_id = 77;
  EXPECT_EQ(run_dropdown_bar(bar_titles, 1), 0);
  EXPECT_EQ(help_ids, (std::vector<int16_t>{1, 3}));
  EXPECT_EQ(tk.menu_help_id, 77);
  // Drawn again at rest: no title in the reverse colour.
  uint8_t reverse = 0;
  get_colours(COLOUR_SET_MENU, nullptr, &reverse, nullptr, nullptr);
  EXPECT_EQ(headless::screen_line(0).substr(0, 16), "File  None  Edit");
  EXPECT_NE(headless::screen_attr(0, EDIT_COLUMN), reverse);

  // An action's result ends the list and the bar with it.
  file_items[1].action = &returns_three;
  start(headless::Script{}.keys("Down Enter"));
  EXPECT_EQ(run_dropdown_bar(bar_titles, 1), 3);
  file_items[1].action = nullptr;
}

// ---- The numbered list ----

const char* const twelve[] = {"one", "two", "three", "four", "five", "six", "seven", "eight", "nine",
                              "ten", "eleven", "twelve", nullptr};
const char* const five[] = {"one", "two", "three", "four", "five", nullptr};
const KeyCode exit_keys[] = {KEY_ESC, KEY_F10, KEY_F9, 0};

TEST_F(MenusTest, NumberedListKeysOverATable) {
  struct Case {
    const char* const* choices;
    const char* keys;
    int16_t default_choice;
    int16_t result;
    int beeps;
  };
  const Case cases[] = {
      {twelve, "Enter", 1, 1, 0},
      {twelve, "Enter", 4, 4, 0},
      {twelve, "Down Down Enter", 1, 3, 0},
      {twelve, "Up Enter", 1, 12, 0},       // from the first to the last
      {twelve, "Down Enter", 12, 1, 0},     // from the last to the first
      {twelve, "b", 1, 11, 0},              // letters from the tenth on, either case
      {twelve, "C", 1, 12, 0},
      {twelve, "7", 1, 7, 0},
      {five, "7 Enter", 2, 2, 1},           // no seventh: a beep, nothing else
      {five, "x Enter", 1, 1, 1},
      {five, "Esc", 1, 0, 0},               // the exit keys: minus their index
      {five, "F10", 1, -1, 0},
      {five, "F9", 1, -2, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    start(headless::Script{}.keys(c.keys));
    EXPECT_EQ(run_numbered_popup(-1, -1, c.choices, c.default_choice, exit_keys, " Title "), c.result);
    EXPECT_EQ(beeps(), c.beeps);
  }
}

TEST_F(MenusTest, NumberedListLabelsAClickAndTheHelpNumber) {
  start(headless::Script{}.keys("F1 Down F1 Down F1"));
  tk.menu_help_id = 77;
  // A title wide enough for the whole key help.
  run_until_script_ends([] { run_numbered_popup(-1, -1, twelve, 2, exit_keys, " Choose one of the twelve numbers "); });
  EXPECT_EQ(help_ids, (std::vector<int16_t>{2, 3, 4}));  // the current choice's number
  const int eleven = row_of("B - eleven");
  ASSERT_GE(eleven, 0);
  EXPECT_GE(row_of("9 - nine"), 0);
  EXPECT_GE(row_of("A - ten"), 0);
  EXPECT_GE(row_of("use \x19\x18 to move, \x11\xc4\xd9 to select"), 0);
  const auto label_column = static_cast<int>(headless::screen_line(eleven).find("B - eleven"));

  // A click on a choice chooses it; one between the rows does nothing.
  start(headless::Script{}.click(eleven, label_column + 4));
  EXPECT_EQ(run_numbered_popup(-1, -1, twelve, 1, exit_keys, " Title "), 11);
  start(headless::Script{}.click(0, 0).key("Enter"));
  EXPECT_EQ(run_numbered_popup(-1, -1, twelve, 1, exit_keys, " Title "), 1);
  EXPECT_EQ(tk.menu_help_id, 0);  // put back
}

TEST_F(MenusTest, NumberedListSpacesItsRowsByTheWindowsHeight) {
  // A window 12 rows high: 4 choices fit with a blank row between them, 5 do not.
  for (const auto& [choices, spacing] : {std::pair{five, 1}, std::pair{&five[1], 2}}) {
    SCOPED_TRACE(spacing);
    start(headless::Script{});
    open_popup(2, 10, 13, 50, nullptr, COLOUR_SET_MENU);
    run_until_script_ends([choices] { run_numbered_list(choices, 1, exit_keys); });
    const char* first = choices[0];
    const char* second = choices[1];
    const int a = row_of(std::string(" - ") + first), b = row_of(std::string(" - ") + second);
    ASSERT_GE(a, 0);
    EXPECT_EQ(b - a, spacing);
  }
}

}  // namespace
