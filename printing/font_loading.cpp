// Fonts from the printer database: the printer's font list (object 106)
// with each font's child records, the buffers the font feature installers
// give the database objects that fill them, and the current font's string
// pool made the database's font pool.
#include <algorithm>
#include <cstring>

#include "platform/little_endian.h"
#include "printing/device_selection.h"
#include "printing/fonts.h"
#include "printing/printer_database.h"

namespace {

// Builds printer_fonts by walking the database's font objects and copying what it finds for each
// font into a FontDefinition. Child records come through font_record, which yields nothing for an
// object whose schema entry has no buffer, so the feature installers must have called
// register_font_feature_buffers before load_printer_fonts runs. The buffers are shared by all
// fonts, so each record is unpacked before the walk moves on. publish_font_strings is the other
// half: it copies the current font's strings into the database's font pool, where string lookups
// find them, and find_download_file borrows that pool for a moment while loading.
constexpr uint16_t DB_FONT_HORIZONTAL = 111;
constexpr uint16_t DB_FONT_VERTICAL = 112;
constexpr uint16_t DB_FONT_FINE = 113;
constexpr uint16_t DB_FONT_DOWNLOAD = 114;
constexpr uint16_t DB_FONT_WIDTHS = 115;
constexpr uint16_t DB_FONT_MAPPING = 116;
constexpr uint16_t DB_FONT_COMPOSITES = 117;
constexpr uint16_t DB_FONT_METRICS = 119;
constexpr uint16_t DB_FONT_SCALABLE = 132;
constexpr uint16_t DB_FONT_SCALABLE_WIDTHS = 133;

uint8_t download_buffer[DOWNLOAD_RECORD_SIZE];
uint8_t widths_buffer[256];
uint8_t mapping_buffer[256];
uint8_t composite_buffer[COMPOSITE_TABLE_SIZE];
uint8_t scalable_buffer[SCALABLE_RECORD_SIZE];
uint8_t scalable_widths_buffer[SCALABLE_WIDTHS_SIZE];

// The schema is indexed from object 100, so id 114 describes itself in entry 14. Capacity 1 gives
// room for a single record.
void register_buffer(uint16_t id, uint8_t* buffer, uint16_t size) {
  DbObjectDescriptor& d = printer_db_schema[id - 100];
  d.buffer = buffer;
  d.capacity = 1;
  d.element_size = size;
}

// The font's record of that id, or null when the font has none.
const uint8_t* font_record(uint16_t id) {
  // No buffer means that the feature owning this object was not installed; the font then counts as
  // having no such record.
  if (!printer_db_schema[id - 100].buffer) return nullptr;
  if (first_db_element(id) != DB_OK) return nullptr;
  return db_current_element(id);
}

// Looks the download record's file name up in the font's own strings and
// along the database's font download paths.
void find_download_file(FontDefinition& def) {
  // The pool is filled from fonts.font.strings, so this font's strings stand in there for the
  // lookup. The current font's strings must be put back and published again before any return.
  const std::array<uint8_t, 128> kept = fonts.font.strings;
  fonts.font.strings = def.strings;
  publish_font_strings();
  char name[80] = {};
  // The name is copied out before the pool is refilled, because the second publish overwrites the
  // text found. The zeroed array and the limit of 79 characters keep it terminated.
  std::strncpy(name, find_pool_string(def.download.file_name), sizeof name - 1);
  fonts.font.strings = kept;
  publish_font_strings();
  if (!name[0]) return;
  char path[80] = {};
  const uint16_t attributes = find_file_on_path(path, name, get_search_path(PATH_FONT_DOWNLOADS));
  if (attributes & FILE_NOT_ON_PATH) return;  // the check then finds no file
  // Copies all 80 bytes, so download_path must be at least that long.
  std::memcpy(def.download_path.data(), path, sizeof path);
  def.download_path.back() = 0;
}

}  // namespace

// A scalable font needs two objects, its record and its design widths; the other features need one
// each. load_printer_fonts tests the same feature bits in fonts.features.
void register_font_feature_buffers(uint16_t feature) {
  if (feature & FEATURE_DOWNLOAD) register_buffer(DB_FONT_DOWNLOAD, download_buffer, sizeof download_buffer);
  if (feature & FEATURE_WIDTH_TABLE) register_buffer(DB_FONT_WIDTHS, widths_buffer, sizeof widths_buffer);
  if (feature & FEATURE_MAPPING) register_buffer(DB_FONT_MAPPING, mapping_buffer, sizeof mapping_buffer);
  if (feature & FEATURE_COMPOSITES) register_buffer(DB_FONT_COMPOSITES, composite_buffer, sizeof composite_buffer);
  if (feature & FEATURE_SCALABLE) {
    register_buffer(DB_FONT_SCALABLE, scalable_buffer, sizeof scalable_buffer);
    register_buffer(DB_FONT_SCALABLE_WIDTHS, scalable_widths_buffer, sizeof scalable_widths_buffer);
  }
}

