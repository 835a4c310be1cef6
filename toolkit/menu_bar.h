// The menu bar and its pull-down menus: a one-row bar drawn in the current
// window whose highlighted item opens its pull-down at once; Left and Right
// move along the bar; pull-down items are chosen with the arrows and Enter,
// by their hot letter or a hot key, may open sub-menus, carry a check mark
// or be disabled (a negative id). Around the runner: lookups between keys
// and commands, and operations on the items (check, enable, write a value
// into an item's text).
//
// Results: a positive command id; 0 for Esc; -i when the key at index i of
// the caller's exit-key list ended the menu (index 0, Esc, also reads 0).
#pragma once
#include <array>
#include <cstdint>

#include "toolkit/key_codes.h"

struct MenuItem;

// A bar item. The hot letter of its text is its first digit or upper-case
// letter. Arrays end with an item whose text is null.
struct MenuBarItem {
  const char* text;
  MenuItem* pulldown;  // null: the bar item is a plain command
  int16_t id;          // command id; negative: disabled
  KeyCode hot_key;     // key that stands for the command anywhere (0: none)
};

// A pull-down item (note the field order). An empty text makes a separator
// line. Arrays end with an item whose text is null. set_menu_item_value
// writes into the text, which must then be a writable buffer.
struct MenuItem {
  const char* text;
  int16_t id;          // only ids > 0 can be highlighted or chosen; negative: disabled
  KeyCode hot_key;     // 0: none
  MenuItem* sub_menu;  // a sub-menu, MENU_CHECKED (a check mark, no sub-menu) or null
};

// The check mark text "\xFB", and the sub_menu value that stands for it.
extern const char MENU_CHECK_MARK[2];
extern MenuItem* const MENU_CHECKED;

// run_pulldown's results for a move along the bar (-256 and -257).
constexpr int16_t MENU_MOVE_LEFT = static_cast<int16_t>(0xFF00);
constexpr int16_t MENU_MOVE_RIGHT = static_cast<int16_t>(0xFEFF);

using BarHighlightHook = void (*)(const MenuBarItem* item, int16_t id);
// Returns 0 to refuse the choice of items[index].
using PulldownChooseHook = int16_t (*)(MenuItem* items, int16_t index);

// The menu module's state, one object; reset_menu_state puts back the
// values at load.
struct MenuState {
  // The Alt-letter keys in letter order, Alt-A to Alt-Z.
  std::array<KeyCode, 26> alt_letter_keys{KEY_ALT_A, KEY_ALT_B, KEY_ALT_C, KEY_ALT_D, KEY_ALT_E, KEY_ALT_F, KEY_ALT_G,
                                          KEY_ALT_H, KEY_ALT_I, KEY_ALT_J, KEY_ALT_K, KEY_ALT_L, KEY_ALT_M, KEY_ALT_N,
                                          KEY_ALT_O, KEY_ALT_P, KEY_ALT_Q, KEY_ALT_R, KEY_ALT_S, KEY_ALT_T, KEY_ALT_U,
                                          KEY_ALT_V, KEY_ALT_W, KEY_ALT_X, KEY_ALT_Y, KEY_ALT_Z};
  // 1-based number of the bar item whose pull-down is open while
  // run_menu_bar runs; 0 otherwise.
  int16_t menu_open_item = 0;
  BarHighlightHook bar_highlight_hook = nullptr;      // called for each highlighted bar item
  PulldownChooseHook pulldown_choose_hook = nullptr;  // asked when a pull-down command is chosen
};
extern MenuState menu_state;
void reset_menu_state();

// Draws the bar on row 0 of the current window and gives each item a mouse
// zone (which opens it, or moves the open pull-down to it).
void draw_menu_bar(const MenuBarItem* bar, uint8_t attr, uint8_t hot_attr);

// Runs the bar from start_item (1-based; out of range: the first) on.
// Letters and Alt-letters are the caller's: find_bar_item_by_alt_key gives
// the start item for an Alt-letter.
int16_t run_menu_bar(MenuBarItem* bar, int16_t start_item, const KeyCode* exit_keys, uint8_t normal_attr,
                     uint8_t select_attr, uint8_t hot_attr);

// Runs a pull-down below (top, left) in screen cells, kept left of
// right_limit. Besides the common results MENU_MOVE_LEFT / MENU_MOVE_RIGHT
// when the moves are allowed.
int16_t run_pulldown(MenuItem* items, int16_t top, int16_t left, int16_t right_limit, const KeyCode* exit_keys,
                     int16_t allow_left, int16_t allow_right, uint8_t normal_attr, uint8_t select_attr,
                     uint8_t hot_attr);

// Draws the items of the open pull-down (the current window) again.
void redraw_pulldown(MenuItem* items);

// 1-based number of the enabled bar item an Alt-letter key opens, 0 when none.
int16_t find_bar_item_by_alt_key(const MenuBarItem* bar, KeyCode key);
// The enabled command a hot key stands for, 0 when none.
int16_t find_command_by_key(const MenuBarItem* bar, KeyCode key);
// The hot key of the item with that id (bar, pull-down or sub-menu), 0 when none.
KeyCode find_key_by_command(const MenuBarItem* bar, int16_t id);

// Sets or clears the check mark of the pull-down or sub-menu item whose id
// (enabled or not) is id; ids <= 0 and bar items are left alone.
void check_menu_item(MenuBarItem* bar, int16_t id, int16_t on);
// Enables (id) or disables (-id) the bar, pull-down or sub-menu item whose
// id (enabled or not) is id; ids <= 0 do nothing.
void enable_menu_item(MenuBarItem* bar, int16_t id, int16_t enable);
// Writes value right-aligned into the last field_width of item_width columns
// of the pull-down item's text (a buffer of at least item_width + 1 bytes),
// padding a shorter text with blanks. Returns non-zero when written; 0 for
// an id <= 0 or an item not found; item_width - 2 when the field is wider
// than that, or the value's length when it is longer than the field (both
// without a change).
int16_t set_menu_item_value(MenuBarItem* bar, int16_t id, const char* value, int16_t field_width,
                            int16_t item_width);
