// The screen layer: adapter and mode detection, the toolkit's cursor, and
// direct reads and writes of text video memory. Every video access goes
// through poke/peek with a 16-bit offset, so a stray row or column wraps
// inside the video segment and never reaches anything else.
#include "toolkit/screen.h"

#include <cstring>

#include "platform/bios_video.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/interrupts.h"
#include "platform/mouse_driver.h"
#include "platform/pc_memory.h"
#include "platform/ports.h"
#include "toolkit/mouse.h"
#include "toolkit/video_access.h"

namespace {

constexpr uint16_t CGA_STATUS_PORT = 0x3DA;
constexpr uint16_t CGA_MODE_PORT = 0x3D8;
// The two mode values differ only in bit 3 (0x08), which switches the display output on.
constexpr uint8_t CGA_MODE_VIDEO_OFF = 0x21;
constexpr uint8_t CGA_MODE_VIDEO_ON = 0x29;

constexpr uint16_t PIT_CONTROL_PORT = 0x43;
constexpr uint16_t PIT_CHANNEL2_PORT = 0x42;
constexpr uint16_t SPEAKER_PORT = 0x61;
constexpr uint32_t PIT_CLOCK_HZ = 1193180;

// Character in the low byte, attribute in the high one: 'A' (0x41) in attribute 0x07 becomes
// 0x0741.
uint16_t cell_word(uint8_t attr, uint8_t ch) { return static_cast<uint16_t>(attr << 8 | ch); }

bool window_framed() { return (tk.win_flags & WF_FRAMED) != 0; }

// The cell a single-cell routine works on: a non-negative row moves the
// toolkit cursor there first; a negative row means the cell at the cursor.
uint16_t target_cell(int16_t row, int16_t column) {
  // Moving the cursor is a lasting side effect, so even a read with a non-negative row changes
  // where later at-cursor calls work.
  if (row >= 0) set_cursor(row, column);
  return tk.cursor_offset;
}

// Window form of target_cell. A negative row means the cursor here too
// (checked before the window's top is added, so that -1 never turns into
// the row above the window).
uint16_t target_cell_in_window(int16_t row, int16_t column) {
  if (row < 0) return tk.cursor_offset;
  return target_cell(static_cast<int16_t>(row + tk.win_top), static_cast<int16_t>(column + tk.win_left));
}

// Each cell takes two bytes, and the attribute is the second, hence offset + 1. The character next
// to it stays as it is.
void write_attr_at(uint16_t offset, uint8_t attr) {
  VideoAccess access;
  poke_byte(tk.screen_segment, static_cast<uint16_t>(offset + 1), attr);
}

void write_cell_at(uint16_t offset, uint8_t attr, uint8_t ch) {
  VideoAccess access;
  poke_word(tk.screen_segment, offset, cell_word(attr, ch));
}

void write_char_at(uint16_t offset, uint8_t ch) {
  VideoAccess access;
  poke_byte(tk.screen_segment, offset, ch);
}

// All four edges are inclusive, so equal top and bottom still mean one row.
bool rect_empty(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  return bottom < top || right < left;
}

enum class FillMode { Both, AttrOnly, CharOnly };

// One access guard spans the whole rectangle instead of one per cell. In AttrOnly mode ch is
// ignored, and in CharOnly mode attr is, so callers pass 0 for the unused one.
void fill_cells(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr, uint8_t ch, FillMode mode) {
  if (rect_empty(top, left, bottom, right)) return;
  VideoAccess access;
  for (int row = top; row <= bottom; ++row) {
    for (int column = left; column <= right; ++column) {
      uint16_t offset = screen_cell_offset(row, column);
      switch (mode) {
        case FillMode::Both: poke_word(tk.screen_segment, offset, cell_word(attr, ch)); break;
        case FillMode::AttrOnly: poke_byte(tk.screen_segment, static_cast<uint16_t>(offset + 1), attr); break;
        case FillMode::CharOnly: poke_byte(tk.screen_segment, offset, ch); break;
      }
    }
  }
}

// The string writer shared by put_string and put_string_in_window, with the
// row and column already in screen cells (row negative: at the cursor).
int16_t write_string(int16_t row, int16_t column, int limit, uint8_t attr, const char* text, bool window_form) {
  // Decided before any window offset is added, since afterwards a negative row could look like a
  // real one. At the cursor, the column argument is ignored as well.
  bool at_cursor = row < 0;
  if (at_cursor) {
    row = tk.cursor_row;
    column = tk.cursor_col;
  } else if (window_form) {
    row = static_cast<int16_t>(row + tk.win_top);
    column = static_cast<int16_t>(column + tk.win_left);
  }
  // The pointer is hidden only when it sits on the screen row being written.
  bool hooks = !at_cursor && get_mouse_row() == row;
  // The same flag guards the matching after_write call below, so the two hooks run as a pair or
  // not at all.
  if (hooks) tk.hooks.before_write();
  tk.cursor_row = static_cast<uint8_t>(row);

  int16_t count = 0;
  if (column <= limit && text != nullptr) {
    // The limit is the last usable column, so column 70 with limit 79 leaves room for 10 cells.
    // Longer text is cut there, never wrapped to the next row.
    int room = limit - column + 1;
    uint16_t offset = screen_cell_offset(row, column);
    int written = 0;
    bool ended = false;
    {
      // The whole string is written within a single video access, so the wait for the display
      // happens once and not for each character.
      begin_video_access();
      for (; written < room; ++written) {
        uint8_t ch = static_cast<uint8_t>(text[written]);
        if (ch == 0) {
          ended = true;
          break;
        }
        poke_word(tk.screen_segment, static_cast<uint16_t>(offset + written * 2), cell_word(attr, ch));
      }
      end_video_access();
    }
    tk.cursor_offset = static_cast<uint16_t>(offset + written * 2);
    // The end mark is counted when it is met within the room: "abc" gives 4 with space to spare,
    // but 3 when exactly three cells are left. Text that starts beyond the limit, or is null,
    // gives 0.
    count = static_cast<int16_t>(written + (ended ? 1 : 0));
    if (tk.cursor_visible & 0xFF)
      bios_set_cursor_position(static_cast<uint8_t>(row), static_cast<uint8_t>(column + count));
    tk.cursor_col = static_cast<uint8_t>(column + count - 1);
  }
  if (hooks) tk.hooks.after_write();
  return count;
}

// The saved flag word and vectors of trap_break.
volatile int16_t* break_flag = nullptr;
// Filled in by trap_break, so these mean nothing until it has run.
InterruptHandler old_ctrl_break = nullptr;
InterruptHandler old_ctrl_c = nullptr;
InterruptHandler old_terminate = nullptr;

// Does nothing but raise the flag; the program has to poll it and clear it itself. With a null
// flag the break is swallowed.
void break_handler(Registers&) {
  if (break_flag != nullptr) *break_flag = 1;
}

// However the program ends, the BIOS break vector goes back to what it was.
void terminate_handler(Registers& regs) {
  // Vectors go back before the old handler is called, because that call may not return.
  set_vector(INT_CTRL_BREAK, old_ctrl_break);
  set_vector(INT_TERMINATE, old_terminate);
  if (old_terminate != nullptr) old_terminate(regs);
}

}  // namespace

