// Device entries, the DeviceRecord, maker and model, the PrinterRecord and
// the search paths.
#include "printing/device_selection.h"

#include <cstring>

#include "platform/little_endian.h"
#include "printing/command_language.h"
#include "printing/driver_system.h"
#include "printing/fonts.h"
#include "printing/page_layout.h"
#include "printing/printer_database.h"

namespace {

// Chooses the current device and printer model and fills the shared driver state from the
// database. The work runs as a chain: an entry is made current, load_device_record reads its
// record, select_printer_model finds maker and model by name, and load_printer_record fills the
// printer record, the page layout and the fonts. drv.selection_flags tells each step how far the
// selection got, and a step that finds nothing still loads defaults, so the chain runs to its end
// and reports the miss in its result. start_device_selection has to come first, because the
// selection calls refuse to work until the state is DRIVER_OPEN.
constexpr ScaledPoint SP_8_INCH = 37890294;
// The one buffer behind get_search_path: the next call overwrites the text an earlier call
// returned. It holds 80 characters and the NUL.
char search_path_text[81];

bool in_state_16() { return page.state == DRIVER_OPEN; }

// A 20-byte name field of a stored element, NUL-terminated.
void copy_name(const uint8_t* field, char* out) {
  // A stored name may fill its field with no NUL, so out needs DEVICE_NAME_SIZE + 1 bytes.
  std::memcpy(out, field, DEVICE_NAME_SIZE);
  out[DEVICE_NAME_SIZE] = 0;
}
// A null text gives the empty name; a longer one is cut at DEVICE_NAME_SIZE characters.
void set_name(char* out, const char* text) {
  int i = 0;
  for (; text && text[i] && i < DEVICE_NAME_SIZE; ++i) out[i] = text[i];
  out[i] = 0;
}

// The match is exact, upper and lower case included. A null name matches only an empty field.
bool name_equals(const uint8_t* field, const char* name) {
  char text[DEVICE_NAME_SIZE + 1];
  copy_name(field, text);
  return std::strcmp(text, name ? name : "") == 0;
}

// Stores the code and hands it back, so callers can record and return a result in one expression.
int16_t set_error(int16_t code) { return drv.last_error = code; }

void use_default_device() {
  // Starting from an empty record keeps ports, codes and fonts of the device selected before from
  // showing through.
  drv.device = DeviceRecord{};
  drv.device.output_type = OUTPUT_FILE;
  // PRN is the DOS name of the printer device, so output of type OUTPUT_FILE can open it like a
  // file.
  drv.device_file_name = "PRN";
  drv.device.page_length = SP_11_INCH;
  drv.device.page_width = SP_8_5_INCH;
  drv.device.top_offset = drv.device.left_offset = SP_HALF_INCH;
  drv.device.top_margin = drv.device.bottom_margin = SP_HALF_INCH;
  drv.device.left_margin = drv.device.right_margin = SP_HALF_INCH;
  drv.device.line_height = SP_SIXTH_INCH;
}

// The page engine's view of the current PrinterRecord.
void fill_printer_layout() {
  // Copies values, so a later change to drv.printer does not reach the layout until this runs
  // again. load_printer_record calls it after putting defaults in place of zeros.
  const PrinterRecord& r = drv.printer;
  PrinterLayoutRecord& l = printer_layout;
  l = PrinterLayoutRecord{};
  l.init_sequence = r.init_sequence_id;
  l.reset_sequence = r.reset_sequence_id;
  l.origin_x_mode3 = r.origin_x_mode3;
  l.printable_left_mode3 = r.printable_left_mode3;
  l.printable_width = r.printable_width;
  l.origin_y_mode5 = r.origin_y_mode5;
  l.printable_top = r.printable_top;
  l.printable_length = r.printable_length;
  l.form_length = r.form_length;
  l.horizontal = HorizontalMotion{r.h_mode, r.h_step_sequence_id, r.h_unit, r.h_count, r.h_return_sequence_id};
  l.vertical = VerticalMotion{r.v_mode,           r.v_feed_sequence_id, r.v_unit,          r.v_count,
                              r.v_reverse_sequence_id, r.v_reverse_unit, r.v_reverse_count, r.v_largest_reverse_step};
  l.fine.mode = r.fine_mode;
  l.fine.sequence = r.fine_sequence_id;
  l.fine.unit = r.fine_unit;
  l.fine.largest_count = r.fine_largest_count;
  l.vertical_alignment = r.vertical_alignment;
  l.paper_width = r.paper_width;
  l.horizontal_alignment = r.horizontal_alignment;
  l.page_length_sequence = r.page_length_sequence_id;
  l.page_length_unit = r.page_length_unit;
  l.page_length_largest_count = r.page_length_largest_count;
  // Null stands for a model that names no select file.
  l.select_file = r.select_file_id ? drv.select_path : nullptr;
  l.second_init_sequence = r.second_init_sequence_id;
  l.composite_sequence = r.composite_sequence_id;
  l.composite_list = r.composite_list_id ? find_pool_string(r.composite_list_id) : nullptr;
  l.paper_mode = r.paper_mode;
  for (int i = 0; i < PAPER_BINS; ++i) l.bin_sequences[static_cast<std::size_t>(i)] = r.bin_sequence_ids[i];
  l.duplex_on_sequence = r.duplex_on_sequence_id;
  l.duplex_off_sequence = r.duplex_off_sequence_id;
  l.odd_vertical_alignment = r.odd_vertical_alignment;
  l.odd_horizontal_alignment = r.odd_horizontal_alignment;
  l.even_vertical_alignment = r.even_vertical_alignment;
  l.even_horizontal_alignment = r.even_horizontal_alignment;
}

bool is_usable(uint16_t attributes) { return (attributes & DRV_ATTR_UNUSABLE) == 0; }

// Appends at most `limit` characters of text to out (80 bytes in all).
void append(char* out, const char* text, size_t limit) {
  // out must already be terminated. Two limits apply: `limit` counts the characters of this call,
  // SELECT_PATH_SIZE the whole text; what exceeds either is dropped without a sign.
  size_t length = std::strlen(out);
  for (size_t i = 0; text[i] && i < limit && length < SELECT_PATH_SIZE - 1; ++i) out[length++] = text[i];
  out[length] = 0;
}

}  // namespace

