// The editor's user settings (editing modes, margins, tab width and stops,
// ruler, backup mode and the print formatter's settings) and the per-user
// settings file "EDITCFG.%03x" in the kernel's home directory: a 12-byte
// header and a 263-byte body, little-endian, read at the start of each
// editing run and written only by "Save setup".
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

// A header or footer template: a zero-ended text in a 61-byte field.
constexpr std::size_t HEADER_TEMPLATE_SIZE = 61;
using HeaderTemplate = std::array<char, HEADER_TEMPLATE_SIZE>;

// The print formatter's settings (215 bytes in the file).
struct PrintSettings {
  int16_t bottom_margin = 4;  // lines
  HeaderTemplate footer{};
  int16_t footer_offset = 3;  // line within the bottom margin
  HeaderTemplate header{};
  int16_t header_offset = 2;  // line within the top margin
  int16_t left_margin = 1;    // 1-based column
  int16_t line_numbers = 0;
  int16_t line_spacing = 1;
  int16_t copies = 1;
  int16_t page_length = 66;
  int16_t right_margin = 80;  // 1-based last column
  int16_t first_page = 1;
  int16_t strip_high_bit = 0;
  HeaderTemplate subheader{};
  int16_t subheader_offset = 0;
  int16_t tab_expand = 4;
  int16_t top_margin = 4;
  int16_t truncate_lines = 0;
  int16_t pause_pages = 0;
};
constexpr std::size_t PRINT_SETTINGS_SIZE = 215;

constexpr int TAB_STOP_COUNT = 16;
constexpr int16_t NO_TAB_STOP = -1;
using TabStops = std::array<int16_t, TAB_STOP_COUNT>;

// Backup modes.
constexpr int16_t BACKUP_NONE = 0;
constexpr int16_t BACKUP_BAK = 1;
constexpr int16_t BACKUP_INCREMENTAL = 2;

struct EditorConfig {
  int16_t backup_mode = BACKUP_NONE;
  int16_t indent = 1;
  int16_t insert = 1;
  int16_t left_margin = 0;  // 0-based
  PrintSettings print{};
  int16_t right_margin = 59;  // 0-based (shown as 60)
  int16_t ruler_shown = 0;
  TabStops tab_stops{};
  int16_t tab_width = 4;
  int16_t wrap = 0;
};
// The defaults of a run without a settings file (templates and stops set).
EditorConfig default_editor_config();

// ---- The settings file ----
constexpr uint16_t EDITOR_CONFIG_MAGIC = 0x1689;
constexpr uint16_t EDITOR_CONFIG_VERSION = 5;
constexpr std::size_t EDITOR_CONFIG_HEADER_SIZE = 12;
constexpr std::size_t EDITOR_CONFIG_BODY_SIZE = 263;
constexpr std::size_t EDITOR_CONFIG_FILE_SIZE = EDITOR_CONFIG_HEADER_SIZE + EDITOR_CONFIG_BODY_SIZE;
using EditorConfigFile = std::array<uint8_t, EDITOR_CONFIG_FILE_SIZE>;

// The file image of the settings, field by field.
EditorConfigFile editor_config_file_image(const EditorConfig& config);
// The settings held by a sound image (magic, version, length field equal to
// the file's length, checksum); false for a damaged one. Values out of range
// take their defaults.
bool parse_editor_config_file(std::span<const uint8_t> file, EditorConfig& out);

// The file's full path: home directory + "EDITCFG.%03x" of the user number.
void editor_config_path(char* out, std::size_t size);

// init_editor's part: the defaults, then the file when it is sound. A
// damaged file is deleted with the message "The editor variables file has
// been corrupted.".
void read_editor_config();
// "Save setup" (604).
void write_editor_config();
// "Editor setup" (602): the " Editor Setup " form.
void editor_setup();
