// The time usage graph (view 6): for a run of days from the current date,
// one bar per day over the 24 hours in half-hour cells, showing which half
// hours appointments take and where they overlap. It edits nothing.
#pragma once
#include <cstdint>

constexpr const char* USAGE_GRAPH_TITLE = " Time Usage Graph ";
constexpr const char* USAGE_GRAPH_HELP = "Usage Graph";

// A bar: one cell per half hour from 00:00, the last one the closing
// midnight of the scale (always free), and the NUL.
constexpr int USAGE_BAR_CELLS = 49;
constexpr int USAGE_BAR_BYTES = USAGE_BAR_CELLS + 1;
// The cell glyphs: free, taken by one appointment, taken by several.
constexpr char USAGE_FREE = '\xb1';
constexpr char USAGE_TAKEN = '\x01';
constexpr char USAGE_CONFLICT = '!';

// The view's key loop; returns when sched.view changes.
void run_usage_graph();
// The pop-up with its buttons, scale and legend (the clock off while it is
// open), and its removal (the clock back on).
void open_usage_graph();
void close_usage_graph();
// The day rows from the given date on, and the range line above the scale.
void draw_usage_days(int16_t month, int16_t day, int16_t year);
// The bar of a day into buffer (USAGE_BAR_BYTES); returns buffer.
char* build_usage_bar(int16_t month, int16_t day, int16_t year, char* buffer);
