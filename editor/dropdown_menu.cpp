// The drop-down menu and the bar of titles over it.
#include "editor/dropdown_menu.h"

#include <algorithm>
#include <cstring>

#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// Shared by the bar and its lists: the lists read the hook and the text pointer from here, and the
// bar records its current title for the mouse handler.
DropdownState dropdown;

void reset_dropdown_state() { dropdown = DropdownState{}; }

namespace {

constexpr uint8_t CHECK_MARK = 251;

int16_t length_of(const char* text) { return text == nullptr ? 0 : static_cast<int16_t>(std::strlen(text)); }

// The table ends at the first null text or at DROPDOWN_MAX_ITEMS, whichever comes first.
int16_t count_items(const DropdownItem* items) {
  int16_t n = 0;
  while (n < DROPDOWN_MAX_ITEMS && items[n].text != nullptr) ++n;
  return n;
}

bool is_separator(const DropdownItem& item) { return item.text[0] == 0; }
// A negative code marks an item that is shown but cannot be chosen. A separator, which has an
// empty text, cannot be chosen whatever its code.
bool is_selectable(const DropdownItem& item) { return item.code >= 0 && !is_separator(item); }
bool is_checked(const DropdownItem& item) {
  // The sign is taken off before the flag is tested, because a negative number has most high bits
  // set: -5 is 0xFFFB and could look checked.
  int16_t code = item.code < 0 ? static_cast<int16_t>(-item.code) : item.code;
  return (code & DROPDOWN_CHECKED) != 0;
}

// Window coordinates to the screen's, for the routines that take the latter.
int16_t screen_row(int16_t row) { return static_cast<int16_t>(tk.win_top + row); }
int16_t screen_col(int16_t column) { return static_cast<int16_t>(tk.win_left + column); }

// The view borrows the caller's items. In a window 20 wide, w is 17: the rows fill columns 1 to
// 18, and the frame is at 0 and 19.
struct ListView {
  DropdownItem* items;
  int16_t count;
  int16_t w;  // the pop-up's width - 3
};

void draw_item(const ListView& v, int16_t i, bool current) {
  const DropdownItem& item = v.items[i];
  // Window row 0 is the frame, so item 0 is on row 1; mouse rows are turned back the same way.
  auto row = static_cast<int16_t>(i + 1);
  if (is_separator(item)) {
    for (int16_t c = 1; c <= v.w + 1; ++c) put_char_attr_in_window(row, c, tk.attr_border, 196);
    // Columns 0 and w + 2 belong to the frame, so the line is joined to it on both sides.
    put_char_attr_in_window(row, 0, tk.attr_border, 195);
    put_char_attr_in_window(row, static_cast<int16_t>(v.w + 2), tk.attr_border, 180);
    return;
  }
  // Drawn the same whether current or not, and without a hot letter, since it cannot be chosen.
  if (!is_selectable(item)) {
    paint_rect_in_window(row, 1, row, static_cast<int16_t>(v.w + 1), tk.attr_normal);
    fill_rect_chars_in_window(row, 1, row, static_cast<int16_t>(v.w + 1), ' ');
    put_string_in_window(row, 2, tk.attr_normal, item.text);
    put_char_in_window(row, 1, is_checked(item) ? CHECK_MARK : ' ');
    return;
  }
  if (current) {
    fill_rect_in_window(row, 1, row, static_cast<int16_t>(v.w + 1), tk.attr_reverse, ' ');
    put_string_in_window(row, 2, tk.attr_reverse, item.text);
  } else {
    fill_rect_in_window(row, 1, row, static_cast<int16_t>(v.w + 1), tk.attr_normal, ' ');
    draw_hot_text(screen_row(row), screen_col(2), tk.attr_normal, tk.attr_bright, item.text);
  }
  put_char_in_window(row, 1, is_checked(item) ? CHECK_MARK : ' ');
}

void draw_all_items(const ListView& v, int16_t current) {
  for (int16_t i = 0; i < v.count; ++i) {
    draw_item(v, i, i == current);
    // Every row's zone sends the same key; the row that was hit is worked out later from the mouse
    // position. A repeated call adds the zones again, so the old ones must be removed first.
    if (is_selectable(v.items[i])) add_zone(static_cast<int16_t>(i + 1), 2, static_cast<int16_t>(i + 1), v.w, KEY_MOUSE, nullptr);
  }
}

int16_t first_selectable(const ListView& v) {
  for (int16_t i = 0; i < v.count; ++i)
    if (is_selectable(v.items[i])) return i;
  return -1;
}
int16_t last_selectable(const ListView& v) {
  for (int16_t i = static_cast<int16_t>(v.count - 1); i >= 0; --i)
    if (is_selectable(v.items[i])) return i;
  return -1;
}

// The hook gets 0 when the list opens and after an action returns, the 1-based item while one is
// highlighted, and -1 before an action and at the close.
void call_hook(const DropdownItem* items, int16_t index) {
  if (dropdown.highlight_hook != nullptr) dropdown.highlight_hook(items, index);
}

}  // namespace

