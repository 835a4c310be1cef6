// The seven hint lines and the function-key bar.
#include <set>
#include <tuple>

#include "runtime/hint_lines.h"
#include "screen_setup_fixture.h"

namespace {

class HintLinesTest : public RuntimeScreenTest {
 protected:
  void SetUp() override {
    RuntimeScreenTest::SetUp();
    open_line_windows();
  }
  using ZoneSpec = std::tuple<int, int, KeyCode>;  // first column, last column, key
  // Collects the zones of row 24 without regard to their order in the list. Being a set, it also
  // merges identical zones, so it cannot show that a zone was registered twice.
  static std::set<ZoneSpec> zones_on_last_row() {
    std::set<ZoneSpec> zones;
    for (MouseZone* z = current_zones(); z != nullptr; z = z->next)
      if (z->top == 24 && z->bottom == 24) zones.insert({z->left, z->right, z->key});
    return zones;
  }
  // Matches the whole attribute byte, so a cell with the right foreground on another background
  // does not count.
  static std::set<int> bright_columns(uint8_t bright) {
    std::set<int> columns;
    for (int c = 0; c < 80; ++c)
      if (attr_at(24, c) == bright) columns.insert(c);
    return columns;
  }
};

// Both ends are included: {25, 26} stands for two columns.
struct Span {
  int first, last;
};
std::set<int> columns_of(std::initializer_list<Span> spans) {
  std::set<int> columns;
  for (Span s : spans)
    for (int c = s.first; c <= s.last; ++c) columns.insert(c);
  return columns;
}
// A row on screen is 80 cells, one byte each, so the expected text is filled up with blanks. A
// longer text would be cut to 80 without notice.
std::string padded(std::string text) {
  text.resize(80, ' ');
  return text;
}

TEST_F(HintLinesTest, EveryHintRowTextBrightColumnsAndZones) {
  struct Case {
    const char* name;
    int16_t (*show)();
    std::string text;  // as shown, overlays included
    std::set<int> bright;
    std::set<std::tuple<int, int, KeyCode>> zones;
  };
  // Lit columns and zones are listed apart because neither follows from the other. In the field
  // row F1 is lit at columns 48 and 49, while its zone runs from 47 to 56 and takes in the word
  // Help and some blanks. In the menu bar row the lit span 0 to 2 includes the blank after the
  // arrows.
  const Case cases[] = {
      {"field", show_field_hint,
       "\x18\x19 Move between fields   \x1b\x1a Move within field   F1-Help   F9-Accept   F10-Cancel",
       columns_of({{0, 1}, {25, 26}, {48, 49}, {58, 59}, {70, 72}}),
       {{0, 0, KEY_UP}, {1, 2, KEY_DOWN}, {24, 25, KEY_LEFT}, {26, 27, KEY_RIGHT}, {47, 56, KEY_F1},
        {57, 68, KEY_F9}, {69, 79, KEY_F10}}},
      {"pick", show_pick_hint,
       "Use \x18\x19 and \x11\xc4\xd9 or press highlighted letter to select        F1-Help   F10-Cancel",
       columns_of({{4, 5}, {11, 13}, {60, 61}, {70, 72}}),
       {{3, 4, KEY_UP}, {5, 6, KEY_DOWN}, {10, 14, KEY_ENTER}, {59, 68, KEY_F1}, {69, 79, KEY_F10}}},
      {"menu bar", show_menu_bar_hint,
       "\x18\x19 to move bar  \x1b\x1a to change menus  \x11\xc4\xd9 to make selection  Esc cancels   F1-Help",
       columns_of({{0, 2}, {16, 17}, {36, 38}, {59, 61}, {73, 74}}),
       {{0, 0, KEY_UP}, {1, 1, KEY_DOWN}, {16, 16, KEY_LEFT}, {17, 17, KEY_RIGHT}, {36, 57, KEY_ENTER},
        {58, 71, KEY_ESC}, {72, 79, KEY_F1}}},
      {"select bar", show_select_bar_hint,
       "Use \x18\x19 to move cursor selection bar   Press \x11\xc4\xd9 to select   F1-Help   F10-Cancel",
       columns_of({{4, 5}, {44, 46}, {60, 61}, {70, 72}}),
       {{4, 4, KEY_UP}, {5, 5, KEY_DOWN}, {38, 56, KEY_ENTER}, {59, 68, KEY_F1}, {69, 79, KEY_F10}}},
      {"scroll", show_scroll_hint,
       "Use \x18\x19 to scroll list                                       F1-Help    F10-Exit",
       columns_of({{4, 5}, {60, 61}, {71, 73}}),
       {{3, 4, KEY_UP}, {5, 6, KEY_DOWN}, {60, 67, KEY_F1}, {72, 79, KEY_F10}}},
      {"tab field", show_tab_field_hint,
       "Tab Move between fields   \x18\x19\x1b\x1a Move within field  F1-Help  F9-Accept  F10-Cancel",
       columns_of({{0, 2}, {26, 29}, {50, 51}, {59, 60}, {70, 72}}),
       {{0, 23, KEY_TAB}, {26, 26, KEY_UP}, {27, 27, KEY_DOWN}, {28, 28, KEY_LEFT}, {29, 29, KEY_RIGHT},
        {49, 57, KEY_F1}, {58, 68, KEY_F9}, {69, 79, KEY_F10}}},
      {"entry", [] {
         // This function's result is not used, so the wrapper returns 0 to fit the table, and the
         // loop then skips the closing checks. Its F10-Exit zone yields the letter 'Q', not
         // KEY_F10.
         show_entry_hint();
         return static_cast<int16_t>(0);
       },
       "\x18\x19 moves to entry   Use \x11\xc4\xd9 or highlighted letter to select             F10-Exit",
       columns_of({{0, 1}, {24, 26}, {72, 74}}),
       {{0, 0, KEY_UP}, {1, 1, KEY_DOWN}, {24, 26, KEY_ENTER}, {71, 79, 'Q'}}},
  };
  for (const Case& c : cases) {
    // A fresh start for each row, so zones or windows of the row before cannot count. The line
    // windows belong to the program just started and must be opened again.
    begin(headless::Script{});
    open_line_windows();
    // A window of the caller's own, made current before the hint is shown, proves that drawing on
    // the bottom row gives the current window back.
    int16_t caller = open_window(5, 5, 10, 30, nullptr, -1, 0);
    std::vector<uint8_t> before = video();
    int16_t handle = c.show();
    EXPECT_EQ(tk.current_window_id, caller) << c.name;
    EXPECT_EQ(headless::screen_line(24), padded(c.text)) << c.name;
    EXPECT_EQ(bright_columns(0x42), c.bright) << c.name;
    for (int col = 0; col < 80; ++col) {
      // With the lit columns checked above, this settles the attribute of all 80 cells: 0x42 where
      // listed, 0x22 elsewhere.
      if (!c.bright.count(col)) {
        EXPECT_EQ(attr_at(24, col), 0x22) << c.name << " column " << col;
      }
    }
    EXPECT_EQ(zones_on_last_row(), c.zones) << c.name;
    // A positive handle is a window the hint opened for itself. It must not be the shared bottom
    // line, since the caller closes it; closing must bring back the old screen and take the zones
    // away.
    if (handle > 0) {
      EXPECT_NE(handle, line_windows.bottom_line) << c.name;
      close_window(handle);
      EXPECT_EQ(video(), before) << c.name;
      EXPECT_TRUE(zones_on_last_row().empty()) << c.name;
    }
  }
}

TEST_F(HintLinesTest, ClickOnAHintKeyNameGivesTheKey) {
  // Each click falls in a zone of the field row: column 52 in 47 to 56, column 62 in 57 to 68, and
  // column 0 in the one-column zone of the up arrow.
  begin(headless::Script{}.click(24, 52).click(24, 62).click(24, 0));
  open_line_windows();
  show_field_hint();
  EXPECT_EQ(get_key(), KEY_F1);
  EXPECT_EQ(get_key(), KEY_F9);
  EXPECT_EQ(get_key(), KEY_UP);
}

TEST_F(HintLinesTest, KeyBarWithAllLabelsNull) {
  FKeyLabels labels{};
  select_window(line_windows.bottom_line);
  draw_fkey_bar(labels);
  // The first key takes 7 columns, keys 2 to 9 take 8 each and the last takes 9, which makes 7 +
  // 64 + 9 = 80. Key k starts at column 7 + 8 * (k - 2) with a blank, so the digit 2 stands in
  // column 8 and the number 10 in columns 72 and 73.
  std::string expected = "1Help  ";
  for (char k = '2'; k <= '9'; ++k) expected += std::string(" ") + k + "      ";
  expected += " 10Exit  ";
  EXPECT_EQ(headless::screen_line(24), expected);
  EXPECT_STREQ(labels[9], "Exit");  // written into the caller's row
  EXPECT_EQ(attr_at(24, 0), 0x42);
  EXPECT_EQ(attr_at(24, 1), 0x22);
  EXPECT_EQ(attr_at(24, 8), 0x42);  // the digit 2
  EXPECT_EQ(attr_at(24, 72), 0x42);
  EXPECT_EQ(attr_at(24, 73), 0x42);
  EXPECT_EQ(attr_at(24, 74), 0x22);
  // A key with no label gets no zone, though its digit is drawn. The first and the last key have
  // one even here, as their texts are filled in.
  EXPECT_EQ(zones_on_last_row(), (std::set<ZoneSpec>{{0, 6, KEY_F1}, {72, 79, KEY_F10}}));
}

TEST_F(HintLinesTest, KeyBarTwiceLeavesOneSetOfZonesAndClicksGiveKeys) {
  FKeyLabels labels{"Info", "Add", "Find", nullptr, nullptr, nullptr, nullptr, nullptr, "RetPVX", "Quit"};
  int16_t caller = open_window(5, 5, 10, 30, nullptr, -1, 0);
  set_cursor(7, 7);
  draw_fkey_bar(labels);
  std::set<ZoneSpec> once = zones_on_last_row();
  draw_fkey_bar(labels);
  EXPECT_EQ(zones_on_last_row(), once);
  // Counts the list itself, on all rows, because the set comparison above would not notice
  // duplicates.
  int count = 0;
  for (MouseZone* z = current_zones(); z != nullptr; z = z->next) ++count;
  EXPECT_EQ(count, 5);  // F1, F2, F3, F9, F10
  // Zones of the middle keys span the full 8 columns, leading blank included: F2 starts at 7, F9
  // at 7 + 8 * 7 = 63.
  EXPECT_EQ(once.count({7, 14, KEY_F2}), 1u);
  EXPECT_EQ(once.count({63, 70, KEY_F9}), 1u);
  EXPECT_EQ(tk.current_window_id, caller);
  EXPECT_EQ(tk.cursor_row, 7);
  EXPECT_EQ(row_text(24, 15, 8), " 3Find  ");
  EXPECT_EQ(row_text(24, 71, 9), " 10Quit  ");

  // Column 18 lies in F3's columns 15 to 22 and column 76 in F10's zone, 72 to 79.
  begin(headless::Script{}.click(24, 18).click(24, 76).click(24, 30));
  open_line_windows();
  draw_fkey_bar(labels);
  EXPECT_EQ(get_key(), KEY_F3);
  EXPECT_EQ(get_key(), KEY_F10);
  // Column 30 belongs to F4, which has no label and no zone: the click
  // finds nothing, and the script ends.
  EXPECT_THROW(get_key(), headless::ScriptEnded);
}

}  // namespace
