// The settings file: its bytes, the defaults of a first start, the round
// trip, damaged files replaced by the defaults with their message, and a
// failed save.
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iterator>

#include "platform/dos_files.h"
#include "sched_settings_fixture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Stores the low byte first: 1020 (0x03FC) becomes FC 03. The vector's operator[] does not check
// ranges, so at + 1 must lie inside b.
void put16(Bytes& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

// The file a first start saves, written out by hand.
Bytes default_file() {
  // 936 bytes are a 12-byte header and a 924-byte record. Offsets written as 12 + n below are
  // record offset n, and whatever is not set stays zero.
  Bytes b(936, 0);
  // Four magic bytes, the total size (A8 03 is 936), then the checksum of the record (E4 07 is
  // 2020). The sum is a literal, so a change to any default below needs a new one here.
  const uint8_t header[12] = {0x91, 0x19, 0x09, 0x12, 0xA8, 0x03, 0, 0, 0xE4, 0x07, 0, 0};
  std::copy(header, header + 12, b.begin());
  put16(b, 12 + 0, 10);      // resolution
  put16(b, 12 + 2, 480);     // display start
  put16(b, 12 + 4, 1020);    // display end
  put16(b, 12 + 408, 10);    // the word the scheduler does not use
  const char printer[] = "Generic printer";
  // The copy leaves out the terminating NUL; the zero fill already supplies it.
  std::copy(printer, printer + sizeof printer - 1, b.begin() + 12 + 494);
  put16(b, 12 + 519, 4);     // 1200 baud
  put16(b, 12 + 521, 1);     // 8 data bits
  put16(b, 12 + 527, 10);    // time-out
  return b;
}

// The sum wraps at 65536, which 924 bytes can exceed (924 * 255 is 235620). The default record
// adds up to 2020.
uint16_t byte_sum(const uint8_t* p, std::size_t n) {
  uint16_t s = 0;
  for (std::size_t i = 0; i < n; ++i) s = static_cast<uint16_t>(s + p[i]);
  return s;
}

// Call this after the last change to the record. The header is outside the sum, and bytes 10 and
// 11, the high word, are left alone.
void fix_checksum(Bytes& b) { put16(b, 8, byte_sum(b.data() + 12, 924)); }

class SchedSettingsFileTest : public SchedSettingsTest {};

TEST_F(SchedSettingsFileTest, FirstStartTakesTheDefaultsAndSavesTheGoldenFile) {
  ASSERT_FALSE(settings_exist());
  load_scheduler_config();  // no message: nothing waits for a key
  EXPECT_EQ(sched_config.resolution, 10);
  EXPECT_EQ(sched_config.display_start, 480);
  EXPECT_EQ(sched_config.display_end, 1020);
  EXPECT_EQ(sched_config.time_format, 0);
  EXPECT_EQ(sched_config.line_mode, 0);
  EXPECT_STREQ(sched_config.last_file, "");
  EXPECT_STREQ(last_appointment_file_path(), "");
  EXPECT_STREQ(sched_config.printer_name, "Generic printer");
  EXPECT_EQ(sched_config.device, 0);
  EXPECT_EQ(sched_config.baud_rate, 4);
  EXPECT_EQ(sched_config.data_bits, 1);
  EXPECT_EQ(sched_config.parity, 0);
  EXPECT_EQ(sched_config.stop_bits, 0);
  EXPECT_EQ(sched_config.time_out, 10);
  EXPECT_EQ(sched_config.print_quality, 0);
  // The constant record itself keeps an empty printer name.
  EXPECT_STREQ(SCHEDULER_CONFIG_DEFAULTS.printer_name, "");

  char path[SCHEDULER_PATH_SIZE];
  make_settings_path(path);
  EXPECT_STREQ(path, "K:\\HOME\\APPOINT.V1a");

  save_scheduler_config();
  // Comparing with bytes written out by hand catches a moved field, which a save followed by a
  // load would not show.
  EXPECT_EQ(read_settings(), default_file());
  const auto image = scheduler_config_file_image(sched_config);
  EXPECT_EQ(Bytes(image.begin(), image.end()), default_file());
}

TEST_F(SchedSettingsFileTest, EveryFieldHasItsPlaceAndSurvivesARoundTrip) {
  take_default_scheduler_config();
  SchedulerConfig& c = sched_config;
  // The values test places, not sensible settings: most words have two different bytes, so swapped
  // bytes or fields show up. The reserved areas are marked at their first and last byte to pin
  // down their extent.
  c.resolution = 30;
  c.display_start = 0x0102;
  c.display_end = -2;
  c.reserved_a[0] = 0xA0;
  c.reserved_a[401] = 0xA1;
  c.reserved_word = 0x0B0C;
  c.time_format = 1;
  c.line_mode = 1;
  std::snprintf(c.last_file, sizeof c.last_file, "%s", "K:\\HOME\\WORK.A1a");
  std::snprintf(c.printer_name, sizeof c.printer_name, "%s", "Laser 20 characters!");
  c.device = 0x0304;
  c.print_quality = 0x0506;
  c.baud_rate = 0x0708;
  c.data_bits = 0x090A;
  c.parity = 0x0B0C;
  c.stop_bits = 0x0D0E;
  c.time_out = 0x0F10;
  c.reserved_b[0] = 0xB0;
  c.reserved_b[394] = 0xB1;
  save_scheduler_config();

  Bytes file = read_settings();
  ASSERT_EQ(file.size(), 936u);
  const uint8_t* r = file.data() + 12;
  // Offsets count from the start of the record. The run at 407 begins with the last byte of
  // reserved_a (6 + 401) and goes on through reserved_word, time_format and line_mode into
  // last_file at 414. The run at 513 begins with the 20th character of the printer name (494 + 19)
  // and ends with the first byte of reserved_b at 529.
  const std::pair<std::size_t, std::vector<uint8_t>> expected[] = {
      {0, {30, 0, 0x02, 0x01, 0xFE, 0xFF, 0xA0}},
      {407, {0xA1, 0x0C, 0x0B, 1, 0, 1, 0, 'K', ':', '\\'}},
      {494, {'L', 'a', 's', 'e', 'r'}},
      {513, {'!', 0, 0x04, 0x03, 0x06, 0x05, 0x08, 0x07, 0x0A, 0x09, 0x0C, 0x0B, 0x0E, 0x0D, 0x10, 0x0F, 0xB0}},
      {923, {0xB1}},
  };
  for (const auto& [offset, bytes] : expected)
    EXPECT_EQ(Bytes(r + offset, r + offset + bytes.size()), bytes) << "offset " << offset;
  EXPECT_EQ(file[8] | file[9] << 8, byte_sum(r, 924));
  EXPECT_EQ(file[10] | file[11] << 8, 0);

  SchedulerConfig saved = sched_config;
  start(headless::Script{});
  load_scheduler_config();
  EXPECT_EQ(scheduler_config_bytes(sched_config), scheduler_config_bytes(saved));
  EXPECT_STREQ(last_appointment_file_path(), "K:\\HOME\\WORK.A1a");
}

TEST_F(SchedSettingsFileTest, DamagedFilesAreReportedSetAsideAndReplacedByTheDefaults) {
  struct Case {
    const char* name;
    void (*damage)(Bytes&);
  };
  // Each damage starts from a file with a valid sum of 2070, so only the named defect can cause
  // the rejection. The flipped byte lies in reserved_b and raises the real sum to 2134, so unused
  // bytes count too. The byte cut off at the end is a zero, so the sum stays right and only the
  // length gives it away.
  const Case cases[] = {
      {"bad magic", [](Bytes& b) { b[3] = 0x13; }},
      {"checksum high word", [](Bytes& b) { b[10] = 1; }},
      {"checksum low word", [](Bytes& b) { b[8] ^= 1; }},
      {"one flipped record byte", [](Bytes& b) { b[12 + 600] ^= 0x40; }},
      {"one byte short", [](Bytes& b) { b.pop_back(); }},
      {"header only", [](Bytes& b) { b.resize(12); }},
      {"short header", [](Bytes& b) { b.resize(7); }},
      {"empty", [](Bytes& b) { b.clear(); }},
  };
  for (const Case& c : cases) {
    Bytes file = default_file();
    put16(file, 12 + 0, 60);  // a setting that must not survive
    // Without this every case would already be rejected for its checksum, whatever its own damage
    // was.
    fix_checksum(file);
    c.damage(file);

    // The message waits in the error box, and says where the file went...
    start(headless::Script{});
    // Names left by the previous case are freed, so that each case can expect APPOINT.~00.
    for (const char* aside : {"APPOINT.~00", "APPOINT.~01"}) std::filesystem::remove(home() / aside);
    write_settings(file);
    // The script has no key to answer the box, so the run ends with the message still on the
    // screen.
    run_until_script_ends([] { load_scheduler_config(); });
    EXPECT_TRUE(headless::screen_contains("Scheduler configuration file corrupted! Default values will be used."))
        << c.name;
    EXPECT_TRUE(headless::screen_contains("Kept as 'APPOINT.~00'.")) << c.name;

    // ...and once it is answered the file is set aside with its bytes and
    // the defaults rule.
    start(headless::Script{}.key("Enter"));
    // The load above has already worked on this file, so the starting state is laid out again
    // before the answered run.
    std::filesystem::remove(home() / "APPOINT.~00");
    write_settings(file);
    load_scheduler_config();
    // The load puts the defaults in memory only; no settings file exists until the next save.
    EXPECT_FALSE(settings_exist()) << c.name;
    std::ifstream aside(home() / "APPOINT.~00", std::ios::binary);
    EXPECT_EQ(Bytes((std::istreambuf_iterator<char>(aside)), std::istreambuf_iterator<char>()), file) << c.name;
    EXPECT_EQ(sched_config.resolution, 10) << c.name;
    EXPECT_STREQ(sched_config.printer_name, "Generic printer") << c.name;

    // The next save writes a good file that loads without a word.
    save_scheduler_config();
    EXPECT_EQ(read_settings(), default_file()) << c.name;
    start(headless::Script{});
    load_scheduler_config();
    EXPECT_EQ(sched_config.resolution, 10) << c.name;
  }
}

TEST_F(SchedSettingsFileTest, TheTotalSizeIsNotLookedAtAndExtraBytesAreIgnored) {
  Bytes file = default_file();
  put16(file, 12 + 0, 60);
  fix_checksum(file);
  // The size field is outside the checksum, so it can change after fix_checksum. Together with the
  // extra byte the file claims 1234 bytes and has 937, yet it loads, while a file one byte short
  // is refused.
  put16(file, 4, 1234);
  file.push_back(0x55);
  write_settings(file);
  load_scheduler_config();
  EXPECT_EQ(sched_config.resolution, 60);
  EXPECT_TRUE(settings_exist());
}

TEST_F(SchedSettingsFileTest, TextsWithoutTheirNulAreEndedInTheirRoom) {
  Bytes file = default_file();
  // Both texts fill their whole room, 80 and 21 bytes, so the path runs straight into the printer
  // name. The load has to end them at 79 and 20 characters.
  std::fill(file.begin() + 12 + 414, file.begin() + 12 + 494, 'P');
  std::fill(file.begin() + 12 + 494, file.begin() + 12 + 515, 'N');
  fix_checksum(file);
  write_settings(file);
  load_scheduler_config();
  EXPECT_EQ(std::strlen(sched_config.last_file), 79u);
  EXPECT_EQ(std::strlen(sched_config.printer_name), 20u);
}

TEST_F(SchedSettingsFileTest, AFailedSaveKeepsTheOldFileAndSaysSo) {
  take_default_scheduler_config();
  save_scheduler_config();
  ASSERT_TRUE(settings_exist());
  const Bytes old_file = read_settings();

  start(headless::Script{});
  take_default_scheduler_config();
  sched_config.resolution = 20;
  dos_inject_drive_error(10, 12);  // drive K: fails the create
  run_until_script_ends([] { save_scheduler_config(); });
  // The backslash keeps ?, ? and ) from forming a trigraph, which would turn them into a closing
  // bracket.
  EXPECT_TRUE(headless::screen_contains("Unable to save scheduler configuration (disk full?\?)!"));
  EXPECT_EQ(read_settings(), old_file);

  // A write failing at a byte of the file, or a failed close.
  struct Case {
    const char* what;
    long at;  // -1: the close fails
  };
  // The offsets are the first header byte, the first record byte and the last of the 936 bytes.
  // With a failed close every byte has been written, and the save must still count as failed.
  const Case cases[] = {{"first byte", 0}, {"after the header", 12}, {"last byte", 935}, {"failed close", -1}};
  for (const Case& c : cases) {
    // The Enter answers the error box, so the save returns and the screen can be compared with the
    // one before it.
    start(headless::Script{}.key("Enter"));
    take_default_scheduler_config();
    sched_config.resolution = 20;
    std::vector<uint8_t> before = video();
    if (c.at >= 0) {
      dos_inject_write_failure(static_cast<uint32_t>(c.at), ENOSPC);
    } else {
      dos_inject_close_failure(EIO);
    }
    save_scheduler_config();
    EXPECT_EQ(read_settings(), old_file) << c.what;
    EXPECT_EQ(sched_config.resolution, 20) << c.what;  // the record in memory stays
    EXPECT_EQ(video(), before) << c.what;              // status box and error box gone
    // The single entry is the old settings file itself.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(home()), std::filesystem::directory_iterator()), 1)
        << c.what << ": no temporary file stays";

    // The injected failure applies to one save only, so this one goes through with the resolution
    // still held in memory.
    save_scheduler_config();
    Bytes expected = default_file();
    put16(expected, 12 + 0, 20);
    fix_checksum(expected);
    EXPECT_EQ(read_settings(), expected) << c.what << ": the next save writes all of it";
    start(headless::Script{});
    // The old file is put back because the next case compares against it again.
    write_settings(old_file);
  }
}

TEST_F(SchedSettingsFileTest, TheSettingsFileIsNamedAfterTheUserNumber) {
  // The number is written as two lower-case hex digits: 9 gives V09 and 0xFF gives Vff.
  for (uint16_t user : {0, 9, 0xFF}) {
    KernelIni ini = default_kernel_ini();
    ini.user_number = user;
    ASSERT_TRUE(write_kernel_ini(dir_.path(), ini));
    start(headless::Script{});
    char path[SCHEDULER_PATH_SIZE];
    make_settings_path(path);
    char expected[40];
    std::snprintf(expected, sizeof expected, "K:\\HOME\\APPOINT.V%02x", user);
    EXPECT_STREQ(path, expected);
  }
}

}  // namespace
