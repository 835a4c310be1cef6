// The editing engine of the widget and the memo pad editor.
//
// Laid-out lines: with L the line width and S = L + 2 the stride, line i
// occupies bytes i * S .. i * S + S - 1 of the buffer: L text bytes padded
// with blanks, a NUL, and the line-end mark (LINE_END_HARD or
// LINE_END_SOFT). Typing never writes into a line's last text byte (L - 1);
// reaching it wraps.
//
// Where these rules mend the design's steps:
// - A key typed in insert mode at the last cell of a line laid out full
//   width (the widget's lines may hold L characters) wraps the word and goes
//   in after it; it never overwrites the word's last character.
// - A split (Enter, Alt-S, a wrap) gives the new line the split line's end
//   mark, so the tail of a soft-wrapped line stays in its paragraph; taking
//   the mark of the line that followed would fold it into the next one.
//   Alt-A's blank line does take the following line's mark, and the line it
//   is added under gets a hard end, so what is typed there stays a line.
// - The joined text always leaves room for its NUL: a laid-out text that
//   would join back to the whole capacity loses characters from its end (as
//   text beyond the lines that fit is dropped), and edits never let it grow
//   that far (a line insert needs a whole stride to spare).
#include "toolkit/edit_engine.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/dos_files.h"
#include "platform/memory.h"
#include "toolkit/keyboard.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"
#include "toolkit/windows.h"

namespace {

constexpr uint8_t CR = 13, LF = 10, CTRL_Z = 26, BLANK = ' ';
constexpr int MEMO_MAX_LINE_WIDTH = 1000;

// Memo pad status bits (memo_pad_editor.h).
constexpr uint16_t MP_NO_WRAP = 0x02;
constexpr uint16_t MP_LINE_ABOVE = 0x100, MP_COL_ABOVE = 0x200, MP_LINE_BELOW = 0x400, MP_COL_BELOW = 0x800;

class EditSession {
 public:
  EditSession(EditBuffer& buffer, const EditorProfile& profile) : b_(buffer), p_(profile) {}

  // Window, layout and first drawing; false (and nothing changed) when
  // there is nothing to edit.
  bool open();
  // Joins the lines back into the text and gives up the inner window.
  void close();
  KeyCode run();

 private:
  // --- Lines ----------------------------------------------------------------
  uint8_t* base() { return reinterpret_cast<uint8_t*>(b_.text); }
  uint8_t* line(int i) { return base() + static_cast<std::size_t>(i) * static_cast<std::size_t>(S_); }
  uint8_t mark(int i) { return line(i)[L_ + 1]; }
  void set_mark(int i, uint8_t m) { line(i)[L_ + 1] = m; }
  void blank_text(uint8_t* l) {
    std::memset(l, BLANK, static_cast<std::size_t>(L_));
    l[L_] = 0;
  }
  int last_non_blank(int i) {
    const uint8_t* l = line(i);
    for (int k = L_ - 1; k >= 0; --k)
      if (l[k] != BLANK) return k;
    return -1;
  }
  // The lines that stop a reformat: blank within the window width for the
  // widget, blank over the whole line for the memo pad.
  bool is_blank_line(int i) {
    const int width = p_.memo_pad ? L_ : std::min(L_, W_);
    const uint8_t* l = line(i);
    for (int k = 0; k < width; ++k)
      if (l[k] != BLANK) return false;
    return true;
  }
  bool room_for_line() const {
    return count_ < b_.max_lines && (count_ + 2) * S_ <= static_cast<int>(b_.capacity);
  }
  bool insert_line_after(int i);
  void delete_line(int i);
  // The length of the text close() makes of the lines.
  std::size_t joined_length();
  bool split_line(int i, int at);
  bool join_line(int i);
  void reformat(int i);

  // --- Layout and drawing ---------------------------------------------------
  void lay_out();
  void draw_all();
  void draw_row(int r);
  void draw_status();
  void draw_bar();

  // --- Cursor and view ------------------------------------------------------
  int cur() const { return top_ + row_; }
  int pos() const { return fc_ + col_; }
  void set_view(int top, int fc);
  void go_to(int li, int p);
  void go_to_next_line_start(int li, int p);
  void cursor_down_one();
  void fit_cursor_line();
  void sync_out();
  void sync_in();
  void refuse() { flush_keys(); }

  // --- Commands -------------------------------------------------------------
  void command(int16_t cmd, KeyCode key);
  void type_char(uint8_t c);
  void line_end();
  void word_left();
  void word_right();
  void backspace();
  void delete_char_at(int p);

