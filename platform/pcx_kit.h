// The PCX display kit as the grabber's viewer calls it: seven operations,
// each 0 on success. The stand-in decodes the picture itself (pcx.h) and
// shows it in the terminal in place of the text screen, with 24-bit colour
// half blocks scaled to fit (the back end's show_picture); a text mode set
// through the BIOS brings the text screen back. Every display type 0-26 can
// be shown; the chipset setting decides, as on the real kit, which of the
// types 10-26 are open.
#pragma once
#include <cstdint>
#include <string>

#include "platform/rgb_picture.h"

constexpr int PCX_KIT_HEADER_BUFFER = 1024;
constexpr int PCX_KIT_LAST_TYPE = 26;

int16_t pcx_set_chipset(int16_t chipset);  // 0-5; others refused
int16_t pcx_check_display_type(int16_t type);
int16_t pcx_select_display_type(int16_t type);
int16_t pcx_set_mode(int16_t mode);  // 1: the current type's graphics mode
// Reads the header and the 256-colour palette of the file into the buffer
// (bytes 0-127 the header, 128-895 the palette when there is one).
int16_t pcx_read_header(int16_t type, const char* dos_path, uint8_t* buffer);
int16_t pcx_set_palette(const uint8_t* buffer);
int16_t pcx_display_file(const char* dos_path, int16_t x, int16_t y, int16_t page);

// Called by the BIOS mode set: back to text.
void pcx_kit_leave_graphics();
// For tests: whether the kit's graphics mode is on, the last picture shown
// and the reason the last operation failed.
bool pcx_kit_in_graphics();
const RgbPicture& pcx_kit_last_picture();
const std::string& pcx_kit_last_error();
void reset_pcx_kit();