// --- Set-up and modes -------------------------------------------------------

uint8_t get_video_mode() { return bios_get_video_mode(); }

// Changes the hardware mode only. The tk fields for segment, size and colours still describe the
// old mode until init_screen runs again.
void set_video_mode(uint8_t mode) { bios_set_video_mode(mode); }

// Works from the hardware upwards: adapter and segment, then cursor, then colours, and finally the
// screen window and colour sets, which copy the earlier results. Moving a later step up would copy
// stale values.
void init_screen() {
  uint8_t mode = get_video_mode();
  if (mode == 7) {
    tk.adapter = ADAPTER_MONO;
    tk.colour_screen = 0;
    tk.screen_segment = SEG_VIDEO_MONO;
  } else {
    tk.colour_screen = 1;
    tk.adapter = ADAPTER_CGA;
    // BIOS modes 0 and 2 are the 40 and 80 column text modes without colour, so they get the
    // monochrome attributes further down.
    if (mode == 0 || mode == 2) {
      tk.colour_screen = 0;
      tk.adapter = ADAPTER_BW;
    }
    tk.screen_segment = SEG_VIDEO_COLOUR;
    // Only this branch reads the screen size from the BIOS data area. On other adapters last_row
    // and last_col keep the values they already had.
    if (bios_ega_info(3) < 2) {
      tk.adapter = ADAPTER_EGA;
      uint8_t rows_minus_one = peek_byte(SEG_BIOS_DATA, BDA_ROWS_MINUS_ONE);
      if (rows_minus_one == 60) {
        tk.last_row = 24;
        tk.colour_screen = 0;
        tk.adapter = ADAPTER_BW;
      } else {
        tk.last_row = rows_minus_one;
      }
      tk.last_col = static_cast<uint8_t>(peek_byte(SEG_BIOS_DATA, BDA_COLUMNS) - 1);
      uint8_t al = 0, bl = 0;
      bios_display_combination(al, bl);
      // The BIOS answers 0x1A in AL only if it knows this call; BL 7 and 8 then stand for VGA with
      // a monochrome or a colour display.
      if (al == 0x1A && (bl == 7 || bl == 8)) tk.adapter = ADAPTER_VGA;
    }
  }

  BiosCursor cursor = bios_read_cursor();
  tk.cursor_row = cursor.row;
  tk.cursor_col = cursor.column;
  tk.cursor_offset = screen_cell_offset(cursor.row, cursor.column);
  show_cursor();

  if (tk.adapter == ADAPTER_MONO || tk.adapter == ADAPTER_BW) {
    tk.attr_normal = 0x07;
    tk.attr_border = 0x07;
    tk.attr_reverse = 0x70;
    tk.attr_bright = 0x0F;
  } else {
    // Takes over the colours found on the screen. The attribute is in the high byte, and 0x7F
    // drops the blink bit.
    uint8_t attr = static_cast<uint8_t>((bios_read_char_attr() >> 8) & 0x7F);
    tk.attr_normal = attr;
    tk.attr_border = attr;
    tk.attr_bright = static_cast<uint8_t>(attr | 0x08);
    // Swaps foreground and background, and 0x77 then removes the intensity and blink bits: 0x1F
    // (bright white on blue) becomes 0x71 (blue on white).
    tk.attr_reverse = static_cast<uint8_t>(((attr << 4) | (attr >> 4)) & 0x77);
  }

  // The screen Window. Only its geometry and colours are refreshed: its list
  // links, history levels and flags are kept, so windows that exist when the
  // screen is set up again (after a mode change) stay reachable and a
  // push_window(0) made before the change still pops.
  tk.window_id_bitmap[0] |= 0x80;
  Window& screen = tk.screen_window;
  // The copy is needed because the next line resets every field. Any field not put back or set
  // below ends up at its default.
  Window kept = screen;
  screen = Window{};
  screen.next = kept.next;
  screen.next_shown = kept.next_shown;
  screen.under = kept.under;
  screen.shadow = kept.shadow;
  screen.flags = kept.flags;
  screen.history_low = kept.history_low;
  screen.history_high = kept.history_high;
  screen.state = WS_SHOWN;
  screen.bottom = tk.last_row;
  screen.right = tk.last_col;
  screen.normal = tk.attr_normal;
  screen.border = tk.attr_normal;
  screen.reverse = tk.attr_reverse;
  screen.bright = tk.attr_bright;
  tk.win_bottom = tk.last_row;
  tk.win_right = tk.last_col;
  // last_row and last_col are indexes while height and width are counts, so last_row 24 gives a
  // height of 25.
  tk.win_height = static_cast<uint8_t>(tk.last_row + 1);
  tk.win_width = static_cast<uint8_t>(tk.last_col + 1);

  // Only these three sets follow the screen's colours; other sets are left as they are.
  for (int set : {COLOUR_SET_A, COLOUR_SET_B, COLOUR_SET_C}) {
    ColourSet& colours = tk.colour_sets[set];
    colours.normal = tk.attr_normal;
    colours.border = tk.attr_normal;
    colours.reverse = tk.attr_reverse;
    colours.bright = tk.attr_bright;
  }

  DosVersion version = dos_get_version();
  // DOS reports 3.30 as major 3 and minor 30, which is stored as 330.
  tk.running_dos_version = static_cast<uint16_t>(version.major * 100 + version.minor);

  if (mouse_driver_installed()) {
    uint16_t buttons = 0;
    // A driver without the software reset leaves the function number 0x21 in place, so the full
    // reset is tried instead. If that gives 0 too, the button count stays unchanged.
    if (mouse_software_reset(buttons) != 0x21) {
      tk.pointer_button_count = buttons;
    } else if (mouse_reset(buttons) != 0) {
      tk.pointer_button_count = buttons;
    }
  }
}

