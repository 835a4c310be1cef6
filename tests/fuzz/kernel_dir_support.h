// A kernel directory for whole-program runs: made once per process in the
// fuzz folder, with the kernel's configuration file an applet starts on
// (grey on black, 25 lines, no programs).
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel_directory.h"
#include "runtime/kernel_config.h"
#include "tests/support/kernel_config_file.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;

// The kernel's configuration file the tests start applets on.
inline Bytes kernel_config_file() { return test_kernel_config_bytes(); }

// The folder, prepared once; PVX_KERNEL_DIR names it.
inline const std::string& kernel_directory() {
  static const std::string dir = [] {
    std::string made = host_path("K");
    std::string error;
    if (!create_kernel_directory(made, &error)) abort();
    setenv("PVX_KERNEL_DIR", made.c_str(), 1);
    return made;
  }();
  return dir;
}

}  // namespace fuzz
