// Tab stops: setting and removing stops, the Del/Ins adjustment with its
// limits at the ends of the line, and the ruler image.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "editor/tab_stops.h"

namespace {

using Stops = TabStops;

Stops stops_of(std::initializer_list<int16_t> set) {
  Stops s;
  s.fill(NO_TAB_STOP);
  std::copy(set.begin(), set.end(), s.begin());
  return s;
}

std::vector<int16_t> set_stops(const Stops& s) {
  std::vector<int16_t> out;
  for (int16_t v : s) {
    if (v != NO_TAB_STOP) out.push_back(v);
  }
  return out;
}

TEST(EditorTabStopsTest, TabSetsSortedStopsUpToSixteenAndRemovesThem) {
  Stops s = stops_of({});
  for (int16_t column : {int16_t{40}, int16_t{10}, int16_t{25}}) EXPECT_EQ(toggle_tab_stop(s, column), 1);
  EXPECT_EQ(set_stops(s), (std::vector<int16_t>{10, 25, 40}));
  EXPECT_EQ(toggle_tab_stop(s, 25), 1);
  EXPECT_EQ(set_stops(s), (std::vector<int16_t>{10, 40}));
  EXPECT_EQ(s[2], NO_TAB_STOP);

  s = stops_of({});
  for (int16_t i = 0; i < 16; ++i) toggle_tab_stop(s, static_cast<int16_t>(i * 10));
  EXPECT_EQ(toggle_tab_stop(s, 200), 0);  // a seventeenth is refused
  EXPECT_EQ(set_stops(s).size(), 16u);
  EXPECT_EQ(toggle_tab_stop(s, 512), 0);
}

TEST(EditorTabStopsTest, DelAndInsMoveTheLaterStopsWithinTheLine) {
  struct Case {
    std::initializer_list<int16_t> before;
    int16_t column, delta;
    std::vector<int16_t> after;
    int16_t changed;
  };
  const Case cases[] = {
      {{5, 10, 20}, 10, -1, {5, 19}, 1},     // Del on a stop removes it, the later ones move left
      {{5, 10, 20}, 7, 1, {5, 11, 21}, 1},   // Ins beyond a gap
      {{5, 10}, 30, 1, {5, 10}, 0},          // nothing beyond the column
      {{100, 510, 511}, 200, 1, {100, 511}, 1},  // the stop at 511 falls off the line
      {{0, 1}, 0, -1, {0}, 1},               // removed at 0; 1 moves onto 0
  };
  for (const Case& c : cases) {
    Stops s = stops_of(c.before);
    EXPECT_EQ(shift_tab_stops(s, c.column, c.delta), c.changed);
    EXPECT_EQ(set_stops(s), c.after);
  }
}

TEST(EditorTabStopsTest, RulerImageMarksStopsAndEnds) {
  char image[TAB_RULER_SIZE + 8];
  std::fill(std::begin(image), std::end(image), 'G');
  build_tab_ruler(image, stops_of({3, 511}));
  EXPECT_EQ(static_cast<uint8_t>(image[0]), 218);
  EXPECT_EQ(static_cast<uint8_t>(image[1]), 194);
  EXPECT_EQ(static_cast<uint8_t>(image[3]), 30);
  EXPECT_EQ(static_cast<uint8_t>(image[511]), 30);
  EXPECT_EQ(image[512], '\0');
  EXPECT_EQ(image[513], 'G');  // never past the image's end
  build_tab_ruler(image, stops_of({}));
  EXPECT_EQ(static_cast<uint8_t>(image[511]), 191);
}

}  // namespace

// ---- The dialog ----

#include "editor_deletions_fixture.h"

namespace {

class EditorTabDialogTest : public EditorDocumentTest {
 protected:
  std::vector<int16_t> after(const char* keys, std::initializer_list<int16_t> before = {}) {
    open_document(headless::Script{}.keys(keys), "a\tb", 1, 0);
    ed.config.tab_stops = stops_of(before);
    tab_stop_dialog();
    return set_stops(ed.config.tab_stops);
  }
};

TEST_F(EditorTabDialogTest, KeysSetMoveAndClearStops) {
  struct Case {
    const char* keys;
    std::initializer_list<int16_t> before;
    std::vector<int16_t> after;
  };
  const Case cases[] = {
      {"Right Right Tab F9", {}, {2}},
      {"Ctrl-Right Tab End Tab F9", {}, {8, 511}},
      {"End Right Tab Home Left Tab F9", {}, {0, 511}},  // the column stays within 0-511
      {"Tab F9", {0}, {}},                               // Tab on a stop removes it
      {"Right Right Del F9", {2, 5, 9}, {4, 8}},
      {"Ins F9", {2, 5}, {3, 6}},
      {"Right Right Right Backspace F9", {2, 5}, {4}},
      {"F7 F9", {2, 5}, {}},
      {"F7 F3 F9", {2, 5}, {2, 5}},
      {"Right Tab F10", {2, 5}, {2, 5}},                 // cancelled: as before
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(after(c.keys, c.before), c.after);
  }
}

TEST_F(EditorTabDialogTest, ShowsTheRulerColumnAndStopList) {
  open_document(headless::Script{}.keys("End"), "a", 1, 0);
  ed.config.tab_stops = stops_of({10, 20});
  run_until_script_ends([] { tab_stop_dialog(); });
  EXPECT_TRUE(headless::screen_contains(" Set Tab Stops "));
  EXPECT_TRUE(headless::screen_contains("Col 512"));
  EXPECT_TRUE(headless::screen_contains("Tab Cols:  11  21"));
  EXPECT_TRUE(headless::screen_contains("\xc2\xc2\xbf"));  // the ruler's end in view
  EXPECT_TRUE(headless::screen_contains("Accept"));
  // Centred: its 78 columns leave one free on either side of the screen.
  int top = -1;
  for (int row = 0; row < headless::screen_rows() && top < 0; ++row)
    if (headless::screen_line(row).find(" Set Tab Stops ") != std::string::npos) top = row;
  ASSERT_GE(top, 0);
  EXPECT_EQ(headless::screen_line(top).find_first_of("\xda\xc9"), 1u);
  EXPECT_EQ(headless::screen_line(top).find_last_of("\xbf\xbb"), 78u);
}

}  // namespace
