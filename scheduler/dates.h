// Dates in the scheduler's three forms: separate integers (month 1-12, day
// 1-31, four-digit year), texts "mm/dd/yyyy" and "hh:mm" as the forms edit
// them, and stored seconds since 1 January 1970. Also the weekday and month
// length rules, the date stepping of the views, the rule that decides on
// which days an appointment occurs, and the weekday and month names.
//
// Stored seconds count on the PC's own clock, which knows no time zones or
// summer time, and are read as unsigned 32-bit values (1970 to 2106), so
// every date the scheduler takes (1980 to 2099) fits.
#pragma once
#include <array>
#include <cstdint>

#include "scheduler/appointment_records.h"

// The texts follow the time format of the scheduler's settings
// (sched_config.time_format): 12-hour "hh:mm" with 'a' or 'p' for
// SCHEDULER_TIME_STANDARD, 24-hour for SCHEDULER_TIME_MILITARY.

// Buffers for format_date_time: "mm/dd/yyyy" and "hh:mm" with 'a' or 'p'.
constexpr int DATE_TEXT_BYTES = 11;
constexpr int TIME_TEXT_BYTES = 7;

constexpr int64_t SECONDS_PER_DAY = 86400;

// A stored time taken apart (weekday 0 = Sunday).
struct LocalTime {
  int16_t year = 1970, month = 1, day = 1;
  int16_t hour = 0, minute = 0, second = 0;
  int16_t weekday = 4;
};
// The standard conversions on the PC's clock: seconds to date and time,
// and back. make_local_seconds brings fields out of their ranges back in
// (month 13 is January of the next year, day 0 the last day of the month
// before, minute 60 the next hour...); a moment before 1970 gives 0, one
// after the end of the unsigned range gives 0xFFFFFFFF.
LocalTime local_time_of(uint32_t seconds);
uint32_t make_local_seconds(long year, long month, long day, long hour, long minute, long second);

// Names: weekday_names[0] is "Sunday"; month_names and month_short_names
// are indexed by month 1-12 (entry 0 is empty).
extern const std::array<const char*, 7> weekday_names;
extern const std::array<const char*, 13> month_names;
extern const std::array<const char*, 13> month_short_names;
// January first; February has 28 here, get_days_in_month adds the leap day.
extern const std::array<int16_t, 12> month_lengths;

// DOS get-date; the weekday (0 = Sunday) only when its pointer is not null.
void get_today(int16_t* month, int16_t* day, int16_t* year, int16_t* weekday = nullptr);
// Weekday of a Gregorian date, 0 = Sunday.
int16_t compute_weekday(int16_t month, int16_t day, int16_t year);
// Days of the month; February has 29 when the year is divisible by 4 and
// not by 100, or by 400. A month outside 1-12 counts from the year's
// January on (13 is the next January, 0 the December before).
int16_t get_days_in_month(int16_t month, int16_t year);
// Brings a date moved by a day or a month back into range, carrying at most
// one month; 1 when month, day or year changed, else 0.
int16_t normalise_date(int16_t* month, int16_t* day, int16_t* year);

// The local date as "%02d/%02d/%4d" (month, day, year) and the time as
// "%02d:%02d" (24-hour) or "%02d:%02d%c" (12-hour, 'a' or 'p'); either
// buffer may be null.
void format_date_time(uint32_t seconds, char* date, char* time);
// Seconds of a date text and a time text ("12:15a" in the 12-hour format).
uint32_t parse_date_time(const char* date, const char* time);
// The two date texts compared as dates: <0, 0 or >0.
int compare_date_texts(const char* a, const char* b);
// Whole days from date a to date b (b later: positive).
long days_between_date_texts(const char* a, const char* b);
// The date days later (earlier when negative; never before 1 January
// 1970) as "mm/dd/yyyy" in one static buffer that the next call overwrites.
const char* add_days_to_date_text(const char* date, long days);
// Minutes since midnight as "%2d:%02d%c" (12-hour) or "%2d:%02d " (24-hour)
// in one static buffer that the next call overwrites.
const char* format_minutes(int16_t minutes);
// Minutes since midnight of a time text.
int16_t parse_minutes(const char* time);

// The minutes since midnight at which the appointment occurs on that day,
// or -1 when it does not occur then (0 is an occurrence at midnight).
int16_t get_occurrence_minutes(int16_t month, int16_t day, int16_t year, const Appointment* appointment);
