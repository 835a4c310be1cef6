// The printer's font list read from a printer database built byte for byte:
// entries, metrics with their strings, motion records, a font without child
// records, and the width table an installed feature reads.
#include <gtest/gtest.h>

#include <cstring>

#include "printing/command_language.h"
#include "printing/fonts.h"
#include "tests/printing/print_db_fixture.h"

namespace {

// Ten 16-bit words, 20 bytes in all, in the order the driver reads a font entry: id and typeface
// first, the size seventh, the flags ninth. The zeros are spelled uint16_t{0} because the braced
// list must deduce a single element type.
Bytes font_entry_bytes(uint16_t id, uint16_t typeface, uint16_t size, uint16_t flags = 0) {
  Bytes b;
  for (uint16_t w : {id, typeface, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0}, size, uint16_t{2}, flags,
                     uint16_t{0}})
    put16(b, w);
  return b;
}

// A string id is a pool number times 8192 plus a position that counts from 1, so the first string
// of pool 2 is 16385.
constexpr uint16_t FONT_SELECT_ID = 2 * 8192 + 1;  // "\x1b(s12H"
// The first string has 6 characters and a terminator, so the second starts at 1 + 7 = 8. Changing
// the escape sequence's length moves this id too.
constexpr uint16_t FONT_FILE_ID = 2 * 8192 + 8;    // "F.SFP"

Bytes fonts_database() {
  Bytes metrics;
  put32(metrics, 393216);  // 6 pt pitch
  put32(metrics, 8 * 65536);
  put32(metrics, 3 * 65536);
  put16(metrics, FONT_SELECT_ID);
  put16(metrics, 0);
  Bytes horizontal;
  put16(horizontal, 0);
  put16(horizontal, 0);
  put32(horizontal, 393216);
  put16(horizontal, 9);
  put16(horizontal, 0);
  // One byte for each of the 256 character codes, counted in units of the pitch: 2 here makes
  // every advance 2 x 393216.
  Bytes widths(256, 2);
  Bytes download;
  for (uint16_t w : {uint16_t{0}, uint16_t{0}, FONT_FILE_ID, uint16_t{0}, uint16_t{0}, uint16_t{0}}) put16(download, w);
  // Record 240 carries the string pool that both ids above point into. No vertical motion record
  // is added, which is why the first test expects has_vertical to be false.
  const Bytes font_directory = db_directory(
      211, {{212, db_record(212, horizontal)},
            {215, db_record(215, download)},
            {216, db_record(216, widths)},
            {240, db_record(240, metrics, packed_pool({"\x1b(s12H", "F.SFP"}))}});
  // Font 8 has no child directory, so it comes back without metrics but must still count as a
  // font.
  const Bytes font_list =
      db_list(210, 24, {{font_entry_bytes(7, 0, 12, FONT_HAS_WIDTHS), font_directory},
                        {font_entry_bytes(8, 1, 10), {}}});
  PrinterFields jet;
  const Bytes model = db_directory(203, {{204, db_record(204, printer_record_bytes(jet))}, {210, font_list}});
  const Bytes models = db_list(202, 66, {{name_field("Jet 100"), model}});
  const Bytes makers = db_list(201, 24, {{name_field("Acme"), models}});
  DeviceFields office;
  office.file_name_id = 1;
  office.font_class = 0;  // not every font: the font's needs are checked
  const Bytes devices = db_list(230, 66,
                                {{device_entry(1, "Office Laser", "Acme", "Jet 100"),
                                  db_record(231, device_record_bytes(office), packed_pool({"D:\\OUT.PRN"}))}});
  Bytes title;
  put16(title, 1);
  put_text(title, "Fonts", 20);
  Bytes path_fields;
  put16(path_fields, PATH_FONT_DOWNLOADS);
  // The first folder does not exist, so the file is found only if the search goes on to the
  // second.
  put_text(path_fields, "D:\\NONE;D:\\FONTS", 80);
  const Bytes paths = db_list(280, 86, {{path_fields, {}}});
  const Bytes shared = db_list(260, 6, {{{}, db_directory(261, {{280, paths}})}});
  return db_directory(200, {{201, makers}, {220, db_record(220, title)}, {230, devices}, {260, shared}});
}

}  // namespace