// Redraws only the check column, since an action may have changed the flags in the item codes.
void draw_dropdown_marks(const DropdownItem* items, int16_t count) {
  for (int16_t i = 0; i < count && items[i].text != nullptr; ++i)
    if (!is_separator(items[i])) put_char_in_window(static_cast<int16_t>(i + 1), 1, is_checked(items[i]) ? CHECK_MARK : ' ');
}

// Returns the chosen code or an action's result, KEY_LEFT or KEY_RIGHT for the bar to move on, and
// 0 for Esc or when the pop-up cannot open. An item with code 0 therefore ends like Esc.
int16_t run_dropdown_menu(int16_t row, int16_t column, DropdownItem* items, int16_t default_item, const char* title) {
  ListView v{items, count_items(items), 0};
  int16_t longest = 0;
  for (int16_t i = 0; i < v.count; ++i) longest = std::max(longest, length_of(items[i].text));
  row = place_row(row, static_cast<int16_t>(v.count + 4));
  column = place_col(column, static_cast<int16_t>(longest + 4));
  // Moves the box left when it would pass the screen edge: column 60 with a longest text of 20 and
  // last_col 79 is 4 too far, so it opens at 56 and ends at 79.
  int16_t overflow = static_cast<int16_t>(column + longest + 3 - tk.last_col);
  if (overflow > 0) column = static_cast<int16_t>(std::max(0, column - overflow));

  BoxStyle style = tk.popup_box_style;
  tk.popup_box_style = 1;
  int16_t id = open_popup(row, column, static_cast<int16_t>(row + v.count + 1), static_cast<int16_t>(column + longest + 3),
                          title, COLOUR_SET_MENU);
  // Put back before the id is checked, so a failed open does not leave the changed style behind.
  tk.popup_box_style = style;
  if (id == 0) return 0;
  v.w = static_cast<int16_t>(tk.win_width - 3);

  int16_t k = default_item >= 1 && default_item <= v.count ? static_cast<int16_t>(default_item - 1) : 0;
  // An unusable default moves on to the next selectable item, wrapping at the end. The tries are
  // limited to one round in case there is none.
  for (int16_t tries = 0; tries < v.count && !is_selectable(items[k]); ++tries) k = static_cast<int16_t>((k + 1) % v.count);
  draw_all_items(v, k);

  int16_t result = 0;
  // With nothing to choose, only Esc and the two arrows end the list. The count is tested first
  // because an empty table has no item text to look at.
  if (v.count == 0 || !is_selectable(items[k])) {
    for (;;) {
      KeyCode key = get_key();
      if (key == KEY_ESC) break;
      if (key == KEY_LEFT || key == KEY_RIGHT) {
        result = key;
        break;
      }
    }
    close_popup();
    return result;
  }

  call_hook(items, 0);
  KeyCode key = 0;
  bool leave = false;
  while (!leave) {
    if (dropdown.highlighted_text != nullptr) *dropdown.highlighted_text = items[k].text;
    // Not restored here; run_dropdown_bar saves and restores it around its lists.
    tk.menu_help_id = items[k].code;
    // No key is read on a row that cannot be chosen, so the last Up or Down is applied again. Down
    // from item 1 over a separator lands on item 3 with one key press. At least one row is
    // selectable here, so this ends.
    if (is_selectable(items[k])) {
      call_hook(items, static_cast<int16_t>(k + 1));
      key = get_key();
    }
    int16_t pick = -1;
    switch (key) {
      case KEY_UP:
      case KEY_DOWN:
        draw_item(v, k, false);
        // Adding the count before subtracting keeps the index from going negative: with 5 items,
        // Up from 0 gives 4 and Down from 4 gives 0.
        k = static_cast<int16_t>(key == KEY_UP ? (k + v.count - 1) % v.count : (k + 1) % v.count);
        if (!is_selectable(items[k])) continue;  // passed over: the same key again
        break;
      case KEY_HOME:
      case KEY_END:
        draw_item(v, k, false);
        k = key == KEY_HOME ? first_selectable(v) : last_selectable(v);
        break;
      case KEY_ESC:
        result = 0;
        leave = true;
        break;
      case KEY_LEFT:
      case KEY_RIGHT:
        result = key;
        leave = true;
        break;
      default:
        if (key == KEY_ENTER || key == tk.menu_accept_key) {
          pick = k;
        } else if (key == KEY_MOUSE) {
          int16_t r = static_cast<int16_t>(get_mouse_row_in_window() - 1);
          // A click on the frame is ignored without a beep.
          if (r < 0 || r >= v.count) break;
          pick = r;
        } else {
          // Disabled items match as well and are refused with a beep further down. The first item
          // with the letter wins.
          for (int16_t i = 0; i < v.count; ++i)
            if (!is_separator(items[i]) && match_hot_letter(key, items[i].text)) {
              pick = i;
              break;
            }
          if (pick < 0) {
            flush_keys_beep();
            break;
          }
        }
        if (!is_selectable(items[pick])) {
          flush_keys_beep();
          break;
        }
        // The highlight moves to the picked row before anything runs, so it is right while the
        // action is busy.
        draw_item(v, k, false);
        k = pick;
        draw_item(v, k, true);
        if (items[k].action == nullptr) {
          result = items[k].code;
          leave = true;
          break;
        }
        set_cursor_in_window(static_cast<int16_t>(k + 1), static_cast<int16_t>(v.w + 1));
        call_hook(items, -1);
        {
          // Zero or more closes the menu with that result. A negative number names the item to
          // highlight next, so -3 goes to index 2; DROPDOWN_REDRAW keeps the current one.
          int16_t r = items[k].action(items[k].text, items[k].code);
          call_hook(items, 0);
          draw_dropdown_marks(items, v.count);
          if (r >= 0) {
            result = r;
            leave = true;
            break;
          }
          if (r != DROPDOWN_REDRAW && r != KEY_LEFT && r != KEY_RIGHT) {
            int16_t target = static_cast<int16_t>(-r - 1);
            if (target >= 0 && target < v.count) {
              // A named item that cannot be highlighted closes the menu and hands the negative
              // number to the caller.
              if (!is_selectable(items[target])) {
                result = r;
                leave = true;
                break;
              }
              k = target;
            }
          }
          // The redraw below registers every row again, so the old zones go first or they would
          // pile up with each action.
          remove_window_zones(static_cast<int16_t>(tk.current_window_id));
          draw_all_items(v, k);
        }
        break;
    }
    // Restores the highlight after a move, a refused key or a redraw; passing over a row skips
    // this by going straight to the loop's top.
    if (!leave) draw_item(v, k, true);
  }
  close_popup();
  call_hook(items, -1);
  return result;
}

