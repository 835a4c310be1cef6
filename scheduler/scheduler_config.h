// The scheduler's settings record (SchedulerConfig): the day list's layout,
// the time format, the screen line mode, the last appointment file and the
// printer settings of the schedule printing. One record per user, kept in
// the settings file "APPOINT.V%02x" in the home directory, read once at
// start-up and written whole whenever one of its owners changes it. Also
// the "Appointment Settings Setup" dialog.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

#include "toolkit/form.h"
#include "toolkit/key_codes.h"

// ---- The record (924 bytes in the file) ----
constexpr std::size_t SCHEDULER_CONFIG_SIZE = 924;
constexpr std::size_t CONFIG_LAST_FILE_SIZE = 80;     // full path and the NUL
constexpr std::size_t CONFIG_PRINTER_NAME_SIZE = 21;  // 20 characters and the NUL

// Byte offsets of the fields in the record.
constexpr std::size_t SC_RESOLUTION = 0;
constexpr std::size_t SC_DISPLAY_START = 2;
constexpr std::size_t SC_DISPLAY_END = 4;
constexpr std::size_t SC_RESERVED_A = 6;  // 402 bytes
constexpr std::size_t SC_RESERVED_WORD = 408;
constexpr std::size_t SC_TIME_FORMAT = 410;
constexpr std::size_t SC_LINE_MODE = 412;
constexpr std::size_t SC_LAST_FILE = 414;
constexpr std::size_t SC_PRINTER_NAME = 494;
constexpr std::size_t SC_DEVICE = 515;
constexpr std::size_t SC_PRINT_QUALITY = 517;
constexpr std::size_t SC_BAUD_RATE = 519;
constexpr std::size_t SC_DATA_BITS = 521;
constexpr std::size_t SC_PARITY = 523;
constexpr std::size_t SC_STOP_BITS = 525;
constexpr std::size_t SC_TIME_OUT = 527;
constexpr std::size_t SC_RESERVED_B = 529;  // 395 bytes
constexpr std::size_t SC_RESERVED_A_SIZE = SC_RESERVED_WORD - SC_RESERVED_A;
constexpr std::size_t SC_RESERVED_B_SIZE = SCHEDULER_CONFIG_SIZE - SC_RESERVED_B;

// Values of the time format word (the runtime's field editors read the same).
constexpr int16_t SCHEDULER_TIME_STANDARD = 0;  // "Standard (am/pm)"
constexpr int16_t SCHEDULER_TIME_MILITARY = 1;  // "Military"

struct SchedulerConfig {
  int16_t resolution = 10;       // minutes between empty day-list slots; 0 = appointments only
  int16_t display_start = 480;   // first slot, minutes since midnight
  int16_t display_end = 1020;    // last slot
  std::array<uint8_t, SC_RESERVED_A_SIZE> reserved_a{};
  int16_t reserved_word = 10;    // not used by the scheduler
  int16_t time_format = SCHEDULER_TIME_STANDARD;
  int16_t line_mode = 0;         // 1 = 43/50-line screen
  char last_file[CONFIG_LAST_FILE_SIZE] = {};          // empty: ask with the file selector
  char printer_name[CONFIG_PRINTER_NAME_SIZE] = {};    // a printer of the printer database
  int16_t device = 0;            // "LPT 1", "LPT 2", "LPT 3", "COM 1", "COM 2"
  int16_t print_quality = 0;     // 0 "Draft", 1 "Letter"
  int16_t baud_rate = 4;         // index into 110 .. 9600 (4 = 1200)
  int16_t data_bits = 1;         // index into "7", "8"
  int16_t parity = 0;            // "None", "Odd", "Even"
  int16_t stop_bits = 0;         // "1", "2"
  int16_t time_out = 10;         // seconds
  std::array<uint8_t, SC_RESERVED_B_SIZE> reserved_b{};
};

