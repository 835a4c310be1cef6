// Pick lists, list boxes, list helpers, hot letters and the right-border
// scroll bar.
#include "toolkit/pick_list.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "toolkit/char_class.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// Draws lists and lets the user choose an entry by key or click. The public run functions wrap
// their array in a ListSource, which hides whether entries are texts or records, and pass it to
// pick_list or list_box. list_box opens a pop-up, draws headers and a separator, and hands the
// remaining entries to pick_list, whose loop redraws, waits for a key and moves the selection.
// Settings and results travel through tk.pick. Clicks on the list or scroll bar come back through
// mouse zones as ordinary keys, so the loop has a single input path.
const char* const PICK_KEY_HELP[3] = {
    " \x18\x19 scroll, \x11\xc4\xd9 accepts, Esc exits ",
    " \x18\x19, \x11\xc4\xd9 or Esc ",
    " \x18\x19, \x11\xc4\xd9 ",
};

namespace {

constexpr uint8_t GLYPH_UP = 24, GLYPH_DOWN = 25, GLYPH_TRACK = 176, GLYPH_THUMB = 219;
constexpr int EXIT_KEYS_SEARCHED = 100;

// The entries of a list: texts, or records through a callback.
struct ListSource {
  const char* const* texts = nullptr;
  const void* const* records = nullptr;
  ListTextCallback text_of = nullptr;

