// The menu bar, its pull-downs and sub-menus, and the lookups and item
// operations around them.
#include "toolkit/menu_bar.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "toolkit/char_class.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/pick_list.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// Aligned like a MenuItem, so that its address can stand in a sub_menu
// field; it is only ever compared there, never read as an item.
alignas(MenuItem) const char MENU_CHECK_MARK[2] = "\xFB";
// Draws and runs a one-row menu bar with nested pull-downs, and looks up or changes items in the
// same arrays. run_menu_bar highlights an item and hands control to run_pulldown, which calls
// itself for sub-menus; the result travels back up, closing each level on its way. Mouse clicks on
// the bar are turned into keys, so both runners read only keys. menu_state links the two sides:
// the open item's number tells the click callback which keys to send. A negated id marks a
// disabled item, and the arrays end at a null text.
MenuItem* const MENU_CHECKED = reinterpret_cast<MenuItem*>(const_cast<char*>(MENU_CHECK_MARK));

MenuState menu_state;

// Replaces the whole object, so installed hooks are dropped too and must be set again.
void reset_menu_state() { menu_state = MenuState{}; }

namespace {

constexpr uint8_t GLYPH_LINE = 196, GLYPH_LEFT_JOIN = 195, GLYPH_RIGHT_JOIN = 180;

int text_length(const char* text) { return text != nullptr ? static_cast<int>(std::strlen(text)) : 0; }

int count_bar(const MenuBarItem* bar) {
  int n = 0;
  while (bar != nullptr && bar[n].text != nullptr) ++n;
  return n;
}

int count_items(const MenuItem* items) {
  int n = 0;
  while (items != nullptr && items[n].text != nullptr) ++n;
  return n;
}

// MENU_CHECKED is not null but points to no items, so code that follows sub_menu has to ask here
// first.
bool has_sub_menu(const MenuItem& item) { return item.sub_menu != nullptr && item.sub_menu != MENU_CHECKED; }

// Finds an item in either state, since disabling stores the negated id: 12 matches both 12 and
// -12.
bool id_matches(int16_t item_id, int16_t id) { return item_id == id || -item_id == id; }

// The Alt key's scan code of a text's hot letter; 0 for a digit or none.
uint8_t alt_scan_of(const char* text) {
  const uint8_t hot = find_hot_letter(text);
  if (hot < 'A' || hot > 'Z') return 0;
  // The table holds the Alt keys as negative scan codes, so negating an entry gives the bare scan
  // code that fits into one byte of the zone's key.
  return static_cast<uint8_t>(-menu_state.alt_letter_keys[hot - 'A']);
}

// A click on a bar item: with no pull-down open its Alt key (word 0 without
// one, which the key reader passes over); with one open, as many Left or
// Right keys as lead from the open item to the clicked one.
uint16_t bar_zone_callback(KeyCode key) {
  const auto word = static_cast<uint16_t>(key);
  // draw_menu_bar packs the 1-based item number into the high byte and the Alt scan code into the
  // low byte: 0x0321 is item 3 with scan code 0x21.
  const int clicked = word >> 8;
  const uint8_t scan = static_cast<uint8_t>(word);
  if (menu_state.menu_open_item == 0) {
    put_mouse_key(scan != 0 ? encode_bios_key(static_cast<KeyCode>(-scan)) : 0);
  } else {
    const int steps = clicked - menu_state.menu_open_item;
    const uint16_t move = encode_bios_key(steps > 0 ? KEY_RIGHT : KEY_LEFT);
    // With item 1 open and item 3 clicked, steps is 2 and two Right keys are queued; a click on
    // the open item queues nothing.
    for (int i = 0; i < std::abs(steps); ++i) put_mouse_key(move);
  }
  return 0;
}

// The items of a pull-down in the current window (w columns wide): separators
// as lines joined to the border, enabled items with their hot letters, zones
// and check marks, the others plainly.
void draw_items(MenuItem* items, int w, uint8_t normal, uint8_t hot, uint8_t border, bool clear_enabled) {
  // The drawing calls take screen cells, hence the window origin here, while add_zone below gets
  // positions relative to the window.
  const int top = tk.win_top, left = tk.win_left;
  for (int i = 0; items[i].text != nullptr; ++i) {
    const MenuItem& item = items[i];
    const auto row = static_cast<int16_t>(top + i + 1);
    if (item.text[0] == '\0') {
      fill_rect(row, static_cast<int16_t>(left + 1), row, static_cast<int16_t>(left + w - 2), border, GLYPH_LINE);
      put_char_attr(row, static_cast<int16_t>(left), border, GLYPH_LEFT_JOIN);
      put_char_attr(row, static_cast<int16_t>(left + w - 1), border, GLYPH_RIGHT_JOIN);
    } else if (item.id > 0) {
      // Needed when drawing over an open menu: a text that has become shorter, or a check mark
      // that was cleared, would otherwise leave old characters behind.
      if (clear_enabled)
        fill_rect(row, static_cast<int16_t>(left + 1), row, static_cast<int16_t>(left + w - 2), normal, ' ');
      draw_hot_text(row, static_cast<int16_t>(left + 2), normal, hot, item.text);
      // The zone carries the hot letter, the same value run_pulldown's letter branch looks for.
      // Separators and disabled items get no zone.
      tk.hooks.add_zone(static_cast<int16_t>(i + 1), 2, static_cast<int16_t>(i + 1), static_cast<int16_t>(w - 2),
                        find_hot_letter(item.text), nullptr);
      if (item.sub_menu == MENU_CHECKED) put_string(row, static_cast<int16_t>(left + 1), hot, MENU_CHECK_MARK);
    } else {
      put_string(row, static_cast<int16_t>(left + 2), normal, item.text);
    }
  }
}

// Column of bar item `index` within the bar's window.
int bar_column(const MenuBarItem* bar, int index) {
  // Must advance just as draw_menu_bar does, text length plus two blanks, or the highlight misses
  // the text. After texts of 4 and 6 characters the third item starts at 6 + 8 = 14.
  int column = 0;
  for (int i = 0; i < index; ++i) column += text_length(bar[i].text) + 2;
  return column;
}

// Depth first, an item before its own sub-menu, so the first match in display order wins. A
// disabled item is passed over together with its sub-menu.
int16_t search_command(const MenuItem* items, KeyCode key) {
  for (int i = 0; items[i].text != nullptr; ++i) {
    const MenuItem& item = items[i];
    if (item.id <= 0) continue;
    if (item.hot_key == key) return item.id;
    if (has_sub_menu(item))
      if (int16_t found = search_command(item.sub_menu, key); found != 0) return found;
  }
  return 0;
}

// Success is returned apart from the key, because an item found without a hot key gives 0 and must
// still end the search.
bool search_key(const MenuItem* items, int16_t id, KeyCode& key) {
  for (int i = 0; items[i].text != nullptr; ++i) {
    if (items[i].id == id) {
      key = items[i].hot_key;
      return true;
    }
    if (has_sub_menu(items[i]) && search_key(items[i].sub_menu, id, key)) return true;
  }
  return false;
}

bool set_check(MenuItem* items, int16_t id, bool on) {
  for (int i = 0; items[i].text != nullptr; ++i) {
    if (id_matches(items[i].id, id)) {
      // The mark lives in the sub_menu field itself, so setting or clearing it overwrites what the
      // field held.
      items[i].sub_menu = on ? MENU_CHECKED : nullptr;
      return true;
    }
    if (has_sub_menu(items[i]) && set_check(items[i].sub_menu, id, on)) return true;
  }
  return false;
}

bool set_enabled(MenuItem* items, int16_t id, bool enable) {
  for (int i = 0; items[i].text != nullptr; ++i) {
    if (id_matches(items[i].id, id)) {
      // The state is written from id, not by flipping the stored value, so enabling or disabling
      // twice changes nothing more.
      items[i].id = enable ? id : static_cast<int16_t>(-id);
      return true;
    }
    if (has_sub_menu(items[i]) && set_enabled(items[i].sub_menu, id, enable)) return true;
  }
  return false;
}

}  // namespace