// Words take 2 bytes and lengths 4, hence the steps of 4 from offset 18 to 50. The last word read
// is at 62, so the final 2 of the 66 bytes are not used.
void unpack_device_record(const uint8_t* b, DeviceRecord& d) {
  d.output_type = read_le16(b + 0);
  d.port = read_le16(b + 2);
  d.file_name_id = read_le16(b + 4);
  d.open_sequence_id = read_le16(b + 6);
  d.close_sequence_id = read_le16(b + 8);
  d.baud_code = read_le16(b + 10);
  d.data_bits_code = read_le16(b + 12);
  d.stop_bits_code = read_le16(b + 14);
  d.parity_code = read_le16(b + 16);
  d.top_offset = stored_length(b + 18);
  d.left_offset = stored_length(b + 22);
  d.page_length = stored_length(b + 26);
  d.page_width = stored_length(b + 30);
  d.top_margin = stored_length(b + 34);
  d.bottom_margin = stored_length(b + 38);
  d.left_margin = stored_length(b + 42);
  d.right_margin = stored_length(b + 46);
  d.line_height = stored_length(b + 50);
  d.font_id = read_le16(b + 54);
  d.time_out = read_le16(b + 56);
  d.bins = read_le16(b + 58);
  d.font_class = read_le16(b + 60);
  d.font_class2 = read_le16(b + 62);
}

void unpack_printer_record(const uint8_t* b, PrinterRecord& r) {
  // Both helpers take byte offsets into the stored record. Bytes 4-7, 102-103 and 144-161 are
  // passed over, so the offsets must not be closed up when fields are added.
  auto sp = [b](int at) { return stored_length(b + at); };
  auto w = [b](int at) { return read_le16(b + at); };
  r.init_sequence_id = w(0);
  r.reset_sequence_id = w(2);
  r.origin_x_mode3 = sp(8);
  r.printable_left_mode3 = sp(12);
  r.printable_width = sp(16);
  r.origin_y_mode5 = sp(20);
  r.printable_top = sp(24);
  r.printable_length = sp(28);
  r.form_length = sp(32);
  r.h_mode = w(36);
  r.h_step_sequence_id = w(38);
  r.h_unit = sp(40);
  r.h_count = w(44);
  r.h_return_sequence_id = w(46);
  r.v_mode = w(48);
  r.v_feed_sequence_id = w(50);
  r.v_unit = sp(52);
  r.v_count = w(56);
  r.v_reverse_sequence_id = w(58);
  r.v_reverse_unit = sp(60);
  r.v_reverse_count = w(64);
  r.v_largest_reverse_step = sp(66);
  r.fine_mode = w(70);
  r.fine_sequence_id = w(72);
  r.fine_unit = sp(74);
  r.fine_largest_count = w(78);
  r.vertical_alignment = w(80);
  r.paper_width = sp(82);
  r.horizontal_alignment = w(86);
  r.paper_mode = w(88);
  for (int i = 0; i < 5; ++i) r.bin_sequence_ids[i] = w(90 + 2 * i);
  r.copies_sequence_id = w(100);
  for (int i = 0; i < 16; ++i) r.mode_sequences[i] = w(104 + 2 * i);
  r.page_length_sequence_id = w(136);
  r.page_length_unit = sp(138);
  r.page_length_largest_count = w(142);
  r.select_file_id = w(162);
  r.second_init_sequence_id = w(164);
  r.composite_sequence_id = w(166);
  r.composite_list_id = w(168);
  r.duplex_on_sequence_id = w(170);
  r.duplex_off_sequence_id = w(172);
  r.odd_vertical_alignment = w(174);
  r.odd_horizontal_alignment = w(176);
  r.even_vertical_alignment = w(178);
  r.even_horizontal_alignment = w(180);
}

