// The scheduler's main screen: the menu bar on the top line, the
// function-key bar on the bottom line and three framed panes: the calendar
// pane (month grid, big clock and the day's memo), the appointments pane
// (the day list) and the to-do pane. The calendar, appointment book, Memo
// Pad and to-do views work inside the panes and mark the active one with a
// double border; the week, month and usage views open their own windows
// over them.
#pragma once
#include <cstdint>

#include "toolkit/toolkit_state.h"

// The pane handles (window ids), kept for the whole run; 0 before the
// first build.
struct MainPanes {
  int16_t calendar = 0;      // " Calendar "
  int16_t memo = 0;          // the memo window inside the calendar pane
  int16_t appointments = 0;  // " Appointments "
  int16_t todo = 0;          // " To-Do List "
  Window* calendar_window = nullptr;  // the calendar pane's record: the big clock draws relative to it
};
extern MainPanes main_panes;
// Forgets the panes (tests start from a fresh machine).
void reset_main_panes();

constexpr const char* CALENDAR_PANE_TITLE = " Calendar ";
constexpr const char* APPOINTMENTS_PANE_TITLE = " Appointments ";
constexpr const char* TODO_PANE_TITLE = " To-Do List ";

// A pane's rectangle in screen rows and columns.
struct PaneRect {
  int16_t top = 0, left = 0, bottom = 0, right = 0;
};
struct MainLayout {
  PaneRect calendar, memo, appointments, todo;
};
// The panes for a screen whose last row is last_row: on 25 lines the to-do
// pane sits under the appointments pane, on taller screens under the
// calendar pane.
MainLayout main_layout(int16_t last_row);

// Closes the panes of a previous build, sets the screen up in the settings'
// line mode, fills the background, installs the idle hook with the clock
// (no date, the time at row 0, column 71: the big clock) and creates and
// frames the panes.
void build_main_screen();
// For the view about to run (sched.view): every mouse zone removed, the
// menu enables and the menu bar, the key bar, and in views 0-3 the pane
// borders (the active pane double) and a zone on each other pane that
// gives the key of its view.
void prepare_view();
// The function-key bar; F9 reads "RetPgm" when the scheduler was called
// from another task, else "RetPVX".
void update_key_bar();
