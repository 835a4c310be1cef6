// Window shadows: where they fall, their colour, and the cells they give back.
#include "tests/toolkit/windows_fixture.h"

namespace {

// A window at rows 5-10, columns 10-30: its shadow is column 31 from row 6 to
// 11 and row 11 from column 11 to 31.
constexpr int TOP = 5, LEFT = 10, BOTTOM = 10, RIGHT = 30;

// Both strips start one cell in from the window's corner, which gives the shadow its offset. They
// share the cell at row 11, column 31.
bool in_shadow(int r, int c) {
  return (c == RIGHT + 1 && r >= TOP + 1 && r <= BOTTOM + 1) || (r == BOTTOM + 1 && c >= LEFT + 1 && c <= RIGHT + 1);
}

// Only creates the window. The tests select it themselves, so they can first save the screen or
// make an allocation fail.
int16_t shadowed_window() {
  int16_t id = create_window(TOP, LEFT, BOTTOM, RIGHT);
  set_window_flags(id, WF_SHADOW);
  return id;
}

TEST_F(WindowsTest, ShadowFallsRightAndBelowInTheVisibleColour) {
  struct Case {
    // The shadow attribute is used as it is when its background differs from the covered one. If
    // bits 4-6 are equal, its colours are exchanged so that the shadow can be seen: 0x4E over 0x4F
    // becomes 0x64.
    uint8_t shadow_attr, covered_attr, expected;
  } cases[] = {
      {0x01, 0x17, 0x01},  // covered background blue, shadow background black: as set
      {0x01, 0x07, 0x10},  // both black: exchanged, blue background
      {0x01, 0x8F, 0x10},  // the blink bit plays no part
      {0x4E, 0x4F, 0x64},  // (E AND 7) as background, 4 as foreground
      {0x4E, 0x1F, 0x4E},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int(c.shadow_attr) << " over " << int(c.covered_attr));
    fill_rect(0, 0, tk.last_row, tk.last_col, c.covered_attr, '.');
    tk.shadow_attr = c.shadow_attr;
    int16_t id = shadowed_window();
    select_window(id);
    EXPECT_EQ(find_window(id)->state, WS_SHOWN | WS_SHADOWED);
    // Goes up to one cell beyond the window and its shadow, so a strip that is too long or starts
    // too early is noticed.
    for (int r = TOP - 1; r <= BOTTOM + 2; ++r)
      for (int col = LEFT - 1; col <= RIGHT + 2; ++col) {
        if (r >= TOP && r <= BOTTOM && col >= LEFT && col <= RIGHT) continue;
        SCOPED_TRACE(testing::Message() << "cell " << r << "," << col);
        EXPECT_EQ(headless::screen_attr(r, col), in_shadow(r, col) ? c.expected : c.covered_attr);
        // No shadow character is set, so the shadow recolours the cells and leaves their text
        // readable.
        EXPECT_EQ(headless::screen_char(r, col), '.');
      }
    delete_window(id);
  }
}

TEST_F(WindowsTest, ShadowColourTestReadsTheAttributeAlsoWithShadowCharacters) {
  // With a shadow character, the covered cells change in both bytes, which brings the risk of
  // testing the character in place of the attribute.
  tk.shadow_char = 0xB0;
  // Characters whose bits 4-6 match the shadow's background, attributes that
  // do not: the shadow keeps its colours.
  fill_rect(0, 0, tk.last_row, tk.last_col, 0x17, 0x80);
  int16_t id = shadowed_window();
  select_window(id);
  EXPECT_EQ(find_window(id)->state & WS_SHADOW_CHARS, WS_SHADOW_CHARS);
  // The covered attribute 0x17 has background 1, so 0x01 stays. Bits 4-6 of the character 0x80 are
  // 0 and would have led to 0x10.
  EXPECT_EQ(headless::screen_attr(BOTTOM + 1, RIGHT + 1), 0x01);
  EXPECT_EQ(headless::screen_char(BOTTOM + 1, RIGHT + 1), 0xB0);
  EXPECT_EQ(headless::screen_char(TOP + 1, RIGHT + 1), 0xB0);
  delete_window(id);

  // And the other way round.
  fill_rect(0, 0, tk.last_row, tk.last_col, 0x07, 'A');
  id = shadowed_window();
  select_window(id);
  // Here the attribute 0x07 has background 0, the same as the shadow, so the colours are
  // exchanged. The character 'A' is 0x41 and would have said otherwise.
  EXPECT_EQ(headless::screen_attr(BOTTOM + 1, RIGHT + 1), 0x10);
  EXPECT_EQ(headless::screen_attr(TOP + 1, RIGHT + 1), 0x10);
}

