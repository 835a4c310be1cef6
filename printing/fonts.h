// Fonts and font slots: the current font (its entry, metrics, motion records,
// strings and optional tables), font matching against the printer's font
// list, numbered slots and a push stack of saved fonts, and the install
// routines of the optional font features.
#pragma once
#include <array>
#include <cstdint>
#include <vector>

#include "printing/driver_state.h"
#include "printing/page_layout.h"

// A font list entry from the font id on (20 bytes as stored).
struct FontEntry {
  uint16_t font_id = 0;
  uint16_t typeface = 0;
  int16_t pitch_code = 0;
  uint16_t weight = 0;
  uint16_t style = 0;
  uint16_t quality = 0;
  uint16_t point_size = 0;
  uint16_t symbol_set = 0;
  uint16_t flags = 0;
  uint16_t printer_class = 0;
};
constexpr uint16_t FONT_NEEDS_DOWNLOAD = 0x0020;
constexpr uint16_t FONT_HAS_WIDTHS = 0x0040;
constexpr uint16_t FONT_SET_SWITCHED = 0x0080;
constexpr uint16_t FONT_SET_SWITCHED2 = 0x0100;
constexpr uint16_t FONT_SCALABLE = 0x2000;

// Feature bits of the driver.
constexpr uint16_t FEATURE_DOWNLOAD = 0x0020;
constexpr uint16_t FEATURE_WIDTH_TABLE = 0x0040;
constexpr uint16_t FEATURE_MAPPING = 0x0080;
constexpr uint16_t FEATURE_COMPOSITES = 0x0100;
constexpr uint16_t FEATURE_SCALABLE = 0x2000;
constexpr uint16_t FEATURE_SET_SWITCH = 0x4000;

struct FontMetrics {
  ScaledPoint pitch = 0;
  ScaledPoint ascent = 0;
  ScaledPoint descent = 0;
  uint16_t select_sequence = 0;
  uint16_t deselect_sequence = 0;
};
constexpr ScaledPoint DEFAULT_PITCH = 473629;
constexpr ScaledPoint DEFAULT_ASCENT = 7 * 65536;
constexpr ScaledPoint DEFAULT_DESCENT = 2 * 65536;
constexpr ScaledPoint DEFAULT_LINE_UNIT = 789381;

struct CompositeEntry {
  uint8_t composite = 0;  // 0 ends the table
  uint8_t overprint = 0;
  uint8_t x_percent = 0;  // of the em width
  int8_t y_percent = 0;   // of the point size
};

struct DownloadRecord {
  uint16_t start_sequence = 0;
  uint16_t end_sequence = 0;
  uint16_t file_name = 0;  // string id
  uint16_t spare = 0;
  uint16_t moment = 0;  // 0 when selected for output, 1 when loaded
  uint16_t format = 0;  // 0 plain, 1 segmented
};

// Scaling data of a scalable font (sizes and units in scaled points,
// design values in the font's design units).
struct ScalableRecord {
  uint16_t rounding = 0;  // 0 halves up, 1 above half up, other truncated
  uint32_t multiplier = 1;
  uint32_t divisor = 1;
  ScaledPoint smallest = 0;
  ScaledPoint largest = 0;
  ScaledPoint size_step = 0;
  uint16_t ascent = 0;
  uint16_t descent = 0;
  uint16_t fixed_width = 0;
  ScaledPoint design_unit = 0;
  std::array<int16_t, 3> spacing{};
  int16_t baseline_offset = 0;
  uint16_t line_gap = 0;  // percent
  std::array<uint16_t, 256> widths{};  // design units
};

// One font of the printer as the printer database gives it: the entry and
// the child records the font has.
struct FontDefinition {
  FontEntry entry;
  bool has_metrics = false;
  FontMetrics metrics;
  std::array<uint8_t, 128> strings{};
  bool has_horizontal = false;
  HorizontalMotion horizontal;
  bool has_vertical = false;
  VerticalMotion vertical;
  bool has_fine = false;
  FineMotion fine;
  bool has_widths = false;
  std::array<uint8_t, 256> widths{};
  bool has_mapping = false;
  std::array<uint8_t, 256> mapping{};
  bool has_composites = false;
  std::array<CompositeEntry, 128> composites{};
  bool has_download = false;
  DownloadRecord download;
  const char* download_file = nullptr;  // the file the download record names (set by hand)
  std::array<char, 80> download_path{};  // or where the database's search paths found it
  bool has_scalable = false;
  ScalableRecord scalable;
};

// The current font: every region that a slot saves.
struct FontState {
  FontEntry entry;
  FontMetrics metrics;
  std::array<uint8_t, 128> strings{};
  HorizontalMotion horizontal;
  VerticalMotion vertical;
  FineMotion fine;
  std::array<uint8_t, 256> widths{};
  std::array<uint8_t, 256> mapping{};
  std::array<CompositeEntry, 128> composites{};
  DownloadRecord download;
  uint16_t spare = 0;
  uint16_t select_parameter = 0;
};

