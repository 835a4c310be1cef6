// The appointment book in a running scheduler: the day list on the screen,
// new, edit and delete through the form and their prompts, the form's
// checks and the paging keys.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>

#include "platform/headless.h"
#include "scheduler/appointment_form.h"
#include "scheduler/note_files.h"
#include "sched_day_fixture.h"

namespace {

using headless::Script;

uint32_t today_at(int hour, int minute) { return make_local_seconds(2026, 1, 5, hour, minute, 0); }

TEST_F(SchedDayRun, ShowsTheDateAndTheTimeGridWithTheBarOnTheFirstLine) {
  write_diary({make_appointment("Dentist", 2026, 1, 5, 8, 20)});
  auto result = run_book(Script{});
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.view, VIEW_DAY);
  EXPECT_NE(pane_row(1).find("Monday, 5 of January 2026"), std::string::npos) << pane_row(1);
  EXPECT_EQ(pane_row(3).substr(5, 6), " 8:00a");
  EXPECT_EQ(pane_row(4).substr(5, 6), " 8:10a");
  EXPECT_EQ(pane_row(5).substr(5, 6), " 8:20a");
  EXPECT_EQ(pane_row(5).substr(12, 7), "Dentist");
  // The bar is on the first line, from the description column on.
  Window* w = find_window(main_panes.appointments);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(headless::screen_attr(w->top + 3, w->left + 12), w->reverse);
  EXPECT_EQ(headless::screen_attr(w->top + 4, w->left + 12), w->normal);
  EXPECT_EQ(sched.help_topic, std::string("Appointment Book"));
}

