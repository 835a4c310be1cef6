// A menu module shared by the editor and the grabber: a drop-down list of
// items that runs an item's action or returns its code, and a one-row bar
// of titles, each opening its list below it. Arrows, Home, End, hot letters
// and the mouse work on both; Left and Right in an open list move to the
// neighbouring title's list.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// An action: (item text, code) -> 0 or more ends the list with that value;
// a negative value keeps it open (-99 redraws it in place, -n other than
// -75 and -77 moves the highlight to item n).
using DropdownAction = int16_t (*)(const char* text, int16_t code);

// An empty text is a separator; a null text ends the list (at most 18
// items). A negative code shows the item unavailable; bit 0x4000 of the
// code (of the negated code when unavailable) shows a check mark.
struct DropdownItem {
  const char* text = nullptr;
  DropdownAction action = nullptr;
  int16_t code = 0;
};
// A null title ends the bar (at most 16 titles); null items: a title that
// cannot be opened.
struct MenuBarTitle {
  const char* title = nullptr;
  DropdownItem* items = nullptr;
};

constexpr int DROPDOWN_MAX_ITEMS = 18;
constexpr int DROPDOWN_MAX_TITLES = 16;
constexpr int16_t DROPDOWN_CHECKED = 0x4000;
constexpr int16_t DROPDOWN_REDRAW = -99;

// Called with (items, n): 0 when a list opens or an action ended, n > 0
// while item n is highlighted, -1 before an action runs and on leaving.
using DropdownHighlightHook = void (*)(const DropdownItem* items, int16_t index);

struct DropdownState {
  int16_t current_title = 1;                      // of the bar, 1-based
  DropdownHighlightHook bar_hook = nullptr;       // given to the bar's lists
  DropdownHighlightHook highlight_hook = nullptr; // of the list now running
  const char** highlighted_text = nullptr;        // the list stores its highlighted item's text here
};
extern DropdownState dropdown;
void reset_dropdown_state();

// The list at (row, column) of the screen (-1 centres); default item is
// 1-based. The chosen code or action result (0 or more), 0 on Esc, -75 or
// -77 for Left or Right, or a negative action result.
int16_t run_dropdown_menu(int16_t row, int16_t column, DropdownItem* items, int16_t default_item, const char* title);
// Redraws the check-mark column of every item that is not a separator.
void draw_dropdown_marks(const DropdownItem* items, int16_t count);
// Runs the bar on the current window from a start title (1-based): the
// value the chosen item's list returned (above 0), or 0 after Esc or when
// no title can be opened.
int16_t run_dropdown_bar(MenuBarTitle* titles, int16_t start_title);
// Draws the bar in its resting colours; returns the number of titles shown.
int16_t draw_dropdown_bar(const MenuBarTitle* titles);
// The column of the current window where title n (1-based) is drawn.
int16_t dropdown_title_column(const MenuBarTitle* titles, int16_t n);
// Zone callback of a title: queues as many Right (or Left) keys as the
// clicked title lies right (or left) of the current one.
uint16_t dropdown_bar_click(KeyCode title_number);
int16_t open_bar_dropdown(int16_t row, int16_t column, DropdownItem* items);
