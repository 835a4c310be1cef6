/*
 * Holds the single state object the scheduler's modules share, and resets it together with the
 * settings, panes and pages.
 */
#include "scheduler/scheduler_state.h"

#include "scheduler/day_view.h"
#include "scheduler/main_screen.h"
#include "scheduler/memo_pad.h"
#include "scheduler/scheduler_config.h"

SchedulerState sched;

void reset_scheduler_state() { sched = SchedulerState{}; }

void reset_scheduler() {
  reset_scheduler_state();
  reset_scheduler_config();
  reset_main_panes();
  reset_memo_page();
  reset_day_view_state();
}
