/*
 * Holds the one global state block, gives it its load-time values before the program starts, and
 * supplies the do-nothing hooks that stand in until mouse support replaces them.
 */
#include "toolkit/toolkit_state.h"

#include "toolkit/form.h"
#include "toolkit/menu_bar.h"

ToolkitState tk;

int16_t null_hook() { return 0; }

// Each pointer gets a real function because callers such as VideoAccess call the hooks without
// testing for null.
ScreenHooks null_screen_hooks() {
  ScreenHooks h;
  h.add_zone = [](int16_t, int16_t, int16_t, int16_t, KeyCode, ZoneCallback) -> int16_t { return 0; };
  h.remove_zone = [](int16_t, int16_t, int16_t, int16_t) -> int16_t { return 0; };
  h.add_screen_zone = [](int16_t, int16_t, int16_t, int16_t, KeyCode, ZoneCallback) -> int16_t { return 0; };
  h.remove_screen_zone = [](int16_t, int16_t, int16_t, int16_t) -> int16_t { return 0; };
  h.remove_zones_in_rect = [](int16_t, int16_t, int16_t, int16_t) -> int16_t { return 0; };
  h.remove_screen_zones_in_rect = [](int16_t, int16_t, int16_t, int16_t, int16_t) -> int16_t { return 0; };
  h.remove_window_zones = [](int16_t) -> int16_t { return 0; };
  h.hide_pointer = null_hook;
  h.show_pointer = null_hook;
  h.before_write = null_hook;
  h.after_write = null_hook;
  h.pointer_row_in_window = null_hook;
  h.pointer_col_in_window = null_hook;
  h.pointer_state = [](uint16_t*) -> int16_t { return 0; };
  h.move_pointer = [](int16_t, int16_t) -> int16_t { return 0; };
  return h;
}

void reset_toolkit_state() {
  // The assignment must come first: it sets both window pointers to null, and they have to point
  // at the screen window inside tk itself.
  tk = ToolkitState{};
  tk.screen_window.bottom = 24;
  tk.screen_window.right = 79;
  tk.current_window = &tk.screen_window;
  tk.shown_head = &tk.screen_window;
}

void reset_toolkit() {
  reset_toolkit_state();
  reset_form_options();
  reset_menu_state();
}

namespace {
// The screen Window's rectangle and the list heads at load.
struct InitialState {
  // Defined after tk in the same file, so tk is already constructed when this runs.
  InitialState() { reset_toolkit_state(); }
} initial_state;
}  // namespace
