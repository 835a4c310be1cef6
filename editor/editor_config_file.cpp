// The settings' defaults and the 275-byte settings file image.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "editor/editor_config.h"
#include "editor/editor_state.h"
#include "platform/little_endian.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"

namespace {

// File offsets.
constexpr std::size_t ECH_MAGIC = 0, ECH_VERSION = 2, ECH_LENGTH = 4, ECH_CHECKSUM = 8;
// These offsets count from the start of the file, so the body's first field is at 12, just after
// the header. The print block takes 20 to 234, and sixteen two-byte tab stops take 239 to 270.
constexpr std::size_t ECB_BACKUP = 12, ECB_INDENT = 14, ECB_INSERT = 16, ECB_LEFT_MARGIN = 18, ECB_PRINT = 20,
                      ECB_RIGHT_MARGIN = 235, ECB_RULER = 237, ECB_TAB_STOPS = 239, ECB_TAB_WIDTH = 271,
                      ECB_WRAP = 273;
// Stops the build if the print block no longer ends exactly where the right margin begins: 20 +
// 215 = 235.
static_assert(ECB_PRINT + PRINT_SETTINGS_SIZE == ECB_RIGHT_MARGIN);
static_assert(ECB_WRAP + 2 == EDITOR_CONFIG_FILE_SIZE);

// PrintSettings offsets.
constexpr std::size_t PS_BOTTOM = 0, PS_FOOTER = 2, PS_FOOTER_OFFSET = 63, PS_HEADER = 65, PS_HEADER_OFFSET = 126,
                      PS_LEFT = 128, PS_NUMBERS = 130, PS_SPACING = 132, PS_COPIES = 134, PS_PAGE_LENGTH = 136,
                      PS_RIGHT = 138, PS_FIRST_PAGE = 140, PS_STRIP = 142, PS_SUBHEADER = 144,
                      PS_SUBHEADER_OFFSET = 205, PS_TAB_EXPAND = 207, PS_TOP = 209, PS_TRUNCATE = 211,
                      PS_PAUSE = 213;
// These offsets count from the start of the print block. A template takes 61 bytes, so the footer
// at 2 ends at 63 and the words after it lie at odd offsets; the last word ends at 213 + 2 = 215.
static_assert(PS_PAUSE + 2 == PRINT_SETTINGS_SIZE);

// The last column counted from 0, which the setup form shows as 512.
constexpr int16_t LAST_COLUMN = 511;

// The cast keeps the bit pattern, so -1 (NO_TAB_STOP) is stored as FF FF and get_word turns it
// back into -1.
void put_word(uint8_t* p, int16_t value) { write_le16(p, static_cast<uint16_t>(value)); }
int16_t get_word(const uint8_t* p) { return static_cast<int16_t>(read_le16(p)); }

// Copies the whole field, then forces the last byte to zero, so a template holds at most 60
// characters in the file.
void put_template(uint8_t* p, const HeaderTemplate& text) {
  std::memcpy(p, text.data(), HEADER_TEMPLATE_SIZE);
  p[HEADER_TEMPLATE_SIZE - 1] = 0;
}
// The zero is forced here as well, because the bytes of a file need not contain one and the text
// would then run past its field.
void get_template(const uint8_t* p, HeaderTemplate& text) {
  std::memcpy(text.data(), p, HEADER_TEMPLATE_SIZE);
  text[HEADER_TEMPLATE_SIZE - 1] = 0;
}

// Longer texts are cut to 60 characters; the fill clears the bytes behind the text, which also go
// into the file.
void set_template(HeaderTemplate& field, const char* text) {
  field.fill(0);
  std::snprintf(field.data(), field.size(), "%s", text);
}

// Writes each field at its own offset from p, so neither the order of the struct's members nor
// their padding affects the file. get_print_settings must read the same offsets.
void put_print_settings(uint8_t* p, const PrintSettings& s) {
  put_word(p + PS_BOTTOM, s.bottom_margin);
  put_template(p + PS_FOOTER, s.footer);
  put_word(p + PS_FOOTER_OFFSET, s.footer_offset);
  put_template(p + PS_HEADER, s.header);
  put_word(p + PS_HEADER_OFFSET, s.header_offset);
  put_word(p + PS_LEFT, s.left_margin);
  put_word(p + PS_NUMBERS, s.line_numbers);
  put_word(p + PS_SPACING, s.line_spacing);
  put_word(p + PS_COPIES, s.copies);
  put_word(p + PS_PAGE_LENGTH, s.page_length);
  put_word(p + PS_RIGHT, s.right_margin);
  put_word(p + PS_FIRST_PAGE, s.first_page);
  put_word(p + PS_STRIP, s.strip_high_bit);
  put_template(p + PS_SUBHEADER, s.subheader);
  put_word(p + PS_SUBHEADER_OFFSET, s.subheader_offset);
  put_word(p + PS_TAB_EXPAND, s.tab_expand);
  put_word(p + PS_TOP, s.top_margin);
  put_word(p + PS_TRUNCATE, s.truncate_lines);
  put_word(p + PS_PAUSE, s.pause_pages);
}

// Takes the numbers as they stand; take_print_defaults_for_bad_values checks their range
// afterwards.
void get_print_settings(const uint8_t* p, PrintSettings& s) {
  s.bottom_margin = get_word(p + PS_BOTTOM);
  get_template(p + PS_FOOTER, s.footer);
  s.footer_offset = get_word(p + PS_FOOTER_OFFSET);
  get_template(p + PS_HEADER, s.header);
  s.header_offset = get_word(p + PS_HEADER_OFFSET);
  s.left_margin = get_word(p + PS_LEFT);
  s.line_numbers = get_word(p + PS_NUMBERS);
  s.line_spacing = get_word(p + PS_SPACING);
  s.copies = get_word(p + PS_COPIES);
  s.page_length = get_word(p + PS_PAGE_LENGTH);
  s.right_margin = get_word(p + PS_RIGHT);
  s.first_page = get_word(p + PS_FIRST_PAGE);
  s.strip_high_bit = get_word(p + PS_STRIP);
  get_template(p + PS_SUBHEADER, s.subheader);
  s.subheader_offset = get_word(p + PS_SUBHEADER_OFFSET);
  s.tab_expand = get_word(p + PS_TAB_EXPAND);
  s.top_margin = get_word(p + PS_TOP);
  s.truncate_lines = get_word(p + PS_TRUNCATE);
  s.pause_pages = get_word(p + PS_PAUSE);
}

// -1 sorts after every column; columns by value.
void sort_tab_stops(TabStops& stops) {
  // Two empty stops compare as equal, which the sort needs for a consistent order. For example,
  // -1, 20, 8, -1 becomes 8, 20, -1, -1.
  std::stable_sort(stops.begin(), stops.end(), [](int16_t a, int16_t b) {
    if (a == NO_TAB_STOP) return false;
    if (b == NO_TAB_STOP) return true;
    return a < b;
  });
}

bool is_switch(int16_t value) { return value == 0 || value == 1; }

// The Print Setup form shows its numbers in three unsigned digits: a stored
// number it cannot show takes its default.
void take_print_defaults_for_bad_values(PrintSettings& s, const PrintSettings& d) {
  constexpr int16_t LARGEST_SHOWN = 999;
  // Walks the numeric fields through member pointers, so one test serves them all. Zero and 999
  // are kept, while 1000 copies become the default 1. The line_numbers, strip_high_bit,
  // truncate_lines and pause_pages words are not in the list and keep the file's value.
  for (int16_t PrintSettings::*number :
       {&PrintSettings::bottom_margin, &PrintSettings::footer_offset, &PrintSettings::header_offset,
        &PrintSettings::left_margin, &PrintSettings::line_spacing, &PrintSettings::copies,
        &PrintSettings::page_length, &PrintSettings::right_margin, &PrintSettings::first_page,
        &PrintSettings::subheader_offset, &PrintSettings::tab_expand, &PrintSettings::top_margin}) {
    if (s.*number < 0 || s.*number > LARGEST_SHOWN) s.*number = d.*number;
  }
}

// A value the editor cannot work with takes its default: the margins and
// stops must lie within a line, the left margin before the right one, and
// the tab width must be at least 1.
void take_defaults_for_bad_values(EditorConfig& c) {
  const EditorConfig d = default_editor_config();
  if (c.backup_mode < BACKUP_NONE || c.backup_mode > BACKUP_INCREMENTAL) c.backup_mode = d.backup_mode;
  if (!is_switch(c.indent)) c.indent = d.indent;
  if (!is_switch(c.insert)) c.insert = d.insert;
  if (!is_switch(c.ruler_shown)) c.ruler_shown = d.ruler_shown;
  if (!is_switch(c.wrap)) c.wrap = d.wrap;
  if (c.tab_width < 1 || c.tab_width > LAST_COLUMN) c.tab_width = d.tab_width;
  // Each margin is first judged alone, so a good one survives a bad partner.
  bool left_bad = c.left_margin < 0 || c.left_margin > LAST_COLUMN;
  bool right_bad = c.right_margin < 0 || c.right_margin > LAST_COLUMN;
  if (left_bad) c.left_margin = d.left_margin;
  if (right_bad) c.right_margin = d.right_margin;
  // The pair is tested after the single repairs, since a repair can itself break the order: left
  // 70 with right 600 becomes 70 and 59, and then both go back to 0 and 59.
  if (c.left_margin >= c.right_margin) {
    c.left_margin = d.left_margin;
    c.right_margin = d.right_margin;
  }
  for (int16_t& stop : c.tab_stops)
    if (stop < 0 || stop > LAST_COLUMN) stop = NO_TAB_STOP;
  // Sorting must follow the loop above, because only -1 is treated as empty; another negative
  // number would sort before the real columns. Duplicate stops are kept.
  sort_tab_stops(c.tab_stops);
  take_print_defaults_for_bad_values(c.print, d.print);
}

}  // namespace

