// The page layout engine: a logical page measured in scaled points (margins,
// the current position, header and footer routines, page ejects) and the
// printer head that follows it through the motion commands of the selected
// printer and font. Output starts lazily with the first printed character.
#pragma once
#include <array>
#include <cstdint>

#include "printing/driver_state.h"

// Lengths the driver stores for inches (72.27 pt to the inch).
constexpr ScaledPoint SP_PER_POINT = 65536;
constexpr ScaledPoint SP_HALF_INCH = 2368143;
constexpr ScaledPoint SP_0_8_INCH = 3789029;
constexpr ScaledPoint SP_SIXTH_INCH = 789381;
constexpr ScaledPoint SP_TENTH_INCH = 473629;
constexpr ScaledPoint SP_8_5_INCH = 40258437;
constexpr ScaledPoint SP_11_INCH = 52099154;

// Hundredths of an inch to scaled points, rounded to the nearest (halves away
// from zero): 1 in = 4,736,286.72.
ScaledPoint inches_to_sp(int32_t hundredths);
// Whole points to scaled points, saturating at the 32-bit limits.
ScaledPoint points_to_sp(int32_t points);

// The driver's state word.
enum DriverState : uint16_t {
  DRIVER_CLOSED = 0,
  DRIVER_OPEN = 16,
  DRIVER_CONFIGURED = 17,
  DRIVER_BODY = 33,
  DRIVER_HEADER = 34,
  DRIVER_FOOTER = 35,
  DRIVER_FINISHING = 38,
  DRIVER_MEASURING = 46,
  DRIVER_MOVING = 47,
};
inline bool is_setup_state(uint16_t s) { return (s & 0x30) == 0x10; }
inline bool is_printing_state(uint16_t s) { return s > DRIVER_CONFIGURED; }

// Last-error values of the page engine.
constexpr int16_t LAYOUT_NO_PUSHED = 9;
constexpr int16_t LAYOUT_PAPER_FEATURE = 12;
constexpr int16_t LAYOUT_MOVE_CUT = 13;

// The part of the page layout saved and restored as a whole (70 bytes).
struct LayoutState {
  ScaledPoint top_margin = 0;  // also the header height
  ScaledPoint bottom_margin = 0;  // also the footer height
  ScaledPoint left_margin = 0;
  ScaledPoint right_margin = 0;
  ScaledPoint line_height = 0;
  std::array<uint8_t, 42> reserved{};
  ScaledPoint tab_width = 0;
  std::array<uint16_t, 2> spare{};
};
constexpr uint16_t LAYOUT_BLOCK_SIZE = 70;
// The 70-byte image of a layout, field by field, little-endian.
void pack_layout(const LayoutState& layout, uint8_t* image);
void unpack_layout(const uint8_t* image, LayoutState& layout);

// Motion records of a font or of the printer's defaults.
struct HorizontalMotion {
  uint16_t mode = 0;           // 0 relative, 1 from the left end forward, 2-3 from the left end
  uint16_t step_sequence = 0;  // 0 = a blank whose width is the step
  ScaledPoint step_width = 0;
  uint16_t largest_count = 0;
  uint16_t return_sequence = 0;  // 0 = 0Dh
};
struct VerticalMotion {
  uint16_t mode = 0;       // 0-2 relative (reverse feed in 1 and 2), 3-5 from the top of form
  uint16_t feed_sequence = 0;  // 0 = 0Ah
  ScaledPoint line_unit = 0;
  uint16_t largest_count = 0;
  uint16_t reverse_sequence = 0;
  ScaledPoint reverse_unit = 0;
  uint16_t reverse_largest_count = 0;
  ScaledPoint largest_reverse_step = 0;
};
struct FineMotion {
  uint16_t mode = 0;
  ScaledPoint spacing = 0;
  uint16_t sequence = 0;
  ScaledPoint unit = 0;
  uint16_t largest_count = 0;
  ScaledPoint spacing2 = 0;
  ScaledPoint spacing3 = 0;
  ScaledPoint baseline_offset = 0;
};

