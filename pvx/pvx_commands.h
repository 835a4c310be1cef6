// The stand-in kernel's command: prepares the kernel directory and runs the
// applets under it.
//   pvx init [--dir D]             prepare the kernel directory
//   pvx scheduler [--dir D] [ARG]  run the scheduler (preparing the directory first)
//   pvx --help
#pragma once
#include <string>
#include <vector>

// The whole command line (argv[0] included); returns the process exit code.
int pvx_main(int argc, char** argv);

// The kernel directory to use: --dir when given, else PVX_KERNEL_DIR, else
// the default location. Empty when none can be found.
std::string choose_kernel_directory(const std::string& dir_option);

// Creates the kernel directory with its settings and configuration file
// (both kept when they exist). False with a message in *error.
bool prepare_kernel_directory(const std::string& dir, std::string* error);
