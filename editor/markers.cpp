// The ten markers (line numbers for quick jumps), their set and go-to
// dialogs, and the line-jump box.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "editor/blocks.h"
#include "editor/editor_screen.h"
#include "editor/editor_versions.h"
#include "editor/line_list.h"
#include "editor/movement.h"
#include "editor/numbered_list.h"
#include "runtime/field_checks.h"
#include "runtime/kernel_config.h"
#include "runtime/path_utils.h"
#include "runtime/screen_setup.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

void shift_markers(LineNumber delta) {
  for (LineNumber& marker : ed.markers) {
    if (marker < ed.current_line_number) continue;
    marker = std::max<LineNumber>(marker + delta, 1);
  }
}

// Returns the 0-based index of the picked marker, or -1. The hint on the bottom line has its own
// window, closed again before returning.
int16_t choose_marker(const char* title) {
  char texts[MARKER_COUNT][32];
  // The extra entry stays null and ends the list for run_numbered_popup.
  const char* entries[MARKER_COUNT + 1] = {};
  for (int i = 0; i < MARKER_COUNT; ++i) {
    char number[16];
    std::snprintf(number, sizeof number, "%s", format_thousands(ed.markers[static_cast<std::size_t>(i)], -1));
    remove_blanks(number);
    std::snprintf(texts[i], sizeof texts[i], "Line %s", number);
    entries[i] = texts[i];
  }
  redraw_window_frame();
  const int16_t previous = static_cast<int16_t>(tk.current_window_id);
  const int16_t hint = create_coloured_window(tk.last_row, 0, tk.last_row, tk.last_col, 0, COLOUR_CLASS_BOTTOM_LINE);
  if (hint > 0) {
    save_under(hint);
    select_window(hint);
    static const char text[] =
        "Use \x18\x19 followed by a \x11\xc4\xd9 or press 1..9 to select marker     F1-Help  F10-Cancel";
    print_at(0, 0, tk.attr_normal, "%s", text);
    const std::string_view shown(text);
    for (std::string_view bright : {"\x18\x19", "\x11\xc4\xd9", "F1-", "F10"}) {
      const auto from = static_cast<int16_t>(shown.find(bright));
      // "F1-" is searched with its hyphen, but just the two characters "F1" are painted bright.
      const auto length = static_cast<int16_t>(bright == "F1-" ? 2 : bright.size());
      paint_rect_in_window(0, from, 0, static_cast<int16_t>(from + length - 1), tk.attr_bright);
    }
    select_window(previous);
  }
  const KeyCode exit_keys[] = {KEY_ESC, KEY_F10, 0};
  const int16_t chosen = run_numbered_popup(-1, -1, entries, 1, exit_keys, title);
  if (hint > 0) close_window(hint);
  select_window(previous);
  // Choice 3 gives index 2. Esc (0), F10 (-1) and a pop-up that did not open (0) come out as -1.
  return chosen >= 1 && chosen <= MARKER_COUNT ? static_cast<int16_t>(chosen - 1) : -1;
}

void set_marker(int16_t index) {
  if (index < 0) {
    ed.help_topic = "Jump Menu";
    index = choose_marker(" Set Edit Marker ");
  }
  // Also catches the -1 of a cancelled dialog.
  if (index < 0 || index >= MARKER_COUNT) return;
  ed.markers[static_cast<std::size_t>(index)] = ed.current_line_number;
}

void goto_marker(int16_t index) {
  if (index < 0) index = choose_marker(" Goto Edit Marker ");
  if (index < 0 || index >= MARKER_COUNT) return;
  store_line();
  // goto_line clamps the number, so a marker beyond the end of the document leads to the last
  // line.
  goto_line(ed.markers[static_cast<std::size_t>(index)], 1);
}

void line_jump() {
  redraw_window_frame();
  // An empty document still gets the valid range 1..1.
  const int32_t last = ed.line_count < 2 ? 1 : ed.line_count;
  int32_t number = ed.current_line_number;
  if (ask_number(-1, -1, " Line Jump ", "Goto which line", 1, &number, 1, last) == 0) return;
  if (number < 1 || number > last) return;
  store_line();
  goto_line(number, 1);
}
