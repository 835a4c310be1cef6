// The toolkit's global state block: one per program. Every field keeps its
// documented name and initial value; reset_toolkit_state() puts them back.
#pragma once
#include <array>
#include <cstdint>

#include "toolkit/key_codes.h"

enum AdapterType : uint8_t {
  ADAPTER_MONO = 0,
  ADAPTER_CGA = 1,
  ADAPTER_EGA = 2,
  ADAPTER_BW = 3,
  ADAPTER_VGA = 4,
};

using BoxStyle = int16_t;
constexpr BoxStyle BOX_SINGLE = 1;
constexpr BoxStyle BOX_DOUBLE = 2;
constexpr BoxStyle BOX_DOUBLE_SIDES = 3;
constexpr BoxStyle BOX_DOUBLE_TOP = 4;
constexpr BoxStyle BOX_RAISED = 5;
constexpr BoxStyle BOX_PRESSED = 6;

// ToolkitError values.
constexpr uint16_t TK_ERR_NONE = 0;
constexpr uint16_t TK_ERR_NO_MEMORY = 1;
constexpr uint16_t TK_ERR_ROWS = 2;
constexpr uint16_t TK_ERR_COLUMNS = 3;
constexpr uint16_t TK_ERR_NO_WINDOW = 4;
constexpr uint16_t TK_ERR_NO_ID = 5;

struct CursorState {
  uint8_t row = 0, column = 0;
  uint8_t first_line = 0, last_line = 0;
  uint16_t visible = 0;
};

struct ColourSet {
  uint8_t normal = 0, reverse = 0, bright = 0, border = 0;
};

// WindowState bits.
constexpr uint8_t WS_SHOWN = 0x01;
constexpr uint8_t WS_SHADOWED = 0x04;
constexpr uint8_t WS_SHADOW_CHARS = 0x08;

// WindowFlags bits.
constexpr uint16_t WF_CLEAR_ON_SHOW = 0x0001;
constexpr uint16_t WF_CLEAR_ON_SELECT = 0x0002;
constexpr uint16_t WF_BOX_ON_SHOW = 0x0004;
constexpr uint16_t WF_BOX_ON_SELECT = 0x0008;
constexpr uint16_t WF_SINGLE_LINE = 0x0040;
constexpr uint16_t WF_FRAMED = 0x0080;
constexpr uint16_t WF_SHADOW = 0x0100;

// Colour-set selectors (negative); 0 or more is a window id.
constexpr int16_t COLOUR_SET_DIALOG = -2;  // set A
constexpr int16_t COLOUR_SET_MENU = -3;    // set B
constexpr int16_t COLOUR_SET_FIELD = -5;   // set C
constexpr int16_t COLOUR_SET_EDIT = -9;    // set D

struct ScreenSave {
  uint16_t* cells = nullptr;  // rows x columns cells, just behind the header
  uint16_t cursor_offset = 0;
  uint8_t cursor_row = 0, cursor_col = 0, cursor_visible = 0;
};

struct Window {
  uint8_t id = 0;
  uint8_t state = 0;
  uint8_t top = 0, bottom = 0, left = 0, right = 0;
  uint8_t normal = 0, reverse = 0, bright = 0, border = 0;
  uint16_t flags = 0;
  uint32_t history_low = 0;
  ScreenSave* under = nullptr;
  Window* next = nullptr;
  Window* next_shown = nullptr;
  uint8_t* shadow = nullptr;
  uint32_t history_high = 0;
};

// Hot keys: newest registration first.
using HotKeyHandler = int16_t (*)(KeyCode key);
struct HotKey {
  KeyCode key = 0;
  HotKeyHandler handler = nullptr;
  HotKey* next = nullptr;
};

using IdleHook = KeyCode (*)();

// Mouse zones: newest first. The callback takes the zone's key and returns
// the BIOS key word to queue.
using ZoneCallback = uint16_t (*)(KeyCode key);
struct MouseZone {
  MouseZone* next = nullptr;
  int16_t top = 0, left = 0, bottom = 0, right = 0;
  KeyCode key = 0;
  ZoneCallback callback = nullptr;
  int16_t owner = 0;
};
struct ZoneSetSave {
  ZoneSetSave* next = nullptr;
  MouseZone* head = nullptr;
};

// The routines through which the screen layer and the dialogs reach the
// mouse code. Each does nothing and returns 0 until mouse support starts.
int16_t null_hook();
struct ScreenHooks {
  int16_t (*add_zone)(int16_t top, int16_t left, int16_t bottom, int16_t right, KeyCode key, ZoneCallback cb);
  int16_t (*remove_zone)(int16_t top, int16_t left, int16_t bottom, int16_t right);
  int16_t (*add_screen_zone)(int16_t top, int16_t left, int16_t bottom, int16_t right, KeyCode key, ZoneCallback cb);
  int16_t (*remove_screen_zone)(int16_t top, int16_t left, int16_t bottom, int16_t right);
  int16_t (*remove_zones_in_rect)(int16_t top, int16_t left, int16_t bottom, int16_t right);
  int16_t (*remove_screen_zones_in_rect)(int16_t top, int16_t left, int16_t bottom, int16_t right, int16_t window_id);
  int16_t (*remove_window_zones)(int16_t window_id);
  int16_t (*hide_pointer)();
  int16_t (*show_pointer)();
  int16_t (*before_write)();
  int16_t (*after_write)();
  int16_t (*pointer_row_in_window)();
  int16_t (*pointer_col_in_window)();
  int16_t (*pointer_state)(uint16_t* three_words);
  int16_t (*move_pointer)(int16_t x, int16_t y);
};
ScreenHooks null_screen_hooks();

