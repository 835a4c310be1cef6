// Scroll bars on window edges.
#include "runtime/scroll_bars.h"

#include <algorithm>

#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

constexpr uint8_t SINGLE_VERTICAL = 179, DOUBLE_VERTICAL = 186;
constexpr uint8_t SINGLE_HORIZONTAL = 196, DOUBLE_HORIZONTAL = 205;

// Reads the flags of the selected window, so the right window must be current. The result also
// serves as the first cell of a bar, which keeps bars off the frame's corners.
int16_t frame_width() { return (tk.win_flags & WF_FRAMED) != 0 ? 1 : 0; }

// The thumb's cell on a track of length cells.
int32_t thumb_offset(int32_t position, int32_t total, int32_t length) {
  // With a track of 10 and a total of 100, position 49 gives 50 * 10 / 100 - 1 = 4 and position 99
  // gives 9, the last cell; position 5 gives -1 and is clamped to 0. Position 0 returns early
  // because a short list would push it down: a total of 1 would give 9. The length must be at
  // least 1, which paint_scroll_bar checks.
  if (total <= 0) total = 1;
  if (position == 0) return 0;
  const int64_t offset = (static_cast<int64_t>(position) + 1) * length / total - 1;
  return static_cast<int32_t>(std::clamp<int64_t>(offset, 0, length - 1));
}

}  // namespace

void draw_window_scroll_bar(int16_t handle, int16_t edge, int32_t position, int32_t total) {
  // draw_edge_scroll_bar works on the current window, so the caller's window is pushed here and
  // made current again afterwards.
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(handle);
  draw_edge_scroll_bar(edge, position, total);
  pop_window();
}

void draw_edge_scroll_bar(int16_t edge, int32_t position, int32_t total) {
  // In a framed window 10 rows high, a vertical bar runs from row 1 to row 8; without a frame it
  // takes rows 0 to 9.
  const int16_t f = frame_width();
  const int16_t h = tk.win_height, w = tk.win_width;
  const auto last_row = static_cast<int16_t>(h - 1), last_col = static_cast<int16_t>(w - 1);
  switch (edge) {
    case SCROLL_EDGE_TOP:
      paint_scroll_bar(SCROLL_HORIZONTAL, 0, f, 0, static_cast<int16_t>(last_col - f), position, total);
      break;
    case SCROLL_EDGE_BOTTOM:
      paint_scroll_bar(SCROLL_HORIZONTAL, last_row, f, last_row, static_cast<int16_t>(last_col - f), position, total);
      break;
    case SCROLL_EDGE_LEFT:
      paint_scroll_bar(SCROLL_VERTICAL, f, 0, static_cast<int16_t>(last_row - f), 0, position, total);
      break;
    case SCROLL_EDGE_RIGHT:
      paint_scroll_bar(SCROLL_VERTICAL, f, last_col, static_cast<int16_t>(last_row - f), last_col, position, total);
      break;
    default: break;
  }
}

void paint_scroll_bar(int16_t direction, int16_t row1, int16_t col1, int16_t row2, int16_t col2, int32_t position,
                      int32_t total) {
  const bool vertical = direction == SCROLL_VERTICAL;
  if (!vertical && direction != SCROLL_HORIZONTAL) return;
  const int32_t length = vertical ? row2 - row1 - 1 : col2 - col1 - 1;
  // The length leaves out the two arrows: rows 1 to 8 give a track of 6. A bar of fewer than three
  // cells is not drawn at all.
  if (length <= 0) return;
  const int32_t thumb = thumb_offset(position, total, length);
  const int32_t counted_total = total <= 0 ? 1 : total;
  // A bright arrow means there is something further that way: at position 0 the first arrow is
  // normal, at total - 1 the second.
  const uint8_t first_attr = position > 0 ? tk.attr_bright : tk.attr_normal;
  const uint8_t second_attr = static_cast<int64_t>(position) + 1 < counted_total ? tk.attr_bright : tk.attr_normal;

  // The early returns all lie above this point, so the cursor and mouse state saved here are
  // always restored below.
  CursorState cursor;
  save_cursor(&cursor);
  push_mouse_visibility();
  // The cell at step i along the bar (0 = the first arrow).
  auto put = [&](int32_t i, uint8_t attr, uint8_t ch) {
    const auto row = static_cast<int16_t>(vertical ? row1 + i : row1);
    const auto col = static_cast<int16_t>(vertical ? col1 : col1 + i);
    put_char_attr_in_window(row, col, attr, ch);
  };
  put(0, first_attr, vertical ? SCROLL_ARROW_UP : SCROLL_ARROW_LEFT);
  put(length + 1, second_attr, vertical ? SCROLL_ARROW_DOWN : SCROLL_ARROW_RIGHT);
  for (int32_t i = 1; i <= length; ++i) put(i, tk.attr_normal, SCROLL_TRACK);
  // Drawn after the track because it replaces one of its cells; the 1 skips the first arrow.
  put(1 + thumb, tk.attr_normal, SCROLL_THUMB);
  pop_mouse_visibility();
  restore_cursor(&cursor);
}

