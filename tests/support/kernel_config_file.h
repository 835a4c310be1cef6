// The kernel's configuration file the tests (and the fuzz targets) start
// applets on: grey on black, 25 rows, text mode 3, sound on, and the given
// program list.
#pragma once
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/little_endian.h"
#include "runtime/kernel_config.h"

// One entry for the program list of the test configuration: the name is a NUL-terminated string,
// and only its characters reach the file.
struct TestProgram {
  const char* name;
  uint16_t id;
};

// Builds the file image in memory, body first, because the header's checksum is computed from the
// finished body.
inline std::vector<uint8_t> test_kernel_config_bytes(const std::vector<TestProgram>& programs = {}) {
  std::vector<uint8_t> body(KERNEL_CONFIG_BODY_SIZE, 0);
  body[KCB_SOUND] = 1;
  // Eight groups of four attribute bytes; group 2, for example, fills offsets 8 to 11 of the
  // scheme area.
  for (int c = 0; c < 8; ++c) {
    body[KCB_COLOUR_SCHEME + 4 * c + 0] = 0x07;
    body[KCB_COLOUR_SCHEME + 4 * c + 1] = 0x07;
    body[KCB_COLOUR_SCHEME + 4 * c + 2] = 0x70;
    body[KCB_COLOUR_SCHEME + 4 * c + 3] = 0x0F;
  }
  body[KCB_FILL_CHAR] = ' ';
  body[KCB_SCREEN_ROWS] = 25;
  body[KCB_TEXT_MODE] = 3;
  write_le16(&body[KCB_PROGRAM_COUNT], static_cast<uint16_t>(programs.size()));
  for (std::size_t i = 0; i < programs.size(); ++i) {
    uint8_t* def = &body[KCB_PROGRAMS + PROGRAM_DEFINITION_SIZE * i];
    std::memcpy(def + PD_NAME, programs[i].name, std::strlen(programs[i].name));
    write_le16(def + PD_PROGRAM_ID, programs[i].id);
  }
  // Summed after the last write to the body; a field set below this line would leave the stored
  // checksum stale.
  const uint16_t sum = sum_bytes(body.data(), body.size());
  std::vector<uint8_t> file(KERNEL_CONFIG_HEADER_SIZE, 0);
  write_le16(&file[KCH_MAGIC], KERNEL_CONFIG_MAGIC);
  write_le16(&file[KCH_VERSION], KERNEL_CONFIG_VERSION);
  write_le16(&file[KCH_CHECKSUM], sum);
  // Must come before the copy, which writes over existing elements and does not grow the vector.
  file.resize(KERNEL_CONFIG_FILE_SIZE);
  std::copy(body.begin(), body.end(), file.begin() + KERNEL_CONFIG_HEADER_SIZE);
  return file;
}

// Replaces any existing file; the temporary stream closes at the end of its statement, so the data
// is written out before the function returns.
inline void write_test_kernel_config(const std::string& path, const std::vector<TestProgram>& programs = {}) {
  const std::vector<uint8_t> file = test_kernel_config_bytes(programs);
  std::ofstream(path, std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
}
