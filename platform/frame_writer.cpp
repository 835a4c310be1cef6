// The frame writer: the fewest bytes for a frame's changed cells.
#include "platform/frame_writer.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "platform/cp437.h"

namespace {

// The terminal's own colours, as after sgr0 (no PC colour is 0xFF).
constexpr CellStyle TERMINAL_DEFAULT = {0xFF, 0xFF, false, false, false, false};

bool is_blank(uint16_t ch) { return ch < 0x100 && cp437_to_unicode(static_cast<uint8_t>(ch)) == U' '; }

// A blank shows only its background, unless reversed or underlined.
bool plain_blank(uint16_t ch, const CellStyle& s) { return is_blank(ch) && !s.reverse && !s.underline; }

bool looks_same(uint16_t ch_a, const CellStyle& a, uint16_t ch_b, const CellStyle& b) {
  if (ch_a >= 0x100 || ch_b >= 0x100) return false;
  if (ch_a == ch_b && a == b) return true;
  return plain_blank(ch_a, a) && plain_blank(ch_b, b) && a.background == b.background;
}

std::string repeated(const std::string& text, int count) {
  std::string out;
  if (text.empty() || count > 16) return out;
  for (int i = 0; i < count; ++i) out += text;
  return out;
}

}  // namespace

void FrameWriter::set_size(int rows, int columns) {
  rows_ = std::max(rows, 0);
  columns_ = std::max(columns, 0);
  const std::size_t cells = static_cast<std::size_t>(rows_ * columns_);
  shown_.assign(cells, Cell{});
  wanted_.assign(cells, Cell{' ', TERMINAL_DEFAULT});
  dirty_first_.assign(static_cast<std::size_t>(rows_), columns_);
  dirty_last_.assign(static_cast<std::size_t>(rows_), -1);
  forget();
}

void FrameWriter::forget() {
  std::fill(shown_.begin(), shown_.end(), Cell{});
  cursor_row_ = cursor_column_ = -1;
  cursor_on_ = -1;
  pen_known_ = false;
}

void FrameWriter::clear() {
  clear_pending_ = true;
  std::fill(wanted_.begin(), wanted_.end(), Cell{' ', TERMINAL_DEFAULT});
  for (int r = 0; r < rows_; ++r) {
    dirty_first_[static_cast<std::size_t>(r)] = 0;
    dirty_last_[static_cast<std::size_t>(r)] = columns_ - 1;
  }
}

void FrameWriter::put_cell(int row, int column, uint8_t ch, uint8_t attr, bool monochrome, bool pointer) {
  if (row < 0 || row >= rows_ || column < 0 || column >= columns_) return;
  CellStyle style = cell_style(attr, caps_.depth, monochrome, !caps_.blink.empty());
  if (pointer) style.reverse = !style.reverse;
  wanted(row, column) = Cell{ch, style};
  int& first = dirty_first_[static_cast<std::size_t>(row)];
  int& last = dirty_last_[static_cast<std::size_t>(row)];
  first = std::min(first, column);
  last = std::max(last, column);
}

void FrameWriter::show_notice(std::string_view text) {
  clear();
  for (std::size_t i = 0; i < text.size(); ++i) {
    put_cell(0, static_cast<int>(i), static_cast<uint8_t>(text[i]), 0x07, false, false);
  }
}

void FrameWriter::place_cursor(bool visible, int row, int column) {
  want_visible_ = visible && row >= 0 && row < rows_ && column >= 0 && column < columns_;
  want_row_ = row;
  want_column_ = column;
}

std::string FrameWriter::take_output() { return std::exchange(out_, {}); }

