// Date arithmetic, date and time texts and the occurrence rule.
#include "scheduler/dates.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "scheduler/scheduler_config.h"

namespace {

// Any stored value other than SCHEDULER_TIME_MILITARY counts as the 12-hour format. The text
// functions ask again on each call, so a changed setting applies from the next text on.
bool twelve_hour() { return sched_config.time_format != SCHEDULER_TIME_MILITARY; }

// C++ division rounds towards zero; this one rounds down, so floor_div(-1, 12) is -1 and not 0.
// The date formulas need that for months and days before their starting point.
int64_t floor_div(int64_t a, int64_t b) {
  int64_t q = a / b;
  if (a % b != 0 && (a < 0) != (b < 0)) --q;
  return q;
}
// For a positive b the result lies in 0 to b - 1, also for a negative a: floor_mod(-1, 12) is 11.
int64_t floor_mod(int64_t a, int64_t b) { return a - floor_div(a, b) * b; }

// Days since 1 January 1970 of a proleptic Gregorian date (month 1-12).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // January and February count with the year before, so that a leap day is the last day of its
  // counted year and shifts no other date.
  y -= m <= 2;
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March: 1 March gives 0, 1 January gives (153 * 10 + 2) / 5 =
  // 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 400 Gregorian years have 146097 days; 719468 is the distance from 1 March of year 0 to 1
  // January 1970.
  return era * 146097 + doe - 719468;
}

// The inverse of days_from_civil, with the same years that begin in March.
void civil_from_days(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  // Taking out the leap days first makes the division by 365 exact. Day 1460, the 29 February that
  // ends the fourth year, gives 1459 / 365 = 3; without the correction it would fall into year 4.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  d = doy - (153 * mp + 2) / 5 + 1;
  m = mp < 10 ? mp + 3 : mp - 9;
  y = yoe + era * 400 + (m <= 2);
}

// Days since 1970 of (year, month, day) with month and day taken as
// offsets: month 13 is January of the next year, day 0 the day before the 1st.
int64_t days_of(int64_t year, int64_t month, int64_t day) {
  // Month 13 has m0 = 12, which carries one year and leaves January. The day is added to the count
  // of the 1st, so it may be of any size or negative.
  const int64_t m0 = month - 1;
  year += floor_div(m0, 12);
  return days_from_civil(year, floor_mod(m0, 12) + 1, 1) + day - 1;
}

// Day 0 gives 4 and day 3, a Sunday, gives 0. floor_mod keeps days before 1970 in 0 to 6 too.
int16_t weekday_of_days(int64_t days) { return static_cast<int16_t>(floor_mod(days + 4, 7)); }  // a Thursday

long clamp_field(long value, long limit) { return std::clamp(value, -limit, limit); }

// The text from offset on; the empty text at its end when it is shorter.
const char* text_from(const char* text, std::size_t offset) {
  // Stepping character by character keeps a short text from being read past its NUL.
  for (std::size_t i = 0; i < offset; ++i)
    if (text[i] == 0) return text + i;
  return text + offset;
}

// atol of the text from offset on.
long number_at(const char* text, std::size_t offset) { return std::atol(text_from(text, offset)); }

char time_suffix(int hour) { return hour < 12 ? 'a' : 'p'; }
// Hour 0 shows as 12 and hour 13 as 1; with time_suffix they read 12a and 1p.
int hour_on_12_hour_clock(int hour) {
  if (hour == 0) return 12;
  return hour > 12 ? hour - 12 : hour;
}

// Seconds of a date text at 00:00.
int64_t midnight_seconds(const char* date) {
  return make_local_seconds(number_at(date, 6), number_at(date, 0), number_at(date, 3), 0, 0, 0);
}

uint32_t clamp_seconds(int64_t seconds) {
  return static_cast<uint32_t>(std::clamp<int64_t>(seconds, 0, UINT32_MAX));
}

// At most size - 1 characters of text and the NUL into out.
void copy_cut(char* out, std::size_t size, const char* text) {
  // size must be at least 1, because the NUL is written in any case.
  std::size_t i = 0;
  for (; i + 1 < size && text[i] != 0; ++i) out[i] = text[i];
  out[i] = 0;
}

// 4 July 1999 becomes 19990704, so comparing two keys as numbers compares the dates.
int32_t date_key(int year, int month, int day) { return year * 10000 + month * 100 + day; }

}  // namespace

const std::array<const char*, 7> weekday_names{"Sunday",   "Monday", "Tuesday", "Wednesday",
                                               "Thursday", "Friday", "Saturday"};
