// The grabber's versions of shared routines: the error box and hint lines
// of the calculator's versions, the editor's drop-down list and progress
// bar with the grabber's differences, and its line windows.
#pragma once
#include <cstdint>

#include "editor/dropdown_menu.h"

// The calculator's error box with a formatted text (cut to 81 characters).
void show_error_box_grabber(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The hint lines (each returns its window; close_window).
int16_t show_pick_hint_grabber();
int16_t show_tab_field_hint_grabber();  // with the grabber's own text

// The top and bottom line windows and the kernel's colour scheme.
void open_line_windows_grabber();

// The editor's bar with the cells still to do drawn as character 178; an
// empty total shows as done.
void draw_progress_bar_grabber(int16_t row, int16_t column, int16_t width, int32_t done, int32_t total);
