// The financial calculator: the time value of money on the five business
// registers (N, I, PV, FV, PMT), simple interest, amortisation, the cash-flow
// table with net present value and internal rate of return, depreciation by
// straight line, sum of the years' digits and declining balance, date
// arithmetic in month-day-year and day-month-year order, rounding and the
// percentages, and the key handler that reaches them.
//
// Every compute routine is a nullary function for apply_nullary: it may set
// Y, Z and T and returns the new X. Errors set the pending error or are
// reported at once, as each routine says.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// The business registers (indexes into the register bank).
constexpr int REG_N = 10;
constexpr int REG_I = 11;
constexpr int REG_PV = 12;
constexpr int REG_FV = 13;
constexpr int REG_PMT = 14;

// The menu's "compute" commands hand these keys to financial_key.
constexpr KeyCode KEY_COMPUTE_N = 1001;
constexpr KeyCode KEY_COMPUTE_I = 1002;
constexpr KeyCode KEY_COMPUTE_PV = 1003;
constexpr KeyCode KEY_COMPUTE_FV = 1004;
constexpr KeyCode KEY_COMPUTE_PMT = 1005;

// Handles one key of the financial calculator; 1 when handled, 0 when
// refused with the toolkit's beep. F2-F8, 'R', '!', 'A', 'C', 'F' and 'I'
// go to the scientific calculator.
int16_t financial_key(KeyCode key);
// The Ctrl and Alt labels of the key panel.
void show_financial_key_labels();

// ---- Time value of money ----
// The solves store their result in its register and return it.
double compute_n();
double compute_i();
double compute_pv();
double compute_fv();   // also copies the old X into Y
double compute_pmt();
// CALC: the pick menu " Select Financial Calculation "; Esc computes nothing.
void choose_financial_calculation();
// One of 'N', 'I', 'P' (PV), 'F' (FV), 'M' (PMT) through apply_nullary;
// any other letter does nothing.
void compute_financial(int16_t letter);
// The steps the interest-rate search may take before it gives up. The rate
// found is the nearest on the 0.001 % grid; a loan without interest gives 0.
constexpr int RATE_SEARCH_MAX_STEPS = 20000;

double simple_interest();   // X per 360 days, Y PV, Z per 365 days, T PV
double amortise();          // X payments: X total interest, Y total principal
constexpr double AMORTISE_MAX_PAYMENTS = 32767;

// ---- Cash flows ----
void set_first_cash_flow();   // CF 0
void set_next_cash_flow();    // CF N
void set_cash_flow_count();   // # CF
// The net present value at the current I; Esc read while it runs is put
// back into the KeyQueue and ends the sum where it stands.
double net_present_value();
// The rate at which the net present value falls to 0.1 or below, searched
// upwards from the current I; left in register I.
double internal_rate_of_return();
// The steps each phase of the search may take before it gives up.
constexpr int IRR_MAX_STEPS = 2000;

// ---- Depreciation (cost PV, salvage FV, life N) ----
double straight_line_depreciation();     // Y year, X months in the first year
double sum_of_years_depreciation();
double declining_balance_depreciation(); // I is the declining factor in percent

// ---- Dates ----
struct CalendarDate {
  int32_t month = 0, day = 0, year = 0;
};
// Reads a date value (M.DDYYYY or D.MMYYYY by the date order); an invalid
// date reports "Invalid date!" at once. A valid one is shown as a date
// (show_as_date) from then on.
CalendarDate parse_date(double value);
// 1 when the parts are a date the calculator accepts (years 1582-4046).
int16_t valid_date(const CalendarDate& date);
// Consecutive day numbers on the Gregorian calendar.
int32_t day_number(int32_t month, int32_t day, int32_t year);
CalendarDate date_from_day_number(int32_t number);
// The value of a date in the current date order.
double date_value(const CalendarDate& date);
double days_between_dates();   // Y start, X end: X actual days, Y 30/360 days
double new_date();             // Y start, X days: X the new date (shown as a date)

// ---- Percentages and rounding ----
// Two decimals, halves away from zero, of the shortest decimal form of X
// (1.005 gives 1.01).
double round_x();
double percent_of_y();         // X * Y / 100
double percent_change(double x, double y);   // (X - Y) / Y * 100
double percent_of_total(double x, double y); // X / Y * 100
