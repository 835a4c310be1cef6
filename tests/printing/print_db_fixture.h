// Builds printer database images byte by byte as the file lays them out
// (12-byte object headers, element tables, children back to back), a small
// database with two makers, three models and three device entries, and a
// fixture that writes it to drive D: with the driver state reset.
#pragma once
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/little_endian.h"
#include "printing/device_selection.h"
#include "printing/fonts.h"
#include "printing/page_layout.h"
#include "printing/printer_database.h"
#include "tests/printing/print_fixture.h"

using Bytes = std::vector<uint8_t>;

inline void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
inline void put32(Bytes& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v));
  put16(b, static_cast<uint16_t>(v >> 16));
}
inline void put_text(Bytes& b, const std::string& text, size_t width) {
  for (size_t i = 0; i < width; ++i) b.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}
inline void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

inline Bytes db_header(uint16_t kind, uint16_t tag, uint32_t length, uint16_t element_size, uint16_t count) {
  Bytes b;
  put16(b, kind);
  put16(b, tag);
  put32(b, length);
  put16(b, element_size);
  put16(b, count);
  return b;
}

// A record: its fixed fields as one element, then its string pool and the
// object's last byte (0), which is not part of the pool.
inline Bytes db_record(uint16_t tag, const Bytes& fields, const Bytes& pool = {}) {
  const uint32_t length = static_cast<uint32_t>(12 + fields.size() + pool.size() + 1);
  Bytes b = db_header(DB_KIND_RECORD, tag, length, static_cast<uint16_t>(fields.size()), 1);
  append(b, fields);
  append(b, pool);
  b.push_back(0);
  return b;
}

// A list: each element is the u32 length of its child, then its fields
// (padded to the element size); the children follow the table.
struct ListElement {
  Bytes fields;
  Bytes child;  // empty: the element has no child (length 0)
};
inline Bytes db_list(uint16_t tag, uint16_t element_size, const std::vector<ListElement>& elements) {
  Bytes table, children;
  for (const ListElement& e : elements) {
    Bytes element;
    put32(element, static_cast<uint32_t>(e.child.size()));
    append(element, e.fields);
    element.resize(element_size, 0);
    append(table, element);
    append(children, e.child);
  }
  const uint32_t length = static_cast<uint32_t>(12 + table.size() + children.size());
  Bytes b = db_header(DB_KIND_LIST, tag, length, element_size, static_cast<uint16_t>(elements.size()));
  append(b, table);
  append(b, children);
  return b;
}

// A directory of tagged children (element: u32 length, u16 tag).
inline Bytes db_directory(uint16_t tag, const std::vector<std::pair<uint16_t, Bytes>>& children) {
  Bytes table, data;
  for (const auto& [child_tag, child] : children) {
    put32(table, static_cast<uint32_t>(child.size()));
    put16(table, child_tag);
    append(data, child);
  }
  const uint32_t length = static_cast<uint32_t>(12 + table.size() + data.size());
  Bytes b = db_header(DB_KIND_DIRECTORY, tag, length, 6, static_cast<uint16_t>(children.size()));
  append(b, table);
  append(b, data);
  return b;
}

// A packed pool as stored: a 0 byte, then NUL-terminated texts. The string
// id of text n is pool * 8192 + its offset.
inline Bytes packed_pool(const std::vector<std::string>& texts) {
  Bytes b{0};
  for (const std::string& t : texts) {
    b.insert(b.end(), t.begin(), t.end());
    b.push_back(0);
  }
  return b;
}

// ---- The fixture's database ----

struct DeviceFields {
  uint16_t output_type = OUTPUT_FILE;
  uint16_t port = 1;
  uint16_t file_name_id = 0;
  uint16_t open_sequence_id = 0;
  uint16_t close_sequence_id = 0;
  uint16_t baud = 7, data_bits = 1, stop_bits = 0, parity = 0;
  uint32_t top_offset = 1000, left_offset = 2000;
  uint32_t page_length = SP_11_INCH, page_width = SP_8_5_INCH;
  uint32_t top_margin = SP_HALF_INCH, bottom_margin = SP_HALF_INCH;
  uint32_t left_margin = 3000000, right_margin = SP_HALF_INCH;
  uint32_t line_height = SP_SIXTH_INCH;
  uint16_t font_id = 0, time_out = 30, bins = 2, font_class = 0xFFFF, font_class2 = 7;
};
inline Bytes device_record_bytes(const DeviceFields& d) {
  Bytes b;
  for (uint16_t w : {d.output_type, d.port, d.file_name_id, d.open_sequence_id, d.close_sequence_id, d.baud,
                     d.data_bits, d.stop_bits, d.parity})
    put16(b, w);
  for (uint32_t v : {d.top_offset, d.left_offset, d.page_length, d.page_width, d.top_margin, d.bottom_margin,
                     d.left_margin, d.right_margin, d.line_height})
    put32(b, v);
  for (uint16_t w : {d.font_id, d.time_out, d.bins, d.font_class, d.font_class2, uint16_t{0}}) put16(b, w);
  return b;  // 66 bytes
}

inline Bytes device_entry(uint16_t id, const std::string& name, const std::string& maker, const std::string& model) {
  Bytes b;
  put16(b, id);
  put_text(b, name, 20);
  put_text(b, maker, 20);
  put_text(b, model, 20);
  return b;  // 62 bytes after the child length
}
inline Bytes name_field(const std::string& name) {
  Bytes b;
  put_text(b, name, 20);
  return b;
}

