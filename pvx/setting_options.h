// The settings `pvx init` and `pvx set` change: options read from the
// command line into a record of changes, which is then laid over the
// configuration file's settings and the user number of KERNEL.INI.
//   --user N             user number, 0-255 (two hex digits in file names)
//   --date-format N      0-3
//   --time-format N      0-4
//   --rows N             25, 43 or 50
//   --sound on|off
//   --colours NAME       a named colour scheme (see colour_schemes.h)
//   --colour CLASS=B,N,H,K  one class's border, normal, highlight and hot
//                        attribute (decimal or 0x-prefixed hexadecimal)
//   --program "NAME=COMMAND LINE"  adds a program to the program list
// Each takes its value as the next argument or after '='.
#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "pvx/kernel_config_writer.h"
#include "runtime/kernel_config.h"

constexpr uint16_t MAX_USER_NUMBER = 0xFF;
// Room of a program definition's name and command line, the ending NUL
// left out.
constexpr std::size_t PROGRAM_NAME_ROOM = PD_NAME_ROOM - 1;
constexpr std::size_t PROGRAM_COMMAND_LINE_ROOM = PD_COMMAND_LINE_ROOM - 1;

struct ColourClassChange {
  int colour_class = 0;
  std::array<uint8_t, 4> bytes{};  // border, normal, highlight, hot
};

struct SettingChanges {
  std::optional<uint16_t> user_number;
  std::optional<uint8_t> date_format;
  std::optional<uint8_t> time_format;
  std::optional<uint8_t> screen_rows;
  std::optional<bool> sound;
  std::optional<std::array<uint8_t, 32>> colour_scheme;  // laid down before the class changes
  std::vector<ColourClassChange> colour_classes;         // in the order given
  std::vector<KernelProgram> programs;                   // names in code page 437
};

bool changes_kernel_config(const SettingChanges& changes);
bool has_setting_changes(const SettingChanges& changes);

enum class SettingOption { not_a_setting, taken, bad };

// Looks at args[i]: a setting option is taken into changes and i moves past
// its value (not_a_setting leaves i alone; bad puts the reason in *error).
SettingOption parse_setting_option(const std::vector<std::string>& args, std::size_t& i, SettingChanges& changes,
                                   std::string* error);

// Lays the changes over options. False (options then unchanged) when the
// added programs do not fit the list of MAX_PROGRAMS.
bool apply_setting_changes(const SettingChanges& changes, KernelConfigOptions& options, std::string* error);

// KERNEL.INI text with the user number changed: every "user =" line gets
// the new value, other lines (comments included) stay as they are; a text
// without one gets the line added at its end.
std::string set_kernel_ini_user(std::string_view text, uint16_t user_number);

// UTF-8 text as code-page 437 bytes; false when a character is not valid
// UTF-8, a control character, or has no code-page 437 byte.
bool utf8_to_cp437(std::string_view text, std::string& out);