void draw_menu_bar(const MenuBarItem* bar, uint8_t attr, uint8_t hot_attr) {
  const auto row = static_cast<int16_t>(tk.win_top);
  fill_rect(row, tk.win_left, row, tk.win_right, attr, ' ');
  int column = 0;
  for (int i = 0; bar != nullptr && bar[i].text != nullptr; ++i) {
    const MenuBarItem& item = bar[i];
    const int length = text_length(item.text);
    const auto screen_col = static_cast<int16_t>(tk.win_left + column);
    if (item.id >= 0) draw_hot_text(row, screen_col, attr, hot_attr, item.text);
    else put_string(row, screen_col, attr, item.text);
    const uint8_t scan = item.id >= 0 ? alt_scan_of(item.text) : 0;
    // Item 2 with scan code 0x21 becomes 0x0221, which bar_zone_callback takes apart again. A
    // disabled item, or one without a hot letter, has 0 in the low byte.
    const auto key = static_cast<KeyCode>(static_cast<uint16_t>((i + 1) << 8 | scan));
    tk.hooks.add_zone(0, static_cast<int16_t>(column), 0, static_cast<int16_t>(column + length), key, bar_zone_callback);
    column += length + 2;
  }
}

// Each turn highlights one item and opens its pull-down if it has one; otherwise it waits for a
// key. The cursor state, the help id and menu_open_item are put back on the single way out at the
// end.
int16_t run_menu_bar(MenuBarItem* bar, int16_t start_item, const KeyCode* exit_keys, uint8_t normal_attr,
                     uint8_t select_attr, uint8_t hot_attr) {
  const int16_t old_cursor = hide_cursor();
  const int16_t saved_help = tk.menu_help_id;
  const int n = count_bar(bar);
  // The bar's window, as it is now: pull-downs open below it.
  const auto row = static_cast<int16_t>(tk.win_top);
  const int window_left = tk.win_left;
  const auto window_right = static_cast<int16_t>(tk.win_right);

  int current = start_item - 1;
  if (current < 0 || current >= n) current = 0;
  while (current < n && bar[current].id < 0) ++current;

  auto step = [&](int direction) {
    int i = current;
    do {
      // Adding n keeps the index from going negative: Left from item 0 of 5 gives (0 - 1 + 5) % 5
      // = 4. The search ends back at current when no other item is enabled.
      i = (i + direction + n) % n;
    } while (bar[i].id < 0 && i != current);
    current = i;
  };

  int16_t result = 0;
  while (current < n) {
    MenuBarItem& item = bar[current];
    // Set before any key is read, so that a click on the bar during this turn is turned into moves
    // from this item.
    menu_state.menu_open_item = static_cast<int16_t>(current + 1);
    const auto column = static_cast<int16_t>(window_left + bar_column(bar, current));
    const auto last = static_cast<int16_t>(column + text_length(item.text) - 1);
    if (menu_state.bar_highlight_hook != nullptr) menu_state.bar_highlight_hook(&item, item.id);
    paint_rect(row, column, row, last, select_attr);
    put_string(row, column, select_attr, item.text);
    auto repaint = [&] {
      paint_rect(row, column, row, last, normal_attr);
      draw_hot_text(row, column, normal_attr, hot_attr, item.text);
    };

    KeyCode key = 0;
    // The pull-down may report Left and Right; these become ordinary keys for the code below, so
    // the neighbouring item opens on the next turn. Every other result, including 0 for Esc, ends
    // the whole bar.
    if (item.pulldown != nullptr) {
      const int16_t r = run_pulldown(item.pulldown, static_cast<int16_t>(row + 1), column, window_right, exit_keys, 1, 1,
                                     normal_attr, select_attr, hot_attr);
      if (r == MENU_MOVE_LEFT) {
        key = KEY_LEFT;
      } else if (r == MENU_MOVE_RIGHT) {
        key = KEY_RIGHT;
      } else {
        // This break passes by the repaint at the loop's end, so the highlight has to be taken off
        // here.
        repaint();
        result = r;
        break;
      }
    }
    tk.menu_help_id = item.id;
    // A key already taken from the pull-down's result is used as it is; reading another one here
    // would lose the move.
    if (key == 0) key = get_key();

    bool done = false;
    if (key == KEY_LEFT || key == KEY_SHIFT_TAB) {
      repaint();
      step(-1);
      continue;
    }
    if (key == KEY_RIGHT || key == KEY_TAB) {
      repaint();
      step(1);
      continue;
    }
    if (key == KEY_ENTER) {
      // An item with id 0 has no command to return, so Enter on it leaves the bar running.
      if (item.id > 0) {
        result = item.id;
        done = true;
      }
    } else if (key == KEY_ESC) {
      result = 0;
      done = true;
    } else if (int16_t index = find_key(key, exit_keys); index >= 0) {
      // The index is negated to keep it apart from command ids: the key at index 3 returns -3.
      result = static_cast<int16_t>(-index);
      done = true;
    } else {
      flush_keys_beep();
    }
    // Also reached after a key that was refused; the next turn then highlights the same item again
    // and calls the highlight hook once more.
    repaint();
    if (done) break;
  }

  set_cursor_visible(old_cursor);
  tk.menu_help_id = saved_help;
  // With 0 here a click on the bar sends the item's Alt key again instead of Left and Right keys.
  menu_state.menu_open_item = 0;
  return result;
}