// What the page engine takes from the selected printer model (filled by the
// printer selection from its PrinterRecord; lengths in scaled points).
struct PrinterLayoutRecord {
  uint16_t init_sequence = 0;
  uint16_t reset_sequence = 0;
  ScaledPoint origin_x_mode3 = 0;
  ScaledPoint printable_left_mode3 = 0;
  ScaledPoint printable_width = 0;  // 0 = the page width
  ScaledPoint origin_y_mode5 = 0;
  ScaledPoint printable_top = 0;
  ScaledPoint printable_length = 0;  // 0 = the page length
  ScaledPoint form_length = 0;
  HorizontalMotion horizontal;  // defaults for fonts without their own
  VerticalMotion vertical;
  FineMotion fine;
  uint16_t vertical_alignment = 0;  // 0 none, 1 whole difference, 2 half
  ScaledPoint paper_width = 0;
  uint16_t horizontal_alignment = 0;
  uint16_t page_length_sequence = 0;
  ScaledPoint page_length_unit = 0;
  uint16_t page_length_largest_count = 0;
  const char* select_file = nullptr;  // bytes sent at job start; null = none
  uint16_t second_init_sequence = 0;
  uint16_t composite_sequence = 0;
  const char* composite_list = nullptr;  // characters sent through the composite sequence
  // Paper control: the paper mode 0-6 and the sequences of bins 1-5 (the
  // fifth also the eject sequence at the job's end), duplex on and off,
  // and the alignment words of odd and even sides in duplex.
  uint16_t paper_mode = 0;
  std::array<uint16_t, 5> bin_sequences{};
  uint16_t duplex_on_sequence = 0;
  uint16_t duplex_off_sequence = 0;
  uint16_t odd_vertical_alignment = 0;
  uint16_t odd_horizontal_alignment = 0;
  uint16_t even_vertical_alignment = 0;
  uint16_t even_horizontal_alignment = 0;
};
extern PrinterLayoutRecord printer_layout;

constexpr int PAPER_BINS = 5;
constexpr uint16_t PAPER_MODES = 7;

// The printer model computed from the font's motion records, the printer and
// the device.
struct PrinterModel {
  ScaledPoint head_x = 0;
  ScaledPoint head_y = 0;
  uint16_t h_mode = 0;
  uint16_t step_sequence = 0;
  ScaledPoint step_width = 0;
  uint16_t step_largest = 1;
  uint16_t return_sequence = 0;
  ScaledPoint x_origin = 0;
  ScaledPoint printable_left = 0;
  ScaledPoint printable_right = 0;
  uint16_t v_mode = 0;
  uint16_t feed_sequence = 0;
  ScaledPoint line_unit = 0;
  uint16_t feed_largest = 1;
  uint16_t reverse_sequence = 0;
  ScaledPoint reverse_unit = 0;
  uint16_t reverse_largest = 0;
  ScaledPoint largest_reverse_step = 0;  // INT32_MAX = unlimited
  ScaledPoint y_origin = 0;
  ScaledPoint printable_top = 0;
  ScaledPoint printable_bottom = 0;
  bool form_match = false;
  ScaledPoint snap_y = 0;
  ScaledPoint snap_x = 0;
};

using PageRoutine = void (*)();

// The feature hook table: each slot holds a harmless default.
struct FeatureHooks {
  PageRoutine header = nullptr;  // set_header_hook
  PageRoutine footer = nullptr;  // set_footer_hook
  uint8_t (*width_units)(uint8_t character) = nullptr;   // default: symbol-set membership
  ScaledPoint (*extra_advance)(uint8_t character) = nullptr;  // default: 0
  uint8_t (*map_character)(uint8_t character) = nullptr;  // default: identity
  void (*after_character)(uint8_t character) = nullptr;   // default: nothing
  void (*spacing_reset)() = nullptr;                      // default: clears the spacing values
  void (*font_download)(uint16_t moment) = nullptr;        // default: nothing
  void (*font_end)() = nullptr;                            // default: nothing
  int16_t (*download_check)() = nullptr;                   // default: 0 (passes)
  int16_t (*symbol_set_switch)(uint16_t set) = nullptr;    // default: -1
  // Sends a control sequence of the printer database with its parameter.
  // Default: nothing (a database's sequences join here).
  void (*send_sequence)(uint16_t sequence_id, uint16_t parameter) = nullptr;
  // Closes the printer database at the end of a job. Default: nothing.
  void (*close_database)() = nullptr;
};
extern FeatureHooks feature_hooks;

