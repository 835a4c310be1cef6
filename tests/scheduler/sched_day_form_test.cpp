// The appointment form's dependent fields: the stop time following the
// start time, the repeat-until date following the date, the weekday flags
// following the frequency, and the warning for a day in the past.
#include <gtest/gtest.h>

#include "platform/headless.h"
#include "scheduler/appointment_form.h"
#include "scheduler/note_files.h"
#include "sched_day_fixture.h"

namespace {

using headless::Script;

// From the message to the date, start time, stop time and frequency.
constexpr const char* TO_DATE = "Tab Tab";
constexpr const char* TO_START = "Tab Tab Tab";
constexpr const char* TO_FREQUENCY = "Tab Tab Tab Tab Tab";
// The 09:00 line of the grid.
constexpr const char* TO_NINE = "Down Down Down Down Down Down";

TEST_F(SchedDayRun, MovingTheStartTimeKeepsTheDurationUntilMidnight) {
  write_diary({make_appointment("Meeting", 2026, 1, 5, 9, 0)});  // 09:00-10:00
  struct Case {
    const char* typed;
    int start, stop;
  };
  const Case cases[] = {
      {"1030a", 10 * 60 + 30, 11 * 60 + 30},
      {"1130p", 23 * 60 + 30, 23 * 60 + 30},  // the sum would pass midnight
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    auto result = run_book(Script{}.keys(TO_NINE).key("Enter").keys(TO_START).text(c.typed).keys("Tab F9"));
    ASSERT_TRUE(result.script_ended);
    ASSERT_EQ(sched.appointment_count, 1);
    const LocalTime start = local_time_of(sched.appointments[0].start);
    const LocalTime stop = local_time_of(sched.appointments[0].stop);
    EXPECT_EQ(start.hour * 60 + start.minute, c.start);
    EXPECT_EQ(stop.hour * 60 + stop.minute, c.stop);
    EXPECT_EQ(stop.day, 5);
    headless::uninstall();
  }
}

TEST_F(SchedDayRun, ADateAfterTheRepeatUntilDateMovesItAlong) {
  write_diary({make_appointment("Course", 2026, 1, 5, 9, 0, FREQUENCY_WEEKLY, 14)});
  auto result = run_book(Script{}.keys(TO_NINE).key("Enter").keys(TO_DATE).text("01302026").keys("Tab F9"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.appointment_count, 1);
  const LocalTime start = local_time_of(sched.appointments[0].start);
  const LocalTime until = local_time_of(sched.appointments[0].repeat_until);
  EXPECT_EQ(start.month * 100 + start.day, 130);
  EXPECT_EQ(until.month * 100 + until.day, 213);  // still 14 days after
  EXPECT_EQ(until.hour, 10);                       // at the stop time
}

TEST_F(SchedDayRun, TheFrequencySetsTheWeekdays) {
  write_diary({});
  struct Case {
    const char* steps;  // Right presses on the Frequency field
    int16_t frequency;
    const char* weekdays;
  };
  const Case cases[] = {
      {"Right", FREQUENCY_DAILY, "YYYYYYY"},
      {"Right Right", FREQUENCY_WEEKLY, "NYNNNNN"},  // the date's Monday only
      {"Right Right Right", FREQUENCY_MONTHLY, "NNNNNNN"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.steps);
    auto result = run_book(Script{}.key("Ins").text("Walk").keys(TO_FREQUENCY).keys(c.steps).keys("Tab F9"));
    ASSERT_TRUE(result.script_ended);
    ASSERT_EQ(sched.appointment_count, 1);
    EXPECT_EQ(sched.appointments[0].frequency, c.frequency);
    EXPECT_EQ(std::string(sched.appointments[0].weekdays, 7), c.weekdays);
    headless::uninstall();
  }

  // Daily leaves the days editable: Tab onto Sunday, N.
  auto result = run_book(Script{}.key("Ins").text("Walk").keys(TO_FREQUENCY).keys("Right Tab N F9"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.appointment_count, 1);
  EXPECT_EQ(std::string(sched.appointments[0].weekdays, 7), "NYYYYYY");
}

TEST_F(SchedDayRun, ADayInThePastIsMadeOnlyAfterTheWarning) {
  write_diary({});
  auto result = run_book(Script{}.key("Ins").text("Late").keys(TO_DATE).text("01042026").keys("Tab F9"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" In the Past Warning! "));
  EXPECT_TRUE(headless::screen_contains("You are making an appointment on a day prior to the"));
  headless::uninstall();

  result = run_book(Script{}.key("Ins").text("Late").keys(TO_DATE).text("01042026").keys("Tab F9 Enter"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.appointment_count, 1);
  headless::uninstall();

  result = run_book(Script{}.key("Ins").text("Late").keys(TO_DATE).text("01042026").keys("Tab F9 Esc"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.appointment_count, 0);
  headless::uninstall();

  // Tomorrow brings no warning.
  result = run_book(Script{}.key("Ins").text("Soon").keys(TO_DATE).text("01062026").keys("Tab F9"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_FALSE(headless::screen_contains(" In the Past Warning! "));
  ASSERT_EQ(sched.appointment_count, 1);
  EXPECT_EQ(local_time_of(sched.appointments[0].start).day, 6);
}

TEST_F(SchedDayRun, TheNoteIsKeptInItsNoteFileWhenLongerThanTwoCharacters) {
  write_diary({});
  // From the message through every field to the note.
  const char* to_notes = "Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab Tab";
  auto result = run_book(Script{}.key("Ins").text("Call").keys(to_notes).key("Ctrl-Enter").text("Ask for Ann")
                             .keys("Esc F9"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.appointment_count, 1);
  const int16_t note = sched.appointments[0].note_number;
  ASSERT_NE(note, NO_NOTE);
  char text[64] = {};
  load_note_text(note, text, sizeof text);
  EXPECT_STREQ(text, "Ask for Ann\r\n");
  EXPECT_EQ(static_cast<uint8_t>(pane_row(3)[2]), 240);  // the note mark
  headless::uninstall();

  // Editing the note down to two characters deletes its file.
  std::vector<Appointment> kept(sched.appointments, sched.appointments + 1);
  write_diary(kept);
  result = run_book(Script{}.key("Enter").keys(to_notes).key("Ctrl-Enter")
                        .keys("End Backspace Backspace Backspace Backspace Backspace Backspace Backspace Backspace "
                              "Backspace Backspace Backspace Esc F9"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.appointment_count, 1);
  EXPECT_EQ(sched.appointments[0].note_number, NO_NOTE);
  EXPECT_EQ(load_note_text(note, text, sizeof text), 0u);
}

}  // namespace