// Opens a window over the screen, runs the key loop in it and takes it down again, leaving the
// caller's window current. A sub-menu is a nested call whose result, unless 0, is passed straight
// up.
int16_t run_pulldown(MenuItem* items, int16_t top, int16_t left, int16_t right_limit, const KeyCode* exit_keys,
                     int16_t allow_left, int16_t allow_right, uint8_t normal_attr, uint8_t select_attr,
                     uint8_t hot_attr) {
  const int n = count_items(items);
  int longest = 0;
  for (int i = 0; i < n; ++i) longest = std::max(longest, text_length(items[i].text));
  // The border and one blank on each side add 4 columns, the two border rows add 2: five items of
  // at most 10 characters need 14 by 7 cells.
  const int w = longest + 4, h = n + 2;
  // Moves the box left until its last column fits: with right_limit 79 and w 14, left is at most
  // 66.
  left = static_cast<int16_t>(std::min<int>(left, right_limit - w + 1));
  // A box that would reach the last row is moved up: with last_row 24, h 7 and top 18 the sum is
  // 25, so top becomes 15 and the bottom row 21.
  if (top + h >= tk.last_row) top = static_cast<int16_t>(tk.last_row - h - 2);

  uint8_t border = 0;
  get_colours(COLOUR_SET_MENU, nullptr, nullptr, nullptr, &border);
  const auto caller = static_cast<int16_t>(tk.current_window_id);
  const int16_t saved_help = tk.menu_help_id;
  const int16_t id =
      create_window(top, left, static_cast<int16_t>(top + h - 1), static_cast<int16_t>(left + w - 1));
  // Without a window the menu ends with 0, which the caller can't tell from Esc. Nothing has been
  // changed yet that would need putting back.
  if (id == 0) return 0;
  set_window_flags(id, WF_CLEAR_ON_SHOW | WF_BOX_ON_SHOW | WF_SINGLE_LINE);
  // The cells below must be stored before the box is drawn over them; restore_under brings them
  // back at the end.
  save_under(id);
  // Swaps foreground and background by exchanging the two halves of the byte: 0x1F becomes 0xF1.
  const auto reverse = static_cast<uint8_t>((normal_attr << 4) | (normal_attr >> 4));
  set_colours(id, normal_attr, reverse, hot_attr, border);
  select_window(id);
  hide_cursor();
  show_shadow();
  draw_items(items, w, normal_attr, hot_attr, border, false);

  auto selectable = [&](int i) { return items[i].id > 0 && items[i].text[0] != '\0'; };
  // Stays at -1 when no item is enabled; the menu still opens and can be left with Esc.
  int current = -1;
  for (int i = 0; i < n && current < 0; ++i)
    if (items[i].id > 0) current = i;
  // The item that now carries the highlight on the screen; -1 means none, so show_current has
  // nothing to take off first.
  int drawn = -1;
  auto item_row = [&](int i) { return static_cast<int16_t>(tk.win_top + i + 1); };
  // The bar spans the longest text and no more: with w 14 it covers offsets 2 to 11, ten columns,
  // leaving the check mark's column and the border alone.
  const auto first_col = static_cast<int16_t>(tk.win_left + 2), last_col = static_cast<int16_t>(tk.win_left + w - 3);
  auto show_current = [&] {
    if (current == drawn) return;
    if (drawn >= 0) {
      paint_rect(item_row(drawn), first_col, item_row(drawn), last_col, normal_attr);
      draw_hot_text(item_row(drawn), first_col, normal_attr, hot_attr, items[drawn].text);
    }
    if (current >= 0) {
      paint_rect(item_row(current), first_col, item_row(current), last_col, select_attr);
      put_string(item_row(current), first_col, select_attr, items[current].text);
    }
    drawn = current;
  };

  int16_t result = 0;
  for (;;) {
    show_current();
    // Set again on each turn, after a move as well as after a sub-menu has closed.
    if (current >= 0) tk.menu_help_id = items[current].id;
    const KeyCode key = get_key();
    int chosen = -1;
    if (key == KEY_UP) {
      // Separators and disabled items are stepped over. Up and Down stop at the ends: with nothing
      // selectable in that direction current stays as it is.
      for (int i = current - 1; i >= 0; --i)
        if (selectable(i)) {
          current = i;
          break;
        }
    } else if (key == KEY_DOWN) {
      for (int i = current + 1; i < n; ++i)
        if (selectable(i)) {
          current = i;
          break;
        }
    } else if (key == KEY_LEFT || key == KEY_SHIFT_TAB) {
      // Off in sub-menus, where Left and Right have no bar item to move to and only beep.
      if (allow_left) {
        result = MENU_MOVE_LEFT;
        break;
      }
      flush_keys_beep();
    } else if (key == KEY_RIGHT || key == KEY_TAB) {
      if (allow_right) {
        result = MENU_MOVE_RIGHT;
        break;
      }
      flush_keys_beep();
    } else if (key == KEY_ENTER) {
      if (current >= 0 && items[current].id >= 0) chosen = current;
      else flush_keys_beep();
    } else if (key > 0 && key < 256 && (char_is_digit(static_cast<uint8_t>(key)) ||
                                        char_is_ascii_letter(static_cast<uint8_t>(key)))) {
      // The key is folded to upper case, so f and F choose the same item; the first enabled item
      // with that hot letter wins.
      const uint8_t letter = fold_upper(static_cast<uint8_t>(key));
      for (int i = 0; i < n && chosen < 0; ++i)
        if (items[i].id > 0 && find_hot_letter(items[i].text) == letter) chosen = i;
      if (chosen < 0) flush_keys_beep();
    } else {
      // Item hot keys come before Esc and the exit keys, so a key that is in both places chooses
      // the item.
      for (int i = 0; i < n && chosen < 0; ++i)
        if (items[i].id > 0 && items[i].hot_key == key) chosen = i;
      if (chosen < 0) {
        if (key == KEY_ESC) {
          result = 0;
          break;
        }
        if (int16_t index = find_key(key, exit_keys); index >= 0) {
          // An exit key leaves as its negated index, the form run_menu_bar passes on unchanged.
          result = static_cast<int16_t>(-index);
          break;
        }
        flush_keys_beep();
      }
    }
    // Moves and refused keys end here; only a chosen item goes on.
    if (chosen < 0) continue;

    current = chosen;
    // The highlight must be on the chosen item before the hook or a sub-menu runs, as a letter or
    // hot key may have picked another one.
    show_current();
    MenuItem& item = items[chosen];
    if (!has_sub_menu(item)) {
      if (menu_state.pulldown_choose_hook != nullptr &&
          menu_state.pulldown_choose_hook(items, static_cast<int16_t>(chosen)) == 0) {
        // The hook may have changed marks or texts while refusing, so the items are drawn afresh.
        // That wipes the highlight, and drawn = -1 makes the next turn paint it again.
        redraw_pulldown(items);
        drawn = -1;
        continue;
      }
      result = item.id;
      break;
    }
    // Opens one row below the chosen item and 5 columns in from this box. Item i stands at win_top
    // + i + 1, hence the + 2.
    const int16_t r = run_pulldown(item.sub_menu, static_cast<int16_t>(tk.win_top + chosen + 2),
                                   static_cast<int16_t>(tk.win_left + 5), right_limit, exit_keys, 0, 0, normal_attr,
                                   select_attr, hot_attr);
    // 0 means the sub-menu was left without a choice, and this menu goes on with the same item.
    // Anything else closes this level too.
    if (r != 0) {
      result = r;
      break;
    }
  }

  // Undoes the setup in reverse: shadow, covered cells, then the window itself.
  hide_shadow();
  restore_under(id);
  delete_window(id);
  // Deleting selects the window shown below; the caller's stays current.
  if (tk.current_window_id != caller) select_window(caller);
  tk.menu_help_id = saved_help;
  return result;
}