// A request of 0 toggles between 25 lines and the adapter's densest mode. A count the adapter
// doesn't offer leaves target at 0, so no font is loaded and the current count is returned.
int16_t set_screen_lines(int16_t lines) {
  int current = peek_byte(SEG_BIOS_DATA, BDA_ROWS_MINUS_ONE) + 1;
  // The BIOS byte may hold no useful row count on older adapters: a 0 there would read as 1 line,
  // and is taken as 25.
  if (current < 25) current = 25;
  int target = 0;
  if (tk.adapter == ADAPTER_EGA) {
    if (lines == 0) target = current == 25 ? 43 : 25;
    else if (lines == 25 || lines == 43) target = lines;
  } else if (tk.adapter == ADAPTER_VGA) {
    if (lines == 0) target = current == 25 ? 50 : 25;
    else if (lines == 25 || lines == 28 || lines == 50) target = lines;
  }

  if (tk.adapter == ADAPTER_EGA && target != 0) {
    uint8_t control = peek_byte(SEG_BIOS_DATA, BDA_VIDEO_CONTROL);
    if (target == 43) {
      // The line count follows from the font height. The 350 scan lines of an EGA hold 43 rows of
      // the 8-line font (0x12) or 25 of the 14-line one (0x11).
      bios_load_rom_font(0x12, 0);
      poke_byte(SEG_BIOS_DATA, BDA_VIDEO_CONTROL, static_cast<uint8_t>(control | 0x01));
      set_cursor_shape(6, 0);
    } else {
      bios_load_rom_font(0x11, 0);
      poke_byte(SEG_BIOS_DATA, BDA_VIDEO_CONTROL, static_cast<uint8_t>(control & ~0x01));
      set_cursor_shape(6, 7);
    }
  } else if (tk.adapter == ADAPTER_VGA && target != 0) {
    // With 400 scan lines, the 8-line font gives 50 rows, the 14-line font 28 and the 16-line font
    // 25.
    bios_load_rom_font(target == 50 ? 0x12 : target == 28 ? 0x11 : 0x14, 0);
  }

  int result = target != 0 ? target : current;
  tk.last_row = static_cast<uint8_t>(result - 1);
  return static_cast<int16_t>(result);
}

