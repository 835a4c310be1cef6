// Headless runs of a piece of the calendar pane on the scheduler's main
// screen: start-up, the screen built for the calendar view and the date of
// the virtual clock as the current date, then the test's body.
#pragma once
#include <functional>
#include <string>

#include "sched_screen_fixture.h"
#include "scheduler/big_clock.h"
#include "scheduler/calendar_view.h"
#include "scheduler/memo_pad.h"
#include "scheduler/note_files.h"
#include "toolkit/memo_pad_editor.h"

class SchedCalendarRun : public SchedScreenRun {
 protected:
  // The pane's top-left cell on the screen.
  static constexpr int PANE_TOP = 2, PANE_LEFT = 1;

  headless::RunResult run_body(const headless::Script& script, std::function<void()> body,
                               std::string_view start_time = "2026-01-05 09:00:00") {
    body_() = std::move(body);
    setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
    fresh_program(script, start_time);
    reset_scheduler();
    return headless::run(&entry);
  }

  // Pane cells as UTF-8.
  static std::string pane_text(int row, int column, int count) { return text(PANE_TOP + row, PANE_LEFT + column, count); }
  static uint8_t pane_attr(int row, int column) { return headless::screen_attr(PANE_TOP + row, PANE_LEFT + column); }

  static void set_date(int16_t month, int16_t day, int16_t year) {
    sched.current_month = month;
    sched.current_day = day;
    sched.current_year = year;
  }

 private:
  static std::function<void()>& body_() {
    static std::function<void()> body;
    return body;
  }
  static void entry(int, char**) {
    start_up();
    get_today(&sched.current_month, &sched.current_day, &sched.current_year);
    build_main_screen();
    draw_main_menu_bar();
    sched.view = VIEW_CALENDAR;
    prepare_view();
    body_()();
  }
};
