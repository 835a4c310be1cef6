/*
 * Adapts shared calculator and editor routines to the grabber, mostly by passing calls on. The
 * error box formats its text first, and the progress bar is drawn by the shared routine and then
 * corrected on the screen.
 */
#include "grabber/grabber_versions.h"

#include <cstdarg>
#include <cstdio>

#include "calculator/calculator_versions.h"
#include "editor/editor_versions.h"
#include "runtime/common_boxes.h"
#include "runtime/hint_lines.h"
#include "runtime/screen_setup.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"

namespace {

constexpr const char* TAB_FIELD_HINT_TEXT =
    "Tab Move between fields   \x1b\x1aUD Move within field  F1-Help  F9-Accept  F10-Cancel";
constexpr uint8_t BAR_DONE = 176, BAR_EDITOR_TO_DO = 177, BAR_TO_DO = 178;

}  // namespace

void show_error_box_grabber(const char* format, ...) {
  char text[ERROR_TEXT_SIZE];
  va_list args;
  va_start(args, format);
  // The result is cut to the buffer and always ends in NUL, so a long path in a message cannot run
  // past it.
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  show_error_box_calculator(text);
}

int16_t show_pick_hint_grabber() { return show_pick_hint_calculator(); }

int16_t show_tab_field_hint_grabber() { return show_hint_line(tab_field_hint_line(), TAB_FIELD_HINT_TEXT); }

void open_line_windows_grabber() { open_line_windows(); }

void draw_progress_bar_grabber(int16_t row, int16_t column, int16_t width, int32_t done, int32_t total) {
  if (total <= 0) {
    done = 0;
    total = 1;  // nothing to copy: done at once
  }
  draw_progress_bar(row, column, width, done, total);
  // Row and column count from the current window, while the character calls take screen positions.
  // With win_left 5 and column 10, the first cell is screen column 15.
  const auto screen_row = static_cast<int16_t>(tk.win_top + row);
  for (int16_t i = 0; i < width; ++i) {
    const auto screen_column = static_cast<int16_t>(tk.win_left + column + i);
    const uint8_t ch = read_screen_char(screen_row, screen_column);
    // Finished cells are passed over and cells to do are replaced; the first character of another
    // kind ends the scan.
    if (ch == BAR_EDITOR_TO_DO) put_char(screen_row, screen_column, BAR_TO_DO);
    else if (ch != BAR_DONE) break;
  }
}
