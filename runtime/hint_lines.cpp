// Hint lines on the last screen row and the function-key bar.
#include "runtime/hint_lines.h"

#include <cstdio>
#include <initializer_list>

#include "runtime/common_boxes.h"
#include "runtime/kernel_config.h"
#include "runtime/screen_setup.h"
#include "toolkit/mouse.h"
#include "toolkit/screen.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

using HintLayout = HintLine;

// Columns count from 0 and both ends of a span or zone are included. They are tied to the wording
// of the message, so a changed text needs its spans and zones moved too. The overlays are the up,
// down, left and right arrows of the PC character set.
const HintLayout FIELD_HINT = {
    nullptr, MSG_A_FIELD_HINT,
    {{0, "\x18\x19"}, {25, "\x1b\x1a"}},
    {{48, 49}, {58, 59}, {70, 72}},
    {{0, 0, KEY_UP}, {1, 2, KEY_DOWN}, {24, 25, KEY_LEFT}, {26, 27, KEY_RIGHT}, {47, 56, KEY_F1}, {57, 68, KEY_F9},
     {69, 79, KEY_F10}}};
// Without overlays the whole line comes from the message table. The up and down zones reach one
// column beyond their bright cells, which makes them easier to hit.
const HintLayout PICK_HINT = {
    nullptr, MSG_A_PICK_HINT,
    {},
    {{4, 4}, {5, 5}, {11, 13}, {60, 61}, {70, 72}},
    {{3, 4, KEY_UP}, {5, 6, KEY_DOWN}, {10, 14, KEY_ENTER}, {59, 68, KEY_F1}, {69, 79, KEY_F10}}};
const HintLayout MENU_BAR_HINT = {
    nullptr, MSG_A_MENU_BAR_HINT,
    {},
    {{0, 2}, {16, 17}, {36, 38}, {59, 61}, {73, 74}},
    {{0, 0, KEY_UP}, {1, 1, KEY_DOWN}, {16, 16, KEY_LEFT}, {17, 17, KEY_RIGHT}, {36, 57, KEY_ENTER},
     {58, 71, KEY_ESC}, {72, 79, KEY_F1}}};
const HintLayout SELECT_BAR_HINT = {
    nullptr, MSG_A_SELECT_BAR_HINT,
    {},
    {{4, 5}, {44, 46}, {60, 61}, {70, 72}},
    {{4, 4, KEY_UP}, {5, 5, KEY_DOWN}, {38, 56, KEY_ENTER}, {59, 68, KEY_F1}, {69, 79, KEY_F10}}};
const HintLayout SCROLL_HINT = {
    nullptr, MSG_A_SCROLL_HINT,
    {},
    {{4, 4}, {5, 5}, {60, 61}, {71, 73}},
    {{3, 4, KEY_UP}, {5, 6, KEY_DOWN}, {60, 67, KEY_F1}, {72, 79, KEY_F10}}};
// The four arrows go up, down, left, right over the text's left, right,
// up, down, as the zones below them expect.
const HintLayout TAB_FIELD_HINT = {
    nullptr, MSG_A_TAB_FIELD_HINT,
    {{0, "Tab"}, {26, "\x18\x19\x1b\x1a"}},
    {{50, 51}, {59, 60}, {70, 72}},
    {{0, 23, KEY_TAB}, {26, 26, KEY_UP}, {27, 27, KEY_DOWN}, {28, 28, KEY_LEFT}, {29, 29, KEY_RIGHT},
     {49, 57, KEY_F1}, {58, 68, KEY_F9}, {69, 79, KEY_F10}}};
// A click on the last zone acts as the letter Q, not as a function key.
const HintLayout ENTRY_HINT = {
    nullptr, MSG_A_ENTRY_HINT,
    {{0, "\x18\x19"}},
    {{24, 26}, {72, 74}},
    {{0, 0, KEY_UP}, {1, 1, KEY_DOWN}, {24, 26, KEY_ENTER}, {71, 79, 'Q'}}};

// Text, overlays, bright spans and zones on row 0 of the current window.
void write_hint(const HintLayout& layout) {
  // A text given in the layout takes precedence over the message table.
  const char* text = layout.text != nullptr ? layout.text : message_a(layout.text_index);
  if (text != nullptr) put_string_in_window(0, 0, tk.attr_normal, text);
  // Overlays have to follow the text, since they overwrite cells of the same row.
  for (const HintOverlay& o : layout.overlays) put_string_in_window(0, o.column, tk.attr_bright, o.text);
  for (const HintSpan& s : layout.bright) paint_rect_in_window(0, s.first, 0, s.last, tk.attr_bright);
  for (const HintZone& z : layout.zones) add_zone(0, z.first, 0, z.last, z.key, nullptr);
}

