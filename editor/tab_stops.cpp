// Tab stops: the stop list rules and the " Set Tab Stops " dialog.
#include "editor/tab_stops.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>

#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/editor_versions.h"
#include "runtime/kernel_config.h"
#include "runtime/screen_setup.h"
#include "runtime/scroll_bars.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// Keeps a fixed-size list of tab stops and lets the user edit it on a ruler in a dialog. Stops are
// zero-based columns in ascending order with the unused slots last, and the functions that change
// the list sort it again to keep that order. The dialog works directly on the editor's
// configuration: each key changes the list, then the ruler image is rebuilt, shown and listed from
// it. A backup taken at the start serves both the reset key and cancelling. The window number
// shared by these functions is 0 while no dialog is open.
int16_t sort_tab_stops(TabStops& stops) {
  std::sort(stops.begin(), stops.end(), [](int16_t a, int16_t b) {
    if (a == NO_TAB_STOP) return false;
    if (b == NO_TAB_STOP) return true;
    return a < b;
  });
  return static_cast<int16_t>(std::count_if(stops.begin(), stops.end(), [](int16_t s) { return s != NO_TAB_STOP; }));
}

// Existing stops are searched before free slots, so a column is never entered twice. A column out
// of range, or a new one when no slot is free, returns 0 and leaves the list alone.
int16_t toggle_tab_stop(TabStops& stops, int16_t column) {
  if (column < 0 || column > LAST_TAB_COLUMN) return 0;
  for (int16_t& stop : stops) {
    if (stop == column) {
      stop = NO_TAB_STOP;
      // Sorting reorders the array being looped over, so the function returns straight afterwards.
      sort_tab_stops(stops);
      return 1;
    }
  }
  for (int16_t& stop : stops) {
    if (stop == NO_TAB_STOP) {
      stop = column;
      sort_tab_stops(stops);
      return 1;
    }
  }
  return 0;
}

// Removes the stop at column and moves the later ones by delta. With stops 4, 10 and 20, column 10
// and delta -1, the result is 4 and 19. A delta of 0 only removes.
int16_t shift_tab_stops(TabStops& stops, int16_t column, int16_t delta) {
  int16_t changed = 0;
  for (int16_t& stop : stops) {
    // Relies on the list being sorted on entry: the first unused slot means no stops follow.
    if (stop == NO_TAB_STOP) break;
    if (stop == column) {
      stop = NO_TAB_STOP;
      changed = 1;
    } else if (stop > column && delta != 0) {
      const int moved = stop + delta;
      // A stop pushed off either end of the ruler is dropped, not held at the edge.
      stop = moved > LAST_TAB_COLUMN || moved < 0 ? NO_TAB_STOP : static_cast<int16_t>(moved);
      changed = 1;
    }
  }
  if (changed != 0) sort_tab_stops(stops);
  return changed;
}

// The image needs room for TAB_RULER_COLUMNS characters and a NUL.
void build_tab_ruler(char* image, const TabStops& stops) {
  std::memset(image, '\xc2', TAB_RULER_COLUMNS);
  image[0] = '\xda';
  image[LAST_TAB_COLUMN] = '\xbf';
  // Stops are drawn after the two end characters, so a stop in the first or last column replaces
  // the end mark.
  for (int16_t stop : stops) {
    if (stop >= 0 && stop <= LAST_TAB_COLUMN) image[stop] = '\x1e';
  }
  image[TAB_RULER_COLUMNS] = '\0';
}

// ---- The " Set Tab Stops " dialog ----

namespace {

constexpr int16_t DIALOG_ROWS = 9, DIALOG_COLUMNS = 78;
constexpr int16_t COLUMN_ROW = 2, RULER_ROW = 3, LIST_ROW = 5, HELP_ROW = 7;
constexpr int16_t RULER_COLUMN = 2, LIST_COLUMN = 12;

struct TabDialog {
  int16_t window = 0;
  char ruler[TAB_RULER_SIZE] = {};
};
TabDialog dialog;

// The view start that keeps the column among the visible ones.
int16_t view_for(int16_t view, int16_t column) {
  if (column < view || column >= view + TAB_VIEW_COLUMNS) {
    // Leaving the view on either side puts the column at the view's right edge, or starts the view
    // at 0 if that would be negative. Were the view 10 columns wide, column 25 would give a start
    // of 16.
    view = static_cast<int16_t>(column - (TAB_VIEW_COLUMNS - 1));
    if (view < 0) view = 0;
    if (column < view) view = column;
  }
  return view;
}

// Prints the whole text first, then repaints the first occurrence of each word; a word not found
// is skipped.
void print_with_bright(int16_t row, int16_t column, const char* text, std::initializer_list<const char*> bright) {
  print_at(row, column, tk.attr_normal, "%s", text);
  for (const char* word : bright) {
    const char* at = std::strstr(text, word);
    if (at == nullptr) continue;
    const auto from = static_cast<int16_t>(column + (at - text));
    paint_rect_in_window(row, from, row, static_cast<int16_t>(from + std::strlen(word) - 1), tk.attr_bright);
  }
}

}  // namespace

