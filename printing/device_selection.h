// Device, maker and model selection: a device entry of the printer database
// joins a device name with a manufacturer and model and with the
// DeviceRecord that says where output goes and what the page looks like.
// Selecting an entry loads its DeviceRecord (or the built-in default
// device), finds the maker and model by name, loads the model's
// PrinterRecord (or zeros with defaults), checks the model's select file on
// the database's search paths and lets the font code pick the font.
#pragma once
#include <cstdint>

#include "printing/driver_state.h"

// Results in the last driver error.
constexpr int16_t SELECT_NOT_OPEN = -1;       // the driver is not in state 16
constexpr int16_t SELECT_NO_ENTRY = 2;        // no (further) device entry
constexpr int16_t SELECT_NO_DEVICE_RECORD = 3;  // the default device is in use
constexpr int16_t SELECT_NO_MODEL = 4;        // manufacturer or model not found
constexpr int16_t SELECT_NO_PRINTER_RECORD = 5;  // or its select file is not on the search path

// Sizes as stored in the database.
constexpr uint16_t DEVICE_ENTRY_SIZE = 66;
constexpr uint16_t MANUFACTURER_ENTRY_SIZE = 24;
constexpr uint16_t MODEL_ENTRY_SIZE = 66;
constexpr uint16_t SEARCH_PATH_ENTRY_SIZE = 86;
constexpr uint16_t DEVICE_RECORD_SIZE = 66;
constexpr uint16_t PRINTER_RECORD_SIZE = 182;

// Search path kinds.
constexpr uint16_t PATH_FONT_DOWNLOADS = 1;
constexpr uint16_t PATH_SELECT_FILES = 3;

constexpr uint16_t FILE_NOT_ON_PATH = 0x100;

int16_t find_first_device();
int16_t find_next_device();
int16_t select_device_entry(uint16_t entry_id);
int16_t load_device_record();
int16_t select_printer_model(const char* manufacturer, const char* model);
int16_t load_printer_record();
// The directory list of the first search path entry of that kind; the empty
// text when there is none.
const char* get_search_path(uint16_t kind);
// `out` holds 80 bytes. DOS attributes of the file found, FILE_NOT_ON_PATH
// when it is found nowhere (out then holds the name again).
uint16_t find_file_on_path(char* out, const char* name, const char* directories);

// The driver's set-up after the database file is opened: state 16, the job
// reset, the page hooks to their defaults, the device entry selected.
// Returns the selection's result.
int16_t start_device_selection(uint16_t entry_id);

// The records from their stored bytes (66 and 182 bytes, little-endian).
void unpack_device_record(const uint8_t* bytes, DeviceRecord& record);
void unpack_printer_record(const uint8_t* bytes, PrinterRecord& record);
