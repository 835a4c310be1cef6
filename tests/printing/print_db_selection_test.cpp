// Opening the printer database and choosing the device entry, maker and
// model: the device list, the default device and model, the PrinterRecord's
// defaults, select files on the search paths.
#include <gtest/gtest.h>

#include "tests/printing/print_db_fixture.h"

namespace {

// Runs the driver's selection calls against a database image that each test writes to drive D:,
// then reads the results from shared state: drv for the chosen names, records and flags, page for
// the layout, printer_layout for what the page engine uses. Opening comes first, because the later
// selections need an open driver with no job running. A result other than 0 does not mean nothing
// changed: defaults or a partly loaded selection are left in drv, so the tests check both. The
// last test follows the selected strings through a print job into the output file.
class PrintDbSelection : public PrintDbFixture {};

TEST_F(PrintDbSelection, OpeningSelectsTheEntryAndLoadsItsDeviceAndModel) {
  ASSERT_EQ(open_fixture(1), 0);
  EXPECT_TRUE(printer_db.open);
  EXPECT_STREQ(printer_db_title(), "Test Printers");
  EXPECT_EQ(page.state, DRIVER_OPEN);
  EXPECT_EQ(drv.selection_flags, SELECT_DATABASE | SELECT_ENTRY | SELECT_MODEL);
  EXPECT_STREQ(drv.device_name, "Office Laser");
  EXPECT_STREQ(drv.manufacturer_name, "Acme");
  EXPECT_STREQ(drv.model_name, "Jet 100");

  const DeviceRecord& d = drv.device;
  EXPECT_EQ(d.output_type, OUTPUT_FILE);
  // File name id 1 means pool 0, offset 1, just past the pool's leading 0 byte. The text comes
  // from the device record's own pool.
  EXPECT_STREQ(drv.device_file_name, "D:\\OUT.PRN");
  EXPECT_EQ(d.port, 1);
  EXPECT_EQ(d.baud_code, 7);
  EXPECT_EQ(d.data_bits_code, 1);
  EXPECT_EQ(d.top_offset, 1000);
  EXPECT_EQ(d.left_offset, 2000);
  EXPECT_EQ(d.page_length, SP_11_INCH);
  EXPECT_EQ(d.left_margin, 3000000);
  EXPECT_EQ(d.line_height, SP_SIXTH_INCH);
  EXPECT_EQ(d.time_out, 30);
  EXPECT_EQ(d.bins, 2);
  EXPECT_EQ(d.font_class, 0xFFFF);
  EXPECT_EQ(d.font_class2, 7);
  // The layout follows the device.
  EXPECT_EQ(page.layout.left_margin, 3000000);
  EXPECT_EQ(page.layout.tab_width, SP_0_8_INCH);
  EXPECT_EQ(page.x, 3000000);
  // The first line lies one line height below the top margin, both taken from the device record.
  EXPECT_EQ(page.y, SP_HALF_INCH + SP_SIXTH_INCH);

  // The model's record with its defaults, and what the page engine gets.
  const PrinterRecord& p = drv.printer;
  EXPECT_EQ(p.init_sequence_id, JET_INIT_ID);
  EXPECT_EQ(p.printable_width, 30000000);     // stored
  // The fixture leaves this field and the units and counts below at 0 in the stored record. A
  // stored 0 is replaced by a default, while the nonzero width above is kept.
  EXPECT_EQ(p.printable_length, SP_11_INCH);  // defaults
  EXPECT_EQ(p.h_unit, SP_TENTH_INCH);
  EXPECT_EQ(p.h_count, 1);
  EXPECT_EQ(p.v_unit, SP_SIXTH_INCH);
  EXPECT_EQ(p.v_count, 1);
  // The record stores mode 3, but without a bin 1 sequence it is cleared. Dot 9 has such a
  // sequence and keeps its 3.
  EXPECT_EQ(p.paper_mode, 0);               // no bin 1 sequence
  EXPECT_EQ(p.page_length_sequence_id, 0);  // its largest count is 0
  EXPECT_EQ(printer_layout.init_sequence, JET_INIT_ID);
  EXPECT_EQ(printer_layout.reset_sequence, JET_RESET_ID);
  EXPECT_EQ(printer_layout.select_file, nullptr);
  // The id is 8192 + 4: pool 1, offset 4. The leading 0 byte takes offset 0, and ESC, E and the
  // NUL take 1 to 3, so the second text starts at 4.
  EXPECT_STREQ(find_pool_string(JET_RESET_ID), "\x1b&l\x89P");

  close_printer_database();
  EXPECT_FALSE(printer_db.open);
  EXPECT_EQ(db_object(DB_FILE)->state, -1);
  EXPECT_EQ(db_object(DB_DEVICE_ENTRIES)->state, -1);
}

// No file is written here, so the open fails with 1 and still leaves a complete device and printer
// to print with.
TEST_F(PrintDbSelection, WithoutADatabaseTheDefaultDeviceAndPrinterAreUsed) {
  set_printer_database_path("D:\\NONE.DB");
  EXPECT_EQ(open_printer_database(1), 1);
  EXPECT_FALSE(printer_db.open);
  EXPECT_STREQ(printer_db_title(), "No Printer Database");
  EXPECT_STREQ(drv.device_name, "Default Device");
  EXPECT_STREQ(drv.manufacturer_name, "Default Mfg");
  EXPECT_STREQ(drv.model_name, "Default Printer");
  EXPECT_EQ(drv.device.output_type, OUTPUT_FILE);
  EXPECT_STREQ(drv.device_file_name, "PRN");
  // The sizes fit about 4736286.72 units to the inch: 11 inches give 52099154, 8.5 give 40258437,
  // and half an inch gives 2368143.
  EXPECT_EQ(drv.device.page_length, 52099154);
  EXPECT_EQ(drv.device.page_width, 40258437);
  EXPECT_EQ(drv.device.top_margin, 2368143);
  EXPECT_EQ(drv.device.left_offset, 2368143);
  EXPECT_EQ(drv.device.line_height, 789381);
  EXPECT_EQ(drv.printer.printable_width, 37890294);
  EXPECT_EQ(find_first_device(), SELECT_NO_ENTRY);
}

TEST_F(PrintDbSelection, TheDatabasePathComesFromTheCallerThenKvPdbThenTheName) {
  write_db("ENV.DB", fixture_database());
  setenv("KV_PDB", "D:\\ENV.DB", 1);
  EXPECT_EQ(open_printer_database(1), 0);
  EXPECT_STREQ(db_object(DB_FILE)->file_name, "D:\\ENV.DB");

  // KV_PDB is still set and names a good database, so the failed open shows that the caller's path
  // wins.
  set_printer_database_path("D:\\NONE.DB\x01rest");  // stops at the control character
  EXPECT_EQ(open_printer_database(1), 1);
  EXPECT_STREQ(db_object(DB_FILE)->file_name, "D:\\NONE.DB");

  // The reset drops the caller's path. With the variable gone too, only the built-in name is left.
  reset_printer_database();
  unsetenv("KV_PDB");
  EXPECT_EQ(open_printer_database(1), 1);
  EXPECT_STREQ(db_object(DB_FILE)->file_name, "\\KARVO\\KARVO.PDB");
}

TEST_F(PrintDbSelection, AnEntryIdNotInTheListGivesTwo) {
  EXPECT_EQ(open_fixture(7), SELECT_NO_ENTRY);
  EXPECT_STREQ(drv.device_name, "Default Device");
  EXPECT_EQ(drv.selection_flags, SELECT_DATABASE);
  // The failed first choice leaves the database open, so another entry can be selected without
  // opening it again. The device stays selected even though its printer record fails.
  EXPECT_EQ(select_device_entry(2), SELECT_NO_PRINTER_RECORD);  // its select file is missing
  EXPECT_STREQ(drv.device_name, "Draft");
}

TEST_F(PrintDbSelection, TheDeviceListEndsWithTheDefaultDevice) {
  // Draft's model needs this file. Without it, the second step would return
  // SELECT_NO_PRINTER_RECORD instead of 0.
  put("SEL/DOT9.SEL", "select");
  ASSERT_EQ(open_fixture(1), 0);
  // The expected state after each call. The default device appears twice because going on past the
  // end stays there and gives the same result.
  struct Step {
    const char* device;
    const char* maker;
    int16_t result;
  };
  const Step steps[] = {
      {"Office Laser", "Acme", 0},
      {"Draft", "Bolt", 0},
      {"Nowhere", "Default Mfg", SELECT_NO_DEVICE_RECORD},
      {"Default Device", "Default Mfg", SELECT_NO_ENTRY},
      {"Default Device", "Default Mfg", SELECT_NO_ENTRY},
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    const int16_t result = i == 0 ? find_first_device() : find_next_device();
    EXPECT_EQ(result, steps[i].result) << i;
    EXPECT_EQ(drv.last_error, steps[i].result) << i;
    EXPECT_STREQ(drv.device_name, steps[i].device) << i;
    EXPECT_STREQ(drv.manufacturer_name, steps[i].maker) << i;
    if (i == 1) {
      EXPECT_EQ(drv.device.output_type, OUTPUT_PARALLEL);
      EXPECT_EQ(drv.device.port, 2);
      // File name id 0 means no name, so the pointer is null and not an empty text.
      EXPECT_EQ(drv.device_file_name, nullptr);
      // The database stores only DOT9.SEL. The search finds nothing in D:\NONE and goes on to
      // D:\SEL\, whose own backslash is not doubled.
      EXPECT_STREQ(drv.select_path, "D:\\SEL\\DOT9.SEL");
      EXPECT_STREQ(printer_layout.select_file, "D:\\SEL\\DOT9.SEL");
      EXPECT_EQ(drv.printer.h_unit, 100000);
      EXPECT_EQ(drv.printer.paper_mode, 3);  // bin 1 has a sequence
    }
    // Nowhere keeps its name from the list, but having no record it gets the default device's
    // fields, as the end of the list does.
    if (i >= 2) {
      EXPECT_STREQ(drv.device_file_name, "PRN");
      EXPECT_EQ(drv.device.page_width, SP_8_5_INCH);
    }
  }
  // Starting again works after the end was reached.
  EXPECT_EQ(find_first_device(), 0);
  EXPECT_STREQ(drv.device_name, "Office Laser");
}

TEST_F(PrintDbSelection, MakerAndModelAreFoundByExactName) {
  ASSERT_EQ(open_fixture(1), 0);
  EXPECT_EQ(select_printer_model("Acme", "Jet 200"), SELECT_NO_PRINTER_RECORD);  // no model directory
  // Jet 200 is in the maker's list, so the model counts as selected although it has no record. Its
  // printer fields are the defaults.
  EXPECT_EQ(drv.selection_flags & SELECT_MODEL, SELECT_MODEL);
  EXPECT_EQ(drv.printer.init_sequence_id, 0);
  EXPECT_EQ(drv.printer.printable_width, 37890294);

  EXPECT_EQ(select_printer_model("acme", "Jet 100"), SELECT_NO_MODEL);
  EXPECT_STREQ(drv.manufacturer_name, "Default Mfg");
  EXPECT_STREQ(drv.model_name, "Default Printer");
  // A failed model search clears only the model flag; the database and the device entry stay
  // selected.
  EXPECT_EQ(drv.selection_flags, SELECT_DATABASE | SELECT_ENTRY);
  EXPECT_EQ(drv.printer.v_unit, SP_SIXTH_INCH);
  EXPECT_EQ(select_printer_model("Bolt", "Jet 100"), SELECT_NO_MODEL);  // the model of the other maker

  EXPECT_EQ(select_printer_model("Acme", "Jet 100"), 0);
  EXPECT_EQ(drv.printer.init_sequence_id, JET_INIT_ID);

  page.state = DRIVER_BODY;  // only while no job runs
  EXPECT_EQ(select_printer_model("Acme", "Jet 100"), SELECT_NOT_OPEN);
  EXPECT_EQ(find_first_device(), SELECT_NOT_OPEN);
  EXPECT_EQ(find_next_device(), SELECT_NOT_OPEN);
  EXPECT_EQ(select_device_entry(1), SELECT_NOT_OPEN);
  EXPECT_EQ(drv.last_error, SELECT_NOT_OPEN);
}

TEST_F(PrintDbSelection, SearchPathsAndFilesOnThem) {
  ASSERT_EQ(open_fixture(1), 0);
  EXPECT_STREQ(get_search_path(PATH_FONT_DOWNLOADS), "D:\\FONTS");
  EXPECT_STREQ(get_search_path(PATH_SELECT_FILES), "D:\\NONE;D:\\SEL\\");
  // Old error values are planted so that the zeros below prove the call clears them. A path kind
  // missing from the database gives an empty text, not an error.
  db_error.code = -5;
  drv.last_error = 9;
  EXPECT_STREQ(get_search_path(2), "");
  EXPECT_EQ(db_error.code, 0);
  EXPECT_EQ(drv.last_error, 0);

  put("HERE.SEL", "x");
  put("A/IN.SEL", "x");
  put("B/IN2.SEL", "x");
  make_dir("A/DIR.SEL");
  // On success, out holds the name as found, with its directory if the list supplied one. On
  // failure it holds the name unchanged.
  struct Case {
    const char* name;
    const char* list;
    uint16_t result;
    const char* out;
  };
  const Case cases[] = {
      {"HERE.SEL", "D:\\A", 0x20, "HERE.SEL"},
      {"IN.SEL", "D:\\X;D:\\A", 0x20, "D:\\A\\IN.SEL"},
      {"IN.SEL", "D:\\A\\", 0x20, "D:\\A\\IN.SEL"},  // one backslash
      {"IN2.SEL", "D:\\A;D:/B/", 0x20, "D:/B/IN2.SEL"},
      {"D:\\X\\IN.SEL", "D:\\A", FILE_NOT_ON_PATH, "D:\\X\\IN.SEL"},  // a name with a path is not searched
      {"DIR.SEL", "D:\\A", FILE_NOT_ON_PATH, "DIR.SEL"},           // a directory is no file
      {"NONE.SEL", "D:\\A;D:\\B", FILE_NOT_ON_PATH, "NONE.SEL"},
      {"IN.SEL", "", FILE_NOT_ON_PATH, "IN.SEL"},
  };
  for (const Case& c : cases) {
    char out[80];
    // The filler makes a missing terminator or an unwritten buffer show up in the text comparison.
    std::memset(out, 'q', sizeof out);
    const uint16_t result = find_file_on_path(out, c.name, c.list);
    EXPECT_EQ(result & ~0x01, c.result) << c.name << " on " << c.list;  // the archive bit as DOS gives it
    EXPECT_STREQ(out, c.out) << c.name << " on " << c.list;
  }
}

// Nine 16-bit fields take 18 bytes and three 32-bit fields 12 more, so 30 bytes end exactly after
// the page length. The fields beyond stay 0 and get no defaults, unlike those of an entry with no
// record at all.
TEST_F(PrintDbSelection, AShortDeviceRecordLeavesTheMissingFieldsZero) {
  DeviceFields f;
  f.output_type = OUTPUT_NULL;
  Bytes stored = device_record_bytes(f);
  stored.resize(30);  // up to the page length
  const Bytes devices = db_list(230, 66, {{device_entry(1, "Short", "M", "N"), db_record(231, stored)}});
  write_db("SHORT.DB", db_directory(200, {{230, devices}}));
  set_printer_database_path("D:\\SHORT.DB");
  // The device is loaded before the model is looked up, so its fields can be checked despite this
  // result.
  EXPECT_EQ(open_printer_database(1), SELECT_NO_MODEL);  // no maker list
  EXPECT_STREQ(drv.device_name, "Short");
  EXPECT_EQ(drv.device.output_type, OUTPUT_NULL);
  EXPECT_EQ(drv.device.page_length, SP_11_INCH);
  EXPECT_EQ(drv.device.page_width, 0);
  EXPECT_EQ(drv.device.line_height, 0);
  EXPECT_EQ(drv.device.font_class, 0);
}

}  // namespace

namespace {

// A job on the selected device: the model's init and reset sequences come
// from the database's pool and reach the device's file.
TEST_F(PrintDbSelection, AJobSendsTheModelsSequencesToTheDevicesFile) {
  ASSERT_EQ(open_fixture(1), 0);
  // The test never opens or closes the output device itself: printing and ending the job do that.
  run_job([] {
    print_string("Hi");
    end_print_job();
  });
  const std::string out = get("OUT.PRN");
  // The literal is split because E is a hex digit and would otherwise be read as part of the \x
  // escape.
  EXPECT_EQ(out.substr(0, 2), "\x1b" "E");
  EXPECT_NE(out.find("Hi"), std::string::npos);
  // The reset text is stored as ESC &l, the byte 0x89 and P. On output that byte becomes the two
  // digits 01, which makes six bytes at the very end of the file.
  EXPECT_EQ(out.substr(out.size() - 6), "\x1b&l01P");
}

}  // namespace
