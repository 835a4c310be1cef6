// The numbered choice list and its pop-up.
#include "editor/numbered_list.h"

#include <algorithm>
#include <cstring>

#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Stops at the null or after NUMBERED_LIST_MAX entries; later choices are ignored.
int16_t count_choices(const char* const* choices) {
  int16_t n = 0;
  while (n < NUMBERED_LIST_MAX && choices[n] != nullptr) ++n;
  return n;
}

// Where the choices stand: x is the label's column, y0 the first choice's row, spacing the rows
// from one choice to the next. A bar_width of 0 means no bar is painted behind the text.
struct Layout {
  int16_t x, y0, spacing, bar_width;
};

// Draws a choice in either state, so moving the highlight takes two calls: the old choice with
// current false, then the new one with true.
void draw_choice(const char* const* choices, const Layout& l, int16_t i, bool current) {
  uint8_t normal = 0, reverse = 0, bright = 0;
  get_colours(COLOUR_SET_MENU, &normal, &reverse, &bright, nullptr);
  auto row = static_cast<int16_t>(l.y0 + i * l.spacing);
  const char label[2] = {numbered_list_label(i), 0};
  if (current) {
    if (l.bar_width > 0)
      paint_rect_in_window(row, static_cast<int16_t>(l.x - 1), row, static_cast<int16_t>(l.x + l.bar_width), reverse);
    print_at(row, l.x, reverse, "%s - %s", label, choices[i]);
  } else {
    if (l.bar_width > 0)
      paint_rect_in_window(row, static_cast<int16_t>(l.x - 1), row, static_cast<int16_t>(l.x + l.bar_width), normal);
    put_string_in_window(row, l.x, bright, label);
    print_at(row, static_cast<int16_t>(l.x + 1), normal, " - %s", choices[i]);
  }
}

// Index for a typed label, the reverse of numbered_list_label: '3' gives 2, 'b' becomes 'B' and
// gives 10. -1 for other keys and for labels beyond the last choice.
int16_t choice_for_key(KeyCode key, int16_t n) {
  int16_t index = -1;
  if (key >= '1' && key <= '9') index = static_cast<int16_t>(key - '1');
  if (key >= 'a' && key <= 'z') key = static_cast<KeyCode>(key - 32);
  if (key >= 'A' && key <= 'Z') index = static_cast<int16_t>(key - 'A' + 9);
  return index >= 0 && index < n ? index : -1;
}

}  // namespace

char numbered_list_label(int16_t index) {
  // Index 9 gives 65, the code of 'A'; index 17, the highest, gives 'I'.
  return static_cast<char>(index <= 8 ? '1' + index : index + 56);
}

