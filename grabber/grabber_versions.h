// The grabber's versions of shared routines: its main menu's drop-down list
// (standing on the toolkit's pop-up pick menu until the editor's drop-down
// menus are in), its line windows and its progress bar.
#pragma once
#include <cstdint>

// One item of a drop-down list: its text, the code it returns (negative:
// shown, not selectable). A null text ends the list.
struct DropdownItem {
  const char* text = nullptr;
  int16_t (*action)(const char* text, int16_t code) = nullptr;
  int16_t code = 0;
};

// The list at (row, column) (-1 centres), starting on the default item
// (1-based): the chosen item's code, 0 on Esc.
int16_t run_dropdown_menu_grabber(int16_t row, int16_t column, const DropdownItem* items, int16_t default_item,
                                  const char* title);

// The top and bottom line windows and the kernel's colour scheme.
void open_line_windows_grabber();

// "%s %4d%%": a bar of width cells (176 done, 178 still to do) and the
// percentage, at row and column of the current window in its normal
// colour. An empty total counts as done.
void draw_progress_bar_grabber(int16_t row, int16_t column, int16_t width, int32_t done, int32_t total);
