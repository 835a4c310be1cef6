// The printer database that pvx ships, read back through the driver: its
// device entries, the Generic printer's page and fonts, the fonts the
// schedule's two requests find on each printer, and a schedule page laid
// out on each printer as the paper takes it. Also the blank steps of a
// font that moves with the printer's default record.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "printing/printer_db_writer.h"
#include "tests/printing/print_db_fixture.h"

namespace {

constexpr ScaledPoint SP_8_INCH = 37890294;    // 8 x 4736286.72
constexpr ScaledPoint SP_0_2_INCH = 947257;    // 0.2 x 4736286.72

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
  EXPECT_EQ(d.left_offset, 1184072);  // the printer's first column, 0.25 in off the edge
  EXPECT_EQ(d.left_margin, d.left_offset);
  EXPECT_EQ(d.page_width - d.left_margin - d.right_margin, 80 * 473629);  // 80 cells of 0.1 in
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

// ---- A schedule page on the paper

// What a printer does with the job's bytes: characters fill columns from
// its first one (a blank too), CR goes back to it, LF moves a line unit
// down and FF to the next sheet's first line, and the control sequences of
// the shipped printers (ESC/P and PCL) take no room.
struct PrintedLine {
  int sheet = 0;
  int line = 0;     // line units below the top of the sheet
  int columns = 0;  // the last column written, counted from 1
  std::string text;
};

std::vector<PrintedLine> paper_lines(const std::string& bytes) {
  std::vector<PrintedLine> out;
  int sheet = 0, line = 0, column = 0;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    if (c == 0x1B && i + 1 < bytes.size()) {
      const char kind = bytes[++i];
      if (kind == '(' || kind == '&' || kind == ')' || kind == '*') {
        // PCL: parameters up to the closing capital letter.
        while (i + 1 < bytes.size() && !(bytes[i + 1] >= '@' && bytes[i + 1] <= '^')) ++i;
        ++i;
      } else if (kind == 't' || kind == 'C' || kind == 'x') {
        ++i;  // ESC/P: one parameter byte
      }
      continue;
    }
    if (c == '\r') {
      column = 0;
    } else if (c == '\n') {
      ++line;
    } else if (c == '\f') {
      ++sheet;
      line = 0;
    } else if (c >= 32) {
      if (out.empty() || out.back().sheet != sheet || out.back().line != line) out.push_back({sheet, line, 0, {}});
      out.back().text.push_back(static_cast<char>(c));
      out.back().columns = std::max(out.back().columns, ++column);
    }
  }
  return out;
}

// The header the schedule prints: 80 cells, a date at each end.
void header_of_80_cells() {
  print_string("January 5, 2026                      Monday                      January 5, 2026");
  print_string("\n");
}

// Every shipped printer's page holds the schedule's page as the paper does:
// an 80-cell line within the printer's 8.0 in line at 10 characters to the
// inch, and the page number's line (the page's last) above the bottom
// 0.2 in of the sheet, which a laser printer cannot print.
TEST_F(PrintShippedDb, ASchedulePageFitsThePaperOfEveryPrinter) {
  const uint16_t entries[] = {1, 2, 3};
  for (uint16_t entry : entries) {
    SCOPED_TRACE(entry);
    setenv("PVX_LPT1", host("page.prn").c_str(), 1);
    std::filesystem::remove(host("page.prn"));
    ASSERT_EQ(open_shipped(entry), 0);
    const ScaledPoint pitch = 473629;  // 10 to the inch
    const int line_columns = static_cast<int>((SP_8_INCH + pitch / 2) / pitch);  // 80
    const ScaledPoint unit = drv.device.line_height;
    const ScaledPoint sheet = drv.device.page_length;
    ASSERT_GT(unit, 0);
    // The scheduler's page: the header above 1 in, no bottom margin, the
    // body lines that fit and a foot of three lines.
    match_font(0, 2, 0, 10, 0, 0, 0);
    define_font_slot(1);
    set_header_hook(header_of_80_cells);
    set_header_height(1000 * 4736);
    page.layout.bottom_margin = 0;
    const int body = static_cast<int>(get_space_left() / page.layout.line_height) - 3;
    ASSERT_GT(body, 0);
    run_job([&] {
      for (int i = 0; i < body; ++i) print_string("body\n");
      print_string("foot\n\n");
      page.x = page.layout.left_margin + 39 * pitch;
      print_string("1\n");
      eject_page();
      end_print_job();
    });
    end_print_job();
    unsetenv("PVX_LPT1");
    const std::vector<PrintedLine> lines = paper_lines(get("page.prn"));
    ASSERT_EQ(lines.size(), static_cast<std::size_t>(body + 3));
    EXPECT_EQ(lines.front().text.substr(0, 15), "January 5, 2026");
    EXPECT_EQ(lines.front().text.size(), 80u);
    for (const PrintedLine& l : lines) EXPECT_LE(l.columns, line_columns) << l.text;
    const PrintedLine& last = lines.back();
    EXPECT_EQ(last.text.find('1'), 39u);
    const int64_t bottom = static_cast<int64_t>(last.line + 1) * unit;  // the line's lower edge
    EXPECT_LE(bottom, static_cast<int64_t>(sheet) - SP_0_2_INCH) << last.line;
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
