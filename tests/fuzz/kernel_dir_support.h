// A kernel directory for whole-program runs: made once per process in the
// fuzz folder, with the kernel's configuration file an applet starts on
// (grey on black, 25 lines, no programs).
#pragma once
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/kernel_directory.h"
#include "runtime/kernel_config.h"
#include "tests/fuzz/fuzz_support.h"

namespace fuzz {

using Bytes = std::vector<uint8_t>;

inline Bytes kernel_config_file() {
  Bytes body(KERNEL_CONFIG_BODY_SIZE, 0);
  body[KCB_SOUND] = 1;
  for (int c = 0; c < 8; ++c) {
    body[KCB_COLOUR_SCHEME + 4 * c + 0] = 0x07;
    body[KCB_COLOUR_SCHEME + 4 * c + 1] = 0x70;
    body[KCB_COLOUR_SCHEME + 4 * c + 2] = 0x0F;
    body[KCB_COLOUR_SCHEME + 4 * c + 3] = 0x07;
  }
  body[KCB_FILL_CHAR] = ' ';
  body[KCB_SCREEN_ROWS] = 25;
  body[KCB_TEXT_MODE] = 3;
  Bytes file(KERNEL_CONFIG_HEADER_SIZE, 0);
  file[KCH_VERSION] = static_cast<uint8_t>(KERNEL_CONFIG_VERSION);
  file[KCH_VERSION + 1] = static_cast<uint8_t>(KERNEL_CONFIG_VERSION >> 8);
  file[KCH_MAGIC] = static_cast<uint8_t>(KERNEL_CONFIG_MAGIC);
  file[KCH_MAGIC + 1] = static_cast<uint8_t>(KERNEL_CONFIG_MAGIC >> 8);
  fuzz::put_le32(file.data() + KCH_CHECKSUM, fuzz::sum16(body));
  file.insert(file.end(), body.begin(), body.end());
  return file;
}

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