TEST_F(WindowsTest, HidingGivesTheCoveredCellsBack) {
  // Runs once with a shadow that changes attributes only and once with one that replaces
  // characters too, as the cells must come back in both cases.
  for (uint8_t shadow_char : {uint8_t{0}, uint8_t{0xB1}}) {
    SCOPED_TRACE(testing::Message() << "shadow_char " << int(shadow_char));
    tk.shadow_char = shadow_char;
    fill_pattern();
    const std::vector<uint8_t> before = video_snapshot();
    int16_t id = shadowed_window();
    // Two separate stores are at work: this one holds the cells under the rectangle, the window's
    // shadow field those under the strips.
    save_under(id);
    select_window(id);
    EXPECT_NE(video_snapshot(), before);
    // This puts back the rectangle. The strips come back when the window is hidden, and only both
    // together give the old screen.
    restore_under(id);
    hide_window(id);
    EXPECT_EQ(video_snapshot(), before);
    EXPECT_EQ(find_window(id)->shadow, nullptr);
    EXPECT_EQ(find_window(id)->state, 0);

    // The shadow alone, on and off again.
    select_window(id);
    const std::vector<uint8_t> shown = video_snapshot();
    hide_shadow();
    EXPECT_EQ(find_window(id)->state & WS_SHADOWED, 0);
    // A cell is two bytes, character first, so its attribute is at (row * 80 + column) * 2 + 1.
    EXPECT_EQ(headless::screen_attr(BOTTOM + 1, RIGHT + 1), before[((BOTTOM + 1) * 80 + RIGHT + 1) * 2 + 1]);
    show_shadow();
    EXPECT_EQ(video_snapshot(), shown);
    delete_window(id);
  }
}

TEST_F(WindowsTest, ReselectingDoesNotDrawTheShadowTwice) {
  fill_pattern();
  const std::vector<uint8_t> before = video_snapshot();
  int16_t id = shadowed_window();
  // Lies clear of the shadow, so selecting and hiding it cannot explain a difference in those
  // cells.
  int16_t other = create_window(0, 50, 3, 70);
  select_window(id);
  const std::vector<uint8_t> shown = video_snapshot();
  select_window(other);
  select_window(id);
  select_window(id);
  EXPECT_EQ(find_window(id)->state, WS_SHOWN | WS_SHADOWED);
  hide_window(other);
  // The colour would also show a second drawing: over its own result the background test can turn
  // out differently.
  EXPECT_EQ(video_snapshot(), shown);
  hide_window(id);
  // Had the second select saved the shadowed cells, they would come back here.
  for (int r = TOP; r <= BOTTOM + 1; ++r)
    for (int c = LEFT; c <= RIGHT + 1; ++c)
      if (in_shadow(r, c)) {
        const std::size_t offset = static_cast<std::size_t>((r * 80 + c) * 2);
        ASSERT_EQ(headless::screen_attr(r, c), before[offset + 1]) << r << "," << c;
      }
}

TEST_F(WindowsTest, ShadowAtTheScreenEdgeStaysOnTheScreen) {
  fill_pattern();
  const std::vector<uint8_t> before = video_snapshot();
  // The window fills the bottom right corner of the screen, so row 25 and column 80, where its
  // shadow would fall, do not exist.
  int16_t id = create_window(20, 70, 24, 79);
  set_window_flags(id, WF_SHADOW);
  select_window(id);
  const std::vector<uint8_t> after = video_snapshot();
  // Nothing past the last cell of the screen, nothing wrapped onto row 0.
  EXPECT_TRUE(std::equal(after.begin() + 4000, after.end(), before.begin() + 4000));
  // 20 rows of 160 bytes: all that lies above the window must be unchanged.
  EXPECT_TRUE(std::equal(after.begin(), after.begin() + 20 * 160, before.begin()));
  EXPECT_NE(headless::screen_attr(24, 75), before[(24 * 80 + 75) * 2 + 1]) << "the strips are clamped to row 24";
  hide_window(id);
  EXPECT_EQ(video_snapshot(), before);
}

TEST_F(WindowsTest, MonochromeShadowsOnlyWhenAsked) {
  // The machine was started as VGA by SetUp, so it is stopped and started again with the other
  // adapter.
  stop();
  start(MachineAdapter::MONO);
  ASSERT_EQ(tk.colour_screen, 0);
  fill_rect(0, 0, tk.last_row, tk.last_col, 0x07, '.');
  const std::vector<uint8_t> before = video_snapshot();
  int16_t id = shadowed_window();
  select_window(id);
  EXPECT_EQ(video_snapshot(), before);
  // The window has WF_SHADOW, yet the state must not claim a shadow, or hiding would try to give
  // cells back.
  EXPECT_EQ(find_window(id)->state & WS_SHADOWED, 0);
  hide_window(id);

  // Read when the window is shown, so the window created before this line gets its shadow on the
  // next select.
  tk.shadow_on_mono = 1;
  select_window(id);
  EXPECT_EQ(headless::screen_attr(BOTTOM + 1, RIGHT + 1), 0x70);
  EXPECT_EQ(headless::screen_attr(TOP + 1, RIGHT + 1), 0x70);
  hide_window(id);
  EXPECT_EQ(video_snapshot(), before);
}

TEST_F(WindowsTest, ShadowWithoutMemoryIsNotDrawn) {
  fill_pattern();
  const std::vector<uint8_t> before = video_snapshot();
  int16_t id = shadowed_window();
  // The allocation that fails is the one for the cells under the shadow. Without that copy they
  // could not be given back, so nothing is drawn.
  fail_allocation_after(1);
  select_window(id);
  EXPECT_EQ(tk.error, TK_ERR_NO_MEMORY);
  // The window itself is shown all the same; only the shadow is left out.
  EXPECT_EQ(find_window(id)->state, WS_SHOWN);
  EXPECT_EQ(video_snapshot(), before);
  fail_allocation_after(0);
  // The window is already shown, but WS_SHADOWED is still clear, so selecting it tries the shadow
  // again.
  select_window(id);
  EXPECT_EQ(find_window(id)->state, WS_SHOWN | WS_SHADOWED) << "the next select draws it";
}

}  // namespace
