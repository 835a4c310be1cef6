// The shipped printer database, built from the table of printers below.
//
// The file is one tree. Its top directory (tag 200) holds the makers list
// (201: each element names a maker and owns its models list 202, whose
// elements name a model and own its directory 203 with the PrinterRecord
// 204 and the font list 210; each font element carries its list entry and
// owns a font directory 211 with the metrics record 240), the title record
// (220) and the device entries (230: each element gives the entry's id and
// its device, maker and model names, and owns the DeviceRecord 231). A
// record's string pool follows its fields: a 0 byte, then NUL-ended texts;
// a text's id is pool * 8192 + its offset in the pool (pool 0 device, 1
// printer, 2 font).
#include "printing/printer_db_writer.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>
#include <utility>

#include "platform/host_save.h"
#include "printing/device_selection.h"
#include "printing/fonts.h"
#include "printing/page_layout.h"
#include "printing/printer_database.h"

namespace fs = std::filesystem;

namespace {

using Bytes = std::vector<uint8_t>;

// ---- Lengths (1/65536 pt, 72.27 pt to the inch) ----
constexpr ScaledPoint SP_INCH = 4736287;
constexpr ScaledPoint tenths(int n) { return static_cast<ScaledPoint>((static_cast<int64_t>(n) * 47362867 + 50) / 100); }
constexpr ScaledPoint per_inch(int count_hundredths) {  // the width of one of count/100 per inch
  return static_cast<ScaledPoint>((static_cast<int64_t>(SP_INCH) * 100 + count_hundredths / 2) / count_hundredths);
}

// ---- The table of printers ----
struct FontSpec {
  uint16_t id;
  int16_t pitch_code;
  uint16_t point_size;
  uint16_t style;    // 0 upright, 3 the highlight the schedule asks for
  uint16_t quality;  // 0 draft, 8000 letter
  ScaledPoint pitch;
  const char* select;
  const char* deselect;
};

struct PrinterSpec {
  uint16_t device_id;
  const char* device_name;
  const char* model_name;
  const char* init;   // sent at the start of a job
  const char* reset;  // and at its end
  std::vector<FontSpec> fonts;
};

constexpr const char* MAKER_NAME = "Generic";
constexpr uint16_t SYMBOL_SET_PC = 2;  // holds 128-254: the box and accented characters of code page 437
constexpr uint16_t LETTER = 8000;
const ScaledPoint TEN_CPI = per_inch(1000);

// The paper: a sheet of 8.5 x 11 in. A printer's line is 8.0 in, 80
// characters at 10 to the inch, from a quarter inch off the sheet's left
// edge (where its first column is); the first line it prints after a form
// feed fills the sheet's first line unit, so its baseline is 1/6 in down.
// The schedule's 80 cells fill that line exactly, and its last line (the
// page number, 64 lines down) stays out of the bottom 0.2 in that a laser
// cannot print.
const ScaledPoint QUARTER_INCH = (SP_INCH + 2) / 4;
const ScaledPoint LINE_WIDTH = 80 * TEN_CPI;
const ScaledPoint RIGHT_MARGIN = SP_8_5_INCH - QUARTER_INCH - LINE_WIDTH;

const std::vector<PrinterSpec>& printer_table() {
  static const std::vector<PrinterSpec> table = {
      // Plain text, 10 characters and 6 lines to the inch, a form feed
      // between pages: any printer or print queue that takes text.
      {1, GENERIC_PRINTER_NAME, "Text", "", "",
       {{1, 0, 10, 0, 0, TEN_CPI, "", ""}, {2, 0, 10, 3, 0, TEN_CPI, "", ""}}},
      // ESC/P: ESC @ initialises, ESC t 1 the code page 437 graphics table,
      // ESC 2 1/6 in lines, ESC C 66 a page of 66 lines; ESC x draft or
      // letter quality, ESC P 10 cpi, ESC E / F bold on and off, SI / DC2
      // condensed on and off.
      {2, ESCP_PRINTER_NAME, "ESC/P", "\x1b@\x1bt\x01\x1b" "2\x1b" "CB", "\x1b@",
       {{1, 0, 10, 0, 0, TEN_CPI, "\x1bx0\x1bP", ""},
        {2, 0, 10, 3, 0, TEN_CPI, "\x1bx0\x1bP\x1b" "E", "\x1b" "F"},
        {3, 0, 10, 0, LETTER, TEN_CPI, "\x1bx1\x1bP", ""},
        {4, 0, 10, 3, LETTER, TEN_CPI, "\x1bx1\x1bP\x1b" "E", "\x1b" "F"},
        {5, 3, 8, 0, 0, per_inch(1714), "\x1bP\x0f", "\x12"}}},
      // PCL: ESC E resets, ESC ( 10U the PC-8 (code page 437) symbol set,
      // portrait, 6 lines to the inch, top margin 0, no perforation skip;
      // ESC ( s ... fixed pitch 10 cpi medium or bold, 16.67 cpi condensed.
      {3, PCL_PRINTER_NAME, "PCL", "\x1b" "E\x1b(10U\x1b&l0O\x1b&l6D\x1b&l0E\x1b&l0L", "\x1b" "E",
       {{1, 0, 10, 0, 0, TEN_CPI, "\x1b(s0p10h0s0B", ""},
        {2, 0, 10, 3, 0, TEN_CPI, "\x1b(s0p10h0s3B", "\x1b(s0B"},
        {3, 3, 8, 0, 0, per_inch(1667), "\x1b(s0p16.67h0s0B", "\x1b(s10H"}}},
  };
  return table;
}

// ---- Bytes ----
void put16(Bytes& b, uint16_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(Bytes& b, uint32_t v) {
  put16(b, static_cast<uint16_t>(v));
  put16(b, static_cast<uint16_t>(v >> 16));
}
void put_sp(Bytes& b, ScaledPoint v) { put32(b, static_cast<uint32_t>(v)); }
void put_name(Bytes& b, std::string_view text) {
  for (std::size_t i = 0; i < DEVICE_NAME_SIZE; ++i) b.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : 0);
}
void append(Bytes& b, const Bytes& more) { b.insert(b.end(), more.begin(), more.end()); }

Bytes object_header(uint16_t kind, uint16_t tag, std::size_t length, std::size_t element_size, std::size_t count) {
  Bytes b;
  put16(b, kind);
  put16(b, tag);
  put32(b, static_cast<uint32_t>(length));
  put16(b, static_cast<uint16_t>(element_size));
  put16(b, static_cast<uint16_t>(count));
  return b;
}

// A packed string pool: the texts' ids come back in the order given (0 for
// an empty text, which the driver reads as "no sequence").
struct Pool {
  uint16_t number;
  Bytes bytes{0};
  uint16_t add(std::string_view text) {
    if (text.empty()) return 0;
    const auto id = static_cast<uint16_t>(number * 8192 + bytes.size());
    bytes.insert(bytes.end(), text.begin(), text.end());
    bytes.push_back(0);
    return id;
  }
};

// A record: its fields as its one element, its pool, then a closing 0.
Bytes record(uint16_t tag, const Bytes& fields, const Bytes& pool = {}) {
  Bytes b = object_header(DB_KIND_RECORD, tag, DB_HEADER_SIZE + fields.size() + pool.size() + 1, fields.size(), 1);
  append(b, fields);
  append(b, pool);
  b.push_back(0);
  return b;
}

// A list: each element is its child's length and its fields (padded to the
// element size); the children follow the table.
Bytes list(uint16_t tag, std::size_t element_size, const std::vector<std::pair<Bytes, Bytes>>& elements) {
  Bytes table, children;
  for (const auto& [fields, child] : elements) {
    Bytes element;
    put32(element, static_cast<uint32_t>(child.size()));
    append(element, fields);
    element.resize(element_size, 0);
    append(table, element);
    append(children, child);
  }
  Bytes b = object_header(DB_KIND_LIST, tag, DB_HEADER_SIZE + table.size() + children.size(), element_size,
                          elements.size());
  append(b, table);
  append(b, children);
  return b;
}

// A directory of tagged children (element: child length, tag).
Bytes directory(uint16_t tag, const std::vector<std::pair<uint16_t, Bytes>>& children) {
  Bytes table, data;
  for (const auto& [child_tag, child] : children) {
    put32(table, static_cast<uint32_t>(child.size()));
    put16(table, child_tag);
    append(data, child);
  }
  Bytes b = object_header(DB_KIND_DIRECTORY, tag, DB_HEADER_SIZE + table.size() + data.size(), 6, children.size());
  append(b, table);
  append(b, data);
  return b;
}

// ---- Records ----
Bytes device_record() {
  Bytes b;
  // Output type, port, file name, open and close sequences; serial line
  // 9600 baud, 8 bits, 1 stop bit, no parity (the settings replace these).
  for (uint16_t w : {OUTPUT_PARALLEL, uint16_t{1}, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{7}, uint16_t{1},
                     uint16_t{0}, uint16_t{0}})
    put16(b, w);
  put_sp(b, SP_SIXTH_INCH);  // top offset: the first line's baseline below the top of form
  put_sp(b, QUARTER_INCH);   // left offset: the printer's first column
  put_sp(b, SP_11_INCH);     // page length
  put_sp(b, SP_8_5_INCH);    // page width
  put_sp(b, SP_HALF_INCH);   // top margin
  put_sp(b, SP_HALF_INCH);   // bottom margin
  put_sp(b, QUARTER_INCH);   // left and right margins: the printer's 8.0 in line
  put_sp(b, RIGHT_MARGIN);
  put_sp(b, SP_SIXTH_INCH);  // line height
  for (uint16_t w : {uint16_t{0}, uint16_t{10}, uint16_t{0}, uint16_t{0xFFFF}, uint16_t{0}, uint16_t{0}}) put16(b, w);
  return b;  // 66 bytes
}

Bytes printer_record(const PrinterSpec& p, Pool& pool) {
  Bytes b(PRINTER_RECORD_SIZE, 0);
  auto w16 = [&b](std::size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v);
    b[at + 1] = static_cast<uint8_t>(v >> 8);
  };
  auto w32 = [&](std::size_t at, ScaledPoint v) {
    w16(at, static_cast<uint16_t>(static_cast<uint32_t>(v)));
    w16(at + 2, static_cast<uint16_t>(static_cast<uint32_t>(v) >> 16));
  };
  w16(0, pool.add(p.init));
  w16(2, pool.add(p.reset));
  w32(16, LINE_WIDTH);       // printable width: the printer's line
  w32(28, SP_11_INCH);       // printable length
  w32(32, SP_11_INCH);       // form length: a form feed ends each page
  w32(40, tenths(1));        // horizontal: relative blanks of 0.1 in
  w16(44, 1);
  w32(52, SP_SIXTH_INCH);    // vertical: relative line feeds of 1/6 in
  w16(56, 1);
  return b;
}

