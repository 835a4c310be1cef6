// Attribute styles and the frame diff of the terminal back end.
#include "platform/terminal_render.h"

#include <algorithm>
#include <array>

#include "platform/cp437.h"

namespace {

// PC colour order (blue = 1, red = 4) to ANSI order (red = 1, blue = 4).
constexpr std::array<uint8_t, 8> PC_TO_ANSI = {0, 4, 2, 6, 1, 5, 3, 7};

// The VGA palette in the xterm 256-colour cube and grey ramp: levels 00h,
// 55h, AAh, FFh come out as 0, 95, 175, 255 (and 168, 88 for the greys).
constexpr std::array<uint8_t, 16> PC_TO_256 = {
    16,   // black
    19,   // blue        00 00 AA
    34,   // green       00 AA 00
    37,   // cyan        00 AA AA
    124,  // red         AA 00 00
    127,  // magenta     AA 00 AA
    130,  // brown       AA 55 00
    248,  // light grey  AA AA AA
    240,  // dark grey   55 55 55
    63,   // light blue  55 55 FF
    83,   // light green 55 FF 55
    87,   // light cyan  55 FF FF
    203,  // light red   FF 55 55
    207,  // light magenta FF 55 FF
    227,  // yellow      FF FF 55
    231,  // white       FF FF FF
};

// Codes 00h and FFh count as blank like the space, so a row filled with either is trimmed as empty
// by screen_text_for_exit.
bool is_blank(uint8_t ch) { return ch == ' ' || ch == 0x00 || ch == 0xFF; }

}  // namespace

// Only the low four bits count. With sixteen colours the low three bits are reordered and the
// intensity bit is kept: light red, 12, is entry 4 of PC_TO_ANSI, 1, plus 8, giving 9. With eight
// colours the intensity is dropped here, and cell_style carries it as bold instead.
int terminal_colour(uint8_t pc_colour, ColourDepth depth) {
  pc_colour &= 0x0F;
  switch (depth) {
    case ColourDepth::Palette256: return PC_TO_256[pc_colour];
    case ColourDepth::Sixteen: return PC_TO_ANSI[pc_colour & 7] + (pc_colour & 8);
    case ColourDepth::Eight: return PC_TO_ANSI[pc_colour & 7];
    case ColourDepth::None: break;
  }
  return pc_colour & 7;
}

// Splits an attribute byte into colours and flags that the given depth can show. The colours stay
// in PC order; terminal_colour does the reordering. For example, 1Eh gives foreground 14 on
// background 1 with sixteen colours, but bold 6 on 1 with eight.
CellStyle cell_style(uint8_t attr, ColourDepth depth, bool monochrome, bool can_blink) {
  CellStyle style;
  uint8_t fg = attr & 0x0F;
  uint8_t bg = (attr >> 4) & 0x07;
  if (monochrome) {
    // The monochrome adapter knows normal, bright, underlined, reversed
    // and invisible text; other colour bits do not matter.
    const uint8_t colours = attr & 0x77;
    const uint8_t bright = attr & 0x08;
    // The test leaves out the bright and blink bits, so 08h is as invisible as 00h.
    if (colours == 0x00) {
      fg = 0;
      bg = 0;
    } else if (colours == 0x70) {
      fg = bright;  // dark grey on grey when bright
      bg = 7;
    } else {
      fg = static_cast<uint8_t>(7 | bright);
      bg = 0;
      // Only the foreground bits decide, so 01h and 09h are both underlined, the second one bright
      // as well.
      style.underline = (attr & 0x07) == 0x01;
    }
  }
  if (attr & 0x80) {
    if (can_blink) {
      style.blink = true;
    } else {
      // Without blinking, bit 7 is the background's intensity: 9Fh gives background 9. The
      // eight-colour and colourless cases below mask it off again.
      bg |= 0x08;
    }
  }
  switch (depth) {
    case ColourDepth::Palette256:
    case ColourDepth::Sixteen:
      style.foreground = fg;
      style.background = bg;
      break;
    case ColourDepth::Eight:
      style.bold = (fg & 0x08) != 0;
      style.foreground = fg & 0x07;
      style.background = bg & 0x07;
      break;
    case ColourDepth::None:
      style.bold = (fg & 0x08) != 0;
      // Without colours, any background other than black turns into reverse video, so 17h and 70h
      // look alike.
      style.reverse = (bg & 0x07) != 0;
      style.foreground = 7;
      style.background = 0;
      break;
  }
  return style;
}