TEST_F(SchedDayRun, LeftAndRightShowTheDayBeforeAndAfter) {
  write_diary({make_appointment("Tuesday thing", 2026, 1, 6, 8, 0)});
  auto result = run_book(Script{}.key("Right"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.current_day, 6);
  EXPECT_NE(pane_row(1).find("Tuesday, 6 of January 2026"), std::string::npos) << pane_row(1);
  EXPECT_EQ(pane_row(3).substr(12, 13), "Tuesday thing");
  headless::uninstall();

  result = run_book(Script{}.keys("Right Left"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.current_day, 5);
  EXPECT_EQ(sched.view, VIEW_DAY);
  EXPECT_EQ(pane_row(3).substr(12, 13), std::string(13, ' '));
}

TEST_F(SchedDayRun, AClickMovesTheBarAndASecondClickOpensTheLine) {
  write_diary({make_appointment("Dentist", 2026, 1, 5, 8, 20)});
  // The pane on 25 lines: rows 2-11, columns 35-78; its list from row 5.
  auto result = run_book(Script{}.click(2 + 5, 35 + 20));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(day_view_state.cursor, 2);
  EXPECT_FALSE(headless::screen_contains(EDIT_APPOINTMENT_TITLE));
  headless::uninstall();

  result = run_book(Script{}.click(2 + 5, 35 + 20).click(2 + 5, 35 + 20));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(EDIT_APPOINTMENT_TITLE));
  EXPECT_TRUE(headless::screen_contains("Dentist"));
}

TEST_F(SchedDayRun, InsOnASlotAddsAnAppointmentThroughTheForm) {
  write_diary({});
  // 08:20, Ins, the message, Tab to the alarm type, two steps to
  // "Sound only", F9.
  auto result = run_book(Script{}.keys("Down Down Ins").text("Dentist").keys("Tab Right Right F9"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.appointment_count, 1);
  const Appointment& a = sched.appointments[0];
  EXPECT_STREQ(a.description, "Dentist");
  EXPECT_EQ(a.start, today_at(8, 20));
  EXPECT_EQ(a.stop, today_at(8, 20));
  EXPECT_EQ(a.repeat_until, today_at(8, 20));
  EXPECT_EQ(a.alarm_type, ALARM_TYPE_SOUND);
  EXPECT_EQ(a.frequency, FREQUENCY_ONCE);
  EXPECT_EQ(a.note_number, NO_NOTE);
  EXPECT_EQ(std::string(a.weekdays, 7), "NYNNNNN");  // a Monday
  EXPECT_GT(sched.dirty, 0);
  EXPECT_EQ(alarm_entries(), 1);  // the alarm table was filled again
  EXPECT_EQ(pane_row(5).substr(12, 7), "Dentist");
  EXPECT_EQ(static_cast<uint8_t>(pane_row(5)[3]), 14);  // the alarm mark
}

TEST_F(SchedDayRun, EnterEditsTheAppointmentAndAnEmptySlotStartsANewOne) {
  write_diary({make_appointment("Dentist", 2026, 1, 5, 8, 20)});
  auto result = run_book(Script{}.keys("Down Down Enter").text("Doctor").key("F9"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.appointment_count, 1);
  EXPECT_STREQ(sched.appointments[0].description, "Doctor");
  EXPECT_EQ(sched.appointments[0].start, today_at(8, 20));
  EXPECT_GT(sched.dirty, 0);
  EXPECT_EQ(pane_row(5).substr(12, 6), "Doctor");
  headless::uninstall();

  // Enter on an empty slot opens the new-appointment form.
  result = run_book(Script{}.key("Enter"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(NEW_APPOINTMENT_TITLE));
}

TEST_F(SchedDayRun, DelAsksBeforeDeletingAndTakesTheNoteFileAlong) {
  Appointment a = make_appointment("Dentist", 2026, 1, 5, 8, 20);
  a.note_number = 5;
  write_diary({a, make_appointment("Lunch", 2026, 1, 5, 12, 0)});
  std::ofstream(home() / "NOTE0005.N01") << "Bring the card";

  auto result = run_book(Script{}.keys("Down Down Del"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" Delete Appointment "));
  EXPECT_TRUE(headless::screen_contains("Delete 'Dentist' at  8:20a"));
  headless::uninstall();

  result = run_book(Script{}.keys("Down Down Del N"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.appointment_count, 2);
  EXPECT_EQ(sched.dirty, 0);
  headless::uninstall();

  result = run_book(Script{}.keys("Down Down Del Y"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.appointment_count, 1);
  EXPECT_STREQ(sched.appointments[0].description, "Lunch");
  EXPECT_GT(sched.dirty, 0);
  EXPECT_FALSE(std::filesystem::exists(home() / "NOTE0005.N01"));
  EXPECT_EQ(pane_row(5).substr(12, 7), std::string(7, ' '));

  // Del on an empty slot asks nothing.
  headless::uninstall();
  result = run_book(Script{}.keys("Del"));
  EXPECT_FALSE(headless::screen_contains(" Delete Appointment "));
}

TEST_F(SchedDayRun, AcceptingChecksTheRecordWithTheseMessages) {
  Appointment late_start = make_appointment("Late start", 2026, 1, 5, 9, 0);
  late_start.stop = late_start.start - 600;
  Appointment after_until = make_appointment("After until", 2026, 1, 5, 10, 0);
  after_until.repeat_until = after_until.start - 60;  // same day, a minute before the start
  write_diary({late_start, after_until});
  struct Case {
    const char* keys;
    const char* message;
  };
  // 09:00 is the 7th line of the grid, 10:00 the 13th.
  const Case cases[] = {
      {"Ins Tab Right F9", "A program must be specified for a Program alarm!"},
      {"Down Down Down Down Down Down Enter F9", "Start time is AFTER Stop time!"},
      {"Down Down Down Down Down Down Down Down Down Down Down Down Enter F9",
       "Appointment date is AFTER the 'Repeat until' date!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto result = run_book(Script{}.keys(c.keys));
    ASSERT_TRUE(result.script_ended);
    EXPECT_TRUE(headless::screen_contains(c.message));
    headless::uninstall();

    // After the box the form is still up, and nothing was stored.
    result = run_book(Script{}.keys(c.keys).key("Enter"));
    ASSERT_TRUE(result.script_ended);
    EXPECT_FALSE(headless::screen_contains(c.message));
    EXPECT_TRUE(headless::screen_contains("Repeat until"));
    EXPECT_EQ(sched.appointment_count, 2);
    EXPECT_EQ(sched.appointments[0].stop, late_start.stop);
    EXPECT_EQ(sched.dirty, 0);
    headless::uninstall();
  }
}

TEST_F(SchedDayRun, PgUpAndPgDnPageThroughTheDay) {
  write_diary({});
  // On 25 lines the pane shows 6 lines; a page is 5.
  struct Case {
    const char* keys;
    int16_t cursor, first;
  };
  const Case cases[] = {
      {"PgDn", 5, 0},              // to the last shown line
      {"PgDn PgDn", 10, 5},        // from it a page on, the list follows
      {"PgDn PgDn PgUp", 5, 5},    // to the first shown line
      {"PgDn PgDn PgUp PgUp", 0, 0},
      {"End", 54, 49},
      {"End PgDn", 54, 49},        // clamped to the last line
      {"End Home", 0, 0},
      {"Up", 0, 0},
      {"Down Down Down Down Down Down", 6, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto result = run_book(Script{}.keys(c.keys));
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(day_view_state.cursor, c.cursor);
    EXPECT_EQ(day_view_state.first, c.first);
    // The first shown line is drawn at row 3.
    EXPECT_EQ(pane_row(3).substr(5, 6), std::string(format_minutes(static_cast<int16_t>(480 + 10 * c.first))));
    headless::uninstall();
  }
}

TEST_F(SchedDayRun, SameStartAsksReplaceInsertOrCancel) {
  write_diary({make_appointment("Dentist", 2026, 1, 5, 8, 20)});
  struct Case {
    const char* answer;
    int16_t count;
    const char* first;
  };
  const Case cases[] = {
      {"Esc", 2, nullptr},      // Esc inserts
      {"R", 1, "Other"},        // Replace
      {"C", 1, "Dentist"},      // Cancel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    // Ins on 08:10, then the start time moved to 08:20 is simpler done on
    // the slot itself: Enter on the 08:20 line edits; Ins there adds.
    auto result = run_book(Script{}.keys("Down Down Ins").text("Other").key("F9"));
    ASSERT_TRUE(result.script_ended);
    EXPECT_TRUE(headless::screen_contains("An appointment already exists for given time!"));
    EXPECT_TRUE(headless::screen_contains(" Warning! "));
    headless::uninstall();

    result = run_book(Script{}.keys("Down Down Ins").text("Other").key("F9").key(c.answer));
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(sched.appointment_count, c.count);
    if (c.first != nullptr) {
      EXPECT_STREQ(sched.appointments[0].description, c.first);
    }
    headless::uninstall();
  }
}

TEST_F(SchedDayRun, CancellingAfterAChangeAsksToAbandonIt) {
  write_diary({});
  auto result = run_book(Script{}.key("Ins").text("Gym").key("F10"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains("Do you wish to abandon the changes made to this appt?"));
  headless::uninstall();

  // No: back in the form with the message as typed; F9 then stores it.
  result = run_book(Script{}.key("Ins").text("Gym").keys("F10 N F9"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.appointment_count, 1);
  EXPECT_STREQ(sched.appointments[0].description, "Gym");
  headless::uninstall();

  result = run_book(Script{}.key("Ins").text("Gym").keys("F10 Y"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.appointment_count, 0);
  EXPECT_FALSE(headless::screen_contains("Gym"));
}

}  // namespace
