// The window manager: rectangular text windows named by ids 1 to 127 (id 0
// is the whole screen), the shown list in selection order, borders and
// shadows, the 64-level window history, saving the screen under a window,
// the four colour sets, joined box lines and formatted printing.
//
// Windows are drawn straight onto the screen; nothing is clipped or
// repainted. What was under a window comes back only through save_under /
// restore_under.
#pragma once
#include <cstdarg>
#include <cstdint>

#include "toolkit/toolkit_state.h"

// The record of a window id (0 gives the screen Window), or null.
Window* find_window(int16_t id);

// Creation and selection. create_window gives the new id, or 0 with
// tk.error set (TK_ERR_ROWS, TK_ERR_COLUMNS, TK_ERR_NO_ID, TK_ERR_NO_MEMORY).
int16_t create_window(int16_t top, int16_t left, int16_t bottom, int16_t right);
// Returns the current window id afterwards; id 0 is ignored.
int16_t delete_window(int16_t id);
// Returns the id, or the current id with TK_ERR_NO_WINDOW.
int16_t select_window(int16_t id);
// Returns the current id afterwards.
int16_t hide_window(int16_t id);
int16_t select_lower_window();

// Window history of 64 levels. push_window: 1, or 0 without such a window.
// pop_window: the id it selected.
int16_t push_window(int16_t id);
int16_t pop_window();

// The screen under a window. save_under: the ScreenSave, or null with
// TK_ERR_NO_WINDOW / TK_ERR_NO_MEMORY. restore_under: 1, or 0 when the
// window or its save is missing.
ScreenSave* save_under(int16_t id);
int16_t restore_under(int16_t id);

// Flags. set_window_flags adds WF_FRAMED with either border bit and takes
// effect at the next select_window; 1, or 0 without such a window.
uint16_t get_window_flags(int16_t id);
int16_t set_window_flags(int16_t id, uint16_t flags);
uint16_t get_default_window_flags();
uint16_t set_default_window_flags(uint16_t flags);  // returns the previous flags

// Colours of a window (selector >= 0) or of a colour set (COLOUR_SET_*).
// Null pointers are skipped; zero attributes mean "keep".
void get_colours(int16_t selector, uint8_t* normal, uint8_t* reverse, uint8_t* bright, uint8_t* border);
void set_colours(int16_t selector, uint8_t normal, uint8_t reverse, uint8_t bright, uint8_t border);

// Shadows.
void show_window_shadow(Window* w);
void hide_window_shadow(Window* w);
void show_shadow();
void hide_shadow();

// Redraws the current window's bottom border between its corners.
void redraw_bottom_border();

// Lines in screen cells, joined to the box characters they cross or touch.
// Style 1 draws single lines, any other style double ones. With clip set the
// bounds are the current window's rectangle, else the screen.
void draw_hline(int16_t row, int16_t column, int16_t length, int16_t style, uint8_t attr, int16_t clip);
void draw_vline(int16_t row, int16_t column, int16_t length, int16_t style, uint8_t attr, int16_t clip);

// Formatted printing through tk.print_buffer (cut at 254 characters). Row or
// column -1 means the cursor's. The format must be a literal: pass user text
// as an argument of "%s". Each returns put_string's count, 0 when nothing
// was written.
int16_t print_at(int16_t row, int16_t column, uint8_t attr, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int16_t print_centred(int16_t row, uint8_t attr, const char* format, ...)
    __attribute__((format(printf, 3, 4)));
int16_t print_right(int16_t row, int16_t column, uint8_t attr, const char* format, ...)
    __attribute__((format(printf, 4, 5)));
int16_t print_at_screen(int16_t row, int16_t column, uint8_t attr, const char* format, ...)
    __attribute__((format(printf, 4, 5)));

// The same with an argument list, for routines that pass their own format on.
int16_t vprint_at(int16_t row, int16_t column, uint8_t attr, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
int16_t vprint_centred(int16_t row, uint8_t attr, const char* format, va_list args)
    __attribute__((format(printf, 3, 0)));
int16_t vprint_right(int16_t row, int16_t column, uint8_t attr, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
int16_t vprint_at_screen(int16_t row, int16_t column, uint8_t attr, const char* format, va_list args)
    __attribute__((format(printf, 4, 0)));
