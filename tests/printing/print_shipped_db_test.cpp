// The printer database that pvx ships, read back through the driver: its
// device entries, the Generic printer's page and fonts, and the fonts the
// schedule's two requests find on each printer. Also the blank steps of a
// font that moves with the printer's default record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "printing/printer_db_writer.h"
#include "tests/printing/print_db_fixture.h"

namespace {

class PrintShippedDb : public PrintDbFixture {
 protected:
  int16_t open_shipped(uint16_t entry) {
    const std::vector<uint8_t> image = build_printer_database();
    write_db("PRINTERS.DB", Bytes(image.begin(), image.end()));
    set_printer_database_path("D:\\PRINTERS.DB");
    return open_printer_database(entry);
  }
};

TEST_F(PrintShippedDb, ListsItsPrintersAndTheGenericPage) {
  ASSERT_EQ(open_shipped(1), 0);
  std::vector<std::string> names;
  for (find_first_device(); drv.last_error != SELECT_NO_ENTRY; find_next_device()) names.push_back(drv.device_name);
  EXPECT_EQ(names, (std::vector<std::string>{GENERIC_PRINTER_NAME, ESCP_PRINTER_NAME, PCL_PRINTER_NAME}));
  end_print_job();

  ASSERT_EQ(open_shipped(1), 0);
  EXPECT_STREQ(printer_db_title(), "Pivora printers");
  EXPECT_STREQ(drv.manufacturer_name, "Generic");
  EXPECT_STREQ(drv.model_name, "Text");
  const DeviceRecord& d = drv.device;
  EXPECT_EQ(d.output_type, OUTPUT_PARALLEL);
  EXPECT_EQ(d.page_length, SP_11_INCH);
  EXPECT_EQ(d.page_width, SP_8_5_INCH);
  EXPECT_EQ(d.line_height, SP_SIXTH_INCH);
  EXPECT_EQ(d.left_margin, 947257);  // 0.2 in: 80 cells of 0.1 in fit between the margins
  EXPECT_GE(d.page_width - d.left_margin - d.right_margin, 80 * 473629);
  EXPECT_EQ(drv.printer.form_length, SP_11_INCH);  // a form feed between pages
  ASSERT_EQ(printer_fonts.size(), 2u);
  for (const FontDefinition& f : printer_fonts) {
    EXPECT_EQ(f.entry.symbol_set, 2);  // holds the box characters
    EXPECT_EQ(f.metrics.pitch, 473629);
    EXPECT_EQ(f.metrics.select_sequence, 0);
  }
  end_print_job();
}

TEST_F(PrintShippedDb, TheSchedulesFontRequestsFindTextAndHighlight) {
  struct Case {
    uint16_t entry;
    uint16_t quality;
    uint16_t text_font, highlight_font;
  };
  const Case cases[] = {{1, 0, 1, 2}, {2, 0, 1, 2}, {2, 8000, 3, 4}, {3, 8000, 1, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry * 10000 + c.quality);
    ASSERT_EQ(open_shipped(c.entry), 0);
    match_font(0, 2, 0, 10, 0, 0, c.quality);
    EXPECT_EQ(fonts.font.entry.font_id, c.text_font);
    match_font(0, 2, 0, 10, 0, 3, c.quality);
    EXPECT_EQ(fonts.font.entry.font_id, c.highlight_font);
    end_print_job();
  }
}

// A 12 cpi font without a horizontal record of its own: the blanks that
// reach a 0.5 in margin are blanks of that font, six of them.
TEST_F(PrintShippedDb, BlankStepsAreBlanksOfTheCurrentFont) {
  Bytes metrics;
  put32(metrics, 394691);  // 1/12 in
  put32(metrics, 7 * 65536);
  put32(metrics, 2 * 65536);
  put16(metrics, 0);
  put16(metrics, 0);
  Bytes entry;
  for (uint16_t w : {uint16_t{1}, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{0}, uint16_t{10},
                     uint16_t{2}, uint16_t{0}, uint16_t{0}})
    put16(entry, w);
  const Bytes fonts_list = db_list(210, 24, {{entry, db_directory(211, {{240, db_record(240, metrics)}})}});
  const Bytes model = db_directory(203, {{204, db_record(204, printer_record_bytes(PrinterFields{}))}, {210, fonts_list}});
  const Bytes makers = db_list(201, 24, {{name_field("Acme"), db_list(202, 66, {{name_field("Elite"), model}})}});
  DeviceFields device;
  device.file_name_id = OFFICE_FILE_ID;
  device.left_offset = device.top_offset = 0;
  device.left_margin = SP_HALF_INCH;
  const Bytes devices = db_list(230, 66, {{device_entry(1, "Elite", "Acme", "Elite"),
                                           db_record(231, device_record_bytes(device), packed_pool({"D:\\OUT.PRN"}))}});
  write_db("PRINTERS.DB", db_directory(200, {{201, makers}, {230, devices}}));
  set_printer_database_path("D:\\PRINTERS.DB");
  ASSERT_EQ(open_printer_database(1), 0);
  run_job([] {
    print_string("X");
    end_print_job();
  });
  const std::string out = get("OUT.PRN");
  EXPECT_EQ(out.substr(0, out.find('X') + 1).substr(out.find_first_of(" X")), "      X");
}

}  // namespace
