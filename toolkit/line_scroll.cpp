/*
 * Scrolls part of the current window by turning window-relative rows and columns into screen
 * coordinates and handing the rectangle to the BIOS. The line and area calls share one helper that
 * runs from the given row to the last text row, while the rectangle call passes its own edges.
 * Both read the current window from tk, so the right window must be selected first.
 */
#include "toolkit/line_scroll.h"

#include "platform/bios_video.h"
#include "toolkit/mouse.h"
#include "toolkit/toolkit_state.h"

namespace {

// One BIOS scroll of a screen rectangle with the pointer hidden. An empty
// rectangle (for instance a row below the window) scrolls nothing.
void bios_scroll(bool up, int16_t lines, int top, int left, int bottom, int right) {
  if (top > bottom || left > right || top < 0 || left < 0) return;
  push_mouse_visibility();
  const auto count = static_cast<uint8_t>(lines);
  if (up) {
    bios_scroll_up(count, tk.attr_normal, static_cast<uint8_t>(top), static_cast<uint8_t>(left),
                   static_cast<uint8_t>(bottom), static_cast<uint8_t>(right));
  } else {
    bios_scroll_down(count, tk.attr_normal, static_cast<uint8_t>(top), static_cast<uint8_t>(left),
                     static_cast<uint8_t>(bottom), static_cast<uint8_t>(right));
  }
  pop_mouse_visibility();
}

void scroll_window_area(bool up, int16_t row, int16_t lines) {
  // The inset keeps the sides and bottom off the border, but the top comes straight from row. In a
  // framed window on screen rows 5 to 14, row 9 gives top 14 and bottom 13, an empty rectangle.
  const int inset = (tk.win_flags & WF_FRAMED) != 0 ? 1 : 0;
  bios_scroll(up, lines, tk.win_top + row, tk.win_left + inset, tk.win_bottom - inset, tk.win_right - inset);
}

}  // namespace

void scroll_window_area_down(int16_t row, int16_t lines) { scroll_window_area(false, row, lines); }

void scroll_window_area_up(int16_t row, int16_t lines) { scroll_window_area(true, row, lines); }

void insert_window_line(int16_t row) { scroll_window_area_down(row, 1); }

void delete_window_line(int16_t row) { scroll_window_area_up(row, 1); }

void scroll_window_rect(KeyCode direction, int16_t lines, int16_t top, int16_t left, int16_t bottom,
                        int16_t right) {
  bios_scroll(direction == KEY_UP, lines, tk.win_top + top, tk.win_left + left, tk.win_top + bottom,
              tk.win_left + right);
}
