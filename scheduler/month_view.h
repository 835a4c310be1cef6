// Month At A Glance (view 5): six months as small calendars, three in a
// row, with weekends and today marked; the user moves the current date
// across them and Enter goes back to the calendar with the chosen date.
#pragma once
#include <cstdint>

constexpr const char* MONTH_VIEW_TITLE = " Monthly View ";
constexpr const char* MONTH_VIEW_HELP = "Month At A Glance";
constexpr int16_t MONTH_VIEW_ROWS = 22;

// The view's key loop; returns when sched.view changes.
void run_month_view();
// The pop-up with its buttons, heading and frame (the clock off), and its
// removal (the clock back on).
void open_month_view();
void close_month_view();
// Draws the page of six months holding the given month: from its quarter
// start; a month of 0 or less is the last quarter of the year before, one
// past 12 the first quarter of the next year.
void draw_months(int16_t month, int16_t year);
// Pop-up row and column of a day's cell on the page shown.
void month_cell_position(int16_t month, int16_t day, int16_t year, int16_t* row, int16_t* column);
// The attribute of a day's cell: weekends bright, today blinking.
uint8_t month_day_colour(int16_t month, int16_t day, int16_t year);
// The day of the month under the mouse pointer, -1 when none.
int16_t month_day_at_pointer(int16_t month, int16_t year);

// The page shown: its first month and year (for tests).
void month_page(int16_t* first_month, int16_t* first_year);