void redraw_pulldown(MenuItem* items) {
  if (items == nullptr) return;
  // draw_items adds a zone for each enabled item, so the old ones must go first or each redraw
  // would pile up another set.
  tk.hooks.remove_window_zones(static_cast<int16_t>(tk.current_window_id));
  // Uses the current window's colours, which run_pulldown set from its own arguments, with the hot
  // letter's colour as the bright one.
  draw_items(items, tk.win_width, tk.attr_normal, tk.attr_bright, tk.attr_border, true);
}

int16_t find_bar_item_by_alt_key(const MenuBarItem* bar, KeyCode key) {
  const auto& keys = menu_state.alt_letter_keys;
  const auto at = std::find(keys.begin(), keys.end(), key);
  if (at == keys.end()) return 0;
  // The position in the table gives the letter: the third key stands for C.
  const auto letter = static_cast<uint8_t>('A' + (at - keys.begin()));
  for (int i = 0; bar != nullptr && bar[i].text != nullptr; ++i)
    if (bar[i].id >= 0 && find_hot_letter(bar[i].text) == letter) return static_cast<int16_t>(i + 1);
  return 0;
}

int16_t find_command_by_key(const MenuBarItem* bar, KeyCode key) {
  // Items without a hot key hold 0, so a key of 0 would match the first of them.
  if (key == 0) return 0;
  for (int i = 0; bar != nullptr && bar[i].text != nullptr; ++i) {
    const MenuBarItem& item = bar[i];
    if (item.id < 0) continue;  // a disabled item, with its pull-down
    if (item.id > 0 && item.hot_key == key) return item.id;
    // A pull-down whose first item has a negative id is left out as a whole.
    if (item.pulldown != nullptr && item.pulldown[0].text != nullptr && item.pulldown[0].id >= 0)
      if (int16_t found = search_command(item.pulldown, key); found != 0) return found;
  }
  return 0;
}