// Stages of the output start-up chain.
enum OutputStage : uint16_t { STAGE_NONE = 0, STAGE_JOB = 1, STAGE_PRINTER = 2, STAGE_FONT = 3 };

struct PageLayout {
  uint16_t state = DRIVER_CLOSED;
  ScaledPoint page_length = 0;
  ScaledPoint page_width = 0;
  LayoutState layout;
  uint16_t layout_flags = 1;  // 1: font not yet selected for output
  ScaledPoint x = 0;
  ScaledPoint y = 0;
  ScaledPoint last_x = -1;
  ScaledPoint last_y = -1;
  ScaledPoint start_x = 0;
  ScaledPoint start_y = 0;
  uint8_t last_character = 0;
  bool header_pending = false;
  bool page_start_pending = false;
  bool job_start_pending = false;
  bool new_page_pending = false;
  bool form_feed_pending = false;
  bool page_ejected = false;
  OutputStage stage = STAGE_NONE;
  bool page_length_changed = false;
  ScaledPoint former_page_length = 0;
  ScaledPoint former_form_length = 0;
  PrinterModel model;
  // Paper control (on when the printer's paper mode asks for it and the
  // device has the bins that mode needs).
  bool paper_control = false;
  uint16_t bin = 0;        // the current bin, 0 = the first
  int16_t last_bin = -1;   // the bin whose sequence went out last, -1 none
  bool duplex = false;     // the duplex switch
  bool duplex_sent = false;  // the switch as the printer was last told
  uint16_t side = 1;       // page side counter (odd and even sides in duplex)
  // The layout stack.
  int16_t layout_depth = 0;  // 0 down to -999
  bool layout_cleanup_registered = false;
};
extern PageLayout page;

// ---- Called by the scheduler ----
ScaledPoint print_char(uint8_t character);
ScaledPoint print_string(const char* text);
ScaledPoint print_formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
ScaledPoint get_char_advance(uint8_t character);
ScaledPoint get_space_left();
void set_header_hook(PageRoutine routine);
void set_footer_hook(PageRoutine routine);
void set_header_height(ScaledPoint height);
void eject_page();
int16_t end_print_job();
void abort_print_job(int16_t unused);
// The paper bin of the next pages (0-based; the fifth entry is the eject
// sequence, not a bin) and the duplex switch, sent at the next page start.
// LAYOUT_PAPER_FEATURE when the printer lacks it (no paper control, no such
// bin, no duplex sequences), else 0.
int16_t set_paper_bin(uint16_t bin);
int16_t set_duplex(bool on);
// Whether the printer's paper mode and the device's bins give paper control.
bool paper_control_available();

// ---- Inside the driver ----
// Fills the layout from the DeviceRecord and puts x, y at the first line.
void reset_layout();
// The device is chosen: page geometry from drv.device, the layout reset, state 16.
void begin_page_setup();
void new_line();
void ensure_font_selected();
void end_font_output();
void compute_motion_model();
void return_carriage();
void move_head_to_position();
int32_t emit_repeated_motion(uint16_t sequence, uint8_t default_byte, ScaledPoint unit, uint16_t largest,
                             int32_t distance);
ScaledPoint round_to_multiple(ScaledPoint value, ScaledPoint step);
int16_t push_layout();
int16_t pop_layout();

// Sends a sequence with its parameter; id 0 sends the default byte
// `parameter` times instead (nothing for a default byte of 0).
void send_motion_sequence(uint16_t sequence_id, uint8_t default_byte, uint16_t parameter);

// The whole engine back to its start (tests).
void reset_page_layout();
