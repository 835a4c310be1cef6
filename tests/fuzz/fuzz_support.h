// What every fuzz target shares: a temporary host folder mapped as drive D:
// (made once per process, removed at exit), a fresh headless machine for
// each input, and a checksum fix-up so that most inputs get past a file's
// sum check into the fields behind it.
#pragma once
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <span>
#include <string>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/headless.h"
#include "platform/program.h"

namespace fuzz {

class Folder {
 public:
  Folder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    path_ = pattern;
  }
  ~Folder() {
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

inline const Folder& folder() {
  static Folder f;
  return f;
}

// The host path of a file in the folder; its DOS name is D:\<name>.
inline std::string host_path(const std::string& name) { return folder().path() + "/" + name; }

inline void write_host_file(const std::string& name, std::span<const uint8_t> bytes) {
  std::ofstream(host_path(name), std::ios::binary | std::ios::trunc)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A freshly switched-on headless machine with an empty key script and the
// folder as the current drive D:.
inline void fresh_machine() {
  headless::install(headless::Script{});
  dos_map_drive(3, folder().path());
  dos_set_current_drive(3);
}

// Runs a routine that may end the program (ProgramExit) or ask for a key
// the empty script does not have (ScriptEnded): both are ordinary ends.
template <class Routine>
void run_guarded(Routine&& routine) {
  try {
    routine();
  } catch (const ProgramExit&) {
  } catch (const headless::ScriptEnded&) {
  }
}

// The 16-bit sum of the bytes (the files' checksum).
inline uint16_t sum16(std::span<const uint8_t> bytes) {
  uint16_t sum = 0;
  for (uint8_t b : bytes) sum = static_cast<uint16_t>(sum + b);
  return sum;
}

inline void put_le32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace fuzz