KeyCode find_key_by_command(const MenuBarItem* bar, int16_t id) {
  for (int i = 0; bar != nullptr && bar[i].text != nullptr; ++i) {
    // A bar item that matches ends the search even when its hot key is 0.
    if (bar[i].id == id) return bar[i].hot_key;
    KeyCode key = 0;
    if (bar[i].pulldown != nullptr && search_key(bar[i].pulldown, id, key)) return key;
  }
  return 0;
}

void check_menu_item(MenuBarItem* bar, int16_t id, int16_t on) {
  if (id <= 0) return;
  for (int i = 0; bar != nullptr && bar[i].text != nullptr; ++i) {
    // Bar items have no place for a mark, so a match here ends the search with nothing changed.
    if (id_matches(bar[i].id, id)) return;
    if (bar[i].pulldown != nullptr && set_check(bar[i].pulldown, id, on != 0)) return;
  }
}

void enable_menu_item(MenuBarItem* bar, int16_t id, int16_t enable) {
  // A negative id would turn the meaning round: -5 also matches item 5, and enabling would then
  // store -5.
  if (id <= 0) return;
  for (int i = 0; bar != nullptr && bar[i].text != nullptr; ++i) {
    if (id_matches(bar[i].id, id)) {
      bar[i].id = enable ? id : static_cast<int16_t>(-id);
      return;
    }
    if (bar[i].pulldown != nullptr && set_enabled(bar[i].pulldown, id, enable != 0)) return;
  }
}