  bool empty_array() const { return texts == nullptr && records == nullptr; }
  const void* entry(int i) const { return texts != nullptr ? static_cast<const void*>(texts[i]) : records[i]; }
  // The cap keeps the count within int16_t, the type in which entry numbers are returned.
  int count() const {
    if (empty_array()) return 0;
    int n = 0;
    while (n < INT16_MAX && entry(n) != nullptr) ++n;
    return n;
  }
  // Text of entry i (0-based); never null.
  const char* text(int i) const {
    const char* s = text_of != nullptr ? text_of(entry(i), tk.print_buffer.data())
                                       : static_cast<const char*>(entry(i));
    return s != nullptr ? s : "";
  }
  int width() const {
    int widest = 0;
    for (int i = 0, n = count(); i < n; ++i) {
      const char* s = text(i);
      int w = 0;
      for (; *s != '\0'; ++s)
        if (text_of != nullptr || *s != '\b') ++w;
      widest = std::max(widest, w);
    }
    return widest;
  }
  // Skips leading entries while keeping the null end, so first must not exceed count(). Skipping
  // all of them leaves an empty list.
  ListSource from(int first) const {
    ListSource s = *this;
    if (s.texts != nullptr) s.texts += first;
    if (s.records != nullptr) s.records += first;
    return s;
  }
};

// Writes a text on a screen row from `column`, only the characters that
// fall within first_col..last_col (backspaces take no cell).
void put_clipped(int16_t row, int column, int first_col, int last_col, uint8_t attr, const char* text) {
  first_col = std::max(first_col, 0);
  std::array<char, 256> cut{};
  size_t used = 0;
  int start = -1;
  for (int col = column; *text != '\0'; ++text) {
    if (*text == '\b') continue;
    if (col > last_col) break;
    // At most 255 characters are kept, and the zero-filled array supplies the terminator.
    if (col >= first_col && used + 1 < cut.size()) {
      if (start < 0) start = col;
      cut[used++] = *text;
    }
    ++col;
  }
  if (used > 0) put_string(row, static_cast<int16_t>(start), attr, cut.data());
}

int16_t pick_list(const ListSource& list, int16_t top, int16_t left, int16_t bottom, int16_t right,
                  const KeyCode* exit_keys) {
  const int n = list.count();
  const int rows = bottom - top + 1;
  const int cols = right - left + 1;
  if (n <= 0 || rows <= 0 || cols <= 0) return 0;  // nothing to show or choose
  const bool bar = n > rows && tk.pick.scroll_bars != 0;
  // v is the number of rows that hold entries. Three entries from row 5 to 14 end at row 7, and
  // the click zone and scrolling stop there too.
  const int v = std::min(n, rows);
  const auto last_shown_row = static_cast<int16_t>(top + v - 1);

  // A release on an entry row queues KEY_MOUSE, which the loop turns into an entry.
  tk.hooks.add_screen_zone(top, left, last_shown_row, right, KEY_MOUSE, nullptr);
  const int text_width = list.width();
  hide_cursor();

  if (tk.pick.key_help != 0) {
    for (const char* help : PICK_KEY_HELP) {
      if (static_cast<int>(std::strlen(help)) <= cols) {
        print_centred(static_cast<int16_t>(tk.win_height - 1), tk.attr_bright, "%s", help);
        break;
      }
    }
  }
  // Centring uses the widest entry, so all entries share one left edge: 20 columns from 10 with
  // width 12 start at 14. A list wider than the area gets a negative offset and is clipped on both
  // sides.
  const int text_col = tk.pick.centre != 0 ? left + (cols - text_width) / 2 : left;
  fill_rect(top, left, bottom, right, tk.attr_normal, ' ');

  auto draw_entry = [&](int entry, int row_index, uint8_t attr, bool paint) {
    const auto row = static_cast<int16_t>(top + row_index);
    if (paint) paint_rect(row, left, row, right, attr);
    put_clipped(row, text_col, left, right, attr, list.text(entry - 1));
  };

  // k is the selected entry and t the top one, both 1-based. The in_ settings are cleared once
  // read, so they affect a single run.
  int k = 1;
  if (tk.pick.in_item > 0) k = std::min<int>(tk.pick.in_item, n);
  tk.pick.in_item = 0;
  int t = 1;
  // The top is limited so that the last page stays full: 20 entries in 5 rows allow at most 16. If
  // k then lies outside the view, the loop scrolls to it.
  if (tk.pick.in_top > 0) t = std::max(1, std::min<int>(tk.pick.in_top, n - v + 1));
  tk.pick.in_top = 0;
  for (int i = 0; i < v; ++i) draw_entry(t + i, i, tk.attr_normal, false);

  if (tk.pick.display_only != 0) return 0;

  // The old value is put back at the end, so a list run inside another does not disturb the outer
  // one's current item.
  const uint16_t saved_current = tk.pick.current_item;
  int previous = 0;
  int16_t result = 0;
  for (;;) {
    // The old highlight must be removed before scrolling, while t still tells which row it is on.
    if (previous != 0 && previous != k && previous >= t && previous <= t + v - 1)
      draw_entry(previous, previous - t, tk.attr_normal, true);
    // Scrolling goes one row at a time and draws only the uncovered entry. A jump from entry 1 to
    // 20 with 5 rows takes 15 steps and ends with t at 16.
    while (k < t) {
      scroll_rect_down(top, left, last_shown_row, right);
      --t;
      draw_entry(t, 0, tk.attr_normal, true);
    }
    while (k > t + v - 1) {
      scroll_rect_up(top, left, last_shown_row, right);
      ++t;
      draw_entry(t + v - 1, v - 1, tk.attr_normal, true);
    }
    // The bar is drawn on the current window's border, not beside the list rectangle, and takes a
    // 0-based position.
    if (bar) draw_scroll_bar(static_cast<int16_t>(k - 1), static_cast<int16_t>(n));
    tk.pick.current_item = static_cast<uint16_t>(k);
    draw_entry(k, k - t, tk.attr_reverse, true);
    previous = k;

    const KeyCode key = get_key();
    if (key == KEY_DOWN) {
      if (k < n) ++k;
    } else if (key == KEY_UP) {
      if (k > 1) --k;
    } else if (key == KEY_PGDN) {
      // A page is one less than the visible rows, so one entry stays in view: with 5 rows, 1 goes
      // to 5 and then to 9.
      k = std::min(n, k + (v - 1));
    } else if (key == KEY_PGUP) {
      k = std::max(1, k - (v - 1));
    } else if (key == KEY_HOME) {
      k = 1;
    } else if (key == KEY_END) {
      k = n;
    } else if (key == KEY_ENTER || key == KEY_F9) {
      result = static_cast<int16_t>(k);
      break;
    } else if (key == KEY_ESC || key == KEY_F10) {
      result = 0;
      break;
    } else if (key == KEY_MOUSE) {
      // Only a click on a shown entry chooses it.
      const int row = get_mouse_row();
      const int picked = t + (row - top);
      if (row >= top && row <= last_shown_row && picked >= 1 && picked <= n) {
        result = static_cast<int16_t>(picked);
        k = picked;
        break;
      }
      flush_keys_beep();
    } else {
      int index = -1;
      // Exit keys are tried last, so one that equals a navigation key never matches. The array
      // ends at a 0 or after 100 keys.
      if (exit_keys != nullptr) {
        for (int i = 0; i < EXIT_KEYS_SEARCHED && exit_keys[i] != 0; ++i) {
          if (exit_keys[i] == key) {
            index = i;
            break;
          }
        }
      }
      if (index >= 0) {
        // The result holds the key's index here, so the selected entry is reported through
        // out_item instead.
        tk.pick.out_item = static_cast<uint16_t>(k);
        result = static_cast<int16_t>(-index);
        break;
      }
      flush_keys_beep();
    }
  }

  tk.pick.current_item = saved_current;
  // The edges must equal those used when adding the zone, because the removal compares them
  // exactly.
  tk.hooks.remove_screen_zone(top, left, last_shown_row, right);
  if (result >= 1) tk.pick.out_item = static_cast<uint16_t>(result);
  tk.pick.out_top = static_cast<uint16_t>(t);
  return result;
}

int16_t list_box(const ListSource& list, const char* title, int16_t top, int16_t left, int16_t bottom, int16_t right,
                 const KeyCode* exit_keys) {
  const int n = list.count();
  const int s = tk.pick.separator != 0 ? 1 : 0;
  // Shrinks a box that is taller than its content: top 2, bottom 20, 5 entries and a separator
  // give bottom 9, leaving 6 inner rows.
  if (n + s < bottom - top + 1 - 2) bottom = static_cast<int16_t>(top + n + s + 1);
  if (right >= tk.last_col) {
    // Moves the box left without changing its width: with last_col 79, columns 60..85 become
    // 52..77.
    const int shift = right - (tk.last_col - 2);
    right = static_cast<int16_t>(right - shift);
    left = static_cast<int16_t>(left - shift);
  }
  const int16_t id = open_popup(top, left, bottom, right, title, COLOUR_SET_DIALOG);
  if (id == 0) return 0;
  // The pop-up may have grown for its title or been held on the screen.
  const int box_top = tk.win_top, box_left = tk.win_left, box_bottom = tk.win_bottom, box_right = tk.win_right;
  const int margin = tk.pick.margin;

  // Header lines are limited to the entries that exist. They are not counted in the result, where
  // 1 is the first entry after them.
  const int headers = std::min<int>(std::max<int>(tk.pick.header_lines, 0), n);
  for (int i = 0; i < headers; ++i)
    put_clipped(static_cast<int16_t>(box_top + 1 + i), box_left + margin + 1, box_left + 1, box_right - 1,
                tk.pick.header_attr, list.text(i));
  int row = box_top + 1 + headers;
  if (s != 0 && headers > 0) {
    const auto r = static_cast<int16_t>(row);
    fill_rect_chars(r, static_cast<int16_t>(box_left + 1), r, static_cast<int16_t>(box_right - 1),
                    tk.pick.separator_char);
    // A line separator is joined to the side borders with tee characters, chosen by whether the
    // left border is a single line (0xB3) or not.
    if (tk.pick.separator_char == 0xC4) {
      const bool single = read_screen_char(r, static_cast<int16_t>(box_left)) == 0xB3;
      put_char(r, static_cast<int16_t>(box_left), single ? 0xC3 : 0xC7);
      put_char(r, static_cast<int16_t>(box_right), single ? 0xB4 : 0xB6);
    }
    ++row;
  }
  const int16_t result = pick_list(list.from(headers), static_cast<int16_t>(row),
                                   static_cast<int16_t>(box_left + margin + 1), static_cast<int16_t>(box_bottom - 1),
                                   static_cast<int16_t>(box_right - margin - 1), exit_keys);
  // The pop-up stays open for the caller to close, and its id tells which one it is.
  if (tk.pick.display_only != 0) return id;
  close_popup();
  return result;
}

}  // namespace