int16_t start_device_selection(uint16_t entry_id) {
  // Must precede select_device_entry, which returns SELECT_NOT_OPEN in any other state.
  page.state = DRIVER_OPEN;
  page.x = page.y = 0;
  page.last_x = page.last_y = -1;
  page.stage = STAGE_NONE;
  page.layout_depth = 0;
  feature_hooks.header = hook_nothing;
  feature_hooks.footer = hook_nothing;
  feature_hooks.send_sequence = send_sequence_by_id;
  feature_hooks.close_database = close_printer_database;
  // The result is kept across the next two calls, which run even when the selection fell back to
  // defaults.
  const int16_t result = select_device_entry(entry_id);
  compute_motion_model();
  reset_fonts_for_job_end();
  return result;
}

int16_t find_first_device() {
  if (!in_state_16()) return set_error(SELECT_NOT_OPEN);
  // Keeps the database bit alone, so an entry or model from an earlier selection cannot pass for
  // the new one.
  drv.selection_flags &= SELECT_DATABASE;
  int16_t noted = SELECT_NO_ENTRY;
  if ((drv.selection_flags & SELECT_DATABASE) && first_db_element(DB_DEVICE_ENTRIES) == DB_OK) {
    drv.selection_flags |= SELECT_ENTRY;
    noted = 0;
  }
  // Runs with or without an entry; without one it sets up the default device.
  const int16_t loaded = load_device_record();
  // A missing entry outranks the load's result and replaces the code that the nested calls left in
  // last_error.
  return set_error(noted ? noted : loaded);
}

int16_t find_next_device() {
  if (!in_state_16()) return set_error(SELECT_NOT_OPEN);
  int16_t noted = 0;
  // The flag is tested first, so the list is stepped only from an entry that is already current.
  if (!(drv.selection_flags & SELECT_ENTRY) || next_db_element(DB_DEVICE_ENTRIES, 0) != DB_OK) {
    // With the entry bit gone, the load below takes the default device, and a further call again
    // answers SELECT_NO_ENTRY.
    drv.selection_flags &= static_cast<uint16_t>(~(SELECT_ENTRY | SELECT_MODEL));
    noted = SELECT_NO_ENTRY;
  }
  const int16_t loaded = load_device_record();
  return set_error(noted ? noted : loaded);
}

int16_t select_device_entry(uint16_t entry_id) {
  if (!in_state_16()) return set_error(SELECT_NOT_OPEN);
  drv.selection_flags &= SELECT_DATABASE;
  bool found = false;
  if (drv.selection_flags & SELECT_DATABASE) {
    int16_t r = first_db_element(DB_DEVICE_ENTRIES);
    while (r == DB_OK) {
      const uint8_t* entry = db_current_element(DB_DEVICE_ENTRIES);
      // An entry holds its id at offset 4 and three 20-byte names at 6, 26 and 46, which makes the
      // 66 bytes of DEVICE_ENTRY_SIZE. Leaving the loop here keeps the match current for
      // load_device_record.
      if (entry && read_le16(entry + 4) == entry_id) {
        found = true;
        break;
      }
      r = next_db_element(DB_DEVICE_ENTRIES, 0);
    }
  }
  if (found) drv.selection_flags |= SELECT_ENTRY;
  const int16_t loaded = load_device_record();
  return found ? loaded : set_error(SELECT_NO_ENTRY);
}

