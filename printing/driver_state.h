// The print driver's shared state: the last driver error, the current
// device's DeviceRecord and its file name text, and the default routines of
// the driver's hook table. Device selection fills the record; the output
// devices and the page engine read it.
#pragma once
#include <algorithm>
#include <cstdint>

#include "platform/little_endian.h"

// A length in 1/65536 of a point, 72.27 points to the inch
// (4,736,286.72 per inch).
using ScaledPoint = int32_t;

// Lengths taken from the printer database are held to 100 inches either
// way, past any paper, so that the page arithmetic on a few of them stays
// inside 32 bits whatever a damaged database holds.
constexpr ScaledPoint SP_STORED_LIMIT = 473628672;
inline ScaledPoint stored_length(const uint8_t* p) {
  return std::clamp(static_cast<ScaledPoint>(read_le32(p)), -SP_STORED_LIMIT, SP_STORED_LIMIT);
}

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

// What a printer model can do (182 bytes in the printer database; lengths
// in scaled points, sequence ids are string ids of pool 1).
struct PrinterRecord {
  uint16_t init_sequence_id = 0;
  uint16_t reset_sequence_id = 0;
  ScaledPoint origin_x_mode3 = 0;
  ScaledPoint printable_left_mode3 = 0;
  ScaledPoint printable_width = 0;
  ScaledPoint origin_y_mode5 = 0;
  ScaledPoint printable_top = 0;
  ScaledPoint printable_length = 0;
  ScaledPoint form_length = 0;
  // Default horizontal motion record (12 bytes).
  uint16_t h_mode = 0;
  uint16_t h_step_sequence_id = 0;
  ScaledPoint h_unit = 0;
  uint16_t h_count = 0;
  uint16_t h_return_sequence_id = 0;
  // Default vertical motion record (22 bytes).
  uint16_t v_mode = 0;
  uint16_t v_feed_sequence_id = 0;
  ScaledPoint v_unit = 0;
  uint16_t v_count = 0;
  uint16_t v_reverse_sequence_id = 0;
  ScaledPoint v_reverse_unit = 0;
  uint16_t v_reverse_count = 0;
  ScaledPoint v_largest_reverse_step = 0;
  uint16_t fine_mode = 0;
  uint16_t fine_sequence_id = 0;
  ScaledPoint fine_unit = 0;
  uint16_t fine_largest_count = 0;
  uint16_t vertical_alignment = 0;
  ScaledPoint paper_width = 0;
  uint16_t horizontal_alignment = 0;
  uint16_t paper_mode = 0;
  uint16_t bin_sequence_ids[5] = {};
  uint16_t copies_sequence_id = 0;
  uint16_t mode_sequences[16] = {};
  uint16_t page_length_sequence_id = 0;
  ScaledPoint page_length_unit = 0;
  uint16_t page_length_largest_count = 0;
  uint16_t select_file_id = 0;
  uint16_t second_init_sequence_id = 0;
  uint16_t composite_sequence_id = 0;
  uint16_t composite_list_id = 0;
  uint16_t duplex_on_sequence_id = 0;
  uint16_t duplex_off_sequence_id = 0;
  uint16_t odd_vertical_alignment = 0;
  uint16_t odd_horizontal_alignment = 0;
  uint16_t even_vertical_alignment = 0;
  uint16_t even_horizontal_alignment = 0;
};

// Selection flags of the driver.
constexpr uint16_t SELECT_DATABASE = 1;  // the printer database is open
constexpr uint16_t SELECT_ENTRY = 2;     // a device entry is selected
constexpr uint16_t SELECT_MODEL = 4;     // a printer model is selected

constexpr int DEVICE_NAME_SIZE = 20;  // names of device entries, makers and models
constexpr int SELECT_PATH_SIZE = 80;

struct PrintDriver {
  int16_t last_error = 0;                  // the last driver error
  DeviceRecord device;                     // the current device
  const char* device_file_name = nullptr;  // its file name text (types 2 and 3), else null
  uint16_t selection_flags = 0;
  char device_name[DEVICE_NAME_SIZE + 1] = {};
  char manufacturer_name[DEVICE_NAME_SIZE + 1] = {};
  char model_name[DEVICE_NAME_SIZE + 1] = {};
  PrinterRecord printer;                   // the current printer model
  char select_path[SELECT_PATH_SIZE] = {}; // where the model's select file was found
  int16_t (*model_hook)() = nullptr;       // after a model is loaded; null = hook_ok
};
extern PrintDriver drv;

// Default routines of the hook table.
void hook_nothing();
int16_t hook_ok();    // last error 0; 0
int16_t hook_zero();  // 0
int32_t hook_same(int32_t value);

void reset_print_driver_state();  // tests