// Replaces the whole list and returns its length. An index kept from an earlier list, such as
// fonts.current, no longer names the same font afterwards.
int16_t load_printer_fonts() {
  printer_fonts.clear();
  int16_t r = first_db_element(DB_FONTS);
  while (r == DB_OK) {
    const uint8_t* element = db_current_element(DB_FONTS);
    if (!element) break;
    FontDefinition def;
    unpack_font_entry(element + 4, def.entry);
    // The font entry starts after a 32-bit field. When that field is zero no child record is
    // looked up, and the font keeps only its entry.
    if (read_le32(element) != 0) {
      if (const uint8_t* m = font_record(DB_FONT_METRICS)) {
        unpack_font_metrics(m, def.metrics);
        def.has_metrics = true;
        // Strings are read only along with a metrics record, and load_current_font likewise copies
        // them only when has_metrics is set.
        read_db_record_strings(DB_FONT_METRICS, def.strings.data(), static_cast<uint16_t>(def.strings.size()));
      }
      if (const uint8_t* h = font_record(DB_FONT_HORIZONTAL)) {
        unpack_horizontal_motion(h, def.horizontal);
        def.has_horizontal = true;
      }
      if (const uint8_t* v = font_record(DB_FONT_VERTICAL)) {
        unpack_vertical_motion(v, def.vertical);
        def.has_vertical = true;
      }
      if (const uint8_t* f = font_record(DB_FONT_FINE)) {
        unpack_fine_motion(f, def.fine);
        def.has_fine = true;
      }
      if ((fonts.features & FEATURE_WIDTH_TABLE)) {
        if (const uint8_t* w = font_record(DB_FONT_WIDTHS)) {
          std::copy(w, w + 256, def.widths.begin());
          def.has_widths = true;
        }
      }
      if ((fonts.features & FEATURE_MAPPING)) {
        if (const uint8_t* m = font_record(DB_FONT_MAPPING)) {
          std::copy(m, m + 256, def.mapping.begin());
          def.has_mapping = true;
        }
      }
      if ((fonts.features & FEATURE_COMPOSITES)) {
        if (const uint8_t* c = font_record(DB_FONT_COMPOSITES)) {
          unpack_composite_table(c, def.composites);
          def.has_composites = true;
        }
      }
      if ((fonts.features & FEATURE_DOWNLOAD)) {
        if (const uint8_t* d = font_record(DB_FONT_DOWNLOAD)) {
          unpack_download_record(d, def.download);
          def.has_download = true;
          // find_download_file needs def.strings, so the metrics step above has to come first.
          // Name number 0 means that no file is named.
          if (def.download.file_name) find_download_file(def);
        }
      }
      if ((fonts.features & FEATURE_SCALABLE)) {
        const uint8_t* s = font_record(DB_FONT_SCALABLE);
        if (s) {
          uint8_t record[SCALABLE_RECORD_SIZE];
          // Copied to the stack first, because the lookup of the widths makes another database
          // call before the record is unpacked. Missing widths arrive as null and are unpacked as
          // zeros.
          std::memcpy(record, s, sizeof record);
          const uint8_t* w = font_record(DB_FONT_SCALABLE_WIDTHS);
          unpack_scalable_record(record, w, def.scalable);
          def.has_scalable = true;
        }
      }
    }
    printer_fonts.push_back(def);
    r = next_db_element(DB_FONTS, 0);
  }
  return static_cast<int16_t>(printer_fonts.size());
}

void publish_font_strings() {
  StringPool& pool = string_pools[POOL_FONT];
  if (!pool.buffer || pool.size == 0) return;
  // The smaller of the two sizes limits the copy. The pool is zeroed first, so no text of the
  // previous font remains behind a shorter set of strings, and it is indexed last, over the new
  // bytes.
  const size_t count = std::min<size_t>(pool.size, fonts.font.strings.size());
  std::memset(pool.buffer, 0, pool.size);
  std::memcpy(pool.buffer, fonts.font.strings.data(), count);
  index_string_pool(POOL_FONT);
}