int16_t run_pick_list(const char* const* texts, int16_t top, int16_t left, int16_t bottom, int16_t right,
                      const KeyCode* exit_keys) {
  ListSource list;
  list.texts = texts;
  return pick_list(list, top, left, bottom, right, exit_keys);
}

int16_t run_pick_list(const void* const* records, int16_t top, int16_t left, int16_t bottom, int16_t right,
                      ListTextCallback text_of, const KeyCode* exit_keys) {
  ListSource list;
  list.records = records;
  list.text_of = text_of;
  return pick_list(list, top, left, bottom, right, exit_keys);
}

int16_t run_list_box(const char* const* texts, const char* title, int16_t top, int16_t left, int16_t bottom,
                     int16_t right, const KeyCode* exit_keys) {
  ListSource list;
  list.texts = texts;
  return list_box(list, title, top, left, bottom, right, exit_keys);
}

int16_t run_list_box(const void* const* records, const char* title, int16_t top, int16_t left, int16_t bottom,
                     int16_t right, ListTextCallback text_of, const KeyCode* exit_keys) {
  ListSource list;
  list.records = records;
  list.text_of = text_of;
  return list_box(list, title, top, left, bottom, right, exit_keys);
}

int16_t get_list_width(const char* const* texts) {
  ListSource list;
  list.texts = texts;
  return static_cast<int16_t>(list.width());
}

int16_t get_item_list_width(const void* const* records, ListTextCallback text_of) {
  ListSource list;
  list.records = records;
  list.text_of = text_of;
  return static_cast<int16_t>(list.width());
}

int16_t count_list_items(const char* const* texts) {
  ListSource list;
  list.texts = texts;
  return static_cast<int16_t>(list.count());
}

