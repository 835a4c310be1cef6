// Passing a stop asked of pvx on to the task that has the terminal.
#include "pvx/job_control.h"

#include <signal.h>

#include <csignal>
#include <cstring>

namespace {

volatile std::sig_atomic_t g_stop_target = 0;  // the task a SIGTSTP goes to, 0 when none
struct sigaction g_old_stop {};

void pass_stop_on(int) {
  const pid_t task = static_cast<pid_t>(g_stop_target);
  if (task > 0) ::kill(task, SIGTSTP);
}

}  // namespace

TaskStopForwarding::TaskStopForwarding(pid_t task) {
  struct sigaction current {};
  if (::sigaction(SIGTSTP, nullptr, &current) != 0 || current.sa_handler == SIG_IGN) return;
  g_stop_target = task;
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = &pass_stop_on;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;  // the wait for the task goes on and sees it stop
  installed_ = ::sigaction(SIGTSTP, &action, &g_old_stop) == 0;
}

TaskStopForwarding::~TaskStopForwarding() {
  if (!installed_) return;
  ::sigaction(SIGTSTP, &g_old_stop, nullptr);
  g_stop_target = 0;
}