  EditBuffer& b_;
  const EditorProfile& p_;
  int L_ = 0, S_ = 0, W_ = 0, H_ = 0;
  int top_ = 0, fc_ = 0, count_ = 0;
  int row_ = 0, col_ = 0;
  bool insert_ = false;
  int16_t outer_id_ = 0, inner_id_ = 0;
};

// --- Lines ------------------------------------------------------------------

bool EditSession::insert_line_after(int i) {
  if (!room_for_line()) return false;
  const int moved = count_ - (i + 1);
  // The lines below move down as whole laid-out lines. The new line carries
  // on where line i went: it takes line i's end mark, so a split inside a
  // paragraph stays in the paragraph and a split at a paragraph's end does
  // not run into the next one (EC_ADD_LINE sets both marks itself).
  if (moved > 0)
    std::memmove(line(i + 2), line(i + 1), static_cast<std::size_t>(moved) * static_cast<std::size_t>(S_));
  blank_text(line(i + 1));
  set_mark(i + 1, mark(i));
  ++count_;
  return true;
}

void EditSession::delete_line(int i) {
  const int moved = count_ - (i + 1);
  if (moved > 0)
    std::memmove(line(i), line(i + 1), static_cast<std::size_t>(moved) * static_cast<std::size_t>(S_));
  --count_;
}

// The text from `at` moves to a new line after line i; line i is blanked
// from there and gets a hard end.
bool EditSession::split_line(int i, int at) {
  if (!insert_line_after(i)) return false;
  uint8_t* l = line(i);
  uint8_t* n = line(i + 1);
  const int tail = L_ - at;
  if (tail > 0) {
    std::memcpy(n, l + at, static_cast<std::size_t>(tail));
    std::memset(l + at, BLANK, static_cast<std::size_t>(tail));
  }
  set_mark(i, LINE_END_HARD);
  return true;
}

// Pulls the next line, or as many of its leading words as fit, onto line i
// after one blank. True when anything changed.
bool EditSession::join_line(int i) {
  if (i + 1 >= count_) return false;
  if (last_non_blank(i) < 0) {
    delete_line(i);
    return true;
  }
  const int next_last = last_non_blank(i + 1);
  if (next_last < 0) {
    set_mark(i, mark(i + 1));
    delete_line(i + 1);
    return true;
  }
  const int f = last_non_blank(i) + 2;
  if (f >= L_ - 1) return false;
  uint8_t* l = line(i);
  uint8_t* n = line(i + 1);
  int moved;
  if (next_last < L_ - f - 2) {
    moved = next_last + 1;
  } else {
    moved = -1;
    for (int k = std::min(L_ - 1 - f, L_ - 1); k >= 0; --k)
      if (n[k] == BLANK) {
        moved = k;
        break;
      }
    if (moved < 2) return false;
  }
  std::memcpy(l + f, n, static_cast<std::size_t>(moved));
  set_mark(i, mark(i + 1));
  // The moved text and one blank after it leave the next line.
  const int gone = std::min(moved + 1, L_);
  std::memmove(n, n + gone, static_cast<std::size_t>(L_ - gone));
  std::memset(n + (L_ - gone), BLANK, static_cast<std::size_t>(gone));
  if (last_non_blank(i + 1) < 0)
    delete_line(i + 1);
  else
    set_mark(i, LINE_END_SOFT);
  return true;
}

void EditSession::reformat(int i) {
  const bool paragraph = (b_.flags & EB_PARAGRAPH) != 0;
  for (int j = i; j < count_; ++j) {
    if (paragraph) {
      if (mark(j) == LINE_END_HARD) break;
      while (j + 1 < count_ && join_line(j) && mark(j) == LINE_END_SOFT) {
      }
      if (j < count_ && mark(j) == LINE_END_HARD) break;  // the paragraph ended on this line
    } else {
      if (is_blank_line(j)) break;
      while (j + 1 < count_ && !is_blank_line(j + 1) && join_line(j)) {
      }
    }
  }
}

// --- Layout -----------------------------------------------------------------

void EditSession::lay_out() {
  const std::size_t length = std::min<std::size_t>(b_.length, b_.capacity);
  std::vector<uint8_t> src(base(), base() + length);
  while (!src.empty() && src.back() == BLANK) src.pop_back();
  if (!src.empty() && src.back() == CTRL_Z) src.pop_back();
  if (src.size() < 2 || src[src.size() - 2] != CR || src.back() != LF) {
    src.push_back(CR);
    src.push_back(LF);
  }

  int most = static_cast<int>(b_.capacity) / S_;
  if (!p_.memo_pad || b_.max_lines > 0) most = std::min<int>(most, b_.max_lines);
  const int take_max = p_.memo_pad ? L_ - 1 : L_;
  const bool paragraph = (b_.flags & EB_PARAGRAPH) != 0;

  // The text is read from a copy, so lines written from the buffer's start
  // never reach text not yet read, however short the lines are.
  std::size_t at = 0;
  int made = 0;
  bool continued = false;
  while (made < most && at < src.size()) {
    if (continued)
      while (at < src.size() && src[at] == BLANK) ++at;
    uint8_t* l = line(made);
    blank_text(l);
    int taken = 0;
    bool ended = false;
    while (at < src.size() && taken < take_max) {
      const uint8_t c = src[at];
      if (c == CR || c == LF) {
        ++at;
        if (c == CR && at < src.size() && src[at] == LF) ++at;
        ended = true;
        break;
      }
      l[taken++] = c;
      ++at;
    }
    uint8_t end = LINE_END_HARD;
    continued = false;
    if (!ended && taken == take_max && at < src.size()) {
      const uint8_t c = src[at];
      if (c == CR || c == LF) {
        // The line end right after a full line ends that line.
        ++at;
        if (c == CR && at < src.size() && src[at] == LF) ++at;
      } else {
        if (c != BLANK) {
          int cut = -1;
          for (int k = taken - 1; k >= 1; --k)
            if (l[k] == BLANK && l[k - 1] != BLANK) {
              cut = k;
              break;
            }
          if (cut >= 0) {
            const int back = taken - (cut + 1);
            std::memset(l + cut + 1, BLANK, static_cast<std::size_t>(back));
            at -= static_cast<std::size_t>(back);
          }
        }
        end = paragraph ? LINE_END_SOFT : LINE_END_HARD;
        continued = true;
      }
    }
    l[L_ + 1] = end;
    ++made;
  }
  if (made > 0) set_mark(made - 1, LINE_END_HARD);
  count_ = made;
  // Room for the NUL after the joined text: characters go from the end
  // until it fits (only full-width lines filling every stride join back to
  // the whole buffer).
  while (joined_length() >= b_.capacity) {
    const int last = count_ - 1;
    const int k = last_non_blank(last);
    if (k >= 0)
      line(last)[k] = BLANK;
    else if (count_ > 1)
      delete_line(last);
    else
      break;
  }
  if (count_ > 0) set_mark(count_ - 1, LINE_END_HARD);
  if (p_.memo_pad && b_.max_lines <= 0) b_.max_lines = static_cast<int16_t>(count_);
}

std::size_t EditSession::joined_length() {
  std::size_t n = 0;
  for (int i = 0; i < count_; ++i)
    n += static_cast<std::size_t>(last_non_blank(i) + 1) + (i == count_ - 1 || mark(i) == LINE_END_HARD ? 2 : 1);
  return n;
}

// --- Opening and closing ----------------------------------------------------

bool EditSession::open() {
  if (b_.text == nullptr) return false;
  const bool framed = (tk.win_flags & WF_FRAMED) != 0;
  int width = tk.win_width, height = tk.win_height;
  if (framed) {
    width -= 2;
    height -= 2;
  }
  if (width < 1 || height < 1) return false;
  int line_width = b_.line_width;
  if (p_.memo_pad)
    line_width = std::clamp(line_width, width, std::max(width, MEMO_MAX_LINE_WIDTH));
  else
    line_width = std::max(line_width, width);
  if (static_cast<int>(b_.capacity) / (line_width + 2) < 1) return false;
  if (!p_.memo_pad && b_.max_lines <= 0) return false;

  outer_id_ = static_cast<int16_t>(tk.current_window_id);
  if (framed) {
    push_window(outer_id_);
    inner_id_ = create_window(static_cast<int16_t>(tk.win_top + 1), static_cast<int16_t>(tk.win_left + 1),
                              static_cast<int16_t>(tk.win_bottom - 1), static_cast<int16_t>(tk.win_right - 1));
    if (inner_id_ == 0) {
      pop_window();
      return false;
    }
    set_window_flags(inner_id_, 0);
    select_window(inner_id_);
  }
  W_ = tk.win_width;
  H_ = tk.win_height;
  L_ = line_width;
  S_ = L_ + 2;
  if (p_.memo_pad) b_.line_width = static_cast<int16_t>(L_);
  b_.stride = static_cast<int16_t>(S_);

  lay_out();
  top_ = std::clamp<int>(b_.start_line > 0 ? b_.start_line - 1 : 0, 0, std::max(count_ - 1, 0));
  fc_ = p_.memo_pad ? std::clamp<int>(b_.first_column, 0, L_ - W_) : 0;
  row_ = 0;
  col_ = 0;
  sync_out();
  draw_all();
  return true;
}

void EditSession::close() {
  // Each line's trailing blanks are cut; a hard end gives CR LF, a soft end
  // one blank. The last line always ends hard, so the text ends with CR LF.
  std::size_t out = 0;
  for (int i = 0; i < count_; ++i) {
    const int last = last_non_blank(i);
    const uint8_t end = i == count_ - 1 ? LINE_END_HARD : mark(i);
    if (last >= 0) {
      std::memmove(base() + out, line(i), static_cast<std::size_t>(last + 1));
      out += static_cast<std::size_t>(last + 1);
    }
    if (end == LINE_END_HARD) {
      base()[out++] = CR;
      base()[out++] = LF;
    } else {
      base()[out++] = BLANK;
    }
  }
  // The rest of the buffer is cleared, so the text is NUL-ended and no
  // remnant of the laid-out lines stays behind it.
  if (out < b_.capacity) std::memset(base() + out, 0, b_.capacity - out);
  b_.length = static_cast<uint16_t>(out);
  sync_out();
  if (inner_id_ != 0) {
    delete_window(inner_id_);
    inner_id_ = 0;
    pop_window();
  }
}

// --- Drawing ----------------------------------------------------------------

void EditSession::draw_row(int r) {
  const int li = top_ + r;
  for (int c = 0; c < W_; ++c) {
    const int p = fc_ + c;
    const uint8_t ch = (li < count_ && p < L_) ? line(li)[p] : BLANK;
    put_char_attr_in_window(static_cast<int16_t>(r), static_cast<int16_t>(c), p_.colours.normal, ch);
  }
}

void EditSession::draw_all() {
  clear_window_in_colour(p_.colours.normal);
  for (int r = 0; r < H_ && top_ + r < count_; ++r) draw_row(r);
  if (p_.memo_pad && p_.end_of_data != nullptr) {
    const int after = count_ - top_;
    if (after >= 0 && after < H_) put_string_in_window(static_cast<int16_t>(after), 0, p_.colours.normal, p_.end_of_data);
  }
}

void EditSession::draw_status() {
  const int column = tk.win_right - p_.status_offset;
  const int above = tk.win_top - 1, below = tk.win_bottom + 1;
  auto on_screen = [](int r) { return r >= 0 && r <= tk.last_row; };
  const int line_no = top_ + row_ + 1, col_no = fc_ + col_ + 1;
  const uint8_t attr = p_.colours.border;
  if (!p_.memo_pad) {
    if ((b_.flags & (EB_STATUS_ABOVE | EB_STATUS_BELOW)) == 0) return;
    const int r = (b_.flags & EB_STATUS_ABOVE) != 0 ? above : below;
    if (on_screen(r) && column >= 0)
      print_at_screen(static_cast<int16_t>(r), static_cast<int16_t>(column), attr, " line %-5dcol %-3d", line_no, col_no);
    return;
  }
  if (W_ <= 19 || column < 0) return;
  auto line_at = [&](int r) {
    if (on_screen(r)) print_at_screen(static_cast<int16_t>(r), static_cast<int16_t>(column), attr, " line %-5d", line_no);
  };
  auto col_at = [&](int r) {
    if (on_screen(r)) print_at_screen(static_cast<int16_t>(r), static_cast<int16_t>(column + 11), attr, "col %-3d", col_no);
  };
  if (b_.flags & MP_LINE_ABOVE) line_at(above);
  if (b_.flags & MP_LINE_BELOW) line_at(below);
  if (b_.flags & MP_COL_ABOVE) col_at(above);
  if (b_.flags & MP_COL_BELOW) col_at(below);
}

// The scroll bar goes on the frame, which is the window below the text area.
void EditSession::draw_bar() {
  if ((b_.flags & EB_SCROLL_BAR) == 0 || inner_id_ == 0) return;
  select_window(outer_id_);
  draw_scroll_bar(static_cast<int16_t>(top_ + row_), static_cast<int16_t>(count_));
  select_window(inner_id_);
}

// --- Cursor and view --------------------------------------------------------

void EditSession::sync_out() {
  b_.top_line = static_cast<int16_t>(top_);
  b_.first_column = static_cast<int16_t>(fc_);
  b_.line_count = static_cast<int16_t>(count_);
}

// Takes back what a key callback may have changed and keeps the cursor on
// the window and on a line.
void EditSession::sync_in() {
  const int top = std::clamp<int>(b_.top_line, 0, std::max(count_ - 1, 0));
  const int fc = std::clamp<int>(b_.first_column, 0, L_ - W_);
  row_ = std::clamp(row_, 0, H_ - 1);
  col_ = std::clamp(col_, 0, W_ - 1);
  set_view(top, fc);
  fit_cursor_line();
}

void EditSession::set_view(int top, int fc) {
  if (top == top_ && fc == fc_) return;
  top_ = top;
  fc_ = fc;
  sync_out();
  draw_all();
}

// Cursor to line li, position p, scrolling as little as needed.
void EditSession::go_to(int li, int p) {
  p = std::clamp(p, 0, L_ - 1);
  int top = top_, fc = fc_;
  if (li < top)
    top = li;
  else if (li >= top + H_)
    top = li - H_ + 1;
  if (p < fc)
    fc = p;
  else if (p >= fc + W_)
    fc = p - W_ + 1;
  row_ = li - top;
  col_ = p - fc;
  set_view(top, fc);
}

// After a wrap: the cursor onto the next line with the view scrolled back
// as far as the cursor allows (never before column 0).
void EditSession::go_to_next_line_start(int li, int p) {
  p = std::clamp(p, 0, L_ - 1);
  const int fc = p < W_ ? 0 : p - W_ + 1;
  int top = top_;
  if (li >= top + H_) top = li - H_ + 1;
  row_ = li - top;
  col_ = p - fc;
  top_ = top;
  fc_ = fc;
  sync_out();
  draw_all();
}

void EditSession::cursor_down_one() {
  if (row_ < H_ - 1)
    ++row_;
  else
    set_view(top_ + 1, fc_);
}

// The cursor must stand on a laid-out line. The memo pad adds blank lines
// up to the cursor's (as far as the buffer holds them); the widget moves
// the cursor up onto the last line.
void EditSession::fit_cursor_line() {
  if (cur() < count_) return;
  if (p_.memo_pad) {
    bool added = false;
    while (count_ <= cur() && (count_ + 1) * S_ <= static_cast<int>(b_.capacity) &&
           joined_length() + 2 < b_.capacity) {
      blank_text(line(count_));
      set_mark(count_, LINE_END_HARD);
      ++count_;
      added = true;
    }
    if (added) {
      sync_out();
      draw_all();
    }
  }
  if (cur() >= count_) row_ = std::max(count_ - 1 - top_, 0);
}

// --- The loop ---------------------------------------------------------------

KeyCode EditSession::run() {
  const bool read_only = (b_.flags & EB_READ_ONLY) != 0;
  insert_ = (b_.flags & EB_INSERT) != 0;
  const int16_t old_visible = hide_cursor();
  const uint16_t old_grey = tk.grey_keys;
  tk.grey_keys = 1;
  set_cursor_mode(insert_ && !read_only ? 1 : 0);
  KeyCode result = 0;

  for (;;) {
    fit_cursor_line();
    draw_bar();
    draw_status();
    if (p_.memo_pad && b_.key_callback != nullptr) {
      // First call: before the key is read; its result is not used.
      sync_out();
      b_.last_key = 0;
      b_.redraw_request = 0;
      int16_t r = static_cast<int16_t>(row_), c = static_cast<int16_t>(col_);
      b_.key_callback(&b_, 0, &r, &c);
      row_ = r;
      col_ = c;
      sync_in();
    }
    set_cursor_in_window(static_cast<int16_t>(row_), static_cast<int16_t>(col_));
    show_cursor();
    KeyCode key = get_key();
    hide_cursor();
    if (b_.key_callback != nullptr) {
      sync_out();
      int16_t r = static_cast<int16_t>(row_), c = static_cast<int16_t>(col_);
      if (p_.memo_pad) {
        b_.last_key = key;
        b_.redraw_request = 0;
        key = b_.key_callback(&b_, key, &r, &c);
        if (b_.redraw_request == 1) {
          // The callback asked for a redraw with its column as a line
          // position: that position is brought into the window.
          const int p = std::clamp<int>(c, 0, L_ - 1);
          int fc = std::clamp<int>(b_.first_column, 0, L_ - W_);
          if (p >= fc + W_)
            fc = p - W_ + 1;
          else if (p < fc)
            fc = p;
          c = static_cast<int16_t>(p - fc);
          b_.first_column = static_cast<int16_t>(fc);
          fc_ = -1;  // forces the redraw in sync_in
        }
        row_ = r;
        col_ = c;
        sync_in();
      } else {
        key = b_.key_callback(&b_, key, &r, &c);
      }
    }
    b_.last_key = key;
    if (key == 0) continue;
    const int16_t cmd = get_binding_command(p_.keys, key);
    if (cmd == EC_EXIT) {
      result = key;
      break;
    }
    const bool always = cmd == EC_HELP || (cmd >= EC_LEFT && cmd <= EC_WORD_RIGHT) || cmd == EC_SCROLL_RIGHT ||
                        cmd == EC_SCROLL_LEFT;
    if (read_only && !always) {
      refuse();
      continue;
    }
    command(cmd, key);
  }

  set_cursor_mode(0);
  tk.grey_keys = old_grey;
  set_cursor_visible(old_visible);
  sync_out();
  return result;
}

// --- Commands ---------------------------------------------------------------

void EditSession::command(int16_t cmd, KeyCode key) {
  const int li = cur(), p = pos();
  const int tab = p_.tab_width > 0 ? p_.tab_width : 1;
  switch (cmd) {
    case EC_HELP:
      sync_out();
      if (p_.help != nullptr) p_.help(&b_);
      break;
    case EC_NEW_LINE:
      if (insert_ || (b_.flags & EB_PARAGRAPH) != 0) {
        if (!split_line(li, p)) {
          refuse();
          break;
        }
        sync_out();
        if (row_ < H_ - 1) ++row_; else ++top_;
      } else {
        if (li + 1 >= count_) {
          refuse();
          break;
        }
        if (row_ < H_ - 1) ++row_; else ++top_;
      }
      col_ = 0;
      fc_ = 0;
      sync_out();
      draw_all();
      break;
    case EC_DELETE_LINE:
      if (count_ <= 1) {
        blank_text(line(0));
        set_mark(0, LINE_END_HARD);
      } else {
        delete_line(li);
        if (cur() >= count_) {
          if (row_ > 0)
            --row_;
          else
            top_ = std::max(top_ - 1, 0);
        }
      }
      sync_out();
      draw_all();
      break;
    case EC_LEFT:
      if (col_ > 0)
        --col_;
      else if (fc_ > 0)
        set_view(top_, fc_ - 1);
      break;
    case EC_RIGHT:
      if (p < L_ - 1) {
        if (col_ < W_ - 1)
          ++col_;
        else
          set_view(top_, fc_ + 1);
      }
      break;
    case EC_DOWN:
      if (li + 1 >= count_) {
        refuse();
        break;
      }
      cursor_down_one();
      break;
    case EC_UP:
      if (li == 0) break;
      if (row_ > 0)
        --row_;
      else
        set_view(top_ - 1, fc_);
      break;
    case EC_PAGE_DOWN: {
      const int below = count_ - (top_ + H_);
      if (below <= 0) {
        refuse();
        break;
      }
      set_view(top_ + std::min(below, H_ - 1), fc_);
      break;
    }
    case EC_PAGE_UP:
      if (top_ == 0) {
        refuse();
        break;
      }
      set_view(top_ - std::min(top_, H_ - 1), fc_);
      break;
    case EC_LINE_START:
      col_ = 0;
      set_view(top_, 0);
      break;
    case EC_LINE_END: line_end(); break;
    case EC_FIRST_LINE:
      row_ = 0;
      set_view(0, fc_);
      break;
    case EC_LAST_LINE:
      if (count_ <= H_) {
        row_ = count_ - 1;
        set_view(0, fc_);
      } else {
        row_ = H_ - 1;
        set_view(count_ - H_, fc_);
      }
      break;
    case EC_SCROLL_DOWN:
      if (top_ + H_ < count_)
        set_view(top_ + 1, fc_);
      else
        refuse();
      break;
    case EC_SCROLL_UP:
      if (top_ > 0)
        set_view(top_ - 1, fc_);
      else
        refuse();
      break;
    case EC_WORD_LEFT: word_left(); break;
    case EC_WORD_RIGHT: word_right(); break;
    case EC_TAB: {
      int t = p / tab * tab + tab;
      if (t >= L_) t = L_ - 1;
      go_to(li, t);
      break;
    }
    case EC_BACK_TAB: go_to(li, p == 0 ? 0 : (p - 1) / tab * tab); break;
    case EC_INSERT_TOGGLE:
      insert_ = !insert_;
      set_cursor_mode(insert_ ? 1 : 0);
      break;
    case EC_DELETE_TO_END:
      std::memset(line(li) + p, BLANK, static_cast<std::size_t>(L_ - p));
      draw_row(row_);
      break;
    case EC_DELETE_CHAR:
      delete_char_at(p);
      draw_row(row_);
      break;
    case EC_BACKSPACE: backspace(); break;
    case EC_SPLIT_LINE:
      if (!split_line(li, p)) {
        refuse();
        break;
      }
      sync_out();
      draw_all();
      break;
    case EC_JOIN_LINE:
      if (join_line(li)) {
        fit_cursor_line();
        sync_out();
        draw_all();
      }
      break;
    case EC_REFORMAT:
      reformat(li);
      fit_cursor_line();
      sync_out();
      draw_all();
      break;
    case EC_ADD_LINE: {
      const uint8_t following = li + 1 < count_ ? mark(li + 1) : LINE_END_HARD;
      if (!insert_line_after(li)) {
        refuse();
        break;
      }
      set_mark(li, LINE_END_HARD);
      set_mark(li + 1, following);
      sync_out();
      draw_all();
      cursor_down_one();
      break;
    }
    case EC_SCROLL_RIGHT:
      if (fc_ + W_ < L_)
        set_view(top_, fc_ + 1);
      else
        refuse();
      break;
    case EC_SCROLL_LEFT:
      if (fc_ > 0)
        set_view(top_, fc_ - 1);
      else
        refuse();
      break;
    case EC_NONE:
    case EC_TYPED_CTRL_S:
    case EC_TYPED_CTRL_G: {
      const bool printable = (b_.flags & EB_PRINTABLE) != 0;
      if (key < 0 || key > 255 || (printable && key < 32)) {
        refuse();
        break;
      }
      type_char(static_cast<uint8_t>(key));
      break;
    }
    default: break;  // a command of no meaning here
  }
}

void EditSession::delete_char_at(int p) {
  uint8_t* l = line(cur());
  if (p < L_ - 1) std::memmove(l + p, l + p + 1, static_cast<std::size_t>(L_ - 1 - p));
  l[L_ - 1] = BLANK;
}

void EditSession::line_end() {
  const int last = last_non_blank(cur());
  if (last < 0) return;
  const int t = std::min(last + 1, L_ - 1);
  if (t >= fc_ && t < fc_ + W_) {
    col_ = t - fc_;
  } else if (t >= fc_ + W_) {
    col_ = W_ - 1;
    set_view(top_, t - W_ + 1);
  } else {
    // Left of the view: the last character into column 0, the cursor after it.
    const int fc = std::max(t - 1, 0);
    col_ = t - fc;
    set_view(top_, fc);
  }
}

void EditSession::word_left() {
  const uint8_t* l = line(cur());
  int q = pos() - 1;
  while (q >= 0 && l[q] == BLANK) --q;
  if (q < 0) return;
  while (q > 0 && l[q - 1] != BLANK) --q;
  go_to(cur(), q);
}

void EditSession::word_right() {
  const uint8_t* l = line(cur());
  int q = pos();
  if (q >= L_) return;
  while (q < L_ && l[q] != BLANK) ++q;
  if (q >= L_) return;  // no blank follows
  while (q < L_ && l[q] == BLANK) ++q;
  if (q >= L_) return;  // only blanks follow
  go_to(cur(), q);
}

void EditSession::backspace() {
  const int li = cur(), p = pos();
  if (p > 0) {
    go_to(li, p - 1);
    delete_char_at(p - 1);
    draw_row(row_);
    return;
  }
  if (li == 0 || !(insert_ || (b_.flags & EB_PARAGRAPH) != 0)) return;
  const int last = last_non_blank(li - 1);
  go_to(li - 1, last < 0 ? 0 : last + 2);
  if (join_line(li - 1)) {
    fit_cursor_line();
    sync_out();
    draw_all();
  }
}

// --- Typing -----------------------------------------------------------------

void EditSession::type_char(uint8_t c) {
  const bool paragraph = (b_.flags & EB_PARAGRAPH) != 0;
  const bool no_wrap = p_.memo_pad && (b_.flags & MP_NO_WRAP) != 0;
  int li = cur(), p = pos();
  bool wrapped = false;

  if (p >= L_ - 1 && count_ < b_.max_lines) {
    // Typing at the line's end wraps.
    if (no_wrap) {
      refuse();
      return;
    }
    if (p_.memo_pad && c == BLANK) {
      // A blank at the end is not stored: the line wraps at the cursor.
      if (!split_line(li, p)) {
        refuse();
        return;
      }
      set_mark(li, LINE_END_SOFT);
      go_to_next_line_start(li + 1, 0);
      if (insert_ && paragraph) {
        reformat(cur());
        sync_out();
        draw_all();
      }
      return;
    }
    const uint8_t* l = line(li);
    // On a character (a line laid out full width): in insert mode the key
    // goes in after it, once it has moved with its word.
    const int after = insert_ && p < L_ && l[p] != BLANK ? 1 : 0;
    int blank = -1;
    for (int k = std::min(p, L_) - 1; k >= 0; --k)
      if (l[k] == BLANK) {
        blank = k;
        break;
      }
    int at;
    if (blank >= 0)
      at = blank + 1;
    else if (p_.memo_pad && insert_)
      at = L_ - 2;  // cut after position L - 3
    else
      at = -1;  // an empty line after it
    const bool done = at >= 0 ? split_line(li, at) : insert_line_after(li);
    if (!done) {
      refuse();
      go_to(li, L_ - 1);
      return;
    }
    set_mark(li, LINE_END_SOFT);
    go_to_next_line_start(li + 1, at >= 0 ? p - at + after : 0);
    wrapped = true;
  } else if (insert_) {
    uint8_t* l = line(li);
    if (l[L_ - 2] != BLANK) {
      // A full line: its last word goes to a new line first.
      if (no_wrap) {
        refuse();
        return;
      }
      int blank = -1;
      for (int k = L_ - 3; k >= 0; --k)
        if (l[k] == BLANK) {
          blank = k;
          break;
        }
      const int at = blank >= 0 ? blank + 1 : (p_.memo_pad ? L_ - 2 : 1);
      if (!split_line(li, at)) {
        refuse();
        return;
      }
      set_mark(li, LINE_END_SOFT);
      if (paragraph) reformat(li + 1);
      if (p >= at)
        go_to_next_line_start(li + 1, p - at);
      else {
        sync_out();
        draw_all();
      }
      wrapped = true;
    }
    li = cur();
    p = pos();
    l = line(li);
    if (p <= L_ - 3) std::memmove(l + p + 1, l + p, static_cast<std::size_t>(L_ - 2 - p));
  }

  li = cur();
  p = pos();
  if (p > L_ - 2) {
    refuse();
    return;
  }
  line(li)[p] = c;
  put_char_attr_in_window(static_cast<int16_t>(row_), static_cast<int16_t>(col_), p_.colours.normal, c);
  if (insert_) draw_row(row_);
  if (col_ < W_ - 1)
    ++col_;
  else
    set_view(top_, fc_ + 1);
  if (wrapped && insert_ && paragraph) {
    reformat(cur());
    fit_cursor_line();
    sync_out();
    draw_all();
  }
}

}  // namespace