EditorConfig default_editor_config() {
  EditorConfig c;
  set_template(c.print.footer, "|PAGE ^PN");
  set_template(c.print.header, "^FP");
  set_template(c.print.subheader, "");
  // A new TabStops holds zeros, and 0 counts as a valid column, so the stops must be marked empty
  // explicitly.
  c.tab_stops.fill(NO_TAB_STOP);
  return c;
}

EditorConfigFile editor_config_file_image(const EditorConfig& c) {
  EditorConfigFile f{};
  uint8_t* p = f.data();
  put_word(p + ECB_BACKUP, c.backup_mode);
  put_word(p + ECB_INDENT, c.indent);
  put_word(p + ECB_INSERT, c.insert);
  put_word(p + ECB_LEFT_MARGIN, c.left_margin);
  put_print_settings(p + ECB_PRINT, c.print);
  put_word(p + ECB_RIGHT_MARGIN, c.right_margin);
  put_word(p + ECB_RULER, c.ruler_shown);
  // Two bytes for each stop: the last one, i = 15, goes to 239 + 30 = 269.
  for (int i = 0; i < TAB_STOP_COUNT; ++i) put_word(p + ECB_TAB_STOPS + 2 * i, c.tab_stops[static_cast<std::size_t>(i)]);
  put_word(p + ECB_TAB_WIDTH, c.tab_width);
  put_word(p + ECB_WRAP, c.wrap);
  write_le16(p + ECH_MAGIC, EDITOR_CONFIG_MAGIC);
  write_le16(p + ECH_VERSION, EDITOR_CONFIG_VERSION);
  write_le32(p + ECH_LENGTH, EDITOR_CONFIG_FILE_SIZE);
  // The sum covers the body only, so it has to be taken after the body fields are in place; the
  // header fields do not affect it.
  write_le32(p + ECH_CHECKSUM, sum_bytes(p + EDITOR_CONFIG_HEADER_SIZE, EDITOR_CONFIG_BODY_SIZE));
  return f;
}

