// The ASCII table window: list rows, scrolling, the pick buffer and the
// mouse zones of its key help.
#include "editor/ascii_table.h"

#include <cstdio>
#include <cstring>

#include "runtime/kernel_config.h"
#include "runtime/screen_setup.h"
#include "runtime/scroll_bars.h"
#include "toolkit/keyboard.h"
#include "toolkit/key_codes.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Runs a modal list of character codes in its own window. ascii_table keeps two numbers, the
// highlighted code and the first code shown; each key or click yields a wanted code, which is
// clamped to 0..255 and scrolled into view, and draw_ascii_rows repaints the list when the first
// code changes. With a pick buffer, Ins also appends the highlighted code. The mouse zones set up
// before the loop turn clicks on the key help into the same keys, and they are removed again on
// the way out.
constexpr int16_t TABLE_ROWS = 24, TABLE_COLUMNS = 33;
constexpr int16_t FIRST_LIST_ROW = 3;
constexpr int16_t LIST_COLUMN = 2;
constexpr int16_t HIGHLIGHT_LAST_COLUMN = 29;
constexpr int16_t BUFFER_ROW = 19, BUFFER_COLUMN = 10;
constexpr int16_t LAST_CODE = 255;

// Text at (row, column) in the normal colour with the listed pieces bright.
struct BrightPiece {
  int16_t offset, length;
};
// Prints the whole text first and then recolours the pieces. In the F9/F10 line at column 2, the
// piece {18, 3} brightens columns 20 to 22, the text "F10".
void print_with_bright(int16_t row, int16_t column, const char* text, std::initializer_list<BrightPiece> pieces) {
  print_at(row, column, tk.attr_normal, "%s", text);
  for (const BrightPiece& p : pieces) {
    paint_rect_in_window(row, static_cast<int16_t>(column + p.offset), row,
                         static_cast<int16_t>(column + p.offset + p.length - 1), tk.attr_bright);
  }
}

// Draws all length cells, with zero bytes as blanks, so the field shows its full width before it
// is filled.
void draw_pick_buffer(const char* buffer, int16_t length) {
  for (int16_t i = 0; i < length; ++i) {
    const auto ch = static_cast<uint8_t>(buffer[i] == '\0' ? ' ' : buffer[i]);
    put_char_attr_in_window(BUFFER_ROW, static_cast<int16_t>(BUFFER_COLUMN + i), tk.attr_reverse, ch);
  }
}

int16_t clamp_code(int code) { return static_cast<int16_t>(code < 0 ? 0 : code > LAST_CODE ? LAST_CODE : code); }

}  // namespace

// The next call overwrites the result. Code 65 gives "01000001".
const char* binary_text(int16_t code) {
  static char text[9];
  for (int bit = 0; bit < 8; ++bit) text[bit] = (code >> (7 - bit)) & 1 ? '1' : '0';
  text[8] = '\0';
  return text;
}

void format_ascii_row(int16_t code, char* out, int size) {
  // A zero byte put in by %c would end the row's text early, so code 0 becomes a blank.
  const int glyph = code == 0 ? ' ' : code;
  std::snprintf(out, static_cast<std::size_t>(size), "%3d  %3o  %3X  %s   %c", code, code, code, binary_text(code),
                glyph);
}

void draw_ascii_rows(int16_t first_code, int16_t last_row) {
  char row_text[40];
  int16_t code = first_code;
  for (int16_t row = FIRST_LIST_ROW; row <= last_row; ++row, ++code) {
    // Clearing comes before the range check, so rows past code 255 end up blank.
    clear_window_span(row, 1, static_cast<int16_t>(tk.win_width - 2));
    if (code > LAST_CODE) continue;
    format_ascii_row(code, row_text, sizeof row_text);
    // Every glyph is drawn from its byte, so the row goes cell by cell.
    for (int16_t i = 0; row_text[i] != '\0'; ++i) {
      put_char_attr_in_window(row, static_cast<int16_t>(LIST_COLUMN + i), tk.attr_normal,
                              static_cast<uint8_t>(row_text[i]));
    }
  }
}

