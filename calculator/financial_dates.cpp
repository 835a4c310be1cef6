// Date arithmetic on date values M.DDYYYY (month-day-year order) or
// D.MMYYYY (day-month-year order): the date check, day numbers, the days
// between two dates (actual and on the 30/360 basis) and a new date a number
// of days from a start date.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "calculator/calc_state.h"
#include "calculator/entry_line.h"
#include "calculator/financial.h"
#include "calculator/financial_math.h"

namespace {

using namespace financial_math;

constexpr int32_t FIRST_YEAR = 1582;
constexpr int32_t LAST_YEAR = 4046;

bool leap_year(int32_t year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

int32_t month_length(int32_t month, int32_t year) {
  static const int32_t lengths[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month == 2 && leap_year(year)) return 29;
  return lengths[month - 1];
}

bool all_digits(const char* text, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    if (text[i] < '0' || text[i] > '9') return false;
  return true;
}

// The parts of "%.6lf": the digits before the point, the two after it and
// the four after those. false for a text of another shape.
bool split_date_text(double value, int32_t& first, int32_t& second, int32_t& year) {
  if (!std::isfinite(value) || value < 0 || value >= 1000) return false;
  char text[32];
  std::snprintf(text, sizeof text, "%.6lf", value);
  const char* point = std::strchr(text, '.');
  if (point == nullptr || point == text) return false;
  std::size_t before = static_cast<std::size_t>(point - text);
  if (!all_digits(text, before) || std::strlen(point + 1) != 6 || !all_digits(point + 1, 6)) return false;
  first = static_cast<int32_t>(std::strtol(text, nullptr, 10));
  second = (point[1] - '0') * 10 + (point[2] - '0');
  year = static_cast<int32_t>(std::strtol(point + 3, nullptr, 10));
  return true;
}

}  // namespace

int16_t valid_date(const CalendarDate& d) {
  if (d.month < 1 || d.month > 12) return 0;
  if (d.year < FIRST_YEAR || d.year > LAST_YEAR) return 0;
  return d.day >= 1 && d.day <= month_length(d.month, d.year) ? 1 : 0;
}

CalendarDate parse_date(double value) {
  int32_t first = 0, second = 0, year = 0;
  CalendarDate d;
  if (split_date_text(value, first, second, year)) {
    d.year = year;
    if (calc.date_order == 1) {
      d.day = first;
      d.month = second;
    } else {
      d.month = first;
      d.day = second;
    }
  }
  if (!valid_date(d)) fail_with(CALC_ERR_INVALID_DATE);
  show_as_date(value);
  return d;
}

// Days since 1 March of year 0 of the Gregorian calendar, with its century
// rule, so that every difference of two dates is the number of days
// between them.
int32_t day_number(int32_t month, int32_t day, int32_t year) {
  int32_t y = month <= 2 ? year - 1 : year;
  int32_t era = (y >= 0 ? y : y - 399) / 400;
  int32_t year_of_era = y - era * 400;
  int32_t m = month > 2 ? month - 3 : month + 9;
  int32_t day_of_year = (153 * m + 2) / 5 + day - 1;
  int32_t day_of_era = year_of_era * 365 + year_of_era / 4 - year_of_era / 100 + day_of_year;
  return era * 146097 + day_of_era;
}

CalendarDate date_from_day_number(int32_t number) {
  int32_t era = (number >= 0 ? number : number - 146096) / 146097;
  int32_t day_of_era = number - era * 146097;
  int32_t year_of_era = (day_of_era - day_of_era / 1460 + day_of_era / 36524 - day_of_era / 146096) / 365;
  int32_t day_of_year = day_of_era - (365 * year_of_era + year_of_era / 4 - year_of_era / 100);
  int32_t m = (5 * day_of_year + 2) / 153;
  CalendarDate d;
  d.day = day_of_year - (153 * m + 2) / 5 + 1;
  d.month = m < 10 ? m + 3 : m - 9;
  d.year = year_of_era + era * 400 + (d.month <= 2 ? 1 : 0);
  return d;
}

double date_value(const CalendarDate& d) {
  char text[40];
  long first = calc.date_order == 1 ? d.day : d.month;
  long second = calc.date_order == 1 ? d.month : d.day;
  std::snprintf(text, sizeof text, "%ld.%02ld%4ld", first, second, static_cast<long>(d.year));
  return std::strtod(text, nullptr);
}

double days_between_dates() {
  RpnStack& s = calc.stack;
  CalendarDate start = parse_date(s.y);
  CalendarDate end = parse_date(s.x);
  int32_t d1 = start.day == 31 ? 30 : start.day;
  int32_t d2 = end.day == 31 && (start.day == 30 || start.day == 31) ? 30 : end.day;
  s.y = 360.0 * (end.year - start.year) + 30.0 * (end.month - start.month) + (d2 - d1);
  return day_number(end.month, end.day, end.year) - day_number(start.month, start.day, start.year);
}

double new_date() {
  RpnStack& s = calc.stack;
  const double start_value = s.y, days = s.x;
  s.t = start_value;
  s.z = days;
  CalendarDate start = parse_date(start_value);
  if (!(std::fabs(days) <= 365)) fail_with(CALC_ERR_DAY_RANGE);
  int32_t number = day_number(start.month, start.day, start.year) + static_cast<int32_t>(std::trunc(days));
  CalendarDate result = date_from_day_number(number);
  if (!valid_date(result)) fail_with(CALC_ERR_INVALID_DATE);
  // Y: the start plus the days written as years, months and days of a
  // 30-day month and a 360-day year, not normalised.
  double count = std::fabs(days), sign = days < 0 ? -1 : 1;
  double years = std::floor(count / 360);
  double rest = count - 360 * years;
  double months = std::floor(rest / 30);
  double rest_days = rest - 30 * months;
  double shift = calc.date_order == 1 ? rest_days + months / 100 + years / 1000000
                                      : months + rest_days / 100 + years / 1000000;
  s.y = add(start_value, sign * shift);
  show_as_date(s.y);
  const double value = date_value(result);
  show_as_date(value);
  return value;
}
