// Programs pvx starts for its tasks: the applets' folder, and the programs
// of the kernel's program list.
#pragma once
#include <string>
#include <vector>

// The folder that holds the running pvx executable.
std::string own_executable_directory();
// The folder of the applets pvx runs: beside pvx when they are there (the
// build tree), else where an installation puts them, relative to pvx
// (bin/pvx and libexec/pivora/APPLET).
std::string applet_directory();

// Runs program index (from 0) of the program list in kernel_dir's PVX.CFG:
// its command line as an argument list (host_command_words; the first word
// looked up in PATH), never through a shell, with the terminal its own,
// and waits for it. Empty when it ran (whatever its exit code), else why
// it could not.
std::string run_listed_program(const std::string& kernel_dir, int index);

// What the user reads on the terminal when a program could not be run
// (empty: the program ran, and its output stays until it has been read);
// Enter takes them back.
void report_and_wait(const std::string& message);
