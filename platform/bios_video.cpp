// BIOS video services on the stand-in adapter. The adapter decides which
// services answer, as on the real boards: the EGA information call answers
// on EGA and VGA, the display combination call only on VGA, ROM fonts
// change the number of rows on EGA (350 scan lines: 25 or 43 rows) and VGA
// (400 scan lines: 25, 28 or 50 rows). CGA, BW (a CGA in mode 2) and MONO
// (mode 7 at B000h) have none of them.
#include "platform/bios_video.h"

#include <algorithm>

#include "platform/machine.h"
#include "platform/pcx_kit.h"
#include "platform/pc_memory.h"

namespace {

constexpr uint16_t BDA_EQUIPMENT = 0x10;
constexpr uint16_t BDA_VIDEO_MODE = 0x49;
constexpr uint16_t BDA_PAGE_SIZE = 0x4C;
constexpr uint16_t BDA_PAGE_OFFSET = 0x4E;
constexpr uint16_t BDA_CURSOR_POSITIONS = 0x50;  // column, row for page 0
constexpr uint16_t BDA_CURSOR_SHAPE = 0x60;      // last line, first line
constexpr uint16_t BDA_ACTIVE_PAGE = 0x62;
constexpr uint16_t BDA_CRTC_PORT = 0x63;
constexpr uint16_t BDA_CHAR_HEIGHT = 0x85;
constexpr uint16_t BDA_VIDEO_SWITCHES = 0x88;
constexpr uint16_t BDA_VGA_FLAGS = 0x89;
constexpr uint16_t BLANK_CELL = 0x0720;

struct VideoState {
  MachineAdapter adapter = MachineAdapter::VGA;
  uint8_t mode = 3;
  int rows = 25;
  int columns = 80;
  uint8_t char_height = 16;
  uint8_t cursor_row = 0, cursor_column = 0;
  uint8_t first_line = 6, last_line = 7;
};

VideoState video;

bool has_ega_bios() {
  return video.adapter == MachineAdapter::EGA || video.adapter == MachineAdapter::VGA;
}

uint16_t segment() { return video.mode == 7 ? SEG_VIDEO_MONO : SEG_VIDEO_COLOUR; }

uint16_t cell_offset(int row, int column) {
  return static_cast<uint16_t>((row * video.columns + column) * 2);
}

void store_geometry() {
  poke_byte(SEG_BIOS_DATA, BDA_VIDEO_MODE, video.mode);
  poke_word(SEG_BIOS_DATA, BDA_COLUMNS, static_cast<uint16_t>(video.columns));
  // Page sizes are rounded up to the next 256 bytes, as the BIOS does.
  poke_word(SEG_BIOS_DATA, BDA_PAGE_SIZE,
            static_cast<uint16_t>((video.rows * video.columns * 2 + 255) & ~255));
  poke_word(SEG_BIOS_DATA, BDA_PAGE_OFFSET, 0);
  poke_byte(SEG_BIOS_DATA, BDA_ACTIVE_PAGE, 0);
  if (has_ega_bios()) {
    poke_byte(SEG_BIOS_DATA, BDA_ROWS_MINUS_ONE, static_cast<uint8_t>(video.rows - 1));
    poke_word(SEG_BIOS_DATA, BDA_CHAR_HEIGHT, video.char_height);
  }
}

void store_cursor() {
  poke_byte(SEG_BIOS_DATA, BDA_CURSOR_POSITIONS, video.cursor_column);
  poke_byte(SEG_BIOS_DATA, BDA_CURSOR_POSITIONS + 1, video.cursor_row);
  poke_byte(SEG_BIOS_DATA, BDA_CURSOR_SHAPE, video.last_line);
  poke_byte(SEG_BIOS_DATA, BDA_CURSOR_SHAPE + 1, video.first_line);
}

uint8_t start_mode(MachineAdapter adapter) {
  switch (adapter) {
    case MachineAdapter::MONO: return 7;
    case MachineAdapter::BW: return 2;
    default: return 3;
  }
}

uint8_t default_char_height() {
  switch (video.adapter) {
    case MachineAdapter::VGA: return 16;
    case MachineAdapter::EGA: return 14;
    case MachineAdapter::MONO: return 14;
    default: return 8;
  }
}

int scan_lines() { return video.adapter == MachineAdapter::VGA ? 400 : 350; }

void fill_cells(int top, int left, int bottom, int right, uint8_t attr) {
  const uint16_t seg = segment();
  const auto blank = static_cast<uint16_t>(attr << 8 | ' ');
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) poke_word(seg, cell_offset(row, column), blank);
}

void copy_row(int from, int to, int left, int right) {
  const uint16_t seg = segment();
  for (int column = left; column <= right; ++column)
    poke_word(seg, cell_offset(to, column), peek_word(seg, cell_offset(from, column)));
}

// Clamps a scroll window to the screen; false when nothing is left of it.
bool clamp_window(uint8_t top, uint8_t left, uint8_t& bottom, uint8_t& right) {
  bottom = static_cast<uint8_t>(std::min<int>(bottom, video.rows - 1));
  right = static_cast<uint8_t>(std::min<int>(right, video.columns - 1));
  return top <= bottom && left <= right;
}

}  // namespace

void reset_video_state() { set_machine_adapter(MachineAdapter::VGA); }

