/*
 * Lays out choices in a text window, follows keys and clicks until one is picked, and hands back
 * its number or the negated index of an exit key. The vertical menu does the real work: it
 * measures the current window, draws the choices, registers a screen zone for each, then loops on
 * get_key. The pop-up only sizes and opens a window for that menu, while the list viewer leaves
 * its loop to run_list_box. Window bounds, colours, cursor and help number all live in the shared
 * tk state, so the window must be current before the menu starts.
 */
#include "toolkit/pick_menus.h"

#include <algorithm>
#include <cstring>

#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

const char* const PICK_MENU_HELP_LONG = " use \x19\x18 to move, \x11\xc4\xd9 to select ";
const char* const PICK_MENU_HELP_SHORT = " use \x19\x18 then \x11\xc4\xd9 ";

namespace {

// A null text counts as length 0, which lets an absent title take part in the width sums.
int16_t text_length(const char* text) {
  return text == nullptr ? 0 : static_cast<int16_t>(std::strlen(text));
}

// The layout of one menu run in the current window, window-relative.
struct MenuLayout {
  const char* const* choices = nullptr;
  int n = 0;
  int first_row = 0, spacing = 1, column = 0;
  uint8_t normal = 0, reverse = 0, bright = 0;

  // Choices are numbered from 1: with first_row 4 and spacing 2, choice 3 is on row 8.
  int row_of(int choice) const { return first_row + (choice - 1) * spacing; }
  int16_t screen_row(int choice) const { return static_cast<int16_t>(tk.win_top + row_of(choice)); }
  int16_t screen_col() const { return static_cast<int16_t>(tk.win_left + column); }
  // The column is inclusive. An empty text still gets one cell, otherwise its zone would end left
  // of where it starts.
  int16_t last_col(int choice) const {
    return static_cast<int16_t>(screen_col() + std::max<int16_t>(text_length(choices[choice - 1]), 1) - 1);
  }
  // The current choice gets the reverse colour for its hot letter too, so the bar is one even
  // colour.
  void draw(int choice, bool current) const {
    if (current) {
      draw_hot_text(screen_row(choice), screen_col(), reverse, reverse, choices[choice - 1]);
    } else {
      draw_hot_text(screen_row(choice), screen_col(), normal, bright, choices[choice - 1]);
    }
  }
};

// Gives -1 for no match because 0 is a valid index, that of the first exit key.
int exit_key_index(const KeyCode* exit_keys, KeyCode key) {
  if (exit_keys == nullptr) return -1;
  for (int i = 0; exit_keys[i] != 0; ++i)
    if (exit_keys[i] == key) return i;
  return -1;
}

}  // namespace

