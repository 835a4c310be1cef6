// pvx in a job-control shell: a stop asked of pvx from outside (kill -TSTP
// to pvx alone) stops the task that has the terminal, which gives the
// terminal back to the shell (its modes restored) and stops; pvx then stops
// with it, so the shell sees the whole job stopped, and both go on at
// SIGCONT (fg), the task repainting at once.
#pragma once
#include <sys/types.h>

// For as long as it lives, SIGTSTP to pvx is passed on to `task`. Nothing
// changes when pvx was started with SIGTSTP ignored (no job control): its
// tasks ignore it too. The old disposition is put back afterwards.
class TaskStopForwarding {
 public:
  explicit TaskStopForwarding(pid_t task);
  ~TaskStopForwarding();
  TaskStopForwarding(const TaskStopForwarding&) = delete;
  TaskStopForwarding& operator=(const TaskStopForwarding&) = delete;

 private:
  bool installed_ = false;
};