// --- Cursor -----------------------------------------------------------------

void set_cursor(int16_t row, int16_t column) {
  // Position and offset are recorded even while the cursor is hidden, so at-cursor writes keep
  // working and show_cursor knows where to put it. Only the BIOS call depends on visibility.
  tk.cursor_row = static_cast<uint8_t>(row);
  tk.cursor_col = static_cast<uint8_t>(column);
  tk.cursor_offset = screen_cell_offset(tk.cursor_row, tk.cursor_col);
  if (tk.cursor_visible & 0xFF) bios_set_cursor_position(tk.cursor_row, tk.cursor_col);
}

void set_cursor_in_window(int16_t row, int16_t column) {
  set_cursor(static_cast<int16_t>(row + tk.win_top), static_cast<int16_t>(column + tk.win_left));
}

// Like the two functions it calls, this returns the earlier visibility. A caller can keep the
// result of hide_cursor and pass it back here to undo the change.
int16_t set_cursor_visible(int16_t flag) { return flag != 0 ? show_cursor() : hide_cursor(); }

int16_t show_cursor() {
  int16_t previous = static_cast<int16_t>(tk.cursor_visible & 0xFF);
  tk.cursor_visible = 1;
  bios_set_cursor_position(tk.cursor_row, tk.cursor_col);
  return previous;
}

// Hides the cursor by parking it one row below the screen, row 25 when last_row is 24. The
// recorded row and column are not touched, so show_cursor brings it back to the same place.
int16_t hide_cursor() {
  int16_t previous = static_cast<int16_t>(tk.cursor_visible & 0xFF);
  tk.cursor_visible = 0;
  bios_set_cursor_position(static_cast<uint8_t>(tk.last_row + 1), 0);
  return previous;
}

void set_cursor_shape(uint8_t first, uint8_t last) { bios_set_cursor_shape(first, last); }

// The caller supplies four bytes, filled in the order row, column, first and last scan line.
void read_bios_cursor(uint8_t* buffer4) {
  BiosCursor cursor = bios_read_cursor();
  buffer4[0] = cursor.row;
  buffer4[1] = cursor.column;
  buffer4[2] = cursor.first_line;
  buffer4[3] = cursor.last_line;
}

void save_cursor(CursorState* state) {
  uint8_t bytes[4];
  read_bios_cursor(bytes);
  state->row = bytes[0];
  state->column = bytes[1];
  state->first_line = bytes[2];
  state->last_line = bytes[3];
  state->visible = tk.cursor_visible;
}

void restore_cursor(const CursorState* state) {
  // Position comes before visibility, because show_cursor places the hardware cursor from the
  // recorded row and column.
  set_cursor_shape(state->first_line, state->last_line);
  set_cursor(state->row, state->column);
  set_cursor_visible(static_cast<int16_t>(state->visible));
}

// --- Cells and strings --------------------------------------------------------

void put_attr(int16_t row, int16_t column, uint8_t attr) { write_attr_at(target_cell(row, column), attr); }