// All checks come before the first write, so a refused call leaves the text as it was. Only the
// items directly in the pull-downs are searched, not those in sub-menus.
int16_t set_menu_item_value(MenuBarItem* bar, int16_t id, const char* value, int16_t field_width,
                            int16_t item_width) {
  if (id <= 0) return 0;
  if (value == nullptr) value = "";
  // Keeps at least two columns of the item's own text in front of the field.
  if (field_width > item_width - 2) return static_cast<int16_t>(item_width - 2);
  const int length = text_length(value);
  if (length > field_width) return static_cast<int16_t>(length);
  MenuItem* found = nullptr;
  for (int i = 0; found == nullptr && bar != nullptr && bar[i].text != nullptr; ++i) {
    MenuItem* items = bar[i].pulldown;
    for (int j = 0; found == nullptr && items != nullptr && items[j].text != nullptr; ++j)
      if (id_matches(items[j].id, id)) found = &items[j];
  }
  if (found == nullptr) return 0;
  // The item's text is the caller's writable buffer of item_width + 1 bytes.
  char* text = const_cast<char*>(found->text);
  const int text_len = text_length(text);
  // Blanks carry a short text up to the field: a text of 4 in an item of 20 gets 16 of them.
  if (text_len < item_width) {
    std::memset(text + text_len, ' ', static_cast<std::size_t>(item_width - text_len));
    text[item_width] = '\0';
  }
  // Clears the old value first, since a shorter new one would leave its leading characters. With
  // item_width 20 and field_width 6 this blanks columns 14 to 19.
  std::memset(text + item_width - field_width, ' ', static_cast<std::size_t>(field_width));
  // Copies the terminating zero as well, which lands at item_width: the value 42 goes to columns
  // 18 and 19, the zero to 20.
  std::memcpy(text + item_width - length, value, static_cast<std::size_t>(length) + 1);
  return 1;
}