namespace {

// Where text ends in a select-graphic-rendition sequence (ESC [ digits
// and semicolons m), the position of its parameters; otherwise npos.
std::size_t trailing_sgr_parameters(const std::string& text) {
  if (text.size() < 3 || text.back() != 'm') return std::string::npos;
  std::size_t i = text.size() - 1;
  while (i > 0 && (std::isdigit(static_cast<unsigned char>(text[i - 1])) || text[i - 1] == ';')) --i;
  if (i < 2 || text[i - 1] != '[' || text[i - 2] != '\x1b') return std::string::npos;
  return i;
}

// Appends an attribute or colour string. Two renditions in a row become
// one sequence with both parameter lists.
void append_rendition(std::string& out, const std::string& piece) {
  const std::size_t tail = trailing_sgr_parameters(out);
  if (tail != std::string::npos && piece.size() > 3 && piece[0] == '\x1b' && piece[1] == '[' &&
      trailing_sgr_parameters(piece) == 2) {
    out.pop_back();  // the 'm'
    if (tail == out.size()) out += '0';
    out += ';';
    out.append(piece, 2);
    return;
  }
  out += piece;
}

}  // namespace

void FrameWriter::set_pen(const CellStyle& style) {
  if (pen_known_ && pen_ == style) return;
  if (style == TERMINAL_DEFAULT) {
    out_ += caps_.sgr0;
    pen_ = style;
    pen_known_ = true;
    return;
  }
  const bool reset = !pen_known_ || (pen_.bold && !style.bold) || (pen_.blink && !style.blink) ||
                     (pen_.reverse && !style.reverse) || (pen_.underline && !style.underline);
  const CellStyle from = reset ? TERMINAL_DEFAULT : pen_;
  std::string text;
  if (reset) text += caps_.sgr0;
  if (style.bold && !from.bold) append_rendition(text, caps_.bold);
  if (style.blink && !from.blink) append_rendition(text, caps_.blink);
  if (style.reverse && !from.reverse) append_rendition(text, caps_.rev);
  if (style.underline && !from.underline) append_rendition(text, caps_.smul);
  if (caps_.depth != ColourDepth::None) {
    if (style.foreground != from.foreground) {
      append_rendition(text, expand_capability(caps_.setaf, terminal_colour(style.foreground, caps_.depth)));
    }
    if (style.background != from.background) {
      append_rendition(text, expand_capability(caps_.setab, terminal_colour(style.background, caps_.depth)));
    }
  }
  out_ += text;
  pen_ = style;
  pen_known_ = true;
}

// Cells from..to-1 of the row may be written over with the current pen to
// move the cursor: they are known, and the pen shows them as they are.
bool FrameWriter::rewrite_is_safe(int row, int from, int to) const {
  if (!pen_known_ || to - from > 16) return false;
  for (int c = from; c < to; ++c) {
    const Cell& s = shown_[static_cast<std::size_t>(row * columns_ + c)];
    const Cell& w = wanted_[static_cast<std::size_t>(row * columns_ + c)];
    if (!looks_same(s.ch, s.style, w.ch, w.style)) return false;
    if (!looks_same(s.ch, s.style, s.ch, pen_)) return false;
  }
  return true;
}

std::string FrameWriter::rewrite(int row, int from, int to) const {
  std::string out;
  for (int c = from; c < to; ++c) {
    char utf8[4];
    out.append(utf8, cp437_to_utf8(static_cast<uint8_t>(shown_[static_cast<std::size_t>(row * columns_ + c)].ch), utf8));
  }
  return out;
}

