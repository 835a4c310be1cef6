// Paper control and duplex of the page engine on a printer of a database
// built byte for byte: the bin sequences each paper mode sends at the job's
// start, at each new page and at the job's end, bin and duplex changes, the
// odd and even sides' horizontal and vertical alignments and the printable
// area paper control gives.
#include <gtest/gtest.h>

#include <string>

#include "tests/printing/print_db_fixture.h"

namespace {

// Pool 1 texts of the printer (ids 8192 + offset).
constexpr uint16_t BIN1 = 8192 + 1, BIN2 = 8192 + 6, EJECT = 8192 + 11, DUPLEX_ON = 8192 + 16,
                   DUPLEX_OFF = 8192 + 21;

struct PaperPrinter {
  uint16_t mode = 2;
  uint16_t device_bins = 2;
  bool eject = true;
  uint32_t paper_width = 0;
  uint16_t odd_h = 0, even_h = 0;
  uint16_t odd_v = 0, even_v = 0;
  uint32_t form_length = SP_11_INCH;
  uint32_t printable_top = 0, printable_length = 0;
};

Bytes paper_database(const PaperPrinter& p) {
  PrinterFields fields;
  fields.paper_mode = p.mode;
  fields.bin1_sequence_id = BIN1;
  Bytes record = printer_record_bytes(fields);
  write_le16(&record[92], BIN2);
  write_le16(&record[98], p.eject ? EJECT : 0);
  write_le16(&record[170], DUPLEX_ON);
  write_le16(&record[172], DUPLEX_OFF);
  write_le32(&record[82], p.paper_width);
  write_le16(&record[176], p.odd_h);
  write_le16(&record[180], p.even_h);
  write_le16(&record[174], p.odd_v);
  write_le16(&record[178], p.even_v);
  write_le32(&record[24], p.printable_top);
  write_le32(&record[28], p.printable_length);
  write_le32(&record[32], p.form_length);
  const Bytes models = db_list(
      202, 66,
      {{name_field("Trays"),
        model_directory(db_record(204, record, packed_pool({"<B1>", "<B2>", "<EJ>", "<DX>", "<SX>"})))}});
  const Bytes makers = db_list(201, 24, {{name_field("Acme"), models}});
  DeviceFields device;
  device.file_name_id = OFFICE_FILE_ID;
  device.bins = p.device_bins;
  device.top_offset = device.left_offset = 0;
  const Bytes devices = db_list(230, 66, {{device_entry(1, "Tray printer", "Acme", "Trays"),
                                           db_record(231, device_record_bytes(device), packed_pool({"D:\\OUT.PRN"}))}});
  Bytes title;
  put16(title, 1);
  put_text(title, "Paper", 20);
  return db_directory(200, {{201, makers}, {220, db_record(220, title)}, {230, devices}});
}

// The paper tokens ("<B1>" ...), the printed letters and the form feeds of
// the output, each followed by a blank.
std::string paper_tokens(const std::string& out) {
  std::string tokens;
  for (std::size_t i = 0; i < out.size(); ++i) {
    const char c = out[i];
    if (c == '<') {
      const std::size_t end = out.find('>', i);
      if (end == std::string::npos) break;
      tokens += out.substr(i, end - i + 1) + " ";
      i = end;
    } else if (c >= 'A' && c <= 'Z') {
      tokens += std::string(1, c) + " ";
    } else if (c == '\x0c') {
      tokens += "FF ";
    }
  }
  return tokens;
}

class PrintPaperControl : public PrintDbFixture {
 protected:
  int16_t open_paper(const PaperPrinter& p) {
    write_db("PRINTERS.DB", paper_database(p));
    set_printer_database_path("D:\\PRINTERS.DB");
    return open_printer_database(1);
  }
  // Two pages, "A" and "B", with `between` run after the first eject.
  template <class Between>
  std::string two_pages(const PaperPrinter& p, Between&& between) {
    EXPECT_EQ(open_paper(p), 0);
    run_job([&] {
      print_string("A\n");
      eject_page();
      between();
      print_string("B\n");
      end_print_job();
    });
    return paper_tokens(get("OUT.PRN"));
  }
  std::string two_pages(const PaperPrinter& p) {
    return two_pages(p, [] {});
  }
};

TEST_F(PrintPaperControl, EachPaperModeSendsItsBinSequences) {
  struct Case {
    const char* name;
    PaperPrinter printer;
    const char* tokens;
  };
  const Case cases[] = {
      {"mode 1: the bin at each page, at the start too while an eject is set", {1, 2}, "<B1> A <B1> B <EJ> "},
      {"mode 2 without an eject: the first bin not at the start; a form feed ends the job", {2, 2, false},
       "A <B1> B <B1> "},
      {"mode 3: the previous bin at each new page", {3, 2}, "A <B1> B <EJ> "},
      {"mode 5: the bin at the start, then form feeds", {5, 2}, "<B1> A FF B <EJ> "},
      {"mode 6 needs no bin count", {6, 0}, "<B1> A FF B <EJ> "},
      {"mode 3 without bins on the device: no paper control, form feeds", {3, 0}, "A FF B FF "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(two_pages(c.printer), c.tokens);
    reset_printer_database();
    reset_page_layout();
    reset_fonts();
    std::filesystem::remove(host("OUT.PRN"));
  }
}

// A printer with two bins, the second chosen after the first page: modes
// 1 and 2 send the current bin at each new page, modes 3 and 4 the bin of
// the page before it, so the change shows one page later.
TEST_F(PrintPaperControl, TwoBinsTheCurrentOrThePreviousPagesBin) {
  struct Case {
    uint16_t mode;
    const char* tokens;
  };
  const Case cases[] = {
      {1, "<B1> A <B2> B <B2> C <EJ> "},
      {2, "<B1> A <B2> B <B2> C <EJ> "},
      {3, "A <B1> B <B2> C <EJ> "},
      {4, "A <B1> B <B2> C <EJ> "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(open_paper({c.mode, 2}), 0);
    run_job([] {
      print_string("A\n");
      eject_page();
      EXPECT_EQ(set_paper_bin(1), 0);
      print_string("B\n");
      eject_page();
      print_string("C\n");
      end_print_job();
    });
    EXPECT_EQ(paper_tokens(get("OUT.PRN")), c.tokens);
    reset_printer_database();
    reset_page_layout();
    reset_fonts();
    std::filesystem::remove(host("OUT.PRN"));
  }
}

TEST_F(PrintPaperControl, BinAndDuplexChangesGoOutAtTheNextPage) {
  EXPECT_EQ(two_pages({2, 2}, [] { EXPECT_EQ(set_paper_bin(1), 0); }), "<B1> A <B2> B <EJ> ");
  EXPECT_EQ(page.bin, 0);  // the job's end starts the next job at the first bin
  reset_printer_database();
  std::filesystem::remove(host("OUT.PRN"));
  EXPECT_EQ(two_pages({5, 2},
                      [] {
                        EXPECT_EQ(set_duplex(true), 0);
                        EXPECT_EQ(set_paper_bin(1), 0);
                      }),
            "<B1> A <B2> <DX> B <EJ> ");
  reset_printer_database();
  // Refused: the fifth entry (the eject), a bin the device lacks, a bin
  // without a sequence, and any bin without paper control.
  ASSERT_EQ(open_paper({2, 2}), 0);
  EXPECT_EQ(set_paper_bin(4), LAYOUT_PAPER_FEATURE);
  EXPECT_EQ(set_paper_bin(2), LAYOUT_PAPER_FEATURE);
  end_print_job();
  ASSERT_EQ(open_paper({3, 0}), 0);
  EXPECT_EQ(set_paper_bin(0), LAYOUT_PAPER_FEATURE);
  end_print_job();
}

TEST_F(PrintPaperControl, DuplexSidesTakeTheirOwnAlignmentAndPaperControlThePrintableArea) {
  PaperPrinter p{2, 2};
  p.paper_width = SP_8_5_INCH + 2 * 473629;  // 0.2 in wider than the page
  p.odd_h = 1;   // odd sides right by the whole difference
  p.even_h = 2;  // even sides by half of it
  const ScaledPoint longer = 2 * SP_SIXTH_INCH;
  p.form_length = SP_11_INCH + longer;  // the printer's form 1/3 in longer than the page
  p.odd_v = 2;   // odd sides up by half the difference
  p.even_v = 1;  // even sides by all of it
  p.printable_top = SP_HALF_INCH;
  p.printable_length = SP_8_5_INCH;
  ASSERT_EQ(open_paper(p), 0);
  EXPECT_EQ(page.model.printable_top, SP_HALF_INCH);
  EXPECT_EQ(page.model.printable_bottom, SP_HALF_INCH + SP_8_5_INCH);
  EXPECT_EQ(page.model.x_origin, 0);  // no duplex: the printer's own alignment words (0)
  EXPECT_EQ(page.model.y_origin, 0);
  ASSERT_EQ(set_duplex(true), 0);
  run_job([&] {
    print_string("A");
    EXPECT_EQ(page.side, 1);
    EXPECT_EQ(page.model.x_origin, -2 * 473629);
    EXPECT_EQ(page.model.y_origin, -longer / 2);
    EXPECT_EQ(page.model.printable_top, SP_HALF_INCH - longer / 2);
    EXPECT_EQ(page.model.printable_bottom, SP_HALF_INCH + SP_8_5_INCH - longer / 2);
    eject_page();
    EXPECT_EQ(page.side, 2);
    EXPECT_EQ(page.model.x_origin, -473629);
    EXPECT_EQ(page.model.y_origin, -longer);
    EXPECT_EQ(page.model.printable_top, SP_HALF_INCH - longer);
    end_print_job();
  });
}

}  // namespace