// Covers columns 0 to 79, the range in which the layouts place their zones.
int16_t open_hint_window() {
  return open_window(tk.last_row, 0, tk.last_row, 79, nullptr, WF_CLEAR_ON_SHOW, COLOUR_CLASS_BOTTOM_LINE);
}

// The caller's window is current again on return. The handle goes to the caller, who closes the
// line with it; when it is not above 0, nothing was written.
int16_t show_hint(const HintLayout& layout) {
  push_window(static_cast<int16_t>(tk.current_window_id));
  int16_t handle = open_hint_window();
  if (handle > 0) write_hint(layout);
  pop_window();
  return handle;
}

}  // namespace

const HintLine& field_hint_line() { return FIELD_HINT; }
const HintLine& pick_hint_line() { return PICK_HINT; }
const HintLine& tab_field_hint_line() { return TAB_FIELD_HINT; }

int16_t show_hint_line(const HintLine& layout, const char* text) {
  if (text == nullptr) return show_hint(layout);
  // Only the text differs; spans and zones stay, so the given text must keep the key names at the
  // layout's columns.
  const HintLine with_text{text, layout.text_index, layout.overlays, layout.bright, layout.zones};
  return show_hint(with_text);
}

int16_t show_field_hint() { return show_hint(FIELD_HINT); }
int16_t show_pick_hint() { return show_hint(PICK_HINT); }
int16_t show_select_bar_hint() { return show_hint(SELECT_BAR_HINT); }
int16_t show_scroll_hint() { return show_hint(SCROLL_HINT); }
int16_t show_tab_field_hint() { return show_hint(TAB_FIELD_HINT); }

int16_t show_menu_bar_hint() {
  // The menu bar keeps its own window history; only the id is remembered.
  int16_t previous = static_cast<int16_t>(tk.current_window_id);
  int16_t handle = open_hint_window();
  if (handle > 0) write_hint(MENU_BAR_HINT);
  select_window(previous);
  return handle;
}

void show_entry_hint() {
  if (line_windows.bottom_line <= 0) return;
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(line_windows.bottom_line);
  // Writes into the standing bottom line instead of opening a window, so the old zones must go
  // first or clicks would still give the earlier line's keys.
  remove_window_zones(line_windows.bottom_line);
  write_hint(ENTRY_HINT);
  pop_window();
}

void draw_fkey_bar(FKeyLabels& labels) {
  if (line_windows.bottom_line <= 0) return;
  CursorState cursor;
  save_cursor(&cursor);
  push_window(static_cast<int16_t>(tk.current_window_id));
  select_window(line_windows.bottom_line);
  remove_window_zones(line_windows.bottom_line);

  char text[16];
  put_string_in_window(0, 0, tk.attr_bright, "1");
  // Each label is padded or cut to six characters, so "Directory" shows as "Direct" and a short
  // label wipes the one before it.
  std::snprintf(text, sizeof text, "%-6.6s", labels[0] != nullptr ? labels[0] : "Help  ");
  put_string_in_window(0, 1, tk.attr_normal, text);
  add_zone(0, 0, 0, 6, KEY_F1, nullptr);

  // This changes the caller's array, so F10 is labelled from then on.
  if (labels[9] == nullptr) labels[9] = "Exit";
  for (int key = 2; key <= 10; ++key) {
    // Key 2 starts at column 7, with its label at 9-14 and its zone at 7-14; key 9 starts at 63.
    int16_t column = static_cast<int16_t>(7 + (key - 2) * 8);
    const char* label = labels[static_cast<std::size_t>(key - 1)];
    int16_t label_column = static_cast<int16_t>(column + 2);
    int16_t zone_first = column, zone_last = static_cast<int16_t>(column + 7);
    if (key < 10) {
      std::snprintf(text, sizeof text, " %c", '0' + key);
    } else {
      std::snprintf(text, sizeof text, " 10");
      // "10" needs one more column: key 10 starts at 71, its digits stand at 72-73 and its label
      // fills 74-79, up to the edge of the row.
      label_column = static_cast<int16_t>(label_column + 1);
      zone_first = 72;
      zone_last = 79;
    }
    put_string_in_window(0, column, tk.attr_bright, text);
    std::snprintf(text, sizeof text, "%-6.6s", label != nullptr ? label : "");
    put_string_in_window(0, label_column, tk.attr_normal, text);
    // A key without a label still shows its number but cannot be clicked. An empty text is not
    // null, so it does get a zone.
    if (label != nullptr) add_zone(0, zone_first, 0, zone_last, key_f(key), nullptr);
  }

  pop_window();
  restore_cursor(&cursor);
}