// Lays the choices out, then loops on keys until one is chosen or an exit key comes. Cursor
// visibility and help id are saved at the start and put back at the end, and the mouse zones are
// removed again.
int16_t run_numbered_list(const char* const* choices, int16_t default_choice, const KeyCode* exit_keys) {
  int16_t cursor_was = set_cursor_visible(0);
  int16_t help_was = tk.menu_help_id;
  const int16_t h = tk.win_height, w = tk.win_width;
  int16_t n = count_choices(choices);
  int16_t longest = 0, total = 0;
  for (int16_t i = 0; i < n; ++i) {
    auto length = static_cast<int16_t>(std::strlen(choices[i]));
    longest = std::max(longest, length);
    total = static_cast<int16_t>(total + length);
  }
  Layout l{};
  // Centred by the average length of the choices, not the longest: width 60 and average 20 give 20
  // - 3 = 17 without an offset.
  l.x = static_cast<int16_t>((w - (n > 0 ? total / n : 0)) / 2 + static_cast<int16_t>(tk.list_column_offset) - 3);
  // Leaves column 0 for the bar, which starts one column before the label.
  l.x = std::max<int16_t>(l.x, 1);
  // The 4 is for the label and the " - " before the text.
  l.bar_width = (tk.list_style & 1) ? static_cast<int16_t>(longest + 4) : 0;
  // Choices that do not fit the window's height are dropped: they are neither drawn nor
  // selectable.
  n = std::min<int16_t>(n, static_cast<int16_t>(std::max(0, h - 4)));
  // Without a set spacing the list is double spaced if it fits: height 24 and 10 choices give 20 /
  // 2 >= 10, so 2. The first row is then 11 - 9 = 2.
  l.spacing = tk.list_row_spacing != 0 ? static_cast<int16_t>(tk.list_row_spacing) : ((h - 4) / 2 >= n ? 2 : 1);
  l.y0 = static_cast<int16_t>((h - 1) / 2 - (l.spacing * n - 1) / 2);
  for (int16_t i = 0; i < n; ++i) {
    draw_choice(choices, l, i, false);
    auto row = static_cast<int16_t>(l.y0 + i * l.spacing);
    add_zone(row, l.x, row, static_cast<int16_t>(std::min<int>(l.x + std::strlen(choices[i]) + 4, w - 1)), KEY_MOUSE,
             nullptr);
  }
  if (!(tk.list_style & 2)) {
    uint8_t bright = 0;
    get_colours(COLOUR_SET_MENU, nullptr, nullptr, &bright, nullptr);
    // The long hint has 31 characters and the short one 17; a window too narrow for both shows
    // none.
    if (w - 2 > 31)
      print_centred(static_cast<int16_t>(h - 1), bright, "%s", " use \x19\x18 to move, \x11\xc4\xd9 to select ");
    else if (w - 2 > 17)
      print_centred(static_cast<int16_t>(h - 1), bright, "%s", " use \x19\x18 then \x11\xc4\xd9 ");
  }
  // The default is 1-based; 0 or less selects the first choice, too high a number the last.
  int16_t current = std::clamp<int16_t>(static_cast<int16_t>(default_choice - 1), 0, static_cast<int16_t>(std::max(0, n - 1)));
  int16_t result = 0;
  if (n > 0) draw_choice(choices, l, current, true);
  // An empty list returns 0 at once, which also keeps the remainders by n below from dividing by
  // zero.
  for (bool done = n == 0; !done;) {
    // The current choice's number, for the help of what is highlighted.
    tk.menu_help_id = static_cast<int16_t>(current + 1);
    KeyCode key = get_key();
    int16_t next = current;
    if (key == KEY_UP) {
      // Adding n - 1 wraps from the first choice to the last without a negative remainder.
      next = static_cast<int16_t>((current + n - 1) % n);
    } else if (key == KEY_DOWN) {
      next = static_cast<int16_t>((current + 1) % n);
    } else if (key == KEY_MOUSE) {
      int16_t row = get_mouse_row_in_window();
      int16_t offset = static_cast<int16_t>(row - l.y0);
      // Skips clicks above, below and between the choices. With y0 2 and spacing 2, row 6 is
      // offset 4 and picks the third choice; row 5 is ignored.
      if (offset < 0 || offset % l.spacing != 0 || offset / l.spacing >= n) continue;
      next = static_cast<int16_t>(offset / l.spacing);
      result = static_cast<int16_t>(next + 1);
      done = true;
    } else if (key == KEY_ENTER || key == tk.menu_accept_key) {
      result = static_cast<int16_t>(current + 1);
      // Exit keys are tested ahead of the labels, so a digit or letter among them ends the list
      // instead of choosing.
      done = true;
    } else if (int16_t exit = find_key(key, exit_keys); exit >= 0) {
      result = static_cast<int16_t>(-exit);
      done = true;
    } else if (int16_t picked = choice_for_key(key, n); picked >= 0) {
      next = picked;
      // When this is off, a label just moves the highlight and Enter is still needed.
      if (tk.list_choose_on_key) {
        result = static_cast<int16_t>(picked + 1);
        done = true;
      }
    } else {
      flush_keys_beep();
    }
    // Runs for a final choice too, so the picked entry is shown highlighted before the loop ends.
    if (next != current) {
      draw_choice(choices, l, current, false);
      current = next;
      draw_choice(choices, l, current, true);
    }
  }
  set_cursor_visible(cursor_was);
  redraw_bottom_border();
  tk.menu_help_id = help_was;
  for (int16_t i = 0; i < n; ++i) {
    auto row = static_cast<int16_t>(l.y0 + i * l.spacing);
    // The same rectangle as given to add_zone; a change to one must be made in both.
    remove_zones_in_rect(row, l.x, row, static_cast<int16_t>(std::min<int>(l.x + std::strlen(choices[i]) + 4, w - 1)));
  }
  return result;
}

// Sizes the box from the wider of list and title, then runs the list in it. A box that cannot be
// opened returns 0, which callers cannot tell from the exit key at index 0.
int16_t run_numbered_popup(int16_t row, int16_t column, const char* const* choices, int16_t default_choice,
                           const KeyCode* exit_keys, const char* title) {
  int16_t n = count_choices(choices);
  int16_t height = static_cast<int16_t>(std::min<int16_t>(n, NUMBERED_LIST_MAX) + 3);
  int16_t title_length = title != nullptr ? static_cast<int16_t>(std::strlen(title)) : 0;
  int16_t width = static_cast<int16_t>(std::max(get_list_width(choices), title_length) + 7);
  row = place_row(row, height);
  column = place_col(column, width);
  if (tk.list_row_spacing > 1) height = static_cast<int16_t>(height * tk.list_row_spacing);
  if (open_popup(row, column, static_cast<int16_t>(row + height), static_cast<int16_t>(column + width), title,
                 COLOUR_SET_MENU) == 0)
    return 0;
  int16_t result = run_numbered_list(choices, default_choice, exit_keys);
  close_popup();
  return result;
}