KeyCode run_edit_session(EditBuffer* buffer, const EditorProfile& profile) {
  if (buffer == nullptr) return 0;
  EditSession session(*buffer, profile);
  if (!session.open()) return 0;
  const KeyCode key = session.run();
  session.close();
  return key;
}

void show_edit_text(EditBuffer* buffer, const EditorProfile& profile) {
  if (buffer == nullptr) return;
  EditSession session(*buffer, profile);
  if (session.open()) session.close();
}

// --- Text files -------------------------------------------------------------

int16_t load_edit_file(const char* path, EditBuffer* buffer, uint16_t default_capacity) {
  tk.error = TK_ERR_NONE;
  if (buffer->capacity == 0) buffer->capacity = default_capacity;
  uint16_t handle = 0;
  if (path == nullptr || dos_open(path, DOS_OPEN_READ, handle) != DOS_OK) return TEXT_FILE_CANNOT_OPEN;
  uint32_t size = 0, start = 0;
  if (dos_seek(handle, 0, DOS_SEEK_END, size) != DOS_OK || dos_seek(handle, 0, DOS_SEEK_SET, start) != DOS_OK) {
    dos_close(handle);
    return TEXT_FILE_SHORT_READ;
  }
  if (size >= 0x10000u || size >= buffer->capacity) {
    dos_close(handle);
    return TEXT_FILE_TOO_LONG;
  }
  if (buffer->text == nullptr) {
    buffer->text = static_cast<char*>(far_calloc(buffer->capacity, 1));
    if (buffer->text == nullptr) {
      // Once more with half of what the file leaves over.
      buffer->capacity = static_cast<uint16_t>(buffer->capacity - (buffer->capacity - size) / 2);
      buffer->text = static_cast<char*>(far_calloc(buffer->capacity, 1));
    }
    if (buffer->text == nullptr) {
      tk.error = TK_ERR_NO_MEMORY;
      dos_close(handle);
      return TEXT_FILE_NO_MEMORY;
    }
  }
  uint16_t done = 0;
  const uint16_t error = dos_read(handle, buffer->text, static_cast<uint16_t>(size), done);
  dos_close(handle);
  buffer->length = done;
  buffer->text[done] = '\0';
  if (error != DOS_OK || done != size) return TEXT_FILE_SHORT_READ;
  return TEXT_FILE_OK;
}