// The cursor lands on the cell and is not advanced, so a second call with a negative row
// overwrites the same cell.
void put_char_attr(int16_t row, int16_t column, uint8_t attr, uint8_t ch) {
  write_cell_at(target_cell(row, column), attr, ch);
}

void put_char(int16_t row, int16_t column, uint8_t ch) { write_char_at(target_cell(row, column), ch); }

// Window coordinates count from the window's outer corner. In a framed window, row 0 and column 0
// are therefore on the frame.
void put_attr_in_window(int16_t row, int16_t column, uint8_t attr) {
  write_attr_at(target_cell_in_window(row, column), attr);
}

void put_char_attr_in_window(int16_t row, int16_t column, uint8_t attr, uint8_t ch) {
  write_cell_at(target_cell_in_window(row, column), attr, ch);
}

void put_char_in_window(int16_t row, int16_t column, uint8_t ch) {
  write_char_at(target_cell_in_window(row, column), ch);
}

uint8_t read_screen_attr(int16_t row, int16_t column) {
  // Worked out before the guard is opened, so the BIOS cursor call it may make happens outside the
  // video access.
  uint16_t offset = target_cell(row, column);
  VideoAccess access;
  return peek_byte(tk.screen_segment, static_cast<uint16_t>(offset + 1));
}

uint8_t read_screen_char(int16_t row, int16_t column) {
  uint16_t offset = target_cell(row, column);
  VideoAccess access;
  return peek_byte(tk.screen_segment, offset);
}

int16_t put_string(int16_t row, int16_t column, uint8_t attr, const char* text) {
  return write_string(row, column, tk.last_col, attr, text, false);
}

int16_t put_string_in_window(int16_t row, int16_t column, uint8_t attr, const char* text) {
  // In a framed window the text stops one column short of the right border. The left side has no
  // such protection: column 0 writes over the frame.
  int limit = tk.win_right - (window_framed() ? 1 : 0);
  return write_string(row, column, limit, attr, text, true);
}

// --- Rectangles -------------------------------------------------------------

void fill_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr, uint8_t ch) {
  fill_cells(top, left, bottom, right, attr, ch, FillMode::Both);
}

// Recolours the cells and leaves their characters, which suits moving a highlight over existing
// text.
void paint_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr) {
  fill_cells(top, left, bottom, right, attr, 0, FillMode::AttrOnly);
}

void fill_rect_chars(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t ch) {
  fill_cells(top, left, bottom, right, 0, ch, FillMode::CharOnly);
}

void fill_rect_in_window(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr, uint8_t ch) {
  fill_rect(static_cast<int16_t>(top + tk.win_top), static_cast<int16_t>(left + tk.win_left),
            static_cast<int16_t>(bottom + tk.win_top), static_cast<int16_t>(right + tk.win_left), attr, ch);
}

void paint_rect_in_window(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t attr) {
  paint_rect(static_cast<int16_t>(top + tk.win_top), static_cast<int16_t>(left + tk.win_left),
             static_cast<int16_t>(bottom + tk.win_top), static_cast<int16_t>(right + tk.win_left), attr);
}

void fill_rect_chars_in_window(int16_t top, int16_t left, int16_t bottom, int16_t right, uint8_t ch) {
  fill_rect_chars(static_cast<int16_t>(top + tk.win_top), static_cast<int16_t>(left + tk.win_left),
                  static_cast<int16_t>(bottom + tk.win_top), static_cast<int16_t>(right + tk.win_left), ch);
}

void clear_rect(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  // Must come before the casts to bytes, and before the BIOS gets a rectangle with its edges in
  // the wrong order.
  if (rect_empty(top, left, bottom, right)) return;
  BiosAccess access;
  // A scroll by 0 lines is the BIOS way to blank the whole area, here in the normal attribute.
  bios_scroll_up(0, tk.attr_normal, static_cast<uint8_t>(top), static_cast<uint8_t>(left),
                 static_cast<uint8_t>(bottom), static_cast<uint8_t>(right));
}

void clear_window() {
  // A framed window is shrunk by one cell on each side so that its border survives.
  int inset = window_framed() ? 1 : 0;
  clear_rect(static_cast<int16_t>(tk.win_top + inset), static_cast<int16_t>(tk.win_left + inset),
             static_cast<int16_t>(tk.win_bottom - inset), static_cast<int16_t>(tk.win_right - inset));
}

void clear_window_in_colour(uint8_t attr) {
  uint8_t normal = tk.attr_normal;
  // clear_rect takes its colour from tk.attr_normal, so that field is swapped for the duration of
  // the call and then put back.
  tk.attr_normal = attr;
  clear_window();
  tk.attr_normal = normal;
}