const std::array<const char*, 13> month_names{"",        "January",  "February", "March",  "April",
                                              "May",     "June",     "July",     "August", "September",
                                              "October", "November", "December"};
const std::array<const char*, 13> month_short_names{"",    "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const std::array<int16_t, 12> month_lengths{31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};

LocalTime local_time_of(uint32_t seconds) {
  const int64_t days = seconds / SECONDS_PER_DAY;
  const int64_t in_day = seconds % SECONDS_PER_DAY;
  int64_t y = 0, m = 0, d = 0;
  civil_from_days(days, y, m, d);
  LocalTime t;
  t.year = static_cast<int16_t>(y);
  t.month = static_cast<int16_t>(m);
  t.day = static_cast<int16_t>(d);
  t.hour = static_cast<int16_t>(in_day / 3600);
  t.minute = static_cast<int16_t>(in_day / 60 % 60);
  t.second = static_cast<int16_t>(in_day % 60);
  t.weekday = weekday_of_days(days);
  return t;
}

uint32_t make_local_seconds(long year, long month, long day, long hour, long minute, long second) {
  // Far beyond the unsigned range already; held there so nothing overflows.
  constexpr long FIELD_LIMIT = 100000000;
  // At these limits the days stay in the billions, and their product with SECONDS_PER_DAY fits
  // easily in 64 bits.
  const int64_t days = days_of(clamp_field(year, 1000000), clamp_field(month, FIELD_LIMIT),
                               clamp_field(day, FIELD_LIMIT));
  // The hour and minute are widened before multiplying, because long may have only 32 bits.
  const int64_t seconds = days * SECONDS_PER_DAY + int64_t{clamp_field(hour, FIELD_LIMIT)} * 3600 +
                          int64_t{clamp_field(minute, FIELD_LIMIT)} * 60 + clamp_field(second, FIELD_LIMIT);
  return clamp_seconds(seconds);
}

void get_today(int16_t* month, int16_t* day, int16_t* year, int16_t* weekday) {
  const DosDate today = dos_get_date();
  *month = today.month;
  *day = today.day;
  *year = static_cast<int16_t>(today.year);
  if (weekday != nullptr) *weekday = today.weekday;
}

int16_t compute_weekday(int16_t month, int16_t day, int16_t year) {
  return weekday_of_days(days_of(year, month, day));
}

int16_t get_days_in_month(int16_t month, int16_t year) {
  const int64_t m0 = month - 1;
  const int64_t y = year + floor_div(m0, 12);
  const auto index = static_cast<std::size_t>(floor_mod(m0, 12));
  // The leap rule uses the year after the carry. 2000 has 29 days in February, 1900 has 28.
  if (index == 1 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return month_lengths[index];
}

int16_t normalise_date(int16_t* month, int16_t* day, int16_t* year) {
  const int16_t old_month = *month, old_day = *day, old_year = *year;
  int16_t m = *month, d = *day, y = *year;
  // Month 0 means 31 December of the year before, whatever the day was.
  if (m == 0) {
    m = 12;
    d = 31;
    --y;
  } else {
    if (d < 1) {
      // The day is counted back from the end of the previous month: day 0 of March 1999 becomes 0
      // + 28, 28 February.
      if (--m < 1) {
        m = 12;
        --y;
      }
      d = static_cast<int16_t>(d + get_days_in_month(m, y));
    }
    // A day past the end moves into the next month by the excess: 31 February 1999 becomes 3
    // March.
    if (d > get_days_in_month(m, y)) {
      d = static_cast<int16_t>(d - get_days_in_month(m, y));
      if (++m > 12) {
        m = 1;
        ++y;
      }
    }
  }
  if (m < 1) {
    m = 12;
    --y;
  } else if (m > 12) {
    m = 1;
    ++y;
  }
  // Only one month is carried, so a day that is still too large is cut: 70 January 1999 leaves 39
  // in February and ends as the 28th.
  d = std::min(d, get_days_in_month(m, y));
  *month = m;
  *day = d;
  *year = y;
  return m != old_month || d != old_day || y != old_year ? 1 : 0;
}

void format_date_time(uint32_t seconds, char* date, char* time) {
  const LocalTime t = local_time_of(seconds);
  char text[32];
  if (date != nullptr) {
    std::snprintf(text, sizeof text, "%02d/%02d/%4d", t.month, t.day, t.year);
    // The text is built in a larger scratch buffer and cut to fit, so date must hold
    // DATE_TEXT_BYTES and time TIME_TEXT_BYTES.
    copy_cut(date, DATE_TEXT_BYTES, text);
  }
  if (time == nullptr) return;
  if (twelve_hour())
    std::snprintf(text, sizeof text, "%02d:%02d%c", hour_on_12_hour_clock(t.hour), t.minute, time_suffix(t.hour));
  else
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
  copy_cut(time, TIME_TEXT_BYTES, text);
}

uint32_t parse_date_time(const char* date, const char* time) {
  // The fields are read at fixed columns and the separators are not checked, so month and day need
  // two characters each.
  const long month = number_at(date, 0), day = number_at(date, 3), year = number_at(date, 6);
  long hour = number_at(time, 0);
  const long minute = number_at(time, 3);
  if (twelve_hour()) {
    // Without a suffix the hour stands as written, so a 24-hour text such as "23:59" is read
    // correctly in the 12-hour format too.
    const char suffix = *text_from(time, 5);
    // 12:15a is 0:15, 12:30p stays 12:30 and 01:30p becomes 13:30.
    if (suffix == 'a' && hour == 12) hour = 0;
    if (suffix == 'p' && hour != 12) hour += 12;
  }
  return make_local_seconds(year, month, day, hour, minute, 0);
}

int compare_date_texts(const char* a, const char* b) {
  char key_a[9], key_b[9];
  // "07/04/1999" becomes "19990704", where the order of characters is the order of dates. This
  // holds only for zero-padded fields.
  std::snprintf(key_a, sizeof key_a, "%.4s%.2s%.2s", text_from(a, 6), a, text_from(a, 3));
  std::snprintf(key_b, sizeof key_b, "%.4s%.2s%.2s", text_from(b, 6), b, text_from(b, 3));
  return std::strcmp(key_a, key_b);
}

long days_between_date_texts(const char* a, const char* b) {
  // Both sides are taken at midnight, and a date before 1970 counts as 1 January 1970.
  return static_cast<long>((midnight_seconds(b) - midnight_seconds(a)) / SECONDS_PER_DAY);
}

const char* add_days_to_date_text(const char* date, long days) {
  static char buffer[DATE_TEXT_BYTES];
  // More days than the unsigned range holds end at one of its ends anyway.
  const int64_t step = int64_t{clamp_field(days, 100000)} * SECONDS_PER_DAY;
  format_date_time(clamp_seconds(midnight_seconds(date) + step), buffer, nullptr);
  return buffer;
}

const char* format_minutes(int16_t minutes) {
  static char buffer[16];
  const int hour = minutes / 60, minute = minutes % 60;
  if (twelve_hour())
    std::snprintf(buffer, sizeof buffer, "%2d:%02d%c", hour_on_12_hour_clock(hour), minute, time_suffix(hour));
  else
    std::snprintf(buffer, sizeof buffer, "%2d:%02d ", hour, minute);
  return buffer;
}

int16_t parse_minutes(const char* time) {
  long hour = number_at(time, 0);
  const long minute = number_at(time, 3);
  if (twelve_hour()) {
    const char suffix = *text_from(time, 5);
    if (suffix == 'a' && hour == 12) hour = 0;
    // "01:30p" gives 13 * 60 + 30 = 810. An hour already above 12 is left alone.
    if (suffix == 'p' && hour < 12) hour += 12;
  }
  return static_cast<int16_t>(hour * 60 + minute);
}

int16_t get_occurrence_minutes(int16_t month, int16_t day, int16_t year, const Appointment* appointment) {
  // A null appointment occurs on no day.
  if (appointment == nullptr) return -1;
  const LocalTime start = local_time_of(appointment->start);
  const LocalTime until = local_time_of(appointment->repeat_until);
  const int16_t weekday = compute_weekday(month, day, year);
  const int32_t asked = date_key(year, month, day);
  // Only the dates are compared, and both the first and the last day count. An appointment whose
  // repeat_until lies on a day before its start occurs on no day, whatever its frequency.
  if (asked < date_key(start.year, start.month, start.day)) return -1;
  if (asked > date_key(until.year, until.month, until.day)) return -1;
  const auto at_start = static_cast<int16_t>(start.hour * 60 + start.minute);
  switch (appointment->frequency) {
    case FREQUENCY_ONCE:
      return asked == date_key(start.year, start.month, start.day) ? at_start : -1;
    case FREQUENCY_DAILY:
    case FREQUENCY_WEEKLY:
      // Daily and weekly share one rule: the flag of the weekday decides, with index 0 for Sunday.
      return appointment->weekdays[weekday] == 'Y' ? at_start : -1;
    case FREQUENCY_MONTHLY:
      // A monthly appointment on the 31st skips the months that have no such day.
      return day == start.day ? at_start : -1;
    default:
      return -1;
  }
}