int16_t load_device_record() {
  reset_string_pool(POOL_DEVICE);
  bool from_database = false;
  // The name may have come from the string pool just reset, so it is dropped along with it.
  drv.device_file_name = nullptr;
  if (!(drv.selection_flags & SELECT_ENTRY)) {
    if (db_groups[1]) close_db_object(DB_DEVICE_ENTRIES);
    set_name(drv.device_name, "Default Device");
    drv.manufacturer_name[0] = drv.model_name[0] = 0;
  } else {
    const uint8_t* entry = db_current_element(DB_DEVICE_ENTRIES);
    if (entry) {
      copy_name(entry + 6, drv.device_name);
      copy_name(entry + 26, drv.manufacturer_name);
      copy_name(entry + 46, drv.model_name);
    }
    if (first_db_element(DB_DEVICE_RECORD) == DB_OK) {
      StringPool& pool = string_pools[POOL_DEVICE];
      read_db_record_strings(DB_DEVICE_RECORD, pool.buffer, pool.size);
      // The index has to exist before find_pool_string can look up the file name below.
      index_string_pool(POOL_DEVICE);
      unpack_device_record(db_current_element(DB_DEVICE_RECORD), drv.device);
      if (drv.device.output_type == OUTPUT_FILE || drv.device.output_type == OUTPUT_SPOOL)
        drv.device_file_name = find_pool_string(drv.device.file_name_id);
      from_database = true;
    }
  }
  // Also reached when an entry exists but its record does not. The names from the entry then stay,
  // so its printer model can still be found.
  if (!from_database) use_default_device();
  // A miss in the database is reported through the SELECT_ codes, not as a database error.
  clear_db_error();
  begin_page_setup();

  // Local copies, because load_printer_record, reached through the call below, may overwrite the
  // names in drv.
  char manufacturer[DEVICE_NAME_SIZE + 1];
  char model[DEVICE_NAME_SIZE + 1];
  set_name(manufacturer, drv.manufacturer_name);
  set_name(model, drv.model_name);
  const int16_t selected = select_printer_model(manufacturer, model);
  return from_database ? selected : set_error(SELECT_NO_DEVICE_RECORD);
}

int16_t select_printer_model(const char* manufacturer, const char* model) {
  if (!in_state_16()) return set_error(SELECT_NOT_OPEN);
  // The device entry stays selected; only the model is chosen anew.
  drv.selection_flags &= SELECT_DATABASE | SELECT_ENTRY;
  bool found = false;
  if (drv.selection_flags & SELECT_DATABASE) {
    int16_t r = first_db_element(DB_MANUFACTURERS);
    // Maker and model names both start at offset 4 of their entries.
    while (r == DB_OK && !name_equals(db_current_element(DB_MANUFACTURERS) + 4, manufacturer))
      r = next_db_element(DB_MANUFACTURERS, 0);
    if (r == DB_OK) {
      // Models are searched only once the maker has matched, so a known model name under an
      // unknown maker still ends in SELECT_NO_MODEL.
      r = first_db_element(DB_MODELS);
      while (r == DB_OK && !name_equals(db_current_element(DB_MODELS) + 4, model)) r = next_db_element(DB_MODELS, 0);
      found = r == DB_OK;
    }
  }
  if (found) drv.selection_flags |= SELECT_MODEL;
  const int16_t loaded = load_printer_record();
  // The record is loaded either way, so a failed search leaves defaults behind, not the previous
  // model's data.
  return found ? loaded : set_error(SELECT_NO_MODEL);
}