namespace {

// Kept at file level because the click handler receives only a title number.
const MenuBarTitle* bar_titles = nullptr;
int16_t bar_shown = 0;

// Serves both as the bar's row and as its first column, since a frame takes one cell on each side.
int16_t bar_frame() { return (tk.win_flags & WF_FRAMED) ? 1 : 0; }

int16_t count_shown_titles(const MenuBarTitle* titles) {
  int16_t f = bar_frame();
  int16_t n = 0, total = 0;
  while (n < DROPDOWN_MAX_TITLES && titles[n].title != nullptr) {
    total = static_cast<int16_t>(total + length_of(titles[n].title));
    if (total > tk.win_width - f) break;
    ++n;
  }
  return n;
}

// Titles are numbered from 1. One without a list gets no hot letter, because it cannot be opened.
void draw_title(const MenuBarTitle* titles, int16_t n, bool highlighted) {
  uint8_t normal = 0, reverse = 0, bright = 0;
  get_colours(COLOUR_SET_MENU, &normal, &reverse, &bright, nullptr);
  int16_t row = bar_frame();
  int16_t col = dropdown_title_column(titles, n);
  const MenuBarTitle& t = titles[n - 1];
  if (highlighted)
    put_string_in_window(row, col, reverse, t.title);
  else if (t.items != nullptr)
    draw_hot_text(screen_row(row), screen_col(col), normal, bright, t.title);
  else
    put_string_in_window(row, col, normal, t.title);
}

}  // namespace

