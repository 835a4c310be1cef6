// The last screen row tells the user which keys work: while a form, list,
// menu or dialog runs, a hint line of the applet's MessageTable (key names
// and arrows in the bright attribute, each key name a mouse zone giving
// that key); outside dialogs the function-key bar on the bottom line.
// Every layout assumes 80 columns.
#pragma once
#include <array>
#include <cstdint>
#include <initializer_list>

#include "toolkit/key_codes.h"

// Each opens a borderless window over the last screen row (colour class 2)
// and returns its handle; the caller closes it with close_window when its
// dialog ends. The current window stays current.
int16_t show_field_hint();
int16_t show_pick_hint();
int16_t show_menu_bar_hint();
int16_t show_select_bar_hint();
int16_t show_scroll_hint();
int16_t show_tab_field_hint();
// The layout of one hint line: its text (held, or by index from table A
// of the MessageTable when text is null), texts written over it in the
// bright attribute, bright column spans and mouse zones giving keys. An
// applet's own version of a hint line is such a record.
struct HintOverlay {
  int16_t column;
  const char* text;
};
struct HintSpan {
  int16_t first, last;
};
struct HintZone {
  int16_t first, last;
  KeyCode key;
};
struct HintLine {
  const char* text;
  int text_index;
  std::initializer_list<HintOverlay> overlays;
  std::initializer_list<HintSpan> bright;
  std::initializer_list<HintZone> zones;
};
// The host's layouts, for versions that differ only in their text.
const HintLine& field_hint_line();
const HintLine& pick_hint_line();
const HintLine& tab_field_hint_line();
// Opens the hint window and writes the layout, as show_field_hint does;
// a text that is not null stands in for the layout's own.
int16_t show_hint_line(const HintLine& layout, const char* text = nullptr);

// Writes the entry-list hint on the bottom-line window itself (its old
// zones removed); opens no window.
void show_entry_hint();

// The labels of F1 .. F10 (6 characters shown each). A null F1 label shows
// "Help  ", a null F10 label is set to "Exit" in the row, any other null
// label leaves its place blank and without a zone.
using FKeyLabels = std::array<const char*, 10>;
constexpr int FKEY_LABEL_WIDTH = 6;
// Draws the bar on the bottom-line window: "1" and the F1 label from column
// 0, then " 2" .. " 9" and " 10" every 8 columns from column 7, each with
// its label and a mouse zone giving the key. Old zones of the bottom line
// are removed first.
void draw_fkey_bar(FKeyLabels& labels);
