// The frame the two "List all" pop-ups share (the to-do items and the
// appointments): a shadowed pop-up from row 2 to the last screen row - 3
// with a header on row 1, one entry per row from row 2 down to the third
// row from the bottom, a selection bar, a scroll bar on the right edge and
// the key bar F3 "Add", F4 "Delete", F7 "Edit".
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

constexpr int16_t LIST_POPUP_FIRST_ROW = 2;
constexpr const char* SELECTION_BAR_TEXT = "Use cursor keys to move selection bar";

struct ListPopup {
  int16_t handle = -1;
  int16_t clock = 0;          // the clock's state before the pop-up opened
  int16_t first = 0;          // first shown entry
  int16_t last = -1;          // last shown entry
  int16_t cursor = 0;
  int16_t count = 0;          // entries in the list
  int16_t cursor_left = 2;    // the selection bar's columns
  int16_t cursor_right = 0;
};

// Saves the window and the zones, turns the clock off, opens the pop-up
// (screen columns left to right), draws the header at row 1, column 4, the
// key bar and a zone on the right edge. The pop-up is current afterwards.
void open_list_popup(ListPopup& list, int16_t left, int16_t right, const char* title, const char* header);
// Closes it and restores window, zones and clock; the key bar is drawn
// again by the caller.
void close_list_popup(ListPopup& list);

// Rows of the pop-up that hold entries, and the last of them.
int16_t list_popup_rows();
int16_t list_popup_last_row();
// Before drawing entries: the zones of the inner area removed. After:
// "Use cursor keys to move selection bar" centred on the row above the
// bottom border and one zone over the drawn rows (shown entries first to
// last).
void begin_list_popup_rows(ListPopup& list);
void end_list_popup_rows(ListPopup& list);

// The cursor's row painted in the reverse (on) or normal attribute, and the
// scroll bar.
void paint_list_popup_cursor(const ListPopup& list, bool on);

// The cursor keys (Up, Down, Home, End, PgUp, PgDn, KEY_MOUSE): 1 when the
// key was one of them, else 0. A click on the cursor's own row pushes
// Enter. The cursor is then clamped to the list; *scroll_to is set to the
// first entry the list must be drawn from when the cursor left the shown
// lines, else -1.
int16_t move_list_popup_cursor(ListPopup& list, KeyCode key, int16_t* scroll_to);
