// BIOS video services (INT 10h) on the stand-in video state.
#pragma once
#include <cstdint>

struct BiosCursor {
  uint8_t row;
  uint8_t column;
  uint8_t first_line;  // first scan line of the cursor shape
  uint8_t last_line;   // last scan line
};

uint8_t bios_get_video_mode();                       // AH=0Fh, AL
void bios_set_video_mode(uint8_t mode);              // AH=00h: clears the screen, 25 rows
void bios_set_cursor_position(uint8_t row, uint8_t column);  // AH=02h, page 0
BiosCursor bios_read_cursor();                       // AH=03h, page 0
void bios_set_cursor_shape(uint8_t first, uint8_t last);     // AH=01h
// AH=06h / 07h: scroll a rectangle up or down by lines (0 = clear it),
// blank lines in attr.
void bios_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
void bios_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom, uint8_t right);
uint16_t bios_read_char_attr();                      // AH=08h at the cursor: attribute << 8 | char
// AH=12h BL=10h (EGA information): returns BH; BH comes back as preset
// when no EGA BIOS answers.
uint8_t bios_ega_info(uint8_t bh_preset);
// AX=1A00h (display combination): AL and BL as they come back.
void bios_display_combination(uint8_t& al, uint8_t& bl);
// AH=11h character generator: AL = 11h (8x14), 12h (8x8), 14h (8x16), BL = block.
// Changes the number of rows as a real adapter would (BDA byte 84h).
void bios_load_rom_font(uint8_t al, uint8_t bl);

// The adapter the stand-in machine has. VGA colour by default; tests choose
// others. Setting it resets the video state to the adapter's start mode.
enum class MachineAdapter : uint8_t { VGA, EGA, CGA, MONO, BW };
void set_machine_adapter(MachineAdapter adapter);
MachineAdapter machine_adapter();

// For the back ends and tests: the text screen the adapter shows now.
uint16_t video_active_segment();  // B000h in mode 7, else B800h
int video_rows();
int video_columns();