void show_tab_ruler(const char* image, int16_t view_start) {
  for (int16_t i = 0; i < TAB_VIEW_COLUMNS && view_start + i < TAB_RULER_COLUMNS; ++i) {
    // The cast keeps characters above 127 from being sign-extended.
    put_char_attr_in_window(RULER_ROW, static_cast<int16_t>(RULER_COLUMN + i), tk.attr_normal,
                            static_cast<uint8_t>(image[view_start + i]));
  }
}

// Passing NO_TAB_STOP removes nothing and just sorts and shows the list. Without an open dialog
// the list is still updated and counted, but nothing is printed.
int16_t list_tab_stops(int16_t removed) {
  TabStops& stops = ed.config.tab_stops;
  if (removed != NO_TAB_STOP) {
    for (int16_t& stop : stops) {
      if (stop == removed) stop = NO_TAB_STOP;
    }
  }
  const int16_t count = sort_tab_stops(stops);
  if (dialog.window > 0) {
    print_at(LIST_ROW, RULER_COLUMN, tk.attr_normal, "%s", "Tab Cols:");
    for (int i = 0; i < TAB_STOP_COUNT; ++i) {
      const int16_t stop = stops[static_cast<std::size_t>(i)];
      const auto column = static_cast<int16_t>(LIST_COLUMN + 4 * i);
      if (stop == NO_TAB_STOP) {
        // Blanks in the normal attribute wipe a number left from a longer list.
        print_at(LIST_ROW, column, tk.attr_normal, "%s", "   ");
      } else {
        // Stored columns start at 0 and shown ones at 1, so stop 8 appears as 9.
        print_at(LIST_ROW, column, tk.attr_reverse, "%3d", stop + 1);
      }
    }
  }
  return count;
}

// Returns 0 when nothing changed, otherwise the number of stops left, which is also 0 once the
// last one has gone.
int16_t adjust_tab_stops(int16_t view_start, int16_t column, int16_t delta) {
  if (shift_tab_stops(ed.config.tab_stops, column, delta) == 0) return 0;
  build_tab_ruler(dialog.ruler, ed.config.tab_stops);
  show_tab_ruler(dialog.ruler, view_start);
  return list_tab_stops(NO_TAB_STOP);
}