int16_t apply_scroll_click(int16_t handle, int16_t edge, int32_t* position, int32_t total) {
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(handle);
  const int16_t row = get_mouse_row_in_window(), col = get_mouse_col_in_window();
  const int16_t h = tk.win_height, w = tk.win_width;

  int32_t p = 0, last = 0;
  if ((edge == SCROLL_EDGE_LEFT && col == 0) || (edge == SCROLL_EDGE_RIGHT && col == w - 1)) {
    p = row;
    last = h - 1;
  } else if ((edge == SCROLL_EDGE_TOP && row == 0) || (edge == SCROLL_EDGE_BOTTOM && row == h - 1)) {
    p = col;
    last = w - 1;
  } else {
    pop_window();
    return 0;
  }
  int32_t first = 0;
  // On a framed window the bar loses a cell at each end, so a click on a corner is turned away
  // below with the position unchanged.
  if (frame_width() != 0) {
    first = 1;
    --last;
  }
  if (p < first || p > last) {
    pop_window();
    return 0;
  }
  // At least 1, since a very small window would otherwise make the division below divide by zero
  // or a negative number.
  const int32_t track = std::max<int32_t>(last - first - 1, 1);

  // The branches change a copy, and the limit after them holds for all: the last arrow at position
  // 99 of 100 gives 100, then 99 again. The result is still 1, meaning the click was on the bar,
  // not that the position changed.
  int32_t moved = *position;
  if (p == first) {
    if (moved > 0) --moved;
  } else if (p == first + 1) {
    moved = 0;
  } else if (p == last) {
    ++moved;
  } else {
    moved = static_cast<int32_t>(static_cast<int64_t>(total) * (p - first + 1) / track);
    if (moved > 0) --moved;
  }
  // Kept below the total; with no positions at all, the first one.
  if (moved >= total) moved = total > 0 ? total - 1 : 0;
  *position = moved;
  pop_window();
  return 1;
}

int16_t apply_scroll_click(int16_t handle, int16_t edge, uint16_t* position, uint16_t total) {
  // Stepping in 32 bits keeps position 65535 from wrapping to 0 before the limit applies. The
  // limited result fits 16 bits again.
  int32_t wide = *position;
  const int16_t moved = apply_scroll_click(handle, edge, &wide, static_cast<int32_t>(total));
  if (moved == 1) *position = static_cast<uint16_t>(wide);
  return moved;
}

void erase_edge_scroll_bar(int16_t edge) {
  const int16_t f = frame_width();
  const int16_t h = tk.win_height, w = tk.win_width;
  const bool single = (tk.win_flags & WF_SINGLE_LINE) != 0;
  const bool framed = f != 0;
  // A framed window gets its border line back in the border attribute, an unframed one blanks. The
  // loops cover the same cells as draw_edge_scroll_bar, so the corners stay untouched.
  const uint8_t attr = framed ? tk.attr_border : tk.attr_normal;
  const bool horizontal = edge == SCROLL_EDGE_TOP || edge == SCROLL_EDGE_BOTTOM;
  if (!horizontal && edge != SCROLL_EDGE_LEFT && edge != SCROLL_EDGE_RIGHT) return;
  uint8_t ch = ' ';
  if (framed) ch = horizontal ? (single ? SINGLE_HORIZONTAL : DOUBLE_HORIZONTAL) : (single ? SINGLE_VERTICAL : DOUBLE_VERTICAL);

  if (horizontal) {
    const auto row = static_cast<int16_t>(edge == SCROLL_EDGE_TOP ? 0 : h - 1);
    for (int16_t col = f; col <= w - 1 - f; ++col) put_char_attr_in_window(row, col, attr, ch);
  } else {
    const auto col = static_cast<int16_t>(edge == SCROLL_EDGE_LEFT ? 0 : w - 1);
    for (int16_t row = f; row <= h - 1 - f; ++row) put_char_attr_in_window(row, col, attr, ch);
  }
}
