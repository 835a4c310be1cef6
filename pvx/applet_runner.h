// Starting an applet as a child process of pvx, the way the resident kernel
// starts a program from its menu.
#pragma once
#include <string>
#include <vector>

// The folder that holds the running pvx executable.
std::string own_executable_directory();

// Runs program with the argument list (no shell; args[0] is the program's
// name as it sees it), with PVX_KERNEL_DIR set to kernel_dir, and waits for
// it as a child of this job (run_job_child in platform/host_process.h):
// pvx ignores Ctrl-C, passes on a SIGTERM or SIGHUP the applet did not get
// itself, and stops and resumes together with it when it hands the terminal
// back to the shell. Returns its exit code, 128 + the signal when a signal
// ended it, or 127 with a message in *error when it could not be started.
int run_applet(const std::string& program, const std::vector<std::string>& args,
               const std::string& kernel_dir, std::string* error);