constexpr int FONT_SLOT_RECORDS = 30;
struct FontSlotRecord {
  int16_t key = 0;  // 1-1000 numbered slots, -1..-999 the push stack, 0 free
  uint16_t font_id = 0;
  uint16_t block = 0;  // the saved copy (kept when the record is freed)
  uint16_t output_flags = 0;
};

struct FontCode {
  uint16_t features = 0;
  int current = -1;  // index of the current font in the list, -1 = built-in defaults
  FontState font;
  ScaledPoint point_size = 0;  // scaled
  ScaledPoint em_width = 0;
  std::array<FontSlotRecord, FONT_SLOT_RECORDS> slots{};
  int16_t push_depth = 0;  // 0 down to -999
  bool slot_cleanup_registered = false;
  std::array<uint16_t, 32> downloaded{};
  ScalableRecord scalable;              // the current font's scaling data
  bool download_features_hidden = false;
};
extern FontCode fonts;

// The printer's font list (filled when the printer model is selected).
extern std::vector<FontDefinition> printer_fonts;

// ---- Called by the scheduler ----
void install_font_download();
void install_scalable_fonts();
void install_width_table();
void install_symbol_sets();
int16_t match_font(uint16_t typeface, uint16_t symbol_set, int16_t pitch_code, uint16_t point_size,
                   uint16_t weight, uint16_t style, uint16_t quality);
int16_t define_font_slot(uint16_t slot);
int16_t select_font_slot(uint16_t slot);
int16_t push_font();
int16_t pop_font();

// ---- Inside the driver ----
int16_t load_current_font();
bool is_font_usable();
int16_t select_first_usable_font();
int16_t select_default_font();
int16_t select_font_by_id(uint16_t id);

// Width units of a character in the current font (the width hook).
uint8_t char_width_units(uint8_t character);
// Whether symbol set `set` holds the character (sets above 6 use set 0).
bool symbol_set_holds(uint16_t set, uint8_t character);
// Pitch rank of a code -2..8 (-1 outside), weight rank of a code 0-7.
int pitch_rank(int16_t code);
int weight_rank(uint16_t code);

// Saves and restores the current font around a layout save (page engine).
void save_font_state(FontState& copy);
void restore_font_state(const FontState& copy);

// Records of a font as stored in the printer database, field by field,
// little-endian: the list entry from the font id on (20 bytes), the metrics
// (16), the horizontal (12), vertical (22) and fine (26) motion records, the
// download record (12), the composite table (512) and the scalable record
// (42, then 512 bytes of design widths).
constexpr uint16_t FONT_ENTRY_SIZE = 20;
constexpr uint16_t FONT_METRICS_SIZE = 16;
constexpr uint16_t HORIZONTAL_MOTION_SIZE = 12;
constexpr uint16_t VERTICAL_MOTION_SIZE = 22;
constexpr uint16_t FINE_MOTION_SIZE = 26;
constexpr uint16_t DOWNLOAD_RECORD_SIZE = 12;
constexpr uint16_t COMPOSITE_TABLE_SIZE = 512;
constexpr uint16_t SCALABLE_RECORD_SIZE = 42;
constexpr uint16_t SCALABLE_WIDTHS_SIZE = 512;
void unpack_font_entry(const uint8_t* bytes, FontEntry& entry);
void unpack_font_metrics(const uint8_t* bytes, FontMetrics& metrics);
void unpack_horizontal_motion(const uint8_t* bytes, HorizontalMotion& motion);
void unpack_vertical_motion(const uint8_t* bytes, VerticalMotion& motion);
void unpack_fine_motion(const uint8_t* bytes, FineMotion& motion);
void unpack_download_record(const uint8_t* bytes, DownloadRecord& record);
void unpack_composite_table(const uint8_t* bytes, std::array<CompositeEntry, 128>& table);
void unpack_scalable_record(const uint8_t* record, const uint8_t* widths, ScalableRecord& scalable);

// Reads the current printer model's font list from the printer database
// into printer_fonts, with the child records of the installed features;
// the number of fonts.
int16_t load_printer_fonts();
// Gives the database objects of the installed features their buffers.
void register_font_feature_buffers(uint16_t feature);
// Makes the current font's strings the database's font pool, so that its
// sequence ids name its texts.
void publish_font_strings();

// Computes the current scalable font's size for a requested size in scaled
// points (point size, select parameter, metrics and widths).
void compute_scalable_size(ScaledPoint requested);
// v x multiplier x parameter / divisor with the record's rounding.
int32_t scale_design_value(int32_t value, const ScalableRecord& record, uint16_t parameter);

// The job's slot records, blocks and downloaded list cleared (job end).
void reset_fonts_for_job_end();
void reset_fonts();  // tests