int16_t count_list_items(const void* const* records) {
  ListSource list;
  list.records = records;
  return static_cast<int16_t>(list.count());
}

// Takes the first match from the left, so "Save As" gives S and "copy 2" gives 2.
uint8_t find_hot_letter(const char* text) {
  if (text == nullptr) return 0;
  for (; *text != '\0'; ++text) {
    const auto c = static_cast<uint8_t>(*text);
    if (char_is_digit(c) || char_is_upper(c)) return c;
  }
  return 0;
}

uint8_t draw_hot_text(int16_t row, int16_t column, uint8_t attr, uint8_t hot_attr, const char* text) {
  if (text == nullptr) return 0;
  put_string(row, column, attr, text);
  if (tk.hot_letters_shown == 0) return 0;
  // The search rule must stay the same as in find_hot_letter, or the highlighted letter would
  // differ from the one match_hot_letter accepts.
  for (const char* s = text; *s != '\0'; ++s) {
    const auto c = static_cast<uint8_t>(*s);
    if (char_is_digit(c) || char_is_upper(c)) {
      const int col = column + static_cast<int>(s - text);
      // A letter beyond the last column is not recoloured but is still returned.
      if (col <= tk.last_col) put_attr(row, static_cast<int16_t>(col), hot_attr);
      return c;
    }
  }
  return 0;
}

int16_t match_hot_letter(KeyCode key, const char* text) {
  // Keys outside 1..255 are rejected before the cast, which would otherwise cut them down to an
  // unrelated character.
  if (tk.hot_letters_shown == 0 || key <= 0 || key > 255) return 0;
  const uint8_t hot = find_hot_letter(text);
  return hot != 0 && fold_upper(static_cast<uint8_t>(key)) == hot ? 1 : 0;
}

// The arrows take window rows 1 and h - 2, and the track the rows between them. A window of 25
// rows has its track in rows 2 to 22.
void draw_scroll_bar(int16_t position, int16_t total) {
  const int h = tk.win_height, w = tk.win_width;
  if (h < 4) return;
  const auto col = static_cast<int16_t>(w - 1);
  const int last_track = h - 3;
  // The bar is redrawn on every pass of the list loop, so its old zones are removed first;
  // otherwise they would pile up and keep outdated page areas.
  tk.hooks.remove_zones_in_rect(1, col, static_cast<int16_t>(h - 2), col);
  put_char_attr_in_window(1, col, tk.attr_reverse, GLYPH_UP);
  tk.hooks.add_zone(1, col, 1, col, KEY_UP, nullptr);
  put_char_attr_in_window(static_cast<int16_t>(h - 2), col, tk.attr_reverse, GLYPH_DOWN);
  tk.hooks.add_zone(static_cast<int16_t>(h - 2), col, static_cast<int16_t>(h - 2), col, KEY_DOWN, nullptr);
  // This return also guarantees a height of at least 5, which keeps h - 5 below from going
  // negative.
  if (last_track < 2) return;  // no track cell between the arrows
  for (int r = 2; r <= last_track; ++r)
    put_char_attr_in_window(static_cast<int16_t>(r), col, tk.attr_normal, GLYPH_TRACK);

  const uint32_t p = position > 0 ? static_cast<uint32_t>(position) : 0;
  // m is the last 0-based position. For a total of 0 or 1 it is 0, which avoids the division and
  // leaves the thumb at the top.
  const uint32_t m = total > 1 ? static_cast<uint32_t>(total - 1) : 0;
  const auto span = static_cast<uint32_t>(h - 5);
  int thumb = 2;
  if (m != 0) {
    uint32_t r = 2 + p * span / m;
    if (2 * p * span > m) ++r;
    thumb = r > static_cast<uint32_t>(last_track) ? last_track : static_cast<int>(r);
  }
  thumb = std::clamp(thumb, 2, last_track);
  // The end cells are kept for the first and last positions, so that the track shows there is more
  // to see and leaves a cell for the page zone on that side.
  if (thumb == 2 && p > 0) thumb = 3;
  if (thumb == last_track && p < m) thumb = last_track - 1;
  thumb = std::clamp(thumb, 2, last_track);  // a one-cell track keeps the thumb on it

  // Track cells above the thumb act as Page Up and those below as Page Down; a side without cells
  // gets no zone.
  if (thumb > 2)
    tk.hooks.add_zone(2, col, static_cast<int16_t>(thumb - 1), col, KEY_PGUP, nullptr);
  if (thumb < last_track)
    tk.hooks.add_zone(static_cast<int16_t>(thumb + 1), col, static_cast<int16_t>(last_track), col, KEY_PGDN, nullptr);
  put_char_attr_in_window(static_cast<int16_t>(thumb), col, tk.attr_normal, GLYPH_THUMB);
}