bool ScreenRenderer::cursor_visible(const ScreenSnapshot& s) const {
  const BiosCursor& c = s.cursor;
  if (c.row >= s.rows || c.column >= s.columns) return false;  // parked off the screen
  if (c.first_line & 0x20) return false;                         // shape: cursor off
  return c.first_line <= c.last_line;
}

// Brings the terminal up to date with the snapshot and returns whether anything was sent. The
// order matters: cells first, then the pointer, which is drawn from the updated shown_, and the
// cursor last.
bool ScreenRenderer::render(const ScreenSnapshot& s, int term_rows, int term_columns) {
  const int rows = std::clamp(s.rows, 1, MAX_TEXT_ROWS);
  const int columns = std::clamp(s.columns, 1, 255);
  auto cell_at = [&](int r, int c) -> uint16_t {
    // Two bytes per cell: at 80 columns, row 1 column 0 is at offset 160. The cast wraps the
    // offset at 64 KB, so large grids start again at the front of video.
    const uint16_t offset = static_cast<uint16_t>((r * columns + c) * 2);
    const uint8_t ch = s.video[offset];
    const uint8_t attr = s.video[static_cast<uint16_t>(offset + 1)];
    return static_cast<uint16_t>(attr << 8 | ch);
  };
  auto put = [&](int r, int c, uint16_t cell, bool pointer) {
    sink_.put_cell(r, c, static_cast<uint8_t>(cell & 0xFF), static_cast<uint8_t>(cell >> 8),
                   s.monochrome, pointer);
  };

  // shown_ is indexed by row * columns, so its old contents mean nothing once the size changes.
  if (rows != rows_ || columns != columns_ || s.monochrome != monochrome_) full_ = true;

  if (term_rows < rows || term_columns < columns) {
    // Too small: one line of notice until the terminal grows.
    std::string text = "Terminal too small: " + std::to_string(columns) + "x" + std::to_string(rows) +
                       " needed, " + std::to_string(term_columns) + "x" + std::to_string(term_rows) +
                       " available. Please enlarge it.";
    // The notice replaces the picture, so the first frame that fits again must be drawn in full.
    full_ = true;
    // The text contains both sizes, so a resize that is still too small changes it and is shown,
    // while an unchanged one sends nothing.
    if (text == notice_) return false;
    notice_ = text;
    sink_.show_notice(text.substr(0, static_cast<std::size_t>(std::max(term_columns, 0))));
    sink_.place_cursor(false, 0, 0);
    cursor_shown_ = false;
    sink_.present();
    return true;
  }
  notice_.clear();

  bool sent = false;
  bool pointer_cell_written = false;
  // A pointer outside the grid counts as hidden, which also keeps the shown_ lookups below in
  // range.
  const bool pointer_wanted = s.pointer_visible && s.pointer_row >= 0 && s.pointer_row < rows &&
                              s.pointer_column >= 0 && s.pointer_column < columns;
  if (full_) {
    full_ = false;
    rows_ = rows;
    columns_ = columns;
    monochrome_ = s.monochrome;
    shown_.assign(static_cast<std::size_t>(rows * columns), 0);
    sink_.clear();
    for (int r = 0; r < rows; ++r) {
      for (int c = 0; c < columns; ++c) {
        const uint16_t cell = cell_at(r, c);
        shown_[static_cast<std::size_t>(r * columns + c)] = cell;
        put(r, c, cell, false);
      }
    }
    // Every cell was just drawn without the pointer, so forgetting its old place makes the overlay
    // step draw it again.
    pointer_row_ = pointer_column_ = -1;
    cursor_row_ = cursor_column_ = -1;
    // With no damage list and no full redraw, cells are not compared at all; only the pointer and
    // cursor can cause output.
    sent = true;
  } else if (s.damage != nullptr) {
    for (int r = 0; r < rows; ++r) {
      const RowDamage& d = s.damage[r];
      // A first column beyond the last marks a row without damage.
      if (d.first > d.last) continue;
      const int first = std::max<int>(d.first, 0);
      const int last = std::min<int>(d.last, columns - 1);
      for (int c = first; c <= last; ++c) {
        const uint16_t cell = cell_at(r, c);
        uint16_t& shown = shown_[static_cast<std::size_t>(r * columns + c)];
        // Damage only says where to look; a cell rewritten with the same value sends nothing.
        if (cell == shown) continue;
        shown = cell;
        const bool under_pointer = r == pointer_row_ && c == pointer_column_;
        // The cell keeps its highlight only if the pointer stays on it. If the pointer is leaving,
        // the cell is written plain here and pointer_cell_written spares the overlay step a second
        // write.
        put(r, c, cell, under_pointer && pointer_wanted && r == s.pointer_row && c == s.pointer_column);
        if (under_pointer) pointer_cell_written = true;
        sent = true;
      }
    }
  }

  // The pointer overlay.
  const int want_row = pointer_wanted ? s.pointer_row : -1;
  const int want_column = pointer_wanted ? s.pointer_column : -1;
  // Moving the pointer restores the old cell from shown_ and highlights the new one; -1 stands for
  // no pointer on either side.
  if (want_row != pointer_row_ || want_column != pointer_column_) {
    if (pointer_row_ >= 0 && !pointer_cell_written) {
      put(pointer_row_, pointer_column_,
          shown_[static_cast<std::size_t>(pointer_row_ * columns + pointer_column_)], false);
    }
    if (want_row >= 0) {
      put(want_row, want_column, shown_[static_cast<std::size_t>(want_row * columns + want_column)], true);
    }
    pointer_row_ = want_row;
    pointer_column_ = want_column;
    sent = true;
  }

  // The hardware cursor.
  const bool visible = cursor_visible(s);
  // A hidden cursor is recorded as -1, so moving it while hidden sends nothing.
  const int cursor_row = visible ? s.cursor.row : -1;
  const int cursor_column = visible ? s.cursor.column : -1;
  // After any other output the cursor is placed again even if it has not moved, so that it ends up
  // at its own cell and not where the last write left it.
  if (sent || visible != cursor_shown_ || cursor_row != cursor_row_ || cursor_column != cursor_column_) {
    sink_.place_cursor(visible, visible ? cursor_row : 0, visible ? cursor_column : 0);
    cursor_shown_ = visible;
    cursor_row_ = cursor_row;
    cursor_column_ = cursor_column;
    sent = true;
  }
  if (sent) sink_.present();
  return sent;
}