void FrameWriter::move_to(int row, int column) {
  if (row == cursor_row_ && column == cursor_column_) return;
  const bool styled = pen_known_ && (pen_.bold || pen_.blink || pen_.reverse || pen_.underline);
  if (!caps_.move_in_attributes && (styled || !pen_known_)) set_pen(TERMINAL_DEFAULT);

  std::string best;
  bool have = false;
  auto consider = [&](std::string text) {
    if (!have || text.size() < best.size()) {
      best = std::move(text);
      have = true;
    }
  };
  if (row == 0 && column == 0 && !caps_.home.empty()) consider(caps_.home);
  consider(expand_capability(caps_.cup, row, column));

  if (cursor_row_ >= 0 && cursor_column_ >= 0) {
    std::vector<std::string> vertical;
    const int dr = row - cursor_row_;
    if (dr == 0) {
      vertical.emplace_back();
    } else {
      const std::string& one = dr > 0 ? caps_.cud1 : caps_.cuu1;
      const std::string& many = dr > 0 ? caps_.cud : caps_.cuu;
      if (std::string s = repeated(one, dr > 0 ? dr : -dr); !s.empty()) vertical.push_back(s);
      if (!many.empty()) vertical.push_back(expand_capability(many, dr > 0 ? dr : -dr));
      if (!caps_.vpa.empty()) vertical.push_back(expand_capability(caps_.vpa, row));
    }
    auto horizontal = [&](int from) {
      std::vector<std::string> options;
      const int dc = column - from;
      if (dc == 0) {
        options.emplace_back();
        return options;
      }
      const std::string& one = dc > 0 ? caps_.cuf1 : caps_.cub1;
      const std::string& many = dc > 0 ? caps_.cuf : caps_.cub;
      if (std::string s = repeated(one, dc > 0 ? dc : -dc); !s.empty()) options.push_back(s);
      if (!many.empty()) options.push_back(expand_capability(many, dc > 0 ? dc : -dc));
      if (!caps_.hpa.empty()) options.push_back(expand_capability(caps_.hpa, column));
      if (dc > 0 && rewrite_is_safe(row, from, column)) options.push_back(rewrite(row, from, column));
      return options;
    };
    // At the end of a line, waiting to wrap: only a carriage return is sure.
    const std::vector<std::string> across =
        cursor_column_ < columns_ ? horizontal(cursor_column_) : std::vector<std::string>{};
    const std::vector<std::string> from_start = caps_.cr.empty() ? std::vector<std::string>{} : horizontal(0);
    for (const std::string& v : vertical) {
      for (const std::string& h : across) consider(v + h);
      for (const std::string& h : from_start) consider(caps_.cr + v + h);
    }
  }
  out_ += best;
  cursor_row_ = row;
  cursor_column_ = column;
}

// A blank shows only its background: a pen with that background and no
// reversing or underlining draws it as well as the cell's own.
void FrameWriter::set_pen_for(const Cell& cell) {
  if (pen_known_ && plain_blank(cell.ch, cell.style) && plain_blank(cell.ch, pen_) &&
      pen_.background == cell.style.background) {
    return;
  }
  set_pen(cell.style);
}

void FrameWriter::put_glyph(int row, int column, const Cell& cell) {
  move_to(row, column);
  set_pen_for(cell);
  char utf8[4];
  out_.append(utf8, cp437_to_utf8(static_cast<uint8_t>(cell.ch), utf8));
  shown(row, column) = Cell{cell.ch, pen_};
  advance_cursor(column + 1);
}

// The cursor after writing up to column `end`. Past the last column a
// terminal with late wrap waits at the line's end (a carriage return
// still finds the line's start); any other has wrapped or scrolled.
void FrameWriter::advance_cursor(int end) {
  if (end < columns_) {
    cursor_column_ = end;
  } else if (caps_.late_wrap) {
    cursor_column_ = columns_;
  } else {
    cursor_row_ = cursor_column_ = -1;
  }
}