int16_t load_printer_record() {
  reset_string_pool(POOL_PRINTER);
  bool have_record = false;
  if (!(drv.selection_flags & SELECT_MODEL)) {
    if (db_groups[1]) close_db_object(DB_MANUFACTURERS);
    set_name(drv.manufacturer_name, "Default Mfg");
    set_name(drv.model_name, "Default Printer");
  } else if (first_db_element(DB_PRINTER_RECORD) == DB_OK) {
    StringPool& pool = string_pools[POOL_PRINTER];
    read_db_record_strings(DB_PRINTER_RECORD, pool.buffer, pool.size);
    have_record = true;
  }
  index_string_pool(POOL_PRINTER);
  int16_t noted = 0;
  PrinterRecord& r = drv.printer;
  if (have_record) {
    unpack_printer_record(db_current_element(DB_PRINTER_RECORD), r);
  } else {
    // No printer record: everything is zero, and the lines below supply the printable area and the
    // step sizes.
    r = PrinterRecord{};
    noted = SELECT_NO_PRINTER_RECORD;
  }
  drv.select_path[0] = 0;
  if (r.select_file_id != 0) {
    char name[SELECT_PATH_SIZE] = {};
    append(name, find_pool_string(r.select_file_id), SELECT_PATH_SIZE - 1);
    // A missing select file is only noted. Loading goes on, and select_path then holds the bare
    // name, as find_file_on_path leaves it.
    if (find_file_on_path(drv.select_path, name, get_search_path(PATH_SELECT_FILES)) == FILE_NOT_ON_PATH)
      noted = SELECT_NO_PRINTER_RECORD;
  }
  // Zero counts as not given from here on. These replacements must come before
  // fill_printer_layout, which copies the values.
  if (r.printable_width == 0) r.printable_width = SP_8_INCH;
  if (r.printable_length == 0) r.printable_length = SP_11_INCH;
  if (r.h_unit == 0) r.h_unit = SP_TENTH_INCH;
  if (r.h_count == 0) r.h_count = 1;
  if (r.v_unit == 0) r.v_unit = SP_SIXTH_INCH;
  if (r.v_count == 0) r.v_count = 1;
  // Without a sequence for the first bin, the paper mode is reset to 0.
  if (r.bin_sequence_ids[0] == 0) r.paper_mode = 0;
  // Setting the page length takes sequence, unit and largest count together; if one is zero, the
  // id is cleared to switch it off.
  if (r.page_length_sequence_id == 0 || r.page_length_unit == 0 || r.page_length_largest_count == 0)
    r.page_length_sequence_id = 0;
  fill_printer_layout();
  load_printer_fonts();

  // Follows load_printer_fonts, so that the choice is made among the new printer's fonts.
  if (drv.device.font_id != 0) select_font_by_id(drv.device.font_id);
  else select_default_font();
  const int16_t hooked = drv.model_hook ? drv.model_hook() : hook_ok();
  // A missing record or select file outranks the hook's result.
  return set_error(noted ? noted : hooked);
}

const char* get_search_path(uint16_t kind) {
  search_path_text[0] = 0;
  // Without db_groups[1] the start value is an error code, so the loop is skipped and the empty
  // text comes back.
  int16_t r = db_groups[1] ? first_db_element(DB_SEARCH_PATHS) : DB_ERR_NO_OBJECT;
  while (r == DB_OK) {
    const uint8_t* entry = db_current_element(DB_SEARCH_PATHS);
    if (entry && read_le16(entry + 4) == kind) {
      std::memcpy(search_path_text, entry + 6, 80);
      // The 80 stored bytes may be full, so the NUL goes behind them.
      search_path_text[80] = 0;
      return search_path_text;
    }
    r = next_db_element(DB_SEARCH_PATHS, 0);
  }
  // Having no path of this kind is a normal answer, so both error records are cleared.
  clear_db_error();
  drv.last_error = 0;
  return search_path_text;
}

uint16_t find_file_on_path(char* out, const char* name, const char* directories) {
  out[0] = 0;
  // The name as given is tried first and so wins over every directory in the list.
  append(out, name, SELECT_PATH_SIZE - 1);
  uint16_t attributes = driver_file_attributes(out);
  if (is_usable(attributes)) return attributes;
  // A name with its own path, or with a semicolon, is not combined with the directories. out
  // already holds the name at this point.
  if (std::strpbrk(name, ";/\\")) return FILE_NOT_ON_PATH;
  const char* p = directories ? directories : "";
  while (*p) {
    const char* end = std::strchr(p, ';');
    const size_t length = end ? static_cast<size_t>(end - p) : std::strlen(p);
    // Empty items, as in A;;B, are skipped. This also ensures that out has a last character to
    // look at below.
    if (length > 0) {
      char directory[64];
      const size_t kept = length < 63 ? length : 63;
      std::memcpy(directory, p, kept);
      directory[kept] = 0;
      out[0] = 0;
      append(out, directory, 63);
      const char last = out[std::strlen(out) - 1];
      if (last != '\\' && last != '/') append(out, "\\", 1);
      // 12 characters hold a DOS 8.3 name with its dot. The longest result is 63 + 1 + 12 = 76
      // characters, within the 79 that fit.
      append(out, name, 12);
      attributes = driver_file_attributes(out);
      if (is_usable(attributes)) return attributes;
    }
    if (!end) break;
    p = end + 1;
  }
  // Drops the last directory tried, so the caller gets the plain name back.
  out[0] = 0;
  append(out, name, SELECT_PATH_SIZE - 1);
  return FILE_NOT_ON_PATH;
}
