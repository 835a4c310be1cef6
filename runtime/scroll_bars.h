// Scroll bars on a window's edge: two arrows and a track with a thumb that
// marks the position in a list or view longer than the window. A click on
// the bar gives a new position; erasing the bar puts the window's edge
// back. All coordinates are current-window coordinates, the border rows and
// columns included.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// Edges: the codes of the keys that point that way.
constexpr int16_t SCROLL_EDGE_TOP = KEY_HOME;      // -71
constexpr int16_t SCROLL_EDGE_BOTTOM = KEY_END;    // -79
constexpr int16_t SCROLL_EDGE_LEFT = KEY_LEFT;     // -75
constexpr int16_t SCROLL_EDGE_RIGHT = KEY_RIGHT;   // -77
// Directions for paint_scroll_bar.
constexpr int16_t SCROLL_VERTICAL = KEY_DOWN;      // -80
constexpr int16_t SCROLL_HORIZONTAL = KEY_RIGHT;   // -77

// Characters of the bar.
constexpr uint8_t SCROLL_ARROW_UP = 24, SCROLL_ARROW_DOWN = 25, SCROLL_ARROW_LEFT = 27, SCROLL_ARROW_RIGHT = 26;
constexpr uint8_t SCROLL_TRACK = 176, SCROLL_THUMB = 219;

// The bar on an edge of the given window; the current window stays current.
void draw_window_scroll_bar(int16_t handle, int16_t edge, int32_t position, int32_t total);
// The bar on an edge of the current window, between its corners when it is
// framed: top and bottom horizontal, left and right vertical. Any other
// edge draws nothing.
void draw_edge_scroll_bar(int16_t edge, int32_t position, int32_t total);
// The bar from (row1, col1) to (row2, col2): an arrow at each end, the
// cells between them the track, the thumb on it at the position's place. A
// first arrow is bright when the position can move back, the second when it
// can move on. Nothing for another direction or a bar without a track cell.
void paint_scroll_bar(int16_t direction, int16_t row1, int16_t col1, int16_t row2, int16_t col2, int32_t position,
                      int32_t total);
// 1 when the last mouse position lies on the edge's bar of the given window
// and *position was moved as the click asks (an arrow steps one place, the
// track's first cell goes to the start, another track cell to its share of
// the total), kept below total; else 0 and *position is left alone.
int16_t apply_scroll_click(int16_t handle, int16_t edge, int32_t* position, int32_t total);
// The same for a list of at most 65,535 positions.
int16_t apply_scroll_click(int16_t handle, int16_t edge, uint16_t* position, uint16_t total);
// Redraws the current window's edge line between its corners: the border
// character in the border attribute when the window is framed, else blanks
// in the normal attribute.
void erase_edge_scroll_bar(int16_t edge);
