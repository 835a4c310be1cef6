// The last screen row tells the user which keys work: while a form, list,
// menu or dialog runs, a hint line of the applet's MessageTable (key names
// and arrows in the bright attribute, each key name a mouse zone giving
// that key); outside dialogs the function-key bar on the bottom line.
// Every layout assumes 80 columns.
#pragma once
#include <array>
#include <cstdint>

// Each opens a borderless window over the last screen row (colour class 2)
// and returns its handle; the caller closes it with close_window when its
// dialog ends. The current window stays current.
int16_t show_field_hint();
int16_t show_pick_hint();
int16_t show_menu_bar_hint();
int16_t show_select_bar_hint();
int16_t show_scroll_hint();
int16_t show_tab_field_hint();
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