int16_t save_edit_file(const char* path, EditBuffer* buffer) {
  uint16_t handle = 0;
  if (path == nullptr || dos_create(path, 0, handle) != DOS_OK) return TEXT_FILE_CANNOT_OPEN;
  const uint16_t length = buffer->text != nullptr ? std::min(buffer->length, buffer->capacity) : 0;
  uint16_t done = 0;
  uint16_t error = DOS_OK;
  if (length > 0) error = dos_write(handle, buffer->text, length, done);
  dos_close(handle);
  if (error != DOS_OK || done != length) return TEXT_FILE_SHORT_WRITE;
  return TEXT_FILE_OK;
}

// --- Default key lists ------------------------------------------------------

KeyBinding* link_default_keys(std::array<KeyBinding, EDITOR_DEFAULT_KEY_COUNT>& nodes, KeyCode help_key) {
  struct Default {
    KeyCode key;
    int16_t command;
  };
  static constexpr std::array<Default, EDITOR_DEFAULT_KEY_COUNT> table = {{
      {KEY_ALT_A, EC_ADD_LINE},       {KEY_SHIFT_TAB, EC_BACK_TAB},     {KEY_CTRL_PGDN, EC_LAST_LINE},
      {KEY_BACKSPACE, EC_BACKSPACE},  {KEY_DEL, EC_DELETE_CHAR},        {KEY_CTRL_END, EC_DELETE_TO_END},
      {KEY_ALT_D, EC_DELETE_LINE},    {KEY_DOWN, EC_DOWN},              {KEY_END, EC_LINE_END},
      {KEY_ENTER, EC_NEW_LINE},       {KEY_ALT_F, EC_REFORMAT},         {7, EC_TYPED_CTRL_G},
      {0, EC_HELP},                   {KEY_HOME, EC_LINE_START},        {KEY_INS, EC_INSERT_TOGGLE},
      {KEY_ALT_J, EC_JOIN_LINE},      {KEY_LEFT, EC_LEFT},              {KEY_PGDN, EC_PAGE_DOWN},
      {KEY_PGUP, EC_PAGE_UP},         {KEY_RIGHT, EC_RIGHT},            {KEY_F3, EC_EXIT},
      {KEY_F4, EC_EXIT},              {KEY_GREY_MINUS, EC_SCROLL_UP},   {KEY_GREY_PLUS, EC_SCROLL_DOWN},
      {19, EC_TYPED_CTRL_S},          {KEY_ALT_S, EC_SPLIT_LINE},       {KEY_TAB, EC_TAB},
      {KEY_CTRL_PGUP, EC_FIRST_LINE}, {KEY_UP, EC_UP},                  {KEY_CTRL_ENTER, EC_SPLIT_LINE},
      {KEY_F6, EC_SCROLL_RIGHT},      {KEY_F5, EC_SCROLL_LEFT},         {KEY_CTRL_LEFT, EC_WORD_LEFT},
      {KEY_CTRL_RIGHT, EC_WORD_RIGHT},
  }};
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].key = table[i].command == EC_HELP ? help_key : table[i].key;
    nodes[i].command = table[i].command;
    nodes[i].next = i + 1 < nodes.size() ? &nodes[i + 1] : nullptr;
  }
  return &nodes[0];
}

void free_edit_text(EditBuffer* buffer) {
  if (buffer == nullptr || buffer->text == nullptr) return;
  far_free(buffer->text);
  buffer->text = nullptr;
}