void tab_stop_dialog() {
  push_zones();
  redraw_window_frame();
  const TabStops backup = ed.config.tab_stops;
  // Centred on the screen: as many columns free on the right as on the left.
  const int16_t top = place_row(-1, DIALOG_ROWS);
  const auto left = static_cast<int16_t>(std::max(0, (tk.last_col + 1 - DIALOG_COLUMNS) / 2));
  dialog.window = open_window(top, left, static_cast<int16_t>(top + DIALOG_ROWS - 1),
                              static_cast<int16_t>(left + DIALOG_COLUMNS - 1), " Set Tab Stops ", -1,
                              COLOUR_CLASS_DIALOG);
  // Without a window the zones pushed above still have to be popped; the stops have not been
  // touched yet.
  if (dialog.window <= 0) {
    dialog.window = 0;
    pop_zones();
    return;
  }
  int16_t column = 0, view = 0;
  build_tab_ruler(dialog.ruler, ed.config.tab_stops);
  show_tab_ruler(dialog.ruler, view);
  list_tab_stops(NO_TAB_STOP);
  print_with_bright(HELP_ROW, RULER_COLUMN, "Use cursor keys to move cursor  Tab set/remove stop  Del & Ins to adjust",
                    {"Tab", "Del", "Ins"});
  add_zone(RULER_ROW, RULER_COLUMN, RULER_ROW, static_cast<int16_t>(RULER_COLUMN + TAB_VIEW_COLUMNS - 1), KEY_MOUSE,
           nullptr);
  // These columns follow from the help text, which starts at column 2: "Tab" is at offset 32, so
  // column 34, "Del" at column 55 and "Ins" at 61. Rewording the text means moving the zones.
  add_zone(HELP_ROW, 34, HELP_ROW, 53, KEY_TAB, nullptr);
  add_zone(HELP_ROW, 54, HELP_ROW, 58, KEY_DEL, nullptr);
  add_zone(HELP_ROW, 59, HELP_ROW, static_cast<int16_t>(DIALOG_COLUMNS - 2), KEY_INS, nullptr);
  add_zone(static_cast<int16_t>(DIALOG_ROWS - 1), 1, static_cast<int16_t>(DIALOG_ROWS - 1),
           static_cast<int16_t>(DIALOG_COLUMNS - 2), KEY_MOUSE, nullptr);
  FKeyLabels labels{};
  labels[2] = "Reset";
  labels[6] = "ClrAll";
  labels[8] = "Accept";
  labels[9] = "Cancel";
  draw_fkey_bar_editor(labels);
  set_cursor_shape(0, 7);

  KeyCode key = 0;
  // No real column is -1, so the first pass draws the column number and scroll bar.
  int16_t shown_column = -1;
  while (key != KEY_F9 && key != KEY_F10) {
    select_window(dialog.window);
    if (column != shown_column) {
      clear_window_span(COLUMN_ROW, 1, static_cast<int16_t>(DIALOG_COLUMNS - 2));
      print_centred(COLUMN_ROW, tk.attr_bright, "Col %-3d", column + 1);
      draw_edge_scroll_bar(SCROLL_EDGE_BOTTOM, column, TAB_RULER_COLUMNS);
      shown_column = column;
    }
    set_cursor_in_window(RULER_ROW, static_cast<int16_t>(RULER_COLUMN + column - view));
    key = get_key();
    // Selected again after the wait, so the drawing and mouse positions below refer to the dialog.
    select_window(dialog.window);
    int next = column;
    bool rebuilt = false;
    switch (key) {
      case KEY_LEFT: next = column - 1; break;
      case KEY_RIGHT: next = column + 1; break;
      case KEY_CTRL_LEFT: next = column - 8; break;
      case KEY_CTRL_RIGHT: next = column + 8; break;
      case KEY_HOME: next = 0; break;
      case KEY_END: next = LAST_TAB_COLUMN; break;
      case KEY_TAB:
        if (toggle_tab_stop(ed.config.tab_stops, column) != 0) {
          build_tab_ruler(dialog.ruler, ed.config.tab_stops);
          show_tab_ruler(dialog.ruler, view);
          list_tab_stops(NO_TAB_STOP);
        }
        break;
      case KEY_BACKSPACE:
        if (column == 0) break;
        // The cursor steps left before the shift: from column 11, a stop at 10 is removed and one
        // at 20 moves to 19.
        --column;
        view = view_for(view, column);
        adjust_tab_stops(view, column, -1);
        next = column;
        break;
      case KEY_DEL: adjust_tab_stops(view, column, -1); break;
      case KEY_INS:
      case ' ': adjust_tab_stops(view, column, 1); break;
      case KEY_F7:
        ed.config.tab_stops.fill(NO_TAB_STOP);
        rebuilt = true;
        break;
      case KEY_F3:
        if (ed.config.tab_stops != backup) ed.config.tab_stops = backup;
        rebuilt = true;
        break;
      case KEY_MOUSE: {
        uint16_t position = static_cast<uint16_t>(column);
        if (apply_scroll_click(dialog.window, SCROLL_EDGE_BOTTOM, &position, TAB_RULER_COLUMNS) != 0) {
          next = position;
        } else if (get_mouse_row_in_window() == RULER_ROW) {
          const int16_t x = get_mouse_col_in_window();
          // Turns a window column into a ruler column: with the view at 20, a click at 7 gives 25.
          if (x >= RULER_COLUMN && x < RULER_COLUMN + TAB_VIEW_COLUMNS) next = view + x - RULER_COLUMN;
        }
        break;
      }
      default: break;
    }
    if (rebuilt) {
      next = 0;
      view = 0;
      build_tab_ruler(dialog.ruler, ed.config.tab_stops);
      show_tab_ruler(dialog.ruler, view);
      list_tab_stops(NO_TAB_STOP);
    }
    // next is a plain int, so a jump may overshoot and is limited here: Ctrl-Left from column 3
    // gives -5, then 0.
    column = static_cast<int16_t>(next < 0 ? 0 : next > LAST_TAB_COLUMN ? LAST_TAB_COLUMN : next);
    const int16_t new_view = view_for(view, column);
    if (new_view != view) {
      view = new_view;
      show_tab_ruler(dialog.ruler, view);
    }
  }
  remove_window_zones(dialog.window);
  close_window(dialog.window);
  dialog.window = 0;
  pop_zones();
  set_cursor_shape(6, 7);
  if (key == KEY_F9) {
    // Accepted stops change how wide tabs are in the text, so the ruler and the text are drawn
    // again.
    draw_ruler();
    redraw_window();
  } else {
    ed.config.tab_stops = backup;
  }
  update_key_bar_editor();
}