class PrintLayoutDbFonts : public PrintDbFixture {
 protected:
  // Writes the database to drive D: and opens it for device 1; 0 means it opened. The fonts are
  // not loaded yet: tests call load_printer_fonts afterwards, with any optional feature already
  // installed.
  int16_t open_fonts_db() {
    write_db("PRINTERS.DB", fonts_database());
    set_printer_database_path("D:\\PRINTERS.DB");
    return open_printer_database(1);
  }
};

TEST_F(PrintLayoutDbFonts, FontListAndChildRecordsAreRead) {
  // Must come before the load, which skips the width record when the feature is missing.
  install_width_table();
  ASSERT_EQ(open_fonts_db(), 0);
  ASSERT_EQ(load_printer_fonts(), 2);
  const FontDefinition& first = printer_fonts[0];
  EXPECT_EQ(first.entry.font_id, 7);
  EXPECT_EQ(first.entry.point_size, 12);
  EXPECT_EQ(first.entry.flags, FONT_HAS_WIDTHS);
  ASSERT_TRUE(first.has_metrics);
  EXPECT_EQ(first.metrics.pitch, 393216);
  EXPECT_EQ(first.metrics.ascent, 8 * 65536);
  EXPECT_EQ(first.metrics.select_sequence, FONT_SELECT_ID);
  ASSERT_TRUE(first.has_horizontal);
  EXPECT_EQ(first.horizontal.largest_count, 9);
  EXPECT_FALSE(first.has_vertical);
  ASSERT_TRUE(first.has_widths);
  EXPECT_EQ(first.widths['A'], 2);
  const FontDefinition& second = printer_fonts[1];
  EXPECT_EQ(second.entry.font_id, 8);
  EXPECT_FALSE(second.has_metrics);

  // Matched, the font's strings are the database's font pool.
  ASSERT_EQ(match_font(0, 2, 0, 12, 0, 0, 0), 0);
  EXPECT_STREQ(find_pool_string(fonts.font.metrics.select_sequence), "\x1b(s12H");
  // The width of 'A' is 2 units of the 6 pt pitch, so 12 pt.
  EXPECT_EQ(get_char_advance('A'), 2 * 393216);
  end_print_job();
}

TEST_F(PrintLayoutDbFonts, WithoutTheWidthFeatureItsRecordIsNotRead) {
  ASSERT_EQ(open_fonts_db(), 0);
  ASSERT_EQ(load_printer_fonts(), 2);
  // The record is in the database and the entry still has FONT_HAS_WIDTHS set; that flag without a
  // table is what rules the font out below.
  EXPECT_FALSE(printer_fonts[0].has_widths);
  // The font needs a width table: not usable, so the other typeface is taken.
  EXPECT_EQ(match_font(0, 2, 0, 12, 0, 0, 0), 7);
  EXPECT_EQ(fonts.font.entry.font_id, 8);
  end_print_job();
}

TEST_F(PrintLayoutDbFonts, DownloadFileIsFoundAlongTheFontPaths) {
  install_font_download();
  put("FONTS/F.SFP", "soft");
  ASSERT_EQ(open_fonts_db(), 0);
  ASSERT_EQ(load_printer_fonts(), 2);
  ASSERT_TRUE(printer_fonts[0].has_download);
  EXPECT_STREQ(printer_fonts[0].download_path.data(), "D:\\FONTS\\F.SFP");
  // Not found: no path, so a font that needs it is not usable.
  reset_printer_database();
  // Both the database and the font state are cleared, so the path found by the first load cannot
  // be mistaken for a result of the second.
  reset_fonts();
  install_font_download();
  std::filesystem::remove(host("FONTS/F.SFP"));
  ASSERT_EQ(open_fonts_db(), 0);
  ASSERT_EQ(load_printer_fonts(), 2);
  // An empty path is the sign of a missing file; the load itself still succeeds and returns both
  // fonts.
  EXPECT_EQ(printer_fonts[0].download_path[0], 0);
  end_print_job();
}
