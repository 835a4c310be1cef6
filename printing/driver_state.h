// The print driver's shared state: the last driver error, the current
// device's DeviceRecord and its file name text, and the default routines of
// the driver's hook table. Device selection fills the record; the output
// devices and the page engine read it.
#pragma once
#include <cstdint>

// A length in 1/65536 of a point, 72.27 points to the inch
// (4,736,286.72 per inch).
using ScaledPoint = int32_t;

// Output types of a DeviceRecord.
constexpr uint16_t OUTPUT_PARALLEL = 0;
constexpr uint16_t OUTPUT_SERIAL = 1;
constexpr uint16_t OUTPUT_FILE = 2;
constexpr uint16_t OUTPUT_SPOOL = 3;
constexpr uint16_t OUTPUT_NETWORK = 4;
constexpr uint16_t OUTPUT_NULL = 5;
constexpr uint16_t OUTPUT_TYPE_COUNT = 6;

// Where a device's output goes and what its page looks like (66 bytes in
// the printer database; lengths in scaled points).
struct DeviceRecord {
  uint16_t output_type = 0;     // OUTPUT_PARALLEL ... OUTPUT_NULL
  uint16_t port = 0;            // 1-based; the printer number for a network queue
  uint16_t file_name_id = 0;    // string id: file or device name (type 2), spool directory (type 3)
  uint16_t open_sequence_id = 0;
  uint16_t close_sequence_id = 0;
  uint16_t baud_code = 0;       // 0-7: 110, 150, 300, 600, 1200, 2400, 4800, 9600
  uint16_t data_bits_code = 0;  // 0 = 7 bits, 1 = 8 bits
  uint16_t stop_bits_code = 0;  // 0 = 1, 1 = 2; for type 2 the append switch
  uint16_t parity_code = 0;     // 0 none, 1 odd, 3 even
  ScaledPoint top_offset = 0;
  ScaledPoint left_offset = 0;
  ScaledPoint page_length = 0;
  ScaledPoint page_width = 0;
  ScaledPoint top_margin = 0;
  ScaledPoint bottom_margin = 0;
  ScaledPoint left_margin = 0;
  ScaledPoint right_margin = 0;
  ScaledPoint line_height = 0;
  uint16_t font_id = 0;         // the device's default font, 0 = let the font code choose
  uint16_t time_out = 0;        // seconds a busy printer is waited for
  uint16_t bins = 0;            // paper bins installed
  uint16_t font_class = 0;      // -1 (FFFFh): the device takes every font
  uint16_t font_class2 = 0;
};

struct PrintDriver {
  int16_t last_error = 0;                  // the last driver error
  DeviceRecord device;                     // the current device
  const char* device_file_name = nullptr;  // its file name text (types 2 and 3), else null
};
extern PrintDriver drv;

// Default routines of the hook table.
void hook_nothing();
int16_t hook_ok();    // last error 0; 0
int16_t hook_zero();  // 0
int32_t hook_same(int32_t value);

void reset_print_driver_state();  // tests