int16_t ascii_table(int16_t top, int16_t left, char* buffer, int16_t length) {
  const bool picking = buffer != nullptr && length > 0;
  // Has to be matched by pop_zones on both ways out, the failed open included.
  push_zones();
  const int16_t handle =
      open_window(top, left, static_cast<int16_t>(top + TABLE_ROWS - 1), static_cast<int16_t>(left + TABLE_COLUMNS - 1),
                  " ASCII Table ", -1, COLOUR_CLASS_DIALOG);
  if (handle <= 0) {
    pop_zones();
    return 0;
  }
  print_at(2, LIST_COLUMN, tk.attr_normal, "%s", "Dec  Oct  Hex   Binary  Char");
  const int16_t rows = picking ? ASCII_ROWS_WITH_BUFFER : ASCII_ROWS_VIEWER;
  // Row 17 with a buffer (3 + 15 - 1), row 20 without.
  const auto last_row = static_cast<int16_t>(FIRST_LIST_ROW + rows - 1);
  int16_t filled = 0;
  if (picking) {
    // Clears length + 1 bytes; the last one is never filled by a pick, so the buffer stays a
    // terminated string.
    std::memset(buffer, 0, static_cast<std::size_t>(length) + 1);
    print_at(BUFFER_ROW, LIST_COLUMN, tk.attr_normal, "%s", "Buffer:");
    draw_pick_buffer(buffer, length);
    print_with_bright(21, LIST_COLUMN, "Ins key to add char to buffer", {{0, 3}});
    add_zone(21, 1, 21, static_cast<int16_t>(TABLE_COLUMNS - 2), KEY_INS, nullptr);
    print_with_bright(22, LIST_COLUMN, "F9 return buffer  F10 cancels", {{0, 2}, {18, 3}});
    add_zone(22, 1, 22, 18, KEY_F9, nullptr);
    add_zone(22, 19, 22, static_cast<int16_t>(TABLE_COLUMNS - 2), KEY_F10, nullptr);
  } else {
    print_with_bright(22, 3, "\x18\x19 PgUp PgDn   F10 to exit", {{0, 2}, {3, 4}, {8, 4}, {15, 3}});
    // The zones follow the help text, which starts at column 3: the two arrows at 3 and 4, PgUp at
    // 6 to 9, PgDn at 11 to 14.
    add_zone(22, 3, 22, 3, KEY_UP, nullptr);
    add_zone(22, 4, 22, 4, KEY_DOWN, nullptr);
    add_zone(22, 6, 22, 9, KEY_PGUP, nullptr);
    add_zone(22, 11, 22, 14, KEY_PGDN, nullptr);
    add_zone(22, 17, 22, 29, KEY_F10, nullptr);
  }
  add_zone(1, static_cast<int16_t>(TABLE_COLUMNS - 1), static_cast<int16_t>(TABLE_ROWS - 2),
           static_cast<int16_t>(TABLE_COLUMNS - 1), KEY_MOUSE, nullptr);
  // List and scroll bar both report KEY_MOUSE; the loop tells them apart by position.
  add_zone(FIRST_LIST_ROW, 1, last_row, static_cast<int16_t>(TABLE_COLUMNS - 2), KEY_MOUSE, nullptr);

  int16_t code = 0, first = 0;
  draw_ascii_rows(first, last_row);
  KeyCode key = 0;
  while (key != KEY_F9 && key != KEY_F10) {
    draw_edge_scroll_bar(SCROLL_EDGE_RIGHT, code, LAST_CODE + 1);
    const auto row = static_cast<int16_t>(FIRST_LIST_ROW + code - first);
    paint_rect_in_window(row, LIST_COLUMN, row, HIGHLIGHT_LAST_COLUMN, tk.attr_reverse);
    key = get_key();
    // Selects the table's window again after the wait, before anything more is painted in it.
    select_window(handle);
    paint_rect_in_window(row, LIST_COLUMN, row, HIGHLIGHT_LAST_COLUMN, tk.attr_normal);
    int next = code;
    switch (key) {
      case KEY_UP: next = code - 1; break;
      case KEY_DOWN: next = code + 1; break;
      case KEY_PGUP: next = code - rows; break;
      case KEY_PGDN: next = code + rows; break;
      case KEY_HOME: next = 0; break;
      case KEY_END: next = LAST_CODE; break;
      case KEY_MOUSE: {
        uint16_t position = static_cast<uint16_t>(code);
        // A non-zero result means the click was on the scroll bar and position holds the new code;
        // otherwise the clicked row gives it. With first 10, a click on row 5 selects code 12.
        if (apply_scroll_click(handle, SCROLL_EDGE_RIGHT, &position, LAST_CODE + 1) != 0) {
          next = position;
        } else {
          const int16_t y = get_mouse_row_in_window();
          if (y >= FIRST_LIST_ROW && y <= last_row && first + y - FIRST_LIST_ROW <= LAST_CODE) {
            next = first + y - FIRST_LIST_ROW;
          }
        }
        break;
      }
      case KEY_INS:
        if (picking) {
          // Code 0 is refused with a beep, since it would end the picked string.
          if (code == 0) {
            flush_keys_beep();
          } else {
            // In a full buffer the new pick replaces the last one: with length 20, the 21st goes
            // into buffer[19].
            if (filled == length) --filled;
            buffer[filled++] = static_cast<char>(code);
            draw_pick_buffer(buffer, length);
          }
        }
        break;
      default:
        // A key that is itself a character code jumps to that code: 'A' highlights 65.
        if (key > 0 && key <= LAST_CODE) next = key;
        break;
    }
    code = clamp_code(next);
    if (code < first || code > first + rows - 1) {
      // Scrolls just far enough to show the code. With 15 rows, PgDn from code 0 asks for 15, so
      // first becomes 1 and codes 1 to 15 are shown.
      first = code < first ? code : static_cast<int16_t>(code - rows + 1);
      if (first > LAST_CODE - rows + 1) first = static_cast<int16_t>(LAST_CODE - rows + 1);
      draw_ascii_rows(first, last_row);
    }
  }
  remove_window_zones(handle);
  close_window(handle);
  pop_zones();
  if (key == KEY_F10) return 0;
  // Returning 0 for F10 leaves earlier picks in the buffer; the caller goes by the count.
  return picking ? filled : -1;
}
