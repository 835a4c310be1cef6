// Options / Delete old entries: every appointment that stops on or before
// the cut-off date goes, after the question.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "sched_day_fixture.h"

namespace {

using headless::Script;

// The four runs take the same path one prompt further each time, and every script stops where the
// screen or table is to be checked.
TEST_F(SchedDayRun, DeleteOldEntriesRemovesWhatStopsByTheCutoffDay) {
  // With the hour that make_appointment adds, this stops at 23:30 on the cut-off day, so the whole
  // day has to count, not just the time up to the run's 09:00.
  Appointment late = make_appointment("Late today", 2026, 1, 5, 22, 30);  // stops 23:30
  // It repeats until 19 January but its stop field is 5 January 10:00; it goes too, so the stop
  // decides and not repeat_until.
  Appointment weekly = make_appointment("Weekly", 2026, 1, 5, 9, 0, FREQUENCY_WEEKLY, 14);
  // Midnight is the first minute past the cut-off day, the nearest start that must survive.
  Appointment tomorrow = make_appointment("Tomorrow", 2026, 1, 6, 0, 0);
  Appointment earlier = make_appointment("Last week", 2025, 12, 29, 8, 0);
  write_diary({earlier, weekly, late, tomorrow});

  auto result = run_book(Script{}.keys("Alt-O D"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" Delete Old Entries "));
  EXPECT_TRUE(headless::screen_contains("entries which stop  before or on this date will be deleted."));
  // No date is typed: the form offers the run's current day.
  EXPECT_TRUE(headless::screen_contains("01/05/2026"));
  headless::uninstall();

  result = run_book(Script{}.keys("Alt-O D F9"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains("Do you wish to delete all appointments which end before/on 01/05/2026?"));
  headless::uninstall();

  result = run_book(Script{}.keys("Alt-O D F9 N"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.appointment_count, 4);
  headless::uninstall();

  // Enter accepts the form as F9 does.
  result = run_book(Script{}.keys("Alt-O D Enter Y"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.appointment_count, 1);
  // The survivor was written at index 3 and is now at index 0, so the table is closed up after the
  // deletion.
  EXPECT_STREQ(sched.appointments[0].description, "Tomorrow");
  EXPECT_GT(sched.dirty, 0);
  // The book was rebuilt: 08:00 shows no appointment any more.
  EXPECT_EQ(pane_row(3).substr(12, 6), std::string(6, ' '));
}

TEST_F(SchedDayRun, DeleteOldEntriesWithNoAppointmentsSaysSo) {
  write_diary({});
  auto result = run_book(Script{}.keys("Alt-O D"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains("No appointments in current scheduler file to delete!"));
}

}  // namespace