Bytes font_element(const FontSpec& f) {
  Bytes b;
  for (uint16_t w : {f.id, uint16_t{0}, static_cast<uint16_t>(f.pitch_code), uint16_t{0}, f.style, f.quality,
                     f.point_size, SYMBOL_SET_PC, uint16_t{0}, uint16_t{0}})
    put16(b, w);
  return b;  // the 20-byte list entry
}

Bytes font_directory(const FontSpec& f) {
  Pool pool{POOL_FONT};
  Bytes metrics;
  put_sp(metrics, f.pitch);
  put_sp(metrics, 7 * SP_PER_POINT);  // ascent
  put_sp(metrics, 2 * SP_PER_POINT);  // descent
  put16(metrics, pool.add(f.select));
  put16(metrics, pool.add(f.deselect));
  return directory(211, {{240, record(240, metrics, pool.bytes)}});
}

Bytes model_directory(const PrinterSpec& p) {
  Pool pool{POOL_PRINTER};
  const Bytes printer = printer_record(p, pool);
  std::vector<std::pair<Bytes, Bytes>> fonts;
  for (const FontSpec& f : p.fonts) fonts.emplace_back(font_element(f), font_directory(f));
  return directory(203, {{204, record(204, printer, pool.bytes)}, {210, list(210, 24, fonts)}});
}