void clear_span(int16_t row, int16_t first_col, int16_t last_col) {
  // Both columns are inclusive, and a span whose last column is before its first writes nothing.
  fill_rect(row, first_col, row, last_col, tk.attr_normal, ' ');
}

void clear_window_span(int16_t row, int16_t first_col, int16_t last_col) {
  clear_span(static_cast<int16_t>(row + tk.win_top), static_cast<int16_t>(first_col + tk.win_left),
             static_cast<int16_t>(last_col + tk.win_left));
}

void clear_to_line_end(int16_t row, int16_t column) {
  // Stops before the right border of a framed window. The starting column is used as given, so
  // column 0 would erase the left border.
  int inset = window_framed() ? 1 : 0;
  clear_span(static_cast<int16_t>(row + tk.win_top), static_cast<int16_t>(column + tk.win_left),
             static_cast<int16_t>(tk.win_right - inset));
}

void clear_window_line(int16_t row) {
  int inset = window_framed() ? 1 : 0;
  clear_span(static_cast<int16_t>(row + tk.win_top), static_cast<int16_t>(tk.win_left + inset),
             static_cast<int16_t>(tk.win_right - inset));
}

// Moves the contents up one line; the top line is lost and a blank one in the normal attribute
// appears at the bottom.
void scroll_rect_up(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  if (rect_empty(top, left, bottom, right)) return;
  BiosAccess access;
  bios_scroll_up(1, tk.attr_normal, static_cast<uint8_t>(top), static_cast<uint8_t>(left),
                 static_cast<uint8_t>(bottom), static_cast<uint8_t>(right));
}

// The reverse of scroll_rect_up: the bottom line is lost and the blank one opens at the top.
void scroll_rect_down(int16_t top, int16_t left, int16_t bottom, int16_t right) {
  if (rect_empty(top, left, bottom, right)) return;
  BiosAccess access;
  bios_scroll_down(1, tk.attr_normal, static_cast<uint8_t>(top), static_cast<uint8_t>(left),
                   static_cast<uint8_t>(bottom), static_cast<uint8_t>(right));
}

// Cells are stored row by row as character and attribute words, without the rectangle's size. The
// buffer must hold rows times columns words: 3 rows by 10 columns need 30 words, or 60 bytes.
void save_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, uint16_t* cells) {
  if (rect_empty(top, left, bottom, right) || cells == nullptr) return;
  VideoAccess access;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) *cells++ = peek_word(tk.screen_segment, screen_cell_offset(row, column));
}

// Expects the order save_rect wrote. The rectangle must have the same height and width as the
// saved one, though it may lie elsewhere on the screen.
void restore_rect(int16_t top, int16_t left, int16_t bottom, int16_t right, const uint16_t* cells) {
  if (rect_empty(top, left, bottom, right) || cells == nullptr) return;
  VideoAccess access;
  for (int row = top; row <= bottom; ++row)
    for (int column = left; column <= right; ++column) poke_word(tk.screen_segment, screen_cell_offset(row, column), *cells++);
}