// Each title before this one takes its length plus a gap of 2: in a framed window, after titles of
// 4 and 6 characters, the third starts at 1 + 6 + 8 = 15.
int16_t dropdown_title_column(const MenuBarTitle* titles, int16_t n) {
  int16_t col = bar_frame();
  for (int16_t i = 0; i + 1 < n; ++i) col = static_cast<int16_t>(col + length_of(titles[i].title) + 2);
  return col;
}

int16_t draw_dropdown_bar(const MenuBarTitle* titles) {
  uint8_t normal = 0;
  get_colours(COLOUR_SET_MENU, &normal, nullptr, nullptr, nullptr);
  int16_t f = bar_frame();
  fill_rect_in_window(f, f, f, static_cast<int16_t>(tk.win_width - 1 - f), normal, ' ');
  int16_t n = count_shown_titles(titles);
  for (int16_t i = 1; i <= n; ++i) draw_title(titles, i, false);
  return n;
}

uint16_t dropdown_bar_click(KeyCode title_number) {
  // Each arrow moves to the next title that has a list, passing over those
  // without one: one arrow per such title up to the clicked one.
  const int16_t from = dropdown.current_title;
  // From title 2, a click on 5 with no list under 4 queues two Right keys, for 3 and 5. The open
  // list returns each arrow to the bar, which then steps on.
  const bool right = title_number > from;
  int16_t steps = 0;
  for (int16_t n = right ? static_cast<int16_t>(from + 1) : title_number; n <= (right ? title_number : from - 1); ++n)
    if (bar_titles == nullptr || bar_titles[n - 1].items != nullptr) ++steps;
  for (int16_t i = 0; i < steps; ++i) put_mouse_key(encode_bios_key(right ? KEY_RIGHT : KEY_LEFT));
  return 0;
}

int16_t open_bar_dropdown(int16_t row, int16_t column, DropdownItem* items) {
  DropdownHighlightHook previous = dropdown.highlight_hook;
  // The bar's own hook applies only while its list runs; the caller's hook is put back afterwards.
  dropdown.highlight_hook = dropdown.bar_hook;
  int16_t result = run_dropdown_menu(row, column, items, 1, nullptr);
  dropdown.highlight_hook = previous;
  return result;
}

