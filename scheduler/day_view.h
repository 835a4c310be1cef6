// The appointment book (view 1): the appointments of the current date
// between the empty time slots of the day-list pane, with a selection bar,
// and the commands that create, edit and delete appointments. The same day
// list, without the bar, is drawn in the pane by the calendar, Memo Pad and
// to-do views, and printed by the schedule printing.
#pragma once
#include <cstdint>

#include "scheduler/appointment_records.h"

// One line of a day list: a time and the appointment shown there.
struct DaySlot {
  int16_t minutes = -1;      // since midnight; -1 ends the list
  int16_t appointment = -1;  // index in sched.appointments; -1 = an empty slot
};

// A day list holds at most 299 lines and the entry that ends it.
constexpr int DAY_SLOT_ENTRIES = 300;
constexpr int DAY_SLOT_LINES = DAY_SLOT_ENTRIES - 1;

constexpr const char* APPOINTMENT_BOOK_HELP = "Appointment Book";
constexpr const char* PAST_WARNING_TITLE = " In the Past Warning! ";
constexpr const char* SAME_TIME_TITLE = " Warning! ";
constexpr const char* DELETE_APPOINTMENT_TITLE = " Delete Appointment ";
constexpr const char* NEW_APPOINTMENT_TITLE = " New Appointment! ";
constexpr const char* EDIT_APPOINTMENT_TITLE = " Edit Appointment! ";

// The day list of a date into slots (DAY_SLOT_ENTRIES entries): the empty
// time grid of the settings (display start to end in steps of the
// resolution; none for resolution 0) with the day's appointments in their
// grid slots, and those off the grid (or sharing a taken slot) as lines of
// their own, all in time order. Then the kernel's alarm table is refilled.
// Returns the number of lines.
int16_t build_day_slots(int16_t month, int16_t day, int16_t year, DaySlot* slots);

// Draws the day list of a date in the appointments pane from line first on;
// with null slots the list is built for the call. In the appointment book
// the drawn rows become one mouse zone (KEY_MOUSE).
void draw_day_list(int16_t month, int16_t day, int16_t year, int16_t first, const DaySlot* slots, int16_t count);

// draw_day_list of the current date from the first line shown last time
// (what the settings dialog calls after a change).
void redraw_current_day_list();

// The view's key loop; returns when sched.view changes.
void run_day_view();

// The record commands (also used by the week view and the appointment
// list). minutes -1: the current time of day. Each returns 1 when the
// tables changed.
int16_t new_appointment(int16_t minutes);
int16_t edit_appointment(int16_t index);
int16_t delete_appointment(const DaySlot* slot);

// Takes appointment index out of the table: its note file deleted, the gap
// closed, the count lowered and dirty raised. Indexes outside do nothing.
void remove_appointment(int16_t index);

// The first appointment whose start is exactly seconds, -1 when none.
int16_t find_same_start(uint32_t seconds);

// The date against the date of the appointment's start: <0, 0 or >0.
int compare_start_with_date(int16_t month, int16_t day, int16_t year, const Appointment* appointment);

// The first line shown, the selected line and the last line drawn (kept
// from one run of the view to the next); tests reset them.
struct DayViewState {
  int16_t first = 0;
  int16_t cursor = 0;
  int16_t last_shown = -1;
};
extern DayViewState day_view_state;
void reset_day_view_state();