void draw_box(int16_t top, int16_t left, int16_t bottom, int16_t right, BoxStyle style) {
  // These are indexes into tk.box_chars, which outlives the call, so their order is part of the
  // stored layout.
  enum { TL, TR, BL, BR, SIDE, LEFT, RIGHT, LINE, TOP, BOTTOM };
  auto& c = tk.box_chars;
  auto corners = [&c](uint8_t tl, uint8_t tr, uint8_t bl, uint8_t br) {
    c[TL] = tl;
    c[TR] = tr;
    c[BL] = bl;
    c[BR] = br;
  };
  bool edges_from_side_and_line = true;
  if (style < 0) {
    // A negative style draws the whole border with one character: -42 gives code 42, an asterisk.
    uint8_t fill = static_cast<uint8_t>(-style);
    corners(fill, fill, fill, fill);
    c[SIDE] = fill;
    c[LINE] = fill;
  } else if (style == BOX_SINGLE) {
    // These are line-drawing codes of the PC character set, code page 437, in the order top left,
    // top right, bottom left, bottom right.
    corners(218, 191, 192, 217);
    c[SIDE] = 179;
    c[LINE] = 196;
  } else if (style == BOX_DOUBLE) {
    corners(201, 187, 200, 188);
    c[SIDE] = 186;
    c[LINE] = 205;
  } else if (style == BOX_DOUBLE_SIDES) {
    corners(214, 183, 211, 189);
    c[SIDE] = 186;
    c[LINE] = 196;
  } else if (style == BOX_DOUBLE_TOP) {
    corners(213, 184, 212, 190);
    c[SIDE] = 179;
    c[LINE] = 205;
  } else if (style == BOX_RAISED) {
    corners(218, 183, 212, 188);
    c[LEFT] = 179;
    c[RIGHT] = 186;
    c[TOP] = 196;
    c[BOTTOM] = 205;
    // This style has unequal opposite edges, set directly above; the flag stops the common step
    // below from overwriting them.
    edges_from_side_and_line = false;
  } else if (style >= BOX_PRESSED) {
    // Mirrors the raised style, with double lines at the top and left. Any style number above
    // BOX_PRESSED ends up here as well.
    corners(201, 184, 211, 217);
    c[LEFT] = 186;
    c[RIGHT] = 179;
    c[TOP] = 205;
    c[BOTTOM] = 196;
    edges_from_side_and_line = false;
  }
  // Style 0 keeps the corners, side and line of the previous call.
  if (edges_from_side_and_line) {
    c[LEFT] = c[RIGHT] = c[SIDE];
    c[TOP] = c[BOTTOM] = c[LINE];
  }

  // Checked only after the characters are stored, so a call that draws nothing still sets the
  // style a later call with 0 reuses. A box needs at least two rows and two columns.
  if (bottom <= top || right <= left) return;
  VideoAccess access;
  uint8_t attr = tk.attr_border;
  auto put = [attr](int row, int column, uint8_t ch) {
    poke_word(tk.screen_segment, screen_cell_offset(row, column), cell_word(attr, ch));
  };
  put(top, left, c[TL]);
  // Starts and ends one column inside, as the corners are written separately.
  for (int column = left + 1; column < right; ++column) put(top, column, c[TOP]);
  put(top, right, c[TR]);
  for (int row = top + 1; row < bottom; ++row) {
    put(row, left, c[LEFT]);
    put(row, right, c[RIGHT]);
  }
  put(bottom, left, c[BL]);
  for (int column = left + 1; column < right; ++column) put(bottom, column, c[BOTTOM]);
  put(bottom, right, c[BR]);
}

void draw_window_box_single() { draw_box(tk.win_top, tk.win_left, tk.win_bottom, tk.win_right, BOX_SINGLE); }

void draw_window_box_double() { draw_box(tk.win_top, tk.win_left, tk.win_bottom, tk.win_right, BOX_DOUBLE); }

// --- Other services -----------------------------------------------------------

void copy_far(uint16_t src_seg, uint16_t src_off, uint16_t dst_seg, uint16_t dst_off, uint16_t count) {
  // Copies whole words first, then a last odd byte: a count of 7 makes 3 words and one byte at
  // offset 6. Offsets wrap within their 64 KB segment.
  uint16_t words = count / 2;
  // Runs from low to high addresses, so a target that overlaps the source from above would
  // overwrite bytes not yet read. copy_far_backward handles that case.
  for (uint16_t i = 0; i < words; ++i) {
    uint16_t step = static_cast<uint16_t>(i * 2);
    poke_word(dst_seg, static_cast<uint16_t>(dst_off + step), peek_word(src_seg, static_cast<uint16_t>(src_off + step)));
  }
  if (count & 1) {
    uint16_t last = static_cast<uint16_t>(words * 2);
    poke_byte(dst_seg, static_cast<uint16_t>(dst_off + last), peek_byte(src_seg, static_cast<uint16_t>(src_off + last)));
  }
}

// Both pointers name the last byte, not the first, and the copy runs downwards. Shifting 5 bytes
// up by one therefore reads each byte before it is overwritten.
void copy_far_backward(uint8_t* last_target, const uint8_t* last_source, uint16_t count) {
  if (count == 0) return;
  for (uint16_t i = 0; i < count; ++i) last_target[-static_cast<int>(i)] = last_source[-static_cast<int>(i)];
  // A move into video memory is reported to the back ends like any write.
  uint8_t* first_target = last_target - (count - 1);
  for (uint16_t segment : {SEG_VIDEO_MONO, SEG_VIDEO_COLOUR}) {
    uint8_t* base = segment_base(segment);
    // The whole target range must lie inside the segment. last_target is itself part of the range,
    // hence the strict comparison with the segment's end.
    if (base != nullptr && first_target >= base && last_target < base + SEGMENT_SIZE)
      mark_video_written(segment, static_cast<uint16_t>(first_target - base), count);
  }
}

// The buffer must have room for 64 bytes, as the full array is copied whatever the path's length.
// If DOS reports failure it is left untouched, so the caller should give it a sensible starting
// value.
char* get_current_directory(uint8_t drive, char* buffer64) {
  char directory[64] = {};
  if (dos_get_current_directory(drive, directory)) {
    directory[63] = '\0';
    std::memcpy(buffer64, directory, sizeof directory);
  }
  return buffer64;
}

