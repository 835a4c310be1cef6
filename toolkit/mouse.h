// The mouse: driver primitives, mouse support (filling the ScreenHooks),
// the mouse key queue, the pointer visibility stack and mouse zones, which
// turn clicks into keys for the key reader.
#pragma once
#include <cstdint>

#include "platform/mouse_driver.h"
#include "toolkit/toolkit_state.h"

// Driver primitives; all do nothing and return 0 while
// tk.pointer_button_count is 0.
uint16_t reset_mouse();
uint16_t init_mouse();
int16_t set_mouse_position(int16_t x, int16_t y);
int16_t show_mouse();
int16_t hide_mouse();
int16_t get_mouse_state(uint16_t* three_words);  // buttons, x, y
void set_mouse_handler(uint16_t event_mask, MouseEventHandler handler);
void set_mouse_text_pointer(uint16_t type, uint16_t screen_mask, uint16_t cursor_mask);
int16_t get_mouse_row();
int16_t get_mouse_col();
int16_t get_mouse_row_in_window();
int16_t get_mouse_col_in_window();

// Mouse support.
int16_t start_mouse();  // 1 started; 0 without a mouse or on no memory
void stop_mouse();
void save_mouse_state();
void restore_mouse_state();
int16_t push_mouse_visibility();  // the before-write hook
int16_t pop_mouse_visibility();   // the after-write hook
void put_mouse_key(uint16_t bios_word);
// The driver's event handler: left release on a zone queues its key (or
// Enter when there are no zones), right release queues Esc.
void handle_mouse_event(uint16_t events, uint16_t buttons, int16_t x, int16_t y);

// Zones of the current set, newest first.
int16_t add_zone(int16_t top, int16_t left, int16_t bottom, int16_t right, KeyCode key, ZoneCallback callback);
int16_t add_screen_zone(int16_t top, int16_t left, int16_t bottom, int16_t right, KeyCode key, ZoneCallback callback);
int16_t add_window_zone(int16_t window_id, KeyCode key, ZoneCallback callback);
int16_t remove_zone(int16_t top, int16_t left, int16_t bottom, int16_t right);
int16_t remove_screen_zone(int16_t top, int16_t left, int16_t bottom, int16_t right);
int16_t remove_zones_in_rect(int16_t top, int16_t left, int16_t bottom, int16_t right);
int16_t remove_screen_zones_in_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t window_id);
int16_t remove_window_zones(int16_t window_id);  // 0: all
MouseZone* find_zone(int16_t row, int16_t column);
// The head of the current zone set (newest zone first), null when empty.
MouseZone* current_zones();

// Zone sets.
int16_t push_zones();  // 1 done; 0 with TK_ERR_NO_MEMORY
void pop_zones();
void drop_zone_sets();
