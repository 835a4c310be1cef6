// Week At A Glance (view 4): the seven days of the current date's week,
// Monday to Sunday, each in a box of its own with the appointments of that
// day. The user moves between days and weeks and creates, edits and
// deletes appointments of the selected day.
#pragma once
#include <cstdint>

#include "scheduler/day_view.h"
#include "toolkit/key_codes.h"

constexpr const char* WEEK_VIEW_TITLE = " Weekly View ";
constexpr const char* WEEK_VIEW_HELP = "Week At A Glance";

// A day's list holds at most one entry per appointment and the end mark.
constexpr int WEEK_DAY_LIST_ENTRIES = MAX_APPOINTMENTS + 1;

// The view's key loop; returns when sched.view changes.
void run_week_view();
// The pop-up with its buttons, frame and day windows (the clock off), and
// its removal (the clock back on).
void open_week_view();
void close_week_view();
// Draws the week of the date; returns the date's place in it (0 = Monday
// .. 6 = Sunday).
int16_t draw_week(int16_t month, int16_t day, int16_t year);
// The appointments occurring on the date (list: WEEK_DAY_LIST_ENTRIES),
// sorted by minutes and ended by minutes -1; returns the count.
int16_t build_week_day_list(int16_t month, int16_t day, int16_t year, DaySlot* list);
// The list in the current day window from entry first on, one line each.
void draw_week_day_list(int16_t first, const DaySlot* list);
// The key loop of one day window (0 = Monday .. 6 = Sunday, the current
// date being that day); returns the key that left it.
KeyCode run_week_day(int16_t day_window);

// The handle of a day window, for tests (0 before the view opens).
int16_t week_day_window(int16_t position);
