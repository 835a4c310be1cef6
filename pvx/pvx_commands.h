// The stand-in kernel's command: prepares the kernel directory and runs the
// applets under it.
//   pvx init [--dir D] [--printers] [SETTINGS]  prepare the kernel directory
//                                  (--printers: the printer database anew),
//                                  then change the settings given
//   pvx set [--dir D] SETTINGS     change settings, keeping all others
//   pvx scheduler [--dir D] [ARG]  run the scheduler (preparing the directory first)
//   pvx editor [--dir D] [-clipboard]  run the editor
//   pvx --help
#pragma once
#include <string>
#include <vector>

#include "pvx/setting_options.h"

// The whole command line (argv[0] included); returns the process exit code.
int pvx_main(int argc, char** argv);

// The kernel directory to use: --dir when given, else PVX_KERNEL_DIR, else
// the default location. Empty when none can be found.
std::string choose_kernel_directory(const std::string& dir_option);

// Creates the kernel directory with its settings and configuration file
// (both kept when they exist; damaged settings are set aside and written
// anew, *mended then says so) and the printer database in its home folder
// (kept when it exists, unless new_printers). False with a message in *error.
bool prepare_kernel_directory(const std::string& dir, std::string* error, bool new_printers = false,
                              std::string* mended = nullptr);

// Lays the changes over the directory's PVX.CFG and KERNEL.INI (each only
// when a change concerns it), keeping every other setting. Both files are
// read and checked before either is written; a missing or damaged file is
// reported on standard error and left alone. Returns the exit code: 0, 1
// for a file that cannot be read or written, 2 for changes that do not fit
// (a full program list).
int change_kernel_settings(const std::string& dir, const SettingChanges& changes);