struct PickListOptions {
  uint16_t scroll_bars = 1;
  uint16_t current_item = 0;
  uint16_t header_lines = 0;
  uint16_t separator = 0;
  uint16_t key_help = 1;
  uint16_t box_key_help = 1;
  uint16_t centre = 1;
  uint16_t edit_key_count = 0;
  uint16_t display_only = 0;
  uint16_t out_top = 0, out_item = 0, in_top = 0, in_item = 0;
  uint16_t margin = 1;
  uint8_t header_attr = 0x0F;
  uint8_t separator_char = 0xC4;
};

constexpr int PRINT_BUFFER_SIZE = 255;

struct ToolkitState {
  uint16_t screen_segment = 0;
  uint16_t cursor_offset = 0;
  uint16_t cursor_visible = 0;
  uint16_t snow_guard = 0;
  uint16_t using_mouse = 0;
  uint16_t centre_box_lines = 0;
  uint16_t popup_title_col = 0;
  uint16_t grey_keys = 0;
  uint16_t button_hot_letters = 1;
  uint16_t hot_letters_shown = 1;
  uint16_t list_row_spacing = 0, list_choose_on_key = 1, list_style = 0;
  uint8_t cursor_row = 0, cursor_col = 0;
  uint8_t adapter = 0;
  uint8_t colour_screen = 0;
  PickListOptions pick;  // the PickListOptions fields, gathered
  uint16_t quiet = 0;
  uint16_t place_in_window = 0;
  uint16_t menu_bar_hold = 0;
  uint16_t pointer_button_count = 0;
  uint16_t list_column_offset = 0;
  int16_t menu_help_id = 0;
  KeyCode menu_accept_key = 13;
  uint16_t shadow_on_mono = 0;
  uint16_t popup_shadow = 1;
  BoxStyle popup_box_style = 1;
  uint16_t running_dos_version = 0;
  uint16_t error = TK_ERR_NONE;  // ToolkitError
  std::array<uint8_t, 10> box_chars{};
  uint8_t shadow_char = 0;
  uint8_t shadow_attr = 0x01;
  uint8_t mono_shadow_attr = 0x70;
  uint8_t attr_normal = 0x07, attr_bright = 0x0F, attr_reverse = 0x70, attr_border = 0x07;
  uint16_t colour_set_locks = 0;
  std::array<ColourSet, 4> colour_sets{};  // sets A, C, B, D in this order
  // Current window rectangle.
  uint8_t win_top = 0, win_bottom = 24, win_left = 0, win_right = 79, win_height = 25, win_width = 80;
  uint16_t win_flags = 0;
  uint8_t last_row = 24, last_col = 79;
  uint16_t default_window_flags = 0;
  uint16_t current_window_id = 0;
  Window screen_window{};  // id 0; bottom and right set in reset_toolkit_state
  std::array<uint8_t, 16> window_id_bitmap{};
  Window* current_window = nullptr;  // the screen Window at load
  Window* shown_head = nullptr;      // the screen Window at load
  HotKey* hot_keys = nullptr;
  uint16_t* mouse_queue = nullptr;
  IdleHook idle_hook = nullptr;
  ScreenHooks hooks = null_screen_hooks();
  uint16_t queue_size = 0, queue_read = 0, queue_write = 0;
  uint16_t last_key_from_queue = 0;
  uint16_t popup_close_zone = 1;
  uint32_t visibility_stack = 0;
  uint16_t input_edit_type = 1;
  std::array<KeyCode, 3> keys_enter_esc{KEY_ENTER, KEY_ESC, 0};
  std::array<KeyCode, 2> keys_enter{KEY_ENTER, 0};
  std::array<KeyCode, 2> keys_esc{KEY_ESC, 0};
  std::array<char, PRINT_BUFFER_SIZE> print_buffer{};
  uint16_t left_click_key = 0x1C0D, right_click_key = 0x011B;
  uint16_t pointer_shown = 0;
};

// Indexes into ToolkitState::colour_sets (stored A, C, B, D).
constexpr int COLOUR_SET_A = 0, COLOUR_SET_C = 1, COLOUR_SET_B = 2, COLOUR_SET_D = 3;

extern ToolkitState tk;

// Back to the values at load. Frees nothing: tests that reset between runs
// start from a fresh machine (reset_machine) as well.
void reset_toolkit_state();

// The whole toolkit layer as at load: this block, the form options and the
// menu module's state. One call per layer, as reset_machine is for the
// platform: a toolkit module whose state outlives a program run adds its
// reset here, not to the tests' fixtures.
void reset_toolkit();