void* get_dta() { return dos_get_dta(); }

void start_sound(uint16_t frequency) {
  uint32_t f = frequency;
  // The lower limit keeps the divisor within 16 bits: 20 Hz gives 59659, while 18 Hz would give
  // 66287 and overflow.
  if (f < 20) f = 20;
  if (f > 32000) f = 32000;
  // Quiet mode still programs the speaker, but at a pitch above human hearing, so play_tone keeps
  // its timing.
  if (tk.quiet) f = 32000;
  uint16_t divisor = static_cast<uint16_t>(PIT_CLOCK_HZ / f);
  // Selects timer channel 2 as a square wave and announces a two-byte divisor, so the low byte has
  // to be sent before the high one.
  port_out(PIT_CONTROL_PORT, 0xB6);
  port_out(PIT_CHANNEL2_PORT, static_cast<uint8_t>(divisor & 0xFF));
  port_out(PIT_CHANNEL2_PORT, static_cast<uint8_t>(divisor >> 8));
  // Bits 0 and 1 connect the timer to the speaker. The port is read first because its other bits
  // serve other hardware and must keep their values.
  port_out(SPEAKER_PORT, static_cast<uint8_t>(port_in(SPEAKER_PORT) | 0x03));
}

void stop_sound() { port_out(SPEAKER_PORT, static_cast<uint8_t>(port_in(SPEAKER_PORT) & ~0x03)); }

// Blocks in a busy loop until the time is up, about 55 ms per tick. The tone already sounds while
// the first tick edge is awaited, so it lasts up to one tick longer than asked, and is heard
// briefly even for 0 ticks.
void play_tone(uint16_t frequency, uint16_t ticks) {
  start_sound(frequency);
  // Start on a tick edge, then count the ticks.
  uint8_t last = peek_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS);
  uint8_t now;
  while ((now = peek_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS)) == last) {
  }
  last = now;
  // Counts changes of the tick byte instead of subtracting values, so its wrap from 255 to 0 does
  // no harm.
  for (uint16_t changes = 0; changes < ticks;) {
    now = peek_byte(SEG_BIOS_DATA, BDA_TIMER_TICKS);
    if (now != last) {
      last = now;
      ++changes;
    }
  }
  stop_sound();
}

// The flag is kept by address and written from an interrupt, so it must stay valid for as long as
// the handlers are installed.
void trap_break(volatile int16_t* flag) {
  break_flag = flag;
  // Taken over already: only the flag word changes, so the terminate
  // handler never finds itself as the vector to go back to.
  if (get_vector(INT_TERMINATE) == terminate_handler) return;
  // All three old vectors are saved before the first new one is set, so a break arriving in
  // between finds them filled in.
  old_ctrl_break = get_vector(INT_CTRL_BREAK);
  old_ctrl_c = get_vector(INT_CTRL_C);
  old_terminate = get_vector(INT_TERMINATE);
  set_vector(INT_CTRL_BREAK, break_handler);
  set_vector(INT_CTRL_C, break_handler);
  set_vector(INT_TERMINATE, terminate_handler);
}

// Waits for a gap in the display and then blanks it, so that memory writes cause no snow on a CGA.
// Does nothing unless the colour segment is in use and the guard is switched on.
void begin_video_access() {
  if (tk.screen_segment != SEG_VIDEO_COLOUR || tk.snow_guard == 0) return;
  for (;;) {
    // Bit 3 marks vertical retrace. Waiting until it is clear avoids starting in the middle of
    // one, with an unknown part of it already gone.
    while (port_in(CGA_STATUS_PORT) & 0x08) {
    }
    // Interrupts are off so that the six status reads follow one another closely. If bit 0 drops
    // before the sixth, the run was too short and the wait starts again.
    disable_interrupts();
    int in_a_row = 0;
    while (in_a_row < 6 && (port_in(CGA_STATUS_PORT) & 0x01)) ++in_a_row;
    enable_interrupts();
    if (in_a_row == 6) break;
  }
  port_out(CGA_MODE_PORT, CGA_MODE_VIDEO_OFF);
}

// Tests the same two fields as begin_video_access, so neither may change between the calls;
// otherwise the display could be left switched off.
void end_video_access() {
  if (tk.screen_segment != SEG_VIDEO_COLOUR || tk.snow_guard == 0) return;
  port_out(CGA_MODE_PORT, CGA_MODE_VIDEO_ON);
}
