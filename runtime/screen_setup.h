// Screen mode, line windows and colour set-up: the text screen (BIOS mode
// and line count, or the resident video extension), the two full-width line
// windows every applet keeps (top line and bottom line), the colour classes
// of the kernel's ColourScheme handed to the screen, the line windows and
// the toolkit's colour sets, and the common window helpers built on them.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// Handles of the two line windows (toolkit window ids; 0 = none yet).
struct LineWindows {
  int16_t top_line = 0;     // row 0, colour class 5
  int16_t bottom_line = 0;  // the last row, colour class 2
};
extern LineWindows line_windows;
void reset_line_windows();

// Window flags -1 given to create_coloured_window / open_window stands for
// these: cleared and framed with single lines when first shown.
constexpr uint16_t DEFAULT_CLASS_WINDOW_FLAGS = 0x45;

// The screen set-up: BIOS mode 7 or 3, then the video extension's mode (when
// the kernel block's special video flag is 1) or the line count (43 or 50
// when tall is 1 and the adapter has them, else 25); then init_screen,
// start_mouse and open_line_windows. Without a linked kernel block the
// special video flag counts as 0.
void set_text_mode(int16_t tall);

// The resident video extension.
void set_special_video_mode(uint8_t mode);
int16_t has_special_video_mode(uint16_t mode);  // 1 when its mode list holds mode
void reset_special_video();

// Closes and recreates the top and bottom line windows (not shown yet),
// then apply_colour_scheme.
void open_line_windows();
// The ColourScheme classes to the screen (0), the top line and the menu
// colour set (5), the bottom line (2), the dialog set (6) and the field
// set (4). Sets given this way are locked.
void apply_colour_scheme();

// A window coloured by class: handle, or -1 when the toolkit cannot create it
// (tk.error tells why). Flags -1 means DEFAULT_CLASS_WINDOW_FLAGS. Not shown.
int16_t create_coloured_window(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t flags,
                               int16_t colour_class);
// create_coloured_window, save_under, select_window; the title (or null) is
// printed centred on row 0 in the bright attribute. Handle or -1.
int16_t open_window(int16_t top, int16_t left, int16_t bottom, int16_t right, const char* title, int16_t flags,
                    int16_t colour_class);
// restore_under, then delete_window; returns what delete_window returns.
int16_t close_window(int16_t handle);
// The window's normal, reverse, bright and border attributes from the class's
// normal, highlight, hot and border bytes.
void apply_colour_class(int16_t handle, int16_t colour_class);
// Redraws a window's border with single (style 1) or double (style 2) lines
// and the title centred on it in the bright attribute; the current window
// stays current.
void set_pane_border(int16_t handle, int16_t style, const char* title);
// A one-row push button of the class (label length + 1 cells wide), raised by
// a shadow row and column when shadow_attr is not -1, with a mouse zone over
// it that gives key. The current window stays current.
int16_t open_button(int16_t row, int16_t column, int16_t colour_class, int16_t shadow_attr, const char* label,
                    KeyCode key);
// A framed 5-row box with a title on its border and the message at (2, 2),
// left on screen (close it with close_window). Row or column -1 centres it.
int16_t open_status_window(int16_t row, int16_t column, int16_t colour_class, const char* message,
                           const char* title);