// Returns the positive result of a list, or 0 when the bar is left without one. Every way out of
// the loop is a break, so the cursor, help id and zones are always restored at the end.
int16_t run_dropdown_bar(MenuBarTitle* titles, int16_t start_title) {
  int16_t cursor_was = set_cursor_visible(0);
  int16_t help_was = tk.menu_help_id;
  bar_titles = titles;
  int16_t n = draw_dropdown_bar(titles);
  bar_shown = n;
  int16_t f = bar_frame();
  for (int16_t i = 1; i <= n; ++i) {
    int16_t col = dropdown_title_column(titles, i);
    add_zone(f, col, f, static_cast<int16_t>(col + length_of(titles[i - 1].title) - 1), i, &dropdown_bar_click);
  }
  // The inner max keeps the upper limit at 1 when no title fits, since clamp needs its limits in
  // order.
  int16_t current = std::clamp<int16_t>(start_title, 1, std::max<int16_t>(n, 1));
  // The value -100 opens the first list at once, as if Enter had been pressed; with menu_bar_hold
  // set the bar waits for a key instead.
  int16_t state = tk.menu_bar_hold ? 0 : -100;
  KeyCode direction = KEY_RIGHT;
  int16_t result = 0;

  // Steps among titles 1 to n with wrapping: with 5 titles, Left from 1 gives 5 and Right from 5
  // gives 1.
  auto step = [&](int16_t from, KeyCode dir) {
    return static_cast<int16_t>(dir == KEY_LEFT ? (from + n - 2) % n + 1 : from % n + 1);
  };

  for (;;) {
    // Must come before any step, which divides by n.
    if (n == 0) break;
    int16_t tries = 0;
    while (titles[current - 1].items == nullptr && tries++ < n) current = step(current, direction);
    // After a full round without finding a list there is nothing to open, and the bar ends.
    if (titles[current - 1].items == nullptr) break;
    draw_title(titles, current, true);
    tk.menu_help_id = current;
    dropdown.current_title = current;

    KeyCode key;
    // An arrow that left one list opens the next without another key press.
    if (state == KEY_LEFT || state == KEY_RIGHT || state == -100) {
      key = KEY_ENTER;
    } else {
      key = get_key();
      if (key == KEY_DOWN) key = KEY_ENTER;
    }
    state = 0;
    int16_t pick = 0;
    if (key == KEY_HOME || key == KEY_END || key == KEY_LEFT || key == KEY_RIGHT) {
      draw_title(titles, current, false);
      if (key == KEY_HOME) current = 1, direction = KEY_RIGHT;
      // End searches to the left, so a last title without a list gives way to the one before it.
      if (key == KEY_END) current = n, direction = KEY_LEFT;
      if (key == KEY_LEFT || key == KEY_RIGHT) current = step(current, key), direction = key;
      continue;
    }
    if (key == KEY_ESC) break;
    draw_title(titles, current, false);
    if (key == KEY_MOUSE) {
      int16_t col = get_mouse_col_in_window();
      for (int16_t i = 1; i <= n; ++i) {
        int16_t start = dropdown_title_column(titles, i);
        if (col >= start && col < start + length_of(titles[i - 1].title) && titles[i - 1].items != nullptr) pick = i;
      }
      // A click that hits no title with a list is ignored and the bar waits again.
      if (pick == 0) continue;
    } else if (key == KEY_ENTER || key == tk.menu_accept_key) {
      pick = current;
    } else {
      for (int16_t i = 1; i <= n && pick == 0; ++i)
        if (titles[i - 1].items != nullptr && match_hot_letter(key, titles[i - 1].title)) pick = i;
      if (pick == 0) {
        flush_keys_beep();
        continue;
      }
    }
    current = pick;
    draw_title(titles, current, true);
    int16_t list = open_bar_dropdown(static_cast<int16_t>(tk.win_top + f + 1),
                                     screen_col(dropdown_title_column(titles, current)), titles[current - 1].items);
    draw_title(titles, current, false);
    if (list == KEY_LEFT || list == KEY_RIGHT) {
      current = step(current, list);
      direction = list;
      state = list;
      continue;
    }
    // Esc gives 0 and closes the bar too, and a negative result from an action is not passed on.
    if (list > 0) result = list;
    break;
  }
  set_cursor_visible(cursor_was);
  tk.menu_help_id = help_was;
  // The zones point at this bar's titles and must not outlive its run.
  remove_zones_in_rect(f, 0, f, static_cast<int16_t>(tk.win_width - 1));
  draw_dropdown_bar(titles);
  return result;
}