// The screen as UTF-8 text, without trailing blanks or the empty rows above and below. Empty rows
// in between stay: text in rows 2 and 5 alone gives four lines, two of them empty. A blank screen
// gives an empty string.
std::string screen_text_for_exit(const uint8_t* video, int rows, int columns) {
  rows = std::clamp(rows, 1, MAX_TEXT_ROWS);
  columns = std::clamp(columns, 1, 255);
  std::vector<std::string> lines;
  int first_used = -1, last_used = -1;
  for (int r = 0; r < rows; ++r) {
    int end = columns;
    auto ch_at = [&](int c) { return video[static_cast<uint16_t>((r * columns + c) * 2)]; };
    while (end > 0 && is_blank(ch_at(end - 1))) --end;
    std::string line;
    for (int c = 0; c < end; ++c) {
      char utf8[4];
      // The converter fills utf8 and returns the number of bytes to append; the array has no
      // terminating zero to rely on.
      line.append(utf8, cp437_to_utf8(ch_at(c), utf8));
    }
    if (end > 0) {
      if (first_used < 0) first_used = r;
      last_used = r;
    }
    lines.push_back(std::move(line));
  }
  std::string text;
  if (first_used < 0) return text;
  for (int r = first_used; r <= last_used; ++r) {
    text += lines[static_cast<std::size_t>(r)];
    text += '\n';
  }
  return text;
}
