// Writes the kernel configuration file (PVX.CFG) that the applets read at
// start-up: the stand-in kernel's settings in the file's fixed layout.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// A program of the kernel's program list. The command line is kept in bytes
// of the program definition that the applets do not read.
struct KernelProgram {
  std::string name;          // at most 117 bytes are stored (the applets show 20)
  std::string command_line;  // at most 223 bytes are stored
  uint16_t id = 0;           // 0: the next free id is given
};
constexpr std::size_t PD_COMMAND_LINE = 0xC4;   // in a program definition
constexpr std::size_t PD_COMMAND_LINE_ROOM = 224;

struct KernelConfigOptions {
  uint8_t date_format = 0;   // 0 month name first, 1 day first, 2 year first, 3 none
  uint8_t time_format = 1;   // 0 12-hour with seconds, 1 12-hour, 2/3 24-hour, 4 none
  uint8_t screen_rows = 25;  // 25, 43 or 50
  uint8_t text_mode = 3;     // BIOS mode 3 (colour) or 7 (mono)
  bool sound = true;
  bool cga_retrace = false;
  uint8_t fill_char = 0xB0;
  std::optional<std::array<uint8_t, 32>> colour_scheme;  // none: the default scheme
  std::vector<KernelProgram> programs;  // at most 50 are stored
};

// The default colour scheme (8 classes of border, normal, highlight, hot).
std::array<uint8_t, 32> default_colour_scheme();

// The whole 24199-byte file image for the options.
std::vector<uint8_t> build_kernel_config(const KernelConfigOptions& options);
// Writes the image to a host path, whole (host_save.h): the old file stays
// as it was on failure; false with a reason in *error.
bool write_default_kernel_config(const std::string& path, const KernelConfigOptions& options,
                                 std::string* error = nullptr);
// Reads a file written this way back into options (for changing one setting);
// false when the file is missing, short or fails its checks.
bool read_kernel_config_options(const std::string& path, KernelConfigOptions& options,
                                std::string* error = nullptr);