// A PrinterRecord of 182 bytes with the fields the tests look at.
struct PrinterFields {
  uint16_t init_sequence_id = 0;
  uint16_t reset_sequence_id = 0;
  uint32_t printable_width = 0;
  uint32_t h_unit = 0;
  uint16_t h_count = 0;
  uint16_t paper_mode = 3;
  uint16_t bin1_sequence_id = 0;
  uint16_t page_length_sequence_id = 0;
  uint32_t page_length_unit = 0;
  uint16_t page_length_largest = 0;
  uint16_t select_file_id = 0;
};
inline Bytes printer_record_bytes(const PrinterFields& p) {
  Bytes b(PRINTER_RECORD_SIZE, 0);
  write_le16(&b[0], p.init_sequence_id);
  write_le16(&b[2], p.reset_sequence_id);
  write_le32(&b[16], p.printable_width);
  write_le32(&b[40], p.h_unit);
  write_le16(&b[44], p.h_count);
  write_le16(&b[88], p.paper_mode);
  write_le16(&b[90], p.bin1_sequence_id);
  write_le16(&b[136], p.page_length_sequence_id);
  write_le32(&b[138], p.page_length_unit);
  write_le16(&b[142], p.page_length_largest);
  write_le16(&b[162], p.select_file_id);
  return b;
}

inline Bytes model_directory(const Bytes& printer_record) {
  return db_directory(203, {{204, printer_record}});
}

// Pool texts of the models and devices (string id = pool * 8192 + offset).
constexpr uint16_t JET_INIT_ID = 8192 + 1;   // "\x1b" "E"
constexpr uint16_t JET_RESET_ID = 8192 + 4;  // "\x1b&l\x89P"
constexpr uint16_t DOT_SELECT_ID = 8192 + 1;  // "DOT9.SEL"
constexpr uint16_t OFFICE_FILE_ID = 1;        // "D:\OUT.PRN"

inline Bytes fixture_database() {
  PrinterFields jet;
  jet.init_sequence_id = JET_INIT_ID;
  jet.reset_sequence_id = JET_RESET_ID;
  jet.printable_width = 30000000;
  jet.bin1_sequence_id = 0;
  jet.page_length_sequence_id = JET_RESET_ID;
  jet.page_length_unit = SP_SIXTH_INCH;
  jet.page_length_largest = 0;  // incomplete: the command is dropped
  PrinterFields dot;
  dot.select_file_id = DOT_SELECT_ID;
  dot.bin1_sequence_id = JET_INIT_ID;
  dot.h_unit = 100000;

  const Bytes acme_models = db_list(202, 66,
                                    {
                                        {name_field("Jet 100"), model_directory(db_record(
                                                                    204, printer_record_bytes(jet),
                                                                    packed_pool({"\x1b" "E", "\x1b&l\x89P"})))},
                                        {name_field("Jet 200"), {}},  // no model directory
                                    });
  const Bytes bolt_models =
      db_list(202, 66,
              {{name_field("Dot 9"),
                model_directory(db_record(204, printer_record_bytes(dot), packed_pool({"DOT9.SEL"})))}});
  const Bytes makers = db_list(201, 24, {{name_field("Acme"), acme_models}, {name_field("Bolt"), bolt_models}});

  Bytes title_fields;
  put16(title_fields, 1);
  put_text(title_fields, "Test Printers", 20);

  DeviceFields office;
  office.file_name_id = OFFICE_FILE_ID;
  DeviceFields draft;
  draft.output_type = OUTPUT_PARALLEL;
  draft.port = 2;
  const Bytes devices = db_list(
      230, 66,
      {
          {device_entry(1, "Office Laser", "Acme", "Jet 100"),
           db_record(231, device_record_bytes(office), packed_pool({"D:\\OUT.PRN"}))},
          {device_entry(2, "Draft", "Bolt", "Dot 9"), db_record(231, device_record_bytes(draft))},
          {device_entry(3, "Nowhere", "Nobody", "X"), {}},  // no DeviceRecord
      });

  Bytes path_fields;
  put16(path_fields, PATH_FONT_DOWNLOADS);
  put_text(path_fields, "D:\\FONTS", 80);
  Bytes select_fields;
  put16(select_fields, PATH_SELECT_FILES);
  put_text(select_fields, "D:\\NONE;D:\\SEL\\", 80);
  const Bytes paths = db_list(280, 86, {{path_fields, {}}, {select_fields, {}}});
  const Bytes shared = db_list(260, 6, {{{}, db_directory(261, {{280, paths}})}});

  return db_directory(200, {{201, makers}, {220, db_record(220, title_fields)}, {230, devices}, {260, shared}});
}

class PrintDbFixture : public PrintFixture {
 protected:
  void SetUp() override {
    PrintFixture::SetUp();
    unsetenv("KV_PDB");
    reset_printer_database();
    reset_page_layout();
    reset_fonts();
  }
  void TearDown() override {
    reset_printer_database();
    reset_page_layout();
    reset_fonts();
    unsetenv("KV_PDB");
    PrintFixture::TearDown();
  }
  void write_db(const std::string& name, const Bytes& bytes) { put(name, std::string(bytes.begin(), bytes.end())); }
  // The engine pointed at a database file without the driver's opening.
  void use_db_file(const char* path) {
    db_groups[1] = printer_db_schema;
    set_up_string_pools();
    std::strcpy(db_object(DB_FILE)->file_name, path);
  }
  // The fixture's database written as D:\PRINTERS.DB and opened for the entry.
  int16_t open_fixture(uint16_t entry = 1) {
    write_db("PRINTERS.DB", fixture_database());
    set_printer_database_path("D:\\PRINTERS.DB");
    return open_printer_database(entry);
  }
};
