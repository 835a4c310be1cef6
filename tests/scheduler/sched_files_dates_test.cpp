// Date arithmetic, date and time texts in both time formats, and on which
// days an appointment occurs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/clock.h"
#include "scheduler/dates.h"
#include "scheduler/scheduler_config.h"

namespace {

// Shared by the tests in this file. The time format is global state that both the parsers and the
// formatters read, so it is reset before and after each test; otherwise a switch to the 24-hour
// format would leak into the next one. The tests rely on the reset leaving the 12-hour format in
// force.
class SchedFilesDates : public ::testing::Test {
 protected:
  void SetUp() override { reset_scheduler_config(); }
  void TearDown() override { reset_scheduler_config(); }
  // Holds for the rest of the test. Anything parsed before the call was read with its a or p
  // suffix, anything after it is not.
  static void use_24_hour() { sched_config.time_format = SCHEDULER_TIME_MILITARY; }
};

// Seconds of a date and time, counted independently of the code under test.
constexpr uint32_t DAY = 86400;
// 30 years of 365 days plus 7 leap days (1972 to 1996) make 10957 days, times 86400.
constexpr uint32_t JAN_1_2000 = 946684800;
// 47482 days times 86400. It still fits in an unsigned 32-bit count, whose last value is
// 4294967295.
constexpr uint32_t JAN_1_2100 = 4102444800u;  // beyond the signed 32-bit range

// Passing null for the time asks for the date alone. The result is returned as a string, so it
// outlives the local buffer.
std::string date_of(uint32_t seconds) {
  char date[DATE_TEXT_BYTES];
  format_date_time(seconds, date, nullptr);
  return date;
}
std::string time_of(uint32_t seconds) {
  char time[TIME_TEXT_BYTES];
  format_date_time(seconds, nullptr, time);
  return time;
}

// Weekdays count from Sunday = 0. The 1776 date lies before the first stored second, so the
// weekday has to come from the calendar fields. 1 March 2100 is a Monday only if February 2100 has
// 28 days.
TEST_F(SchedFilesDates, WeekdaysOfKnownDates) {
  struct Case {
    int16_t month, day, year, weekday;
  };
  for (Case c : {Case{1, 1, 1970, 4}, Case{1, 1, 1980, 2}, Case{2, 29, 2000, 2}, Case{1, 1, 2000, 6},
                 Case{12, 20, 2026, 0}, Case{2, 29, 2024, 4}, Case{3, 1, 2100, 1}, Case{12, 31, 2099, 4},
                 Case{7, 4, 1776, 4}}) {
    EXPECT_EQ(compute_weekday(c.month, c.day, c.year), c.weekday) << c.month << "/" << c.day << "/" << c.year;
  }
}

TEST_F(SchedFilesDates, MonthLengthsAndLeapYears) {
  const int16_t lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  for (int16_t m = 1; m <= 12; ++m) EXPECT_EQ(get_days_in_month(m, 2023), lengths[m - 1]) << m;
  struct Case {
    int16_t year, february;
  };
  // Century years are leap years only when divisible by 400: 2000 and 2400 have 29 days, 1900 and
  // 2100 have 28.
  for (Case c : {Case{2000, 29}, Case{1900, 28}, Case{2100, 28}, Case{2024, 29}, Case{2099, 28}, Case{1980, 29},
                 Case{2096, 29}, Case{2400, 29}}) {
    EXPECT_EQ(get_days_in_month(2, c.year), c.february) << c.year;
  }
  // Months beyond the year count on: 13 is the next January, 14 its February.
  EXPECT_EQ(get_days_in_month(13, 2023), 31);
  // The leap year test must use the year carried into: February 2024 has 29 days, while 2023
  // itself would give 28.
  EXPECT_EQ(get_days_in_month(14, 2023), 29);
  // Month 0 counts back to December of the year before.
  EXPECT_EQ(get_days_in_month(0, 2024), 31);
}

// The date is corrected in place through the three pointers, and the result is 1 if anything
// changed, 0 if the date was already valid.
TEST_F(SchedFilesDates, NormaliseDateCarriesOneMonth) {
  struct Case {
    int16_t m, d, y;         // in
    int16_t om, od, oy;      // out
    int16_t changed;
  };
  // Day 0 becomes the last day of the month before, so 3/0/2024 gives 2/29/2024 and 1/0/2025 also
  // steps the year back. Month 0 gives 31 December of the year before whatever the day: the 17 in
  // 0/17/2025 is lost.
  for (Case c : {Case{3, 0, 2024, 2, 29, 2024, 1}, Case{2, 30, 2024, 3, 1, 2024, 1},
                 Case{13, 5, 2025, 1, 5, 2026, 1}, Case{0, 17, 2025, 12, 31, 2024, 1},
                 Case{1, 0, 2025, 12, 31, 2024, 1}, Case{12, 32, 2025, 1, 1, 2026, 1},
                 Case{3, 0, 2023, 2, 28, 2023, 1}, Case{2, 29, 2100, 3, 1, 2100, 1},
                 Case{6, 15, 2025, 6, 15, 2025, 0}, Case{12, 31, 2099, 12, 31, 2099, 0},
                 Case{13, 31, 2025, 1, 31, 2026, 1}}) {
    // Working copies, since the call overwrites its arguments and the failure messages still need
    // the input.
    int16_t m = c.m, d = c.d, y = c.y;
    EXPECT_EQ(normalise_date(&m, &d, &y), c.changed) << c.m << "/" << c.d << "/" << c.y;
    EXPECT_EQ(m, c.om) << c.m << "/" << c.d << "/" << c.y;
    EXPECT_EQ(d, c.od) << c.m << "/" << c.d << "/" << c.y;
    EXPECT_EQ(y, c.oy) << c.m << "/" << c.d << "/" << c.y;
  }
}

TEST_F(SchedFilesDates, StoredSecondsAreUnsignedAndReachThe2090s) {
  EXPECT_EQ(date_of(0), "01/01/1970");
  EXPECT_EQ(date_of(JAN_1_2000), "01/01/2000");
  // January's 31 days and 28 of February make 59, so this offset lands on the 29th. The same
  // offset from 1 January 2100 gives 1 March.
  EXPECT_EQ(date_of(JAN_1_2000 + 59 * DAY), "02/29/2000");
  EXPECT_EQ(date_of(0x80000000u), "01/19/2038");  // where a signed count would turn negative
  EXPECT_EQ(date_of(JAN_1_2100 - 60), "12/31/2099");
  EXPECT_EQ(date_of(JAN_1_2100 + 59 * DAY), "03/01/2100");  // 2100 has no 29 February
  // Needed by the plain "23:59" style of the texts below, both formatted and parsed.
  use_24_hour();
  EXPECT_EQ(time_of(JAN_1_2100 - 60), "23:59");

  EXPECT_EQ(parse_date_time("12/31/2099", "23:59"), JAN_1_2100 - 60);
  EXPECT_EQ(parse_date_time("01/01/2000", "00:00"), JAN_1_2000);
  EXPECT_EQ(parse_date_time("02/29/2000", "12:30"), JAN_1_2000 + 59 * DAY + 12 * 3600 + 30 * 60);
  // Conversions bring fields back into range as the standard one does.
  EXPECT_EQ(parse_date_time("13/01/1999", "00:00"), JAN_1_2000);
  // Hour 24 carries into the next day, here also into the next month and year.
  EXPECT_EQ(parse_date_time("12/31/1999", "24:00"), JAN_1_2000);
  // Nothing before 1970, nothing past the unsigned range.
  EXPECT_EQ(parse_date_time("12/31/1969", "00:00"), 0u);
  // Empty texts give 0 too, so a caller cannot tell them from midnight on 1 January 1970.
  EXPECT_EQ(parse_date_time("", ""), 0u);
  // The true count, 7258118400, does not fit in 32 bits. Cut to 32 bits it would be 2963151104, a
  // date in 2063, so the result stops at the largest value instead.
  EXPECT_EQ(parse_date_time("01/01/2200", "00:00"), 0xFFFFFFFFu);

  // The last second of 2099. The fields hold the full year and a month counted from 1, unlike the
  // standard struct tm.
  const LocalTime t = local_time_of(JAN_1_2100 - 1);
  EXPECT_EQ(t.year, 2099);
  EXPECT_EQ(t.month, 12);
  EXPECT_EQ(t.day, 31);
  EXPECT_EQ(t.hour, 23);
  EXPECT_EQ(t.minute, 59);
  EXPECT_EQ(t.second, 59);
  EXPECT_EQ(t.weekday, 4);
}

TEST_F(SchedFilesDates, TwelveAndTwentyFourHourTimeTexts) {
  struct Case {
    const char* text;
    uint32_t seconds_in_day;
  };
  // Hour 12 with "a" is hour 0 and with "p" stays 12; other "p" hours gain 12, so "01:00p" is 13 *
  // 60 = 780 minutes. Each text must survive the round trip unchanged.
  for (Case c : {Case{"12:15a", 15 * 60}, Case{"12:15p", 12 * 3600 + 15 * 60}, Case{"01:00p", 13 * 3600},
                 Case{"11:59p", 23 * 3600 + 59 * 60}, Case{"09:05a", 9 * 3600 + 5 * 60}}) {
    EXPECT_EQ(parse_date_time("01/01/2000", c.text), JAN_1_2000 + c.seconds_in_day) << c.text;
    EXPECT_EQ(time_of(JAN_1_2000 + c.seconds_in_day), c.text);
    EXPECT_EQ(parse_minutes(c.text), static_cast<int16_t>(c.seconds_in_day / 60)) << c.text;
  }
  EXPECT_STREQ(format_minutes(0), "12:00a");
  // A one-digit hour is padded with a space here, whereas format_date_time writes a zero, as in
  // "09:05a".
  EXPECT_STREQ(format_minutes(540), " 9:00a");
  EXPECT_STREQ(format_minutes(720), "12:00p");
  EXPECT_STREQ(format_minutes(1439), "11:59p");

  use_24_hour();
  EXPECT_EQ(time_of(JAN_1_2000 + 13 * 3600 + 5 * 60), "13:05");
  EXPECT_EQ(parse_date_time("01/01/2000", "13:05"), JAN_1_2000 + 13 * 3600 + 5 * 60);
  EXPECT_EQ(parse_date_time("01/01/2000", "12:15p"), JAN_1_2000 + 12 * 3600 + 15 * 60)
      << "the suffix means nothing in the 24-hour format";
  // A space takes the place of the suffix, so the text is six characters wide in both formats.
  EXPECT_STREQ(format_minutes(0), " 0:00 ");
  EXPECT_STREQ(format_minutes(540), " 9:00 ");
  EXPECT_STREQ(format_minutes(1439), "23:59 ");
  EXPECT_EQ(parse_minutes("23:59"), 1439);
  // 12 * 60 + 15 with the suffix ignored; the 12-hour format reads the same text as 15.
  EXPECT_EQ(parse_minutes("12:15a"), 735);
  // Short texts read as far as they go.
  EXPECT_EQ(parse_minutes("7"), 420);
}

TEST_F(SchedFilesDates, DateTextsComparedCountedAndStepped) {
  // The year must be compared first. Plain string order would put "12/31/2025" after "01/01/2026".
  EXPECT_LT(compare_date_texts("12/31/2025", "01/01/2026"), 0);
  EXPECT_GT(compare_date_texts("02/01/2026", "01/31/2026"), 0);
  EXPECT_EQ(compare_date_texts("03/04/2026", "03/04/2026"), 0);
  EXPECT_LT(compare_date_texts("03/04/2026", "03/05/2026"), 0);

  EXPECT_EQ(days_between_date_texts("02/28/2000", "03/01/2000"), 2);
  EXPECT_EQ(days_between_date_texts("02/28/2100", "03/01/2100"), 1);
  // Negative when the second date is the earlier one.
  EXPECT_EQ(days_between_date_texts("01/01/2026", "12/31/2025"), -1);
  // 120 years of 365 days plus 30 leap days, less one because the end is 31 December: 43829. This
  // is more than a signed 16-bit number can hold.
  EXPECT_EQ(days_between_date_texts("01/01/1980", "12/31/2099"), 43829);

  EXPECT_STREQ(add_days_to_date_text("02/28/2024", 1), "02/29/2024");
  EXPECT_STREQ(add_days_to_date_text("02/28/2023", 1), "03/01/2023");
  EXPECT_STREQ(add_days_to_date_text("12/31/2099", -365), "12/31/2098");
  EXPECT_STREQ(add_days_to_date_text("01/01/2026", 365), "01/01/2027");
  EXPECT_STREQ(add_days_to_date_text("01/05/1970", -10), "01/01/1970") << "never before 1970";
  // One static buffer: the next call overwrites the text.
  const char* first = add_days_to_date_text("01/01/2026", 0);
  // The result is ignored on purpose; the call is made only to overwrite the text that first
  // points to.
  add_days_to_date_text("06/15/2026", 0);
  EXPECT_STREQ(first, "06/15/2026");
}

TEST_F(SchedFilesDates, TodayFromTheDosClock) {
  // The clock is set in milliseconds. The seconds are widened to 64 bits before the
  // multiplication, as 951786000 * 1000 overflows 32 bits.
  clock_set_virtual(int64_t{JAN_1_2000 + 59 * DAY + 3600} * 1000);  // 29 February 2000, a Tuesday
  int16_t month = 0, day = 0, year = 0, weekday = -1;
  // The variables start with values no real date has, so a field left unwritten shows up. For the
  // weekday that means -1, because 0 is Sunday.
  get_today(&month, &day, &year, &weekday);
  EXPECT_EQ(month, 2);
  EXPECT_EQ(day, 29);
  EXPECT_EQ(year, 2000);
  EXPECT_EQ(weekday, 2);
  get_today(&month, &day, &year);  // without a weekday
  EXPECT_EQ(day, 29);
  // The virtual clock is global and the fixture does not reset it. The checks above are EXPECTs,
  // which do not end the test, so this line is reached even when one fails.
  clock_use_real();
}

// An appointment starting on a date at a time, repeating until a date.
Appointment repeating(int16_t frequency, const char* start_date, const char* start_time, const char* until_date,
                      const char* weekdays = "NNNNNNN") {
  Appointment a;
  a.frequency = frequency;
  // Seven Y or N flags, Sunday first, copied without a terminator.
  std::memcpy(a.weekdays, weekdays, 7);
  // The times carry a suffix, so this helper needs the 12-hour format: in the other one "12:00a"
  // would become noon.
  a.start = parse_date_time(start_date, start_time);
  a.stop = a.start + 1800;
  a.repeat_until = parse_date_time(until_date, "01:00a");
  return a;
}

// The result is the start time in minutes after midnight, or -1 when the appointment does not
// occur that day. Midnight gives 0, which is a hit, so callers must test for -1 and not for zero.
TEST_F(SchedFilesDates, OccurrencesOfEachFrequency) {
  struct Case {
    const char* what;
    Appointment a;
    int16_t month, day, year, minutes;
  };
  // Weekly on Monday and Thursday, 5 January (a Monday) to 22 January 2026.
  const Appointment weekly = repeating(FREQUENCY_WEEKLY, "01/05/2026", "09:30a", "01/22/2026", "NYNNYNN");
  // Daily appointments obey the weekday flags as well: these allow Monday to Friday, so Saturday
  // 10 January gives -1.
  const Appointment daily = repeating(FREQUENCY_DAILY, "01/05/2026", "02:00p", "01/31/2026", "NYYYYYN");
  const Appointment once = repeating(FREQUENCY_ONCE, "03/10/2026", "12:00a", "03/10/2026");
  // The flags are left at all N, yet the 31st still matches: monthly appointments ignore them, as
  // single ones do. Months without the day are skipped, not moved to a nearby date.
  const Appointment on_31st = repeating(FREQUENCY_MONTHLY, "01/31/2026", "08:00a", "12/31/2026");
  const Appointment on_15th = repeating(FREQUENCY_MONTHLY, "01/15/2096", "11:45p", "12/31/2099");
  // A copy of the weekly appointment, tried on a day the original does occur, so only the
  // frequency can cause the -1.
  Appointment odd = weekly;
  odd.frequency = 7;
  for (const Case& c : {
           Case{"weekly Monday start", weekly, 1, 5, 2026, 570},
           Case{"weekly Tuesday", weekly, 1, 6, 2026, -1},
           Case{"weekly Thursday", weekly, 1, 8, 2026, 570},
           Case{"weekly Sunday", weekly, 1, 11, 2026, -1},
           Case{"weekly last Thursday = until date", weekly, 1, 22, 2026, 570},
           Case{"weekly Monday after until", weekly, 1, 26, 2026, -1},
           Case{"weekly Thursday before start", weekly, 1, 1, 2026, -1},
           Case{"daily weekday", daily, 1, 7, 2026, 840},
           Case{"daily Saturday not flagged", daily, 1, 10, 2026, -1},
           Case{"daily last day", daily, 1, 30, 2026, 840},
           Case{"daily next month", daily, 2, 2, 2026, -1},
           Case{"once at midnight", once, 3, 10, 2026, 0},
           Case{"once next day", once, 3, 11, 2026, -1},
           Case{"31st in January", on_31st, 1, 31, 2026, 480},
           Case{"31st: no 28 February", on_31st, 2, 28, 2026, -1},
           Case{"31st in March", on_31st, 3, 31, 2026, 480},
           Case{"31st: April has 30 days", on_31st, 4, 30, 2026, -1},
           Case{"31st: not on the 1st of May", on_31st, 5, 1, 2026, -1},
           Case{"31st in December", on_31st, 12, 31, 2026, 480},
           Case{"15th in 2099", on_15th, 12, 15, 2099, 1425},
           Case{"15th: other day", on_15th, 12, 16, 2099, -1},
           Case{"unknown frequency", odd, 1, 5, 2026, -1},
       }) {
    EXPECT_EQ(get_occurrence_minutes(c.month, c.day, c.year, &c.a), c.minutes) << c.what;
  }
}

TEST_F(SchedFilesDates, RepeatUntilIsADateNotATime) {
  // Until 10 March at 01:00: an appointment at 23:00 still occurs on 10
  // March (dates are compared, not times), and not on the 11th.
  Appointment a = repeating(FREQUENCY_DAILY, "03/01/2026", "11:00p", "03/10/2026", "YYYYYYY");
  EXPECT_EQ(get_occurrence_minutes(3, 10, 2026, &a), 23 * 60);
  EXPECT_EQ(get_occurrence_minutes(3, 11, 2026, &a), -1);
  EXPECT_EQ(get_occurrence_minutes(2, 28, 2026, &a), -1);
  // The stop time plays no part.
  a.stop = 0;
  // The stop now lies before the start, and the day still matches.
  EXPECT_EQ(get_occurrence_minutes(3, 5, 2026, &a), 23 * 60);
  // A repeat-until before the start: never.
  a.repeat_until = parse_date_time("02/01/2026", "00:00a");
  // Even the start day itself gives -1.
  EXPECT_EQ(get_occurrence_minutes(3, 1, 2026, &a), -1);
  // Dates past 2038 compare as dates too.
  Appointment late = repeating(FREQUENCY_DAILY, "12/30/2099", "06:00a", "12/31/2099", "YYYYYYY");
  // 06:00 on the last day is later than the stored 01:00 limit but has the same date, so it
  // counts.
  EXPECT_EQ(get_occurrence_minutes(12, 31, 2099, &late), 360);
  EXPECT_EQ(get_occurrence_minutes(1, 1, 2038, &late), -1);
}

}  // namespace
