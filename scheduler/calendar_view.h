// The calendar view (view 0) and the calendar pane: the month of the
// current date as a grid of six weeks, today marked, the current date in
// reverse; the date moved by keys, clicks and four buttons. The date
// navigation is shared with the appointment book and the to-do view, and
// keeps the memo window, the appointments pane and the to-do pane in step.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// Years the scheduler takes.
constexpr int16_t CALENDAR_FIRST_YEAR = 1980;
constexpr int16_t CALENDAR_LAST_YEAR = 2099;

constexpr const char* CALENDAR_HELP = "Calendar";
constexpr const char* GOTO_DATE_TITLE = " Goto Date ";
constexpr const char* GOTO_DATE_LABEL = "Enter month/day/year";
constexpr const char* GOTO_MONTH_LABEL = "Enter month/year";
constexpr const char* INVALID_DATE_MESSAGE = "Invalid date!";

// Pane rows of the month heading and the first and last week.
constexpr int16_t MONTH_ROW = 5;
constexpr int16_t FIRST_WEEK_ROW = 9;
constexpr int16_t LAST_WEEK_ROW = 14;

// The view's key loop; returns when sched.view changes.
void run_calendar_view();
// One date key: 1 when the date or the month shown changed and the panes
// were redrawn, else 0. A move that would leave 1980-2099 is refused.
int16_t navigate_calendar(KeyCode key);
// The month heading and grid, then the memo window, the day list and the
// to-do pane of the current date.
void draw_month(int16_t month, int16_t day, int16_t year);
// The pane row and column of a day's cell.
void day_cell_position(int16_t month, int16_t day, int16_t year, int16_t* row, int16_t* column);
// The day whose cell is under the mouse pointer; day when there is none.
int16_t day_at_pointer(int16_t month, int16_t day, int16_t year);
// The calendar pane's normal colour, with bit 7 for today.
uint8_t day_cell_colour(int16_t month, int16_t day, int16_t year);
// The dialogs: 1 when a valid date was accepted and stored, else 0.
int16_t goto_date_dialog(int16_t* month, int16_t* day, int16_t* year);
int16_t goto_month_dialog(int16_t* month, int16_t* year);
