// The list of all appointments: its lines, paging, choosing, adding and
// deleting there, and the refresh of the appointment book afterwards.
#include "scheduler/appointment_list.h"
#include "scheduler/day_view.h"
#include "sched_todo_fixture.h"

namespace {

class SchedTodoAppointmentList : public SchedTodoRun {
 protected:
  void TearDown() override {
    reset_day_view_state();
    SchedTodoRun::TearDown();
  }
  // Thirty appointments on consecutive days from January 1st, 08:00.
  static std::vector<Appointment> thirty() {
    std::vector<Appointment> out;
    for (int i = 0; i < 30; ++i) {
      char name[16];
      std::snprintf(name, sizeof name, "Meeting %02d", i + 1);
      out.push_back(appointment_at(name, i < 31 ? 1 : 2, i + 1, 8, 0));
    }
    return out;
  }
  // The pop-up: rows 2 to 21, entries on screen rows 4 to 19 (16 lines).
  static constexpr int FIRST_ENTRY_ROW = 4, ENTRY_ROWS = 16;
  // Columns 3 to 74 (the scroll bar is on column 77).
  static std::string entry(int r) { return trimmed(text(FIRST_ENTRY_ROW + r, 3, 72)); }
  static bool selected(int r) { return headless::screen_attr(FIRST_ENTRY_ROW + r, 3) == 0x70; }
};

TEST_F(SchedTodoAppointmentList, EmptyTableAndAddingThere) {
  write_tables({});
  auto result = run_at(headless::Script{}.keys("F4 Ctrl-L"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" Appointment List "));
  EXPECT_TRUE(headless::screen_contains("Date   Start   Stop           Description           Alarm Type  Notes"));
  EXPECT_TRUE(headless::screen_contains("No appointments scheduled! Use F3 to add."));
  EXPECT_EQ(text(24, 16, 15), "3Add    4Delete");
  EXPECT_EQ(text(24, 48, 6), "7Edit ");
  headless::uninstall();

  // F3: the new-appointment form for the current date and time.
  result = run_at(headless::Script{}.keys("F4 Ctrl-L F3"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" New Appointment! "));
  EXPECT_TRUE(headless::screen_contains("01/05/2026"));
  headless::uninstall();

  result = run_at(headless::Script{}.keys("F4 Ctrl-L F3").text("Dentist").key("F9"));
  ASSERT_TRUE(result.script_ended);
  ASSERT_EQ(sched.appointment_count, 1);
  EXPECT_EQ(entry(0), "01/05/26 09:00a 09:00a Dentist                        Off           No");
}

TEST_F(SchedTodoAppointmentList, LinesShowEveryColumn) {
  write_note(1, "Bring the slides");
  write_tables({}, {
                       appointment_at("Standup", 1, 5, 9, 15, ALARM_TYPE_SOUND),
                       appointment_at("Review", 1, 7, 14, 30, ALARM_TYPE_MESSAGE, 1),
                       appointment_at("Backup", 2, 1, 23, 0, ALARM_TYPE_PROGRAM),
                   });
  auto result = run_at(headless::Script{}.keys("F4 Ctrl-L"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(entry(0), "01/05/26 09:15a 10:15a Standup                        Sound only    No");
  EXPECT_EQ(entry(1), "01/07/26 02:30p 03:30p Review                         Message       Yes");
  EXPECT_EQ(entry(2), "02/01/26 11:00p 12:00a Backup                         Program       No");
  EXPECT_EQ(entry(3), "");
  EXPECT_TRUE(selected(0));
  EXPECT_FALSE(selected(1));
  EXPECT_TRUE(headless::screen_contains("Use cursor keys to move selection bar"));
}

TEST_F(SchedTodoAppointmentList, PagingMovesTheCursorAndTheLines) {
  write_tables({}, thirty());
  struct Case {
    const char* keys;
    const char* top;  // the first shown line
    int cursor_row;
  };
  const Case cases[] = {
      {"Down Down", "Meeting 01", 2},
      {"PgDn", "Meeting 01", ENTRY_ROWS - 1},            // to the last shown line
      {"PgDn PgDn", "Meeting 15", ENTRY_ROWS - 1},       // a page on, clamped to the last entry
      {"End", "Meeting 15", ENTRY_ROWS - 1},
      {"End PgUp", "Meeting 15", 0},                     // to the first shown line
      {"End PgUp PgUp", "Meeting 01", 0},                // a page back, scrolled to the top
      {"End Home", "Meeting 01", 0},
      {"Up", "Meeting 01", 0},
      {"End Down", "Meeting 15", ENTRY_ROWS - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    auto result = run_at(headless::Script{}.keys("F4 Ctrl-L").keys(c.keys));
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(entry(0).substr(23, 10), c.top);
    for (int r = 0; r < ENTRY_ROWS; ++r) EXPECT_EQ(selected(r), r == c.cursor_row) << r;
    headless::uninstall();
  }
}

TEST_F(SchedTodoAppointmentList, ChoosingEditsTheCursorAppointment) {
  write_tables({}, thirty());
  auto result = run_at(headless::Script{}.keys("F4 Ctrl-L Down Down Enter"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains(" Edit Appointment! "));
  EXPECT_TRUE(headless::screen_contains("Meeting 03"));
  headless::uninstall();

  // A click on a line moves the cursor there; a click on the cursor's line
  // edits it.
  result = run_at(headless::Script{}.keys("F4 Ctrl-L").click(FIRST_ENTRY_ROW + 4, 20));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(selected(4));
  headless::uninstall();
  result = run_at(headless::Script{}.keys("F4 Ctrl-L").click(FIRST_ENTRY_ROW + 4, 20).click(FIRST_ENTRY_ROW + 4, 20));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains("Meeting 05"));
  EXPECT_TRUE(headless::screen_contains(" Edit Appointment! "));
  headless::uninstall();

  // An unknown key beeps; the list stays.
  result = run_at(headless::Script{}.keys("F4 Ctrl-L x"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_FALSE(headless::tones().empty());
  EXPECT_TRUE(headless::screen_contains(" Appointment List "));
}

TEST_F(SchedTodoAppointmentList, DeletingTheLastMovesTheCursorUp) {
  write_tables({}, thirty());
  auto result = run_at(headless::Script{}.keys("F4 Ctrl-L End F4"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains("Delete 'Meeting 30' at  8:00a"));
  headless::uninstall();

  result = run_at(headless::Script{}.keys("F4 Ctrl-L End F4 Y"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(sched.appointment_count, 29);
  EXPECT_EQ(entry(ENTRY_ROWS - 2).substr(23, 10), "Meeting 29");
  EXPECT_TRUE(selected(ENTRY_ROWS - 2));
  EXPECT_EQ(entry(ENTRY_ROWS - 1), "");
  EXPECT_FALSE(headless::screen_contains("Meeting 30"));
}

// Leaving after a change makes the appointment book rebuild its day list.
TEST_F(SchedTodoAppointmentList, LeavingAfterAChangeRefreshesTheBook) {
  write_tables({}, {appointment_at("Standup", 1, 5, 8, 10), appointment_at("Coffee", 1, 5, 8, 30)});
  auto result = run_at(headless::Script{}.keys("F4"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_TRUE(headless::screen_contains("Standup"));
  headless::uninstall();

  result = run_at(headless::Script{}.keys("F4 Ctrl-L F4 Y Esc"));
  ASSERT_TRUE(result.script_ended);
  EXPECT_FALSE(headless::screen_contains(" Appointment List "));
  EXPECT_FALSE(headless::screen_contains("Standup"));
  EXPECT_TRUE(headless::screen_contains("Coffee"));
  EXPECT_EQ(sched.appointment_count, 1);
}

}  // namespace
