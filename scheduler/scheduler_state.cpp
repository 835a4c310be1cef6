#include "scheduler/scheduler_state.h"

SchedulerState sched;

void reset_scheduler_state() { sched = SchedulerState{}; }