int16_t run_vertical_pick_menu(const char* const* choices, int16_t default_choice, const KeyCode* exit_keys) {
  const int height = tk.win_height;
  const int width = tk.win_width;
  MenuLayout m;
  m.choices = choices;
  m.n = std::min<int>(count_list_items(choices), PICK_MENU_MAX_CHOICES);
  // Four rows are kept free, so a 10-row window offers at most 6 choices and drops the rest.
  m.n = std::min(m.n, height - 4);
  // Nothing to choose from: leave at once rather than wait for a key no
  // choice can answer.
  if (m.n < 1) return 0;

  // The widest text decides the common left edge: in width 20, lengths 6 and 10 give columns 7 and
  // 5, and 5 wins.
  m.column = width;
  for (int i = 0; i < m.n; ++i) m.column = std::min(m.column, (width - text_length(choices[i])) / 2);
  m.column = std::max(m.column, 0);
  if (tk.list_row_spacing != 0) {
    m.spacing = tk.list_row_spacing;
  } else {
    // Double spacing needs two rows per choice: height 16 leaves 12 rows, enough for up to 6
    // choices.
    m.spacing = (height - 4) / 2 >= m.n ? 2 : 1;
  }
  // Centres the block: height 14 with 3 choices at spacing 2 gives 6 - 2 = 4, so rows 4, 6 and 8.
  m.first_row = (height - 1) / 2 - (m.spacing * m.n - 1) / 2;

  uint8_t border = 0;
  get_colours(COLOUR_SET_MENU, &m.normal, &m.reverse, &m.bright, &border);

  const int16_t saved_help_id = tk.menu_help_id;
  const int16_t cursor_was_visible = hide_cursor();
  for (int i = 1; i <= m.n; ++i) {
    m.draw(i, false);
    tk.hooks.add_screen_zone(m.screen_row(i), m.screen_col(), m.screen_row(i), m.last_col(i), KEY_MOUSE, nullptr);
  }
  if ((tk.list_style & 0x02) == 0) {
    const int span = tk.win_right - tk.win_left;
    const char* help = span > 31 ? PICK_MENU_HELP_LONG : span > 17 ? PICK_MENU_HELP_SHORT : nullptr;
    if (help != nullptr) print_centred(static_cast<int16_t>(height - 1), m.bright, "%s", help);
  }

  int current = std::clamp<int>(default_choice, 1, m.n);
  m.draw(current, true);
  int16_t result = 0;
  for (;;) {
    // Set on every pass, before waiting, so the help number matches the highlighted choice while
    // get_key runs.
    tk.menu_help_id = static_cast<int16_t>(current);
    const KeyCode key = get_key();
    int next = current;
    int chosen = 0;
    int exit_index = -1;
    if (key == 0) {
      continue;
    } else if (key == KEY_UP) {
      next = current == 1 ? m.n : current - 1;
    } else if (key == KEY_DOWN) {
      next = current == m.n ? 1 : current + 1;
    } else if (key == KEY_MOUSE) {
      // Only the row is compared. A click between two spaced choices matches none, leaves chosen
      // at 0 and the loop goes on.
      const int row = tk.hooks.pointer_row_in_window();
      for (int i = 1; i <= m.n; ++i)
        if (m.row_of(i) == row) chosen = i;
    } else if (key == KEY_ENTER || key == tk.menu_accept_key) {
      chosen = current;
    } else if ((exit_index = exit_key_index(exit_keys, key)) >= 0) {
      // Exit keys are tested after the arrows and Enter, so listing one of those has no effect.
      result = static_cast<int16_t>(-exit_index);
      break;
    } else {
      int match = 0;
      for (int i = 1; i <= m.n && match == 0; ++i)
        if (match_hot_letter(key, choices[i - 1]) != 0) match = i;
      if (match == 0) {
        flush_keys_beep();
      } else {
        next = match;
        // Without this setting a hot letter only moves the bar, and Enter is still needed.
        if (tk.list_choose_on_key != 0) chosen = match;
      }
    }
    if (chosen != 0) {
      result = static_cast<int16_t>(chosen);
      break;
    }
    if (next != current) {
      m.draw(current, false);
      current = next;
      m.draw(current, true);
    }
  }

  set_cursor_visible(cursor_was_visible);
  redraw_bottom_border();
  tk.menu_help_id = saved_help_id;
  // Zones are removed by the same coordinates they were added with, so the window must not have
  // moved meanwhile.
  for (int i = 1; i <= m.n; ++i) tk.hooks.remove_screen_zone(m.screen_row(i), m.screen_col(), m.screen_row(i), m.last_col(i));
  return result;
}

int16_t run_popup_menu(int16_t row, int16_t column, const char* const* choices, int16_t default_choice,
                       const KeyCode* exit_keys, const char* title) {
  const int count = std::min<int>(count_list_items(choices), PICK_MENU_MAX_CHOICES);
  int height = count + 3;
  const int width = std::max<int>(get_list_width(choices), text_length(title)) + 2;
  if (tk.list_row_spacing > 1) height *= tk.list_row_spacing;
  row = place_row(row, static_cast<int16_t>(height));
  column = place_col(column, static_cast<int16_t>(width));
  if (open_popup(row, column, static_cast<int16_t>(row + height), static_cast<int16_t>(column + width), title,
                 COLOUR_SET_MENU) == 0)
    return 0;
  const int16_t result = run_vertical_pick_menu(choices, default_choice, exit_keys);
  close_popup();
  return result;
}

int16_t show_list_box(int16_t row, int16_t column, const char* const* items, const char* title,
                      int16_t visible_rows) {
  static const KeyCode ESC_ONLY[] = {KEY_ESC, 0};
  int width = get_list_width(items) + 2 * tk.pick.margin + 2;
  width = std::max({width, text_length(title) + 2, 13});
  const int visible = std::min<int>(visible_rows, count_list_items(items));
  row = place_row(row, static_cast<int16_t>(visible + 2));
  column = place_col(column, static_cast<int16_t>(width));
  // Header lines are switched off for this list alone; the caller's count comes back afterwards.
  const uint16_t saved_headers = tk.pick.header_lines;
  tk.pick.header_lines = 0;
  const int16_t result = run_list_box(items, title, row, column, static_cast<int16_t>(row + visible + 1),
                                      static_cast<int16_t>(column + width - 1), ESC_ONLY);
  tk.pick.header_lines = saved_headers;
  return result;
}
