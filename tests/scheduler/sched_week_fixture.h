// Headless runs of one of the pop-up views (week, month, usage graph) over
// the main screen, with a table of appointments and a current date chosen
// by the test. After the view returns, the view it chose and the next key
// it left in the queue are kept for the test.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/idle_hook.h"
#include "scheduler/dates.h"
#include "scheduler/month_view.h"
#include "scheduler/usage_graph.h"
#include "scheduler/week_view.h"
#include "sched_screen_fixture.h"

// An appointment from start (date and time) to stop time on the same day.
inline Appointment sched_week_appointment(const char* description, int16_t frequency, int year, int month, int day,
                                          int hour, int minute, int stop_hour, int stop_minute,
                                          const char* weekdays = "NNNNNNN") {
  Appointment a{};
  std::snprintf(a.description, sizeof a.description, "%s", description);
  for (int i = 0; i < WEEKDAY_FLAGS_SIZE; ++i) a.weekdays[i] = weekdays[i];
  a.frequency = frequency;
  a.start = make_local_seconds(year, month, day, hour, minute, 0);
  a.stop = make_local_seconds(year, month, day, stop_hour, stop_minute, 0);
  a.repeat_until = make_local_seconds(2099, 12, 31, 0, 0, 0);
  return a;
}

struct SchedWeekDate {
  int16_t month, day, year;
};

class SchedWeekRun : public SchedScreenRun {
 protected:
  struct Setup {
    std::vector<Appointment> appointments;
    SchedWeekDate date{1, 5, 2026};
    SchedulerView view = VIEW_WEEK;
  };
  struct Outcome {
    bool returned = false;       // the view returned (it changed sched.view)
    SchedulerView view = -1;     // sched.view then
    KeyCode next_key = 0;        // the first key waiting after it
  };

  headless::RunResult run_view(const Setup& setup, const headless::Script& script) {
    setup_ref() = setup;
    outcome_ref() = Outcome{};
    return launch(script, &entry, {});
  }
  static Outcome& outcome() { return outcome_ref(); }
  static SchedWeekDate current() { return {sched.current_month, sched.current_day, sched.current_year}; }

 private:
  static Setup& setup_ref() {
    static Setup s;
    return s;
  }
  static Outcome& outcome_ref() {
    static Outcome o;
    return o;
  }
  static void entry(int, char**) {
    start_up();
    build_main_screen();
    draw_main_menu_bar();
    const Setup& s = setup_ref();
    for (const Appointment& a : s.appointments) sched.appointments[sched.appointment_count++] = a;
    sched.current_month = s.date.month;
    sched.current_day = s.date.day;
    sched.current_year = s.date.year;
    sched.view = s.view;
    prepare_view();
    switch (s.view) {
      case VIEW_WEEK: run_week_view(); break;
      case VIEW_MONTH: run_month_view(); break;
      default: run_usage_graph(); break;
    }
    outcome_ref().returned = true;
    outcome_ref().view = sched.view;
    outcome_ref().next_key = get_key();
  }
};

inline bool operator==(const SchedWeekDate& a, const SchedWeekDate& b) {
  return a.month == b.month && a.day == b.day && a.year == b.year;
}
inline std::ostream& operator<<(std::ostream& out, const SchedWeekDate& d) {
  return out << d.month << '/' << d.day << '/' << d.year;
}