// Clears with the background most blanks of the frame have, when erasing
// fills with the current background; with the terminal's own otherwise.
void FrameWriter::write_clear() {
  CellStyle blank = TERMINAL_DEFAULT;
  if (caps_.back_colour_erase && caps_.depth != ColourDepth::None) {
    std::array<int, 16> count{};
    for (const Cell& w : wanted_) {
      if (w.ch < 0x100 && plain_blank(w.ch, w.style) && w.style.background < 16) ++count[w.style.background];
    }
    const auto most = std::max_element(count.begin(), count.end());
    blank = CellStyle{};
    blank.background = static_cast<uint8_t>(most - count.begin());
  } else if (caps_.back_colour_erase) {
    blank = CellStyle{};
  }
  clear_pending_ = false;
  if (caps_.clear.empty()) {
    // No way to clear: every cell is written.
    std::fill(shown_.begin(), shown_.end(), Cell{});
    return;
  }
  set_pen(blank);
  out_ += caps_.clear;
  std::fill(shown_.begin(), shown_.end(), Cell{' ', pen_});
  // Cells the frame leaves alone (a terminal larger than the screen) stay
  // as the clear left them.
  for (Cell& w : wanted_) {
    if (w == Cell{' ', TERMINAL_DEFAULT}) w = Cell{' ', pen_};
  }
  cursor_row_ = cursor_column_ = 0;
}

void FrameWriter::write_row(int r, int first, int last) {
  const bool can_erase = caps_.back_colour_erase;
  // Writing the last cell of the last row scrolls a terminal that wraps at once.
  const int end = caps_.auto_margins && !caps_.late_wrap && r == rows_ - 1 ? columns_ - 1 : columns_;
  for (int c = first; c <= last && c < end;) {
    const Cell w = wanted(r, c);
    const Cell& s = shown(r, c);
    if (looks_same(s.ch, s.style, w.ch, w.style)) {
      ++c;
      continue;
    }
    // A run of blanks: erase to the end of the line, or a number of cells.
    if (can_erase && plain_blank(w.ch, w.style)) {
      int run_end = c + 1;
      while (run_end < columns_ && plain_blank(wanted(r, run_end).ch, wanted(r, run_end).style) &&
             wanted(r, run_end).style.background == w.style.background) {
        ++run_end;
      }
      const int run = run_end - c;
      const std::string erase_count = run > 1 ? expand_capability(caps_.ech, run) : std::string();
      const bool to_end = run_end == columns_ && !caps_.el.empty() && caps_.el.size() < static_cast<std::size_t>(run);
      if (to_end || (!erase_count.empty() && erase_count.size() + 4 < static_cast<std::size_t>(run))) {
        move_to(r, c);
        set_pen_for(w);
        out_ += to_end ? caps_.el : erase_count;
        for (int k = c; k < run_end; ++k) shown(r, k) = Cell{' ', pen_};
        c = run_end;
        continue;
      }
    }
    // A run of one character: repeat it (printable ASCII only: the
    // repeat's character goes out as one byte).
    if (!caps_.rep.empty() && w.ch >= 0x20 && w.ch < 0x7F) {
      int run_end = c + 1;
      while (run_end < end && wanted(r, run_end) == w) ++run_end;
      const int run = run_end - c;
      const std::string repeat = run > 1 ? expand_capability(caps_.rep, w.ch, run) : std::string();
      if (!repeat.empty() && repeat.size() < static_cast<std::size_t>(run)) {
        move_to(r, c);
        set_pen_for(w);
        out_ += repeat;
        for (int k = c; k < run_end; ++k) shown(r, k) = Cell{w.ch, pen_};
        advance_cursor(run_end);
        c = run_end;
        continue;
      }
    }
    put_glyph(r, c, w);
    ++c;
  }
}

void FrameWriter::present() {
  if (!want_visible_ && cursor_on_ != 0) {
    out_ += caps_.civis;
    cursor_on_ = 0;
  }
  if (clear_pending_) write_clear();
  for (int r = 0; r < rows_; ++r) {
    int& first = dirty_first_[static_cast<std::size_t>(r)];
    int& last = dirty_last_[static_cast<std::size_t>(r)];
    if (first <= last) write_row(r, first, last);
    first = columns_;
    last = -1;
  }
  if (want_visible_) {
    move_to(want_row_, want_column_);
    if (cursor_on_ != 1) {
      out_ += caps_.cnorm;
      cursor_on_ = 1;
    }
  }
}