Bytes name_fields(std::string_view name) {
  Bytes b;
  put_name(b, name);
  return b;
}

}  // namespace

std::vector<uint8_t> build_printer_database() {
  std::vector<std::pair<Bytes, Bytes>> models, devices;
  for (const PrinterSpec& p : printer_table()) {
    models.emplace_back(name_fields(p.model_name), model_directory(p));
    Bytes entry;
    put16(entry, p.device_id);
    put_name(entry, p.device_name);
    put_name(entry, MAKER_NAME);
    put_name(entry, p.model_name);
    devices.emplace_back(entry, record(231, device_record()));
  }
  const Bytes makers = list(201, 24, {{name_fields(MAKER_NAME), list(202, 66, models)}});
  Bytes title;
  put16(title, 1);
  put_name(title, "Pivora printers");
  return directory(200, {{201, makers}, {220, record(220, title)}, {230, list(230, 66, devices)}});
}

bool write_printer_database(const std::string& home_dir, bool replace, std::string* error) {
  const fs::path path = fs::path(home_dir) / PRINTER_DATABASE_NAME;
  std::error_code ec;
  if (!replace && fs::exists(path, ec)) return true;
  const Bytes image = build_printer_database();
  const std::string_view bytes(reinterpret_cast<const char*>(image.data()), image.size());
  const int e = save_host_file(path.string(), bytes);
  if (e != 0 && error) *error = "cannot write " + path.string() + ": " + std::strerror(e);
  return e == 0;
}
