// Scroll bars on window edges: where the arrows, track and thumb go, which
// arrows are bright, the new position a click gives, and the edge put back.
#include <string>
#include <vector>

#include "platform/mouse_driver.h"
#include "runtime/scroll_bars.h"
#include "screen_setup_fixture.h"

namespace {

constexpr uint8_t NORMAL = 0x1E, REVERSE = 0x71, BRIGHT = 0x1F, BORDER = 0x1B;
constexpr uint16_t SINGLE_FRAME = WF_BOX_ON_SHOW | WF_SINGLE_LINE;
constexpr uint16_t DOUBLE_FRAME = WF_BOX_ON_SHOW;

class ScrollBars : public RuntimeScreenTest {
 protected:
  // A window of the test colours, selected (and so shown).
  static int16_t make_window(int16_t top, int16_t left, int16_t bottom, int16_t right, uint16_t flags) {
    const int16_t id = create_window(top, left, bottom, right);
    set_window_flags(id, flags);
    set_colours(id, NORMAL, REVERSE, BRIGHT, BORDER);
    select_window(id);
    return id;
  }
  // The characters of a screen column from row first to row last.
  static std::string column_chars(int column, int first, int last) {
    std::string text;
    for (int r = first; r <= last; ++r) text += static_cast<char>(char_at(r, column));
    return text;
  }
  static std::vector<uint8_t> column_attrs(int column, int first, int last) {
    std::vector<uint8_t> attrs;
    for (int r = first; r <= last; ++r) attrs.push_back(attr_at(r, column));
    return attrs;
  }
  // The pointer on a cell of the current window.
  static void point_at(int row, int column) {
    mouse_set_position(static_cast<int16_t>((tk.win_left + column) * 8), static_cast<int16_t>((tk.win_top + row) * 8));
  }
};

// The expected bar: arrows at the ends, track between, the thumb at offset.
std::string bar(char first, int length, int thumb, char second) {
  std::string text(1, first);
  text += std::string(static_cast<std::size_t>(length), '\xb0');
  text[static_cast<std::size_t>(1 + thumb)] = '\xdb';
  return text + second;
}

TEST_F(ScrollBars, ThumbAndArrowsFollowThePosition) {
  // 12 rows without a frame: the right edge holds 2 arrows and 10 track cells.
  make_window(5, 10, 16, 29, 0);
  struct Case {
    int32_t position, total;
    int thumb;
    uint8_t up, down;
  };
  const Case cases[] = {
      {0, 100, 0, NORMAL, BRIGHT},  {99, 100, 9, BRIGHT, NORMAL}, {50, 100, 4, BRIGHT, BRIGHT},
      {1, 100, 0, BRIGHT, BRIGHT},  {98, 100, 8, BRIGHT, BRIGHT}, {0, 1, 0, NORMAL, NORMAL},
      {5, 0, 9, BRIGHT, NORMAL},    {3, 7, 4, BRIGHT, BRIGHT},    {-4, 10, 0, NORMAL, BRIGHT},
  };
  for (const Case& c : cases) {
    draw_edge_scroll_bar(SCROLL_EDGE_RIGHT, c.position, c.total);
    EXPECT_EQ(column_chars(29, 5, 16), bar('\x18', 10, c.thumb, '\x19')) << c.position << "/" << c.total;
    std::vector<uint8_t> attrs(12, NORMAL);
    attrs.front() = c.up;
    attrs.back() = c.down;
    EXPECT_EQ(column_attrs(29, 5, 16), attrs) << c.position << "/" << c.total;
  }
}

TEST_F(ScrollBars, EachEdgeOfAFramedWindowBetweenItsCorners) {
  make_window(4, 10, 13, 39, SINGLE_FRAME);  // 10 rows, 30 columns
  const std::vector<uint8_t> framed = video();

  draw_edge_scroll_bar(SCROLL_EDGE_RIGHT, 0, 50);
  EXPECT_EQ(column_chars(39, 4, 13), "\xbf" + bar('\x18', 6, 0, '\x19') + "\xd9");
  draw_edge_scroll_bar(SCROLL_EDGE_LEFT, 49, 50);
  EXPECT_EQ(column_chars(10, 4, 13), "\xda" + bar('\x18', 6, 5, '\x19') + "\xc0");
  draw_edge_scroll_bar(SCROLL_EDGE_TOP, 0, 3);
  EXPECT_EQ(row_text(4, 10, 30), "\xda" + bar('\x1b', 26, 0, '\x1a') + "\xbf");
  draw_edge_scroll_bar(SCROLL_EDGE_BOTTOM, 2, 3);
  EXPECT_EQ(row_text(13, 10, 30), "\xc0" + bar('\x1b', 26, 25, '\x1a') + "\xd9");
  EXPECT_EQ(attr_at(13, 11), BRIGHT);  // the left arrow: the position can move back
  EXPECT_EQ(attr_at(13, 38), NORMAL);  // at the last position

  // Every edge put back as the frame had it.
  for (int16_t edge : {SCROLL_EDGE_RIGHT, SCROLL_EDGE_LEFT, SCROLL_EDGE_TOP, SCROLL_EDGE_BOTTOM})
    erase_edge_scroll_bar(edge);
  EXPECT_EQ(video(), framed);
}

TEST_F(ScrollBars, NothingIsDrawnWithoutATrackCellOrAnEdge) {
  make_window(2, 2, 3, 20, 0);  // 2 rows: the arrows would touch
  make_window(10, 2, 13, 20, SINGLE_FRAME);  // framed, 4 rows: the same inside
  const std::vector<uint8_t> before = video();
  draw_edge_scroll_bar(SCROLL_EDGE_RIGHT, 0, 10);
  draw_edge_scroll_bar(KEY_UP, 0, 10);
  paint_scroll_bar(KEY_LEFT, 1, 1, 1, 15, 0, 10);
  paint_scroll_bar(SCROLL_HORIZONTAL, 1, 5, 1, 6, 0, 10);
  paint_scroll_bar(SCROLL_VERTICAL, 3, 1, 1, 1, 0, 10);
  EXPECT_EQ(video(), before);
  const int16_t small = static_cast<int16_t>(tk.current_window_id - 1);
  draw_window_scroll_bar(small, SCROLL_EDGE_RIGHT, 0, 10);
  EXPECT_EQ(video(), before);
}

TEST_F(ScrollBars, TheBarOfAnotherWindowLeavesTheCurrentOneCurrent) {
  const int16_t list = make_window(2, 40, 13, 59, DOUBLE_FRAME);
  const int16_t pane = make_window(15, 0, 20, 30, 0);
  draw_window_scroll_bar(list, SCROLL_EDGE_RIGHT, 0, 20);
  EXPECT_EQ(tk.current_window_id, pane);
  EXPECT_EQ(column_chars(59, 2, 13), "\xbb" + bar('\x18', 8, 0, '\x19') + "\xbc");

  // A double frame comes back with double lines.
  select_window(list);
  erase_edge_scroll_bar(SCROLL_EDGE_RIGHT);
  EXPECT_EQ(column_chars(59, 3, 12), std::string(10, '\xba'));
  EXPECT_EQ(column_attrs(59, 3, 12), std::vector<uint8_t>(10, BORDER));
  erase_edge_scroll_bar(SCROLL_EDGE_TOP);
  EXPECT_EQ(row_text(2, 41, 18), std::string(18, '\xcd'));
}

TEST_F(ScrollBars, AnUnframedEdgeIsBlankedInTheNormalColour) {
  make_window(5, 10, 16, 29, 0);
  draw_edge_scroll_bar(SCROLL_EDGE_RIGHT, 3, 10);
  draw_edge_scroll_bar(SCROLL_EDGE_BOTTOM, 3, 10);
  erase_edge_scroll_bar(SCROLL_EDGE_RIGHT);
  erase_edge_scroll_bar(SCROLL_EDGE_BOTTOM);
  EXPECT_EQ(column_chars(29, 5, 16), std::string(12, ' '));
  EXPECT_EQ(column_attrs(29, 5, 16), std::vector<uint8_t>(12, NORMAL));
  EXPECT_EQ(row_text(16, 10, 20), std::string(20, ' '));
}

TEST_F(ScrollBars, AClickOnTheBarGivesTheNewPosition) {
  // Framed, 12 rows: arrows on rows 1 and 10, track rows 2 to 9 (8 cells).
  const int16_t list = make_window(5, 10, 16, 29, SINGLE_FRAME);
  struct Case {
    int16_t edge;
    int row, column;
    uint16_t position, total;
    int16_t result;
    uint16_t moved;
  };
  const Case cases[] = {
      {SCROLL_EDGE_RIGHT, 1, 19, 5, 100, 1, 4},     // up arrow
      {SCROLL_EDGE_RIGHT, 1, 19, 0, 100, 1, 0},     // up arrow at the start
      {SCROLL_EDGE_RIGHT, 2, 19, 50, 100, 1, 0},    // the track's first cell
      {SCROLL_EDGE_RIGHT, 10, 19, 98, 100, 1, 99},  // down arrow
      {SCROLL_EDGE_RIGHT, 10, 19, 99, 100, 1, 99},  // down arrow at the last position
      {SCROLL_EDGE_RIGHT, 6, 19, 0, 100, 1, 74},    // 100 x 6 / 8, less 1
      {SCROLL_EDGE_RIGHT, 9, 19, 0, 100, 1, 99},    // 100 x 9 / 8 is past the end
      {SCROLL_EDGE_RIGHT, 3, 19, 0, 1, 1, 0},
      {SCROLL_EDGE_RIGHT, 0, 19, 7, 100, 0, 7},     // the frame's corner
      {SCROLL_EDGE_RIGHT, 11, 19, 7, 100, 0, 7},
      {SCROLL_EDGE_RIGHT, 5, 18, 7, 100, 0, 7},     // beside the bar
      {SCROLL_EDGE_LEFT, 5, 19, 7, 100, 0, 7},      // the other edge's column
      {SCROLL_EDGE_LEFT, 1, 0, 7, 100, 1, 6},
      {SCROLL_EDGE_BOTTOM, 11, 18, 7, 9, 1, 8},     // right arrow
      {SCROLL_EDGE_BOTTOM, 11, 2, 7, 9, 1, 0},      // the track's first cell
      {SCROLL_EDGE_BOTTOM, 11, 10, 0, 160, 1, 99},  // 160 x 10 / 16, less 1
      {SCROLL_EDGE_TOP, 0, 1, 3, 9, 1, 2},          // left arrow
      {SCROLL_EDGE_TOP, 11, 1, 3, 9, 0, 3},
      {KEY_UP, 1, 19, 3, 9, 0, 3},
  };
  const int16_t other = make_window(20, 0, 23, 30, 0);
  for (const Case& c : cases) {
    select_window(list);
    point_at(c.row, c.column);
    select_window(other);
    uint16_t position = c.position;
    EXPECT_EQ(apply_scroll_click(list, c.edge, &position, c.total), c.result) << c.edge << " " << c.row << "," << c.column;
    EXPECT_EQ(position, c.moved) << c.edge << " " << c.row << "," << c.column;
    EXPECT_EQ(tk.current_window_id, other);
  }

  // Without a frame the arrows are the edge's end cells.
  const int16_t bare = make_window(2, 40, 11, 49, 0);
  point_at(9, 9);
  uint16_t position = 3;
  EXPECT_EQ(apply_scroll_click(bare, SCROLL_EDGE_RIGHT, &position, 20), 1);
  EXPECT_EQ(position, 4);
  point_at(0, 9);
  EXPECT_EQ(apply_scroll_click(bare, SCROLL_EDGE_RIGHT, &position, 20), 1);
  EXPECT_EQ(position, 3);
}

}  // namespace
