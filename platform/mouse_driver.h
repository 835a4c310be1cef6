// Mouse driver (INT 33h) stand-in: position in virtual pixels (8 per text
// cell), ranges, visibility, event mask and handler. The terminal back end
// feeds it real mouse reports; the installed handler is called from the key
// poll, never from a signal. The pointer is drawn by the back end as an
// overlay and never touches video memory.
#pragma once
#include <cstdint>

// (event flags, buttons, x, y): bit 2 left released, bit 4 right released.
using MouseEventHandler = void (*)(uint16_t events, uint16_t buttons, int16_t x, int16_t y);

bool mouse_driver_installed();          // the INT 33h vector's segment is not 0
// AX=0000h: returns AX (FFFFh when a driver is there, 0 when not); buttons in BX.
uint16_t mouse_reset(uint16_t& buttons);
// AX=0021h software reset: returns AX (FFFFh when done, 21h when unsupported).
uint16_t mouse_software_reset(uint16_t& buttons);
void mouse_show();                       // AX=0001h
void mouse_hide();                       // AX=0002h
void mouse_get_state(uint16_t& buttons, int16_t& x, int16_t& y);  // AX=0003h
void mouse_set_position(int16_t x, int16_t y);                    // AX=0004h
void mouse_set_x_range(int16_t low, int16_t high);                // AX=0007h
void mouse_set_y_range(int16_t low, int16_t high);                // AX=0008h
void mouse_set_text_pointer(uint16_t type, uint16_t screen_mask, uint16_t cursor_mask);  // AX=000Ah
void mouse_set_event_handler(uint16_t mask, MouseEventHandler handler);                  // AX=000Ch
uint16_t mouse_state_size();                  // AX=0015h
void mouse_save_state(void* buffer);          // AX=0016h
void mouse_restore_state(const void* buffer); // AX=0017h

// Back ends and tests: a button event at a text cell (button 0 left,
// 1 right) and presence of the driver.
void mouse_driver_set_installed(bool installed);
void mouse_driver_click(int row, int column, int button);
bool mouse_pointer_visible();   // for the overlay
void mouse_pointer_cell(int& row, int& column);
