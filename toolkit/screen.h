// The screen layer: adapter and mode detection, the toolkit's cursor, cells,
// strings, rectangles and boxes straight in text video memory, the few BIOS
// services the toolkit needs, the speaker and the Ctrl-Break trap.
// Rows, columns, attributes and characters count only in their low byte.
#pragma once
#include <cstdint>

#include "toolkit/toolkit_state.h"

// Set-up and modes.
void init_screen();
int16_t set_screen_lines(int16_t lines);
uint8_t get_video_mode();
void set_video_mode(uint8_t mode);

// Cursor.
void set_cursor(int16_t row, int16_t column);
void set_cursor_in_window(int16_t row, int16_t column);
int16_t set_cursor_visible(int16_t flag);
int16_t show_cursor();
int16_t hide_cursor();
void set_cursor_shape(uint8_t first, uint8_t last);
void read_bios_cursor(uint8_t* buffer4);
void save_cursor(CursorState* state);
void restore_cursor(const CursorState* state);

// Cells and strings. A negative row means the cell at the cursor.
void put_attr(int16_t row, int16_t column, uint8_t attr);
void put_char_attr(int16_t row, int16_t column, uint8_t attr, uint8_t ch);
void put_char(int16_t row, int16_t column, uint8_t ch);
void put_attr_in_window(int16_t row, int16_t column, uint8_t attr);
void put_char_attr_in_window(int16_t row, int16_t column, uint8_t attr, uint8_t ch);
void put_char_in_window(int16_t row, int16_t column, uint8_t ch);
uint8_t read_screen_attr(int16_t row, int16_t column);
uint8_t read_screen_char(int16_t row, int16_t column);
int16_t put_string(int16_t row, int16_t column, uint8_t attr, const char* text);
int16_t put_string_in_window(int16_t row, int16_t column, uint8_t attr, const char* text);

// Rectangles, inclusive bounds.
void fill_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr, uint8_t ch);
void paint_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr);
void fill_rect_chars(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t ch);
void fill_rect_in_window(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr, uint8_t ch);
void paint_rect_in_window(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr);
void fill_rect_chars_in_window(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t ch);
void clear_rect(int16_t top, int16_t left, int16_t bottom, int16_t right);
void clear_window();
void clear_window_in_colour(uint8_t attr);
void clear_span(int16_t row, int16_t first_col, int16_t last_col);
void clear_window_span(int16_t row, int16_t first_col, int16_t last_col);
void clear_to_line_end(int16_t row, int16_t column);
void clear_window_line(int16_t row);
void scroll_rect_up(int16_t top, int16_t left, int16_t bottom, int16_t right);
void scroll_rect_down(int16_t top, int16_t left, int16_t bottom, int16_t right);
void save_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint16_t* cells);
void restore_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, const uint16_t* cells);
void draw_box(int16_t top, int16_t left, int16_t bottom, int16_t right, BoxStyle style);
void draw_window_box_single();
void draw_window_box_double();

// Other services.
void copy_far(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off, uint16_t count);
void copy_far_backward(uint8_t* last_target, const uint8_t* last_source, uint16_t count);
char* get_current_directory(uint8_t drive, char* buffer64);
void* get_dta();
void start_sound(uint16_t frequency);
void stop_sound();
void play_tone(uint16_t frequency, uint16_t ticks);
void trap_break(volatile int16_t* flag);

// CGA snow guard around a direct access (used by every routine above).
void begin_video_access();
void end_video_access();