void set_machine_adapter(MachineAdapter adapter) {
  video = VideoState{};
  video.adapter = adapter;
  const bool mono = adapter == MachineAdapter::MONO;
  // Equipment word bits 4-5: 11b monochrome, 10b 80-column colour.
  const uint16_t equipment = peek_word(SEG_BIOS_DATA, BDA_EQUIPMENT) & ~0x30;
  poke_word(SEG_BIOS_DATA, BDA_EQUIPMENT, static_cast<uint16_t>(equipment | (mono ? 0x30 : 0x20)));
  poke_word(SEG_BIOS_DATA, BDA_CRTC_PORT, mono ? 0x3B4 : 0x3D4);
  poke_byte(SEG_BIOS_DATA, BDA_ROWS_MINUS_ONE, 0);
  poke_word(SEG_BIOS_DATA, BDA_CHAR_HEIGHT, 0);
  const bool ega = has_ega_bios();
  poke_byte(SEG_BIOS_DATA, BDA_VIDEO_CONTROL, ega ? 0x60 : 0);
  poke_byte(SEG_BIOS_DATA, BDA_VIDEO_SWITCHES, ega ? 0x09 : 0);
  poke_byte(SEG_BIOS_DATA, BDA_VGA_FLAGS, adapter == MachineAdapter::VGA ? 0x11 : 0);
  video.mode = 0xFF;  // so that the start mode is always accepted
  bios_set_video_mode(start_mode(adapter));
}

MachineAdapter machine_adapter() { return video.adapter; }

uint8_t bios_get_video_mode() { return video.mode; }

void bios_set_video_mode(uint8_t mode) {
  mode &= 0x7F;  // bit 7 asks to keep video memory; the stand-in always clears
  const bool mono = video.adapter == MachineAdapter::MONO;
  if (mono ? mode != 7 : mode > 3) return;  // modes the adapter cannot show
  pcx_kit_leave_graphics();  // a text mode ends a picture the PCX kit shows
  video.mode = mode;
  video.columns = mode <= 1 ? 40 : 80;
  video.rows = 25;
  video.char_height = default_char_height();
  video.cursor_row = video.cursor_column = 0;
  video.first_line = mono ? 11 : 6;
  video.last_line = mono ? 12 : 7;
  store_geometry();
  store_cursor();
  // The mode set clears the adapter's memory: 4 KiB on the monochrome
  // board, 16 KiB of colour text pages otherwise.
  uint8_t* base = segment_base(segment());
  const uint32_t bytes = mono ? 0x1000 : 0x4000;
  for (uint32_t i = 0; i < bytes; i += 2) {
    base[i] = static_cast<uint8_t>(BLANK_CELL);
    base[i + 1] = static_cast<uint8_t>(BLANK_CELL >> 8);
  }
  static constexpr uint8_t cga_mode_register[4] = {0x2C, 0x28, 0x2D, 0x29};
  if (!mono) cga_set_mode_register(cga_mode_register[mode]);
  mark_video_all_damaged();
}

// Cursor moves are not counted as activity (see machine.h): a waiting
// program may park and restore its cursor on every pass of its idle loop.
void bios_set_cursor_position(uint8_t row, uint8_t column) {
  if (row == video.cursor_row && column == video.cursor_column) return;
  video.cursor_row = row;
  video.cursor_column = column;
  store_cursor();
}

BiosCursor bios_read_cursor() {
  return BiosCursor{video.cursor_row, video.cursor_column, video.first_line, video.last_line};
}

void bios_set_cursor_shape(uint8_t first, uint8_t last) {
  if (first == video.first_line && last == video.last_line) return;
  video.first_line = first;
  video.last_line = last;
  store_cursor();
}

void bios_scroll_up(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                    uint8_t right) {
  if (!clamp_window(top, left, bottom, right)) return;
  const int height = bottom - top + 1;
  if (lines == 0 || lines >= height) {
    fill_cells(top, left, bottom, right, attr);
    return;
  }
  for (int row = top; row + lines <= bottom; ++row) copy_row(row + lines, row, left, right);
  fill_cells(bottom - lines + 1, left, bottom, right, attr);
}

void bios_scroll_down(uint8_t lines, uint8_t attr, uint8_t top, uint8_t left, uint8_t bottom,
                      uint8_t right) {
  if (!clamp_window(top, left, bottom, right)) return;
  const int height = bottom - top + 1;
  if (lines == 0 || lines >= height) {
    fill_cells(top, left, bottom, right, attr);
    return;
  }
  for (int row = bottom; row - lines >= top; --row) copy_row(row - lines, row, left, right);
  fill_cells(top, left, top + lines - 1, right, attr);
}

uint16_t bios_read_char_attr() {
  return peek_word(segment(), cell_offset(video.cursor_row, video.cursor_column));
}

uint8_t bios_ega_info(uint8_t bh_preset) {
  // BH = 0: the EGA/VGA runs a colour display.
  return has_ega_bios() ? 0 : bh_preset;
}

void bios_display_combination(uint8_t& al, uint8_t& bl) {
  if (video.adapter == MachineAdapter::VGA) {
    al = 0x1A;
    bl = 0x08;  // VGA with a colour display
  } else {
    al = 0x00;  // AL as it was (AX = 1A00h): the service is not there
  }
}

void bios_load_rom_font(uint8_t al, uint8_t /*bl*/) {
  if (!has_ega_bios() || video.mode > 3) return;
  uint8_t height = 0;
  switch (al) {
    case 0x11: height = 14; break;
    case 0x12: height = 8; break;
    case 0x14:
      if (video.adapter == MachineAdapter::VGA) height = 16;  // the EGA has no 8x16 font
      break;
    default: break;
  }
  if (height == 0) return;
  video.char_height = height;
  video.rows = std::min(scan_lines() / height, MAX_TEXT_ROWS);
  store_geometry();
  mark_video_all_damaged();
}

uint16_t video_active_segment() { return segment(); }

int video_rows() { return video.rows; }

int video_columns() { return video.columns; }
