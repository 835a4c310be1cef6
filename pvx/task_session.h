// pvx as the task switcher: it runs the applets as child processes, one
// owning the terminal at a time, the others stopped after their
// query-suspend, and shows the kernel's screen when a task gives control
// back (call 3, the kernel key F11) or the last one started from it ends.
#pragma once
#include <string>
#include <vector>

struct TaskSessionStart {
  std::string kernel_dir;        // absolute
  std::string applet_dir;        // where the applets' executables are
  std::string first_applet;      // empty: the session opens on the kernel's screen
  std::vector<std::string> first_args;  // after the applet's name
};

// Runs the session. With a first applet the session ends when its last
// task ends, with that task's exit code (so `pvx scheduler` ends as the
// scheduler does); otherwise, and at Quit, with 0. A SIGTERM or hang-up
// ends every task (each saves first) and gives 128 + the signal.
int run_task_session(const TaskSessionStart& start);