// The defaults: the values above, zeros elsewhere and an empty printer
// name; DEFAULT_PRINTER_NAME is copied in whenever the defaults are taken.
extern const SchedulerConfig SCHEDULER_CONFIG_DEFAULTS;
constexpr const char* DEFAULT_PRINTER_NAME = "Generic printer";

// The scheduler's settings, alive for the whole run.
extern SchedulerConfig sched_config;
// Back to the default record (printer name empty) and the settings hooks
// back to their defaults.
void reset_scheduler_config();
// sched_config := the defaults with the printer name "Generic printer".
void take_default_scheduler_config();

// The record as its 924 file bytes, and back. Reading ends both texts
// with a NUL at the last byte of their room.
std::array<uint8_t, SCHEDULER_CONFIG_SIZE> scheduler_config_bytes(const SchedulerConfig& config);
SchedulerConfig scheduler_config_from_bytes(std::span<const uint8_t, SCHEDULER_CONFIG_SIZE> bytes);

// ---- The settings file: a 12-byte header and the record ----
constexpr uint32_t SCHEDULER_CONFIG_MAGIC = 0x12091991;
constexpr std::size_t SCHEDULER_HEADER_SIZE = 12;
constexpr std::size_t SCHEDULER_CONFIG_FILE_SIZE = SCHEDULER_HEADER_SIZE + SCHEDULER_CONFIG_SIZE;  // 936
// SchedulerFileHeader offsets: magic, total size, checksum (dwords).
constexpr std::size_t SFH_MAGIC = 0;
constexpr std::size_t SFH_TOTAL_SIZE = 4;
constexpr std::size_t SFH_CHECKSUM = 8;

constexpr const char* CONFIG_CORRUPTED_MESSAGE = "Scheduler configuration file corrupted! Default values will be used.";
// The line under a damaged file's message: where the file was set aside.
constexpr const char* KEPT_AS_TEXT = "Kept as '%s'.";
constexpr const char* CONFIG_SAVE_FAILED_MESSAGE = "Unable to save scheduler configuration (disk full?\?)!";
constexpr const char* CONFIG_SAVING_TEXT = "Saving scheduler configuration...";

// The whole file image of a record (header with magic, 936 and the
// record's byte sum, then the record).
std::array<uint8_t, SCHEDULER_CONFIG_FILE_SIZE> scheduler_config_file_image(const SchedulerConfig& config);
// The record of a good file image; none when the image is shorter than 936
// bytes, the magic differs, the checksum's high word is not 0 or its low
// word is not the record's byte sum. The total size is not looked at.
std::optional<SchedulerConfig> parse_scheduler_config_file(std::span<const uint8_t> image);

// The settings file's full path: the home directory joined with
// "APPOINT.V" and the user number as two lower-case hex digits. The buffer
// holds SCHEDULER_PATH_SIZE (80) bytes.
void make_settings_path(char* path);

// Start-up: the settings file read into sched_config. A missing file gives
// the defaults silently; a damaged one (also a short one) is reported,
// set aside (dos_set_aside: APPOINT.~00, ...) and replaced by the defaults. Points the runtime's field editors
// at the time format of the settings.
void load_scheduler_config();
// Writes sched_config to the settings file under a status box; on failure
// the old file stays as it was and the error box says so (the record stays
// as it is).
void save_scheduler_config();

// The last appointment file of the settings (empty: ask with the file
// selector), for the start-up's open_appointment_file.
const char* last_appointment_file_path();

// ---- The "Appointment Settings Setup" dialog ----
// What the dialog calls after a change, for the views that show the day
// list in its pane (calendar, Memo Pad, to-do list): redraws the day list
// of the current date. The default does nothing.
struct SettingsHooks {
  void (*redraw_day_list)();
};
extern SettingsHooks settings_hooks;

// The Options menu's "Appointment settings" command.
void run_settings_dialog();
// The dialog's pre-field hook: edits the two time fields (keeping the
// display end at or after the display start); 0 for the other fields.
KeyCode settings_time_hook(FormField* fields, int16_t index, const KeyCode* exit_keys);

