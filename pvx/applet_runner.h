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
// back to the shell. A program of the kernel's program list the applet asks
// for (an alarm's program) is run with run_listed_program while the applet
// waits; one that cannot be run is reported on the terminal, and Enter goes
// back to the applet. Returns its exit code, 128 + the signal when a signal
// ended it, or 127 with a message in *error when it could not be started.
int run_applet(const std::string& program, const std::vector<std::string>& args,
               const std::string& kernel_dir, std::string* error);

// Runs program index (from 0) of the program list in kernel_dir's PVX.CFG:
// its command line as an argument list (host_command_words; the first word
// looked up in PATH), never through a shell, with the terminal its own,
// and waits for it. Empty when it ran (whatever its exit code), else why
// it could not.
std::string run_listed_program(const std::string& kernel_dir, int index);
