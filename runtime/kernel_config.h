// The kernel configuration file: a 12-byte header and a 24187-byte body of
// fixed layout, written by the kernel and read by every applet at start-up.
// From it the applets take the sound switch, the colour scheme, the date and
// time formats, the background fill character, the CGA retrace switch, the
// screen rows and text mode, and the kernel's program list.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "runtime/kernel_services.h"

// ---- File layout ----
constexpr uint16_t KERNEL_CONFIG_MAGIC = 0x0691;
constexpr uint16_t KERNEL_CONFIG_VERSION = 4;
constexpr std::size_t KERNEL_CONFIG_HEADER_SIZE = 12;
constexpr std::size_t KERNEL_CONFIG_BODY_SIZE = 24187;
constexpr std::size_t KERNEL_CONFIG_FILE_SIZE = KERNEL_CONFIG_HEADER_SIZE + KERNEL_CONFIG_BODY_SIZE;

// Header offsets.
constexpr std::size_t KCH_MAGIC = 0;
constexpr std::size_t KCH_VERSION = 2;
constexpr std::size_t KCH_KERNEL = 4;    // 4 bytes the applets do not read
constexpr std::size_t KCH_CHECKSUM = 8;  // dword: sum_bytes(body) in the low word, 0 high

// Body offsets.
constexpr std::size_t KCB_SOUND = 0x0004;          // 0 = off
constexpr std::size_t KCB_COLOUR_SCHEME = 0x0010;  // 32 bytes
constexpr std::size_t KCB_DATE_FORMAT = 0x0041;    // 0-3
constexpr std::size_t KCB_FILL_CHAR = 0x012E;
constexpr std::size_t KCB_PROGRAM_COUNT = 0x016B;  // signed word
constexpr std::size_t KCB_PROGRAMS = 0x0193;       // 50 x ProgramDefinition
constexpr std::size_t KCB_SCREEN_ROWS = 0x53A7;    // 25, 43 or 50
constexpr std::size_t KCB_TEXT_MODE = 0x53A8;      // BIOS mode 3 or 7, or a video-extension mode
constexpr std::size_t KCB_CGA_RETRACE = 0x53B5;
constexpr std::size_t KCB_TIME_FORMAT = 0x5546;    // 0-4

// ProgramDefinition: 420 bytes, entry i at KCB_PROGRAMS + 420 * i.
constexpr std::size_t PROGRAM_DEFINITION_SIZE = 420;
constexpr std::size_t MAX_PROGRAMS = 50;
constexpr std::size_t PD_NAME = 0x4C;        // NUL-ended text, up to the id
constexpr std::size_t PD_NAME_ROOM = 0xC2 - 0x4C;
constexpr std::size_t PD_PROGRAM_ID = 0xC2;  // word, nonzero

// ---- Records ----
// Eight colour classes of four attribute bytes: border, normal, highlight, hot.
struct ColourClass {
  uint8_t border = 0x07, normal = 0x07, highlight = 0x70, hot = 0x0F;
};
struct ColourScheme {
  std::array<ColourClass, 8> classes{};
};
constexpr int COLOUR_CLASS_SCREEN = 0;
constexpr int COLOUR_CLASS_ERROR = 1;
constexpr int COLOUR_CLASS_BOTTOM_LINE = 2;
constexpr int COLOUR_CLASS_ROW_MESSAGE = 4;
constexpr int COLOUR_CLASS_TOP_LINE = 5;
constexpr int COLOUR_CLASS_DIALOG = 6;
constexpr int COLOUR_CLASS_QUESTION = 7;
ColourScheme colour_scheme_from_bytes(std::span<const uint8_t, 32> bytes);
std::array<uint8_t, 32> colour_scheme_bytes(const ColourScheme& scheme);

// The applet's copy of a program definition: the name (at most 20
// characters and the NUL) and the program id. The entry after the last
// program has id 0, so an array needs program count + 1 entries (51 at most).
constexpr std::size_t PROGRAM_NAME_LENGTH = 20;
struct ProgramListEntry {
  char name[PROGRAM_NAME_LENGTH + 1] = {};
  uint16_t program_id = 0;
};
constexpr std::size_t PROGRAM_LIST_ENTRIES = MAX_PROGRAMS + 1;

// The settings read out of a good file, field by field.
struct KernelConfigData {
  uint8_t sound = 1;
  ColourScheme colour_scheme{};
  uint8_t date_format = 0;
  uint8_t fill_char = ' ';
  int16_t program_count = 0;  // as stored (may be out of range)
  uint8_t screen_rows = 25;
  uint8_t text_mode = 3;
  uint8_t cga_retrace = 0;
  uint8_t time_format = 0;
};

// The applet's globals set from the file.
struct KernelConfigGlobals {
  ColourScheme colour_scheme{};
  uint16_t date_format = 0;  // 0 month name first, 1 day first, 2 year first, 3 none
  uint16_t time_format = 0;  // 0 12-hour with seconds, 1 12-hour, 2 24-hour with seconds, 3 24-hour, 4 none
  uint8_t fill_char = ' ';   // background fill of the screen and panes
  uint8_t screen_rows = 25;  // for the editor's and grabber's screen set-up
  uint8_t text_mode = 3;
};
extern KernelConfigGlobals kconfig;
void reset_kernel_config_globals();

// ---- Applet hooks ----
// exit_program: the applet's exit routine (message or null, exit code);
// it must not return (the default prints the message and ends the program
// with dos_terminate). show_error_box: the applet's error box; the default
// does nothing. Each applet sets both at start-up.
struct KernelConfigHooks {
  ExitRoutine exit_program;
  void (*show_error_box)(const char* message);
};
extern KernelConfigHooks kernel_config_hooks;
void reset_kernel_config_hooks();

// ---- Interfaces ----
// 16-bit sum of the bytes as unsigned values, wrapping modulo 65536.
uint16_t sum_bytes(const void* buffer, std::size_t count);

// Checks a header and body as read (a short one is bad) and takes the
// fields out of a good one; nullopt for a bad file.
std::optional<KernelConfigData> parse_kernel_config(std::span<const uint8_t> header, std::span<const uint8_t> body);

// Opens the configuration file named in the kernel block read-only and
// returns its DOS handle; ends the program (exit_program, code 255) when the
// file does not exist or cannot be opened.
uint16_t open_kernel_config();
void close_file(uint16_t handle);

// Reads and checks the file and applies it: snow_guard (CGA only), quiet,
// fill character, date and time formats, colour scheme, screen rows and
// text mode; with an array (PROGRAM_LIST_ENTRIES entries) also the program
// list. 1 for a good file; 0 after the error box for a bad one, with no
// global changed.
int read_kernel_config(ProgramListEntry* programs);

// What an applet's own version of the reader does differently: the open
// mode (DOS_OPEN_READ for the host), the message for a bad file, whether a
// bad file ends the program (exit_program with 255) instead of the error
// box and a result of 0, and whether the screen rows and text mode are
// taken from the file; with a no-memory message, no memory for the buffer
// ends the program (exit_program with 255) with it instead of counting as a
// bad file.
struct KernelConfigReading {
  uint8_t open_mode;
  const char* bad_file_message;
  bool bad_file_ends_program;
  bool takes_screen_settings;
  const char* no_memory_message = nullptr;
};
extern const KernelConfigReading HOST_KERNEL_CONFIG_READING;
uint16_t open_kernel_config_as(uint8_t open_mode);
int read_kernel_config_as(const KernelConfigReading& reading, ProgramListEntry* programs);