bool parse_editor_config_file(std::span<const uint8_t> file, EditorConfig& out) {
  // Must come before any read, since the code below uses fixed offsets up to the last byte. It
  // turns away short files as well as the 276 bytes that read_editor_config gets from one that is
  // too long.
  if (file.size() != EDITOR_CONFIG_FILE_SIZE) return false;
  const uint8_t* p = file.data();
  if (read_le16(p + ECH_VERSION) != EDITOR_CONFIG_VERSION || read_le16(p + ECH_MAGIC) != EDITOR_CONFIG_MAGIC)
    return false;
  if (read_le32(p + ECH_CHECKSUM) != sum_bytes(p + EDITOR_CONFIG_HEADER_SIZE, EDITOR_CONFIG_BODY_SIZE)) return false;
  if (read_le32(p + ECH_LENGTH) != file.size()) return false;
  EditorConfig c = default_editor_config();
  c.backup_mode = get_word(p + ECB_BACKUP);
  c.indent = get_word(p + ECB_INDENT);
  c.insert = get_word(p + ECB_INSERT);
  c.left_margin = get_word(p + ECB_LEFT_MARGIN);
  get_print_settings(p + ECB_PRINT, c.print);
  c.right_margin = get_word(p + ECB_RIGHT_MARGIN);
  c.ruler_shown = get_word(p + ECB_RULER);
  for (int i = 0; i < TAB_STOP_COUNT; ++i) c.tab_stops[static_cast<std::size_t>(i)] = get_word(p + ECB_TAB_STOPS + 2 * i);
  c.tab_width = get_word(p + ECB_TAB_WIDTH);
  c.wrap = get_word(p + ECB_WRAP);
  // A matching checksum does not prove sensible values, so single bad values are replaced here
  // instead of rejecting the file.
  take_defaults_for_bad_values(c);
  // The only write to out: on every false return the caller's settings are unchanged.
  out = c;
  return true;
}

void editor_config_path(char* out, std::size_t size) {
  char name[16];
  // Without a kernel block the user number is taken as 0, which gives "EDITCFG.000".
  uint16_t user = kernel_link.block != nullptr ? kb_user_number(kernel_link.block) : 0;
  // The mask keeps the extension to three hex digits: user 26 gets "EDITCFG.01a".
  std::snprintf(name, sizeof name, "EDITCFG.%03x", static_cast<unsigned>(user & 0xFFF));
  char path[PATH_BUFFER_80 + 16] = {};
  make_home_path(path, name);
  std::snprintf(out, size, "%s", path);
}
