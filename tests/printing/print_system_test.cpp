// Driver system layer: files with the driver's flags, attributes, the clock
// in hundredths, the keyboard poll, DOS memory, environment and text copies.
#include <gtest/gtest.h>

#include <cstring>

#include "platform/bios_keyboard.h"
#include "platform/memory.h"
#include "print_fixture.h"

namespace {

// Exercises the driver's system calls one group at a time: files, attributes, clock, keyboard
// poll, memory blocks, environment, text copies and idling. File tests open D: paths through the
// driver and use the fixture's put, get and host_exists to prepare or inspect the same files from
// the host side. Clock and keyboard are set up by the test itself, so results can be compared
// exactly. Failures show up as return values such as -1, 0 or a null pointer, or as a destination
// left unchanged.
class PrintSystem : public PrintFixture {};

// Opens, writes and closes in one go, so the contents can be read back with get right afterwards.
// Only a failed open is reported; the write is judged by comparing the file.
std::string write_through(const char* path, uint16_t flags, const char* bytes) {
  const int16_t h = driver_open_file(path, flags, 0);
  if (h < 0) return "<failed>";
  driver_write_file(h, bytes, static_cast<uint16_t>(std::strlen(bytes)));
  driver_close_file(h);
  return "ok";
}

TEST_F(PrintSystem, OpenFlagsCreateAppendReplaceOrRefuse) {
  // Missing file: 0x301 creates it, 0 fails.
  EXPECT_EQ(driver_open_file("D:\\MISSING.TXT", 0, 0), -1);
  EXPECT_EQ(write_through("D:\\NEW.PRN", 0x301, "new"), "ok");
  EXPECT_EQ(get("NEW.PRN"), "new");
  // 0x109 appends, 0x301 replaces.
  EXPECT_EQ(write_through("D:\\NEW.PRN", 0x109, "+more"), "ok");
  EXPECT_EQ(get("NEW.PRN"), "new+more");
  // One character over the eight of "new+more": had the file not been emptied, the old tail would
  // still follow the x.
  EXPECT_EQ(write_through("D:\\NEW.PRN", 0x301, "x"), "ok");
  EXPECT_EQ(get("NEW.PRN"), "x");
  // Write access is needed to create.
  EXPECT_EQ(driver_open_file("D:\\NONE.TXT", DRV_FILE_CREATE, 0), -1);
  EXPECT_FALSE(host_exists("NONE.TXT"));
  // 0x400: an existing file is refused, and its handle given back.
  const int before = dos_open_handle_count();
  EXPECT_EQ(driver_open_file("D:\\NEW.PRN", DRV_FILE_NEW_ONLY | DRV_FILE_WRITE, 0), -1);
  EXPECT_EQ(dos_open_handle_count(), before);
}

TEST_F(PrintSystem, ReadAndSeek) {
  put("DATA.BIN", "0123456789");
  const int16_t h = driver_open_file("D:\\DATA.BIN", 0, 0);
  ASSERT_GE(h, 0);
  char buf[4] = {};
  // Origin 2 counts from the end, so -3 in ten bytes gives 7; below, origin 0 counts from the
  // start and origin 1 from the current position, 2 + 1 = 3.
  EXPECT_EQ(driver_seek_file(h, -3, 2), 7);
  EXPECT_EQ(driver_read_file(h, buf, 3), 3);
  EXPECT_EQ(std::string(buf, 3), "789");
  EXPECT_EQ(driver_seek_file(h, 2, 0), 2);
  EXPECT_EQ(driver_seek_file(h, 1, 1), 3);
  EXPECT_EQ(driver_read_file(h, buf, 1), 1);
  EXPECT_EQ(buf[0], '3');
  EXPECT_EQ(driver_write_file(h, "x", 1), -1);  // opened for reading
  EXPECT_EQ(driver_close_file(h), 0);
  // A handle is dead after its first close: closing it again and reading from it both give -1.
  EXPECT_EQ(driver_close_file(h), -1);
  EXPECT_EQ(driver_read_file(h, buf, 1), -1);
}

TEST_F(PrintSystem, AttributesAndTheirErrorCodes) {
  put("FILE.TXT", "x");
  make_dir("SUB");
  struct Case {
    const char* path;
    uint16_t result;
  };
  const Case cases[] = {
      {"D:\\FILE.TXT", DOS_ATTR_ARCHIVE},
      {"D:\\NOFILE.TXT", DRV_ATTR_NOT_FOUND},
      {"D:\\NODIR\\FILE.TXT", DRV_ATTR_PATH_NOT_FOUND},
      {"D:\\SUB", DOS_ATTR_DIRECTORY},
  };
  for (const Case& c : cases) EXPECT_EQ(driver_file_attributes(c.path), c.result) << c.path;
  // The unusable mask catches a directory although its attributes were read successfully, so one
  // test of the mask is enough before treating a path as a file.
  EXPECT_NE(driver_file_attributes("D:\\SUB") & DRV_ATTR_UNUSABLE, 0);
  EXPECT_EQ(driver_file_attributes("D:\\FILE.TXT") & DRV_ATTR_UNUSABLE, 0);
}

TEST_F(PrintSystem, ClockInHundredthsAndDaysSince1980) {
  struct Case {
    const char* when;
    int64_t extra_ms;
    uint32_t hundredths;
    uint16_t days;
  };
  // Days count from 0 on 1 January 1980, so 1 March is 31 + 29 = 60. Milliseconds are cut to
  // hundredths: 15 s and 250 ms make 1525, and the last row stops one short of the 8640000 in a
  // day.
  const Case cases[] = {
      {"1980-01-01 00:00:00", 0, 0, 0},
      {"1980-03-01 00:00:01", 0, 100, 60},  // 1980 is a leap year
      {"1981-01-01 12:00:00", 0, 4320000, 366},
      {"2026-01-05 09:30:15", 250, (9 * 60 + 30) * 6000 + 1525, 16806},
      {"2026-01-05 23:59:59", 990, 8639999, 16806},
  };
  for (const Case& c : cases) {
    clock_set_virtual(*parse_clock_time(c.when) + c.extra_ms);
    uint32_t time = 0;
    uint16_t day = 0;
    driver_clock(&time, &day);
    EXPECT_EQ(time, c.hundredths) << c.when;
    EXPECT_EQ(day, c.days) << c.when;
    driver_clock(nullptr, nullptr);  // nothing to store
  }
}

TEST_F(PrintSystem, KeyPollSeesEscAndCtrlBreakWithoutWaiting) {
  EXPECT_EQ(poll_driver_key(), 0);
  EXPECT_EQ(driver_key.character, 0);

  keyboard_buffer_push(0x011B);  // Esc
  EXPECT_EQ(poll_driver_key(), 1);
  EXPECT_EQ(driver_key.character, 27);
  EXPECT_EQ(driver_key.scan, 0x01);

  keyboard_buffer_push(0x1E61);  // 'a'
  keyboard_ctrl_break();         // empties the buffer and queues 0000h
  // Ctrl-Break also reads as character 0, as an idle keyboard does, so only the return value of 1
  // tells the two apart.
  EXPECT_EQ(poll_driver_key(), 1);
  EXPECT_EQ(driver_key.character, 0);
  EXPECT_EQ(driver_key.scan, 0);
  EXPECT_EQ(poll_driver_key(), 0);
}

TEST_F(PrintSystem, DosMemoryBlocks) {
  // 4096 paragraphs of 16 bytes are 65536 bytes, a full segment, so the last byte written below is
  // at offset 65535.
  const uint16_t a = alloc_paragraphs(4096);
  const uint16_t b = alloc_paragraphs(1);
  ASSERT_NE(a, 0);
  ASSERT_NE(b, 0);
  EXPECT_NE(a, b);
  uint8_t* p = paragraph_address(a);
  ASSERT_NE(p, nullptr);
  p[4096 * 16 - 1] = 0x42;  // the whole block is there
  EXPECT_EQ(segment_of_address(p), a);
  free_paragraphs(a);
  EXPECT_EQ(paragraph_address(a), nullptr);
  EXPECT_EQ(alloc_paragraphs(0x10000), 0);  // more than DOS can count
  fail_allocation_after(1);
  EXPECT_EQ(alloc_paragraphs(16), 0);
}

TEST_F(PrintSystem, EnvironmentTextIsBoundedAndCaseSensitive) {
  setenv("KV_PDB", "C:\\PRINTERS\\KARVO.PDB", 1);
  char dest[12];
  // A known text is put in first, because a name that is not found must leave the destination as
  // it was.
  std::strcpy(dest, "unchanged");
  get_env_text("kv_pdb", dest, sizeof dest);
  EXPECT_STREQ(dest, "unchanged");
  get_env_text("KV_PDB", dest, sizeof dest);
  EXPECT_STREQ(dest, "C:\\PRINTERS");  // 11 characters and the NUL
  unsetenv("KV_PDB");
  std::strcpy(dest, "kept");
  get_env_text("KV_PDB", dest, sizeof dest);
  EXPECT_STREQ(dest, "kept");
}

TEST_F(PrintSystem, CopyFieldText) {
  struct Case {
    const char* source;
    uint16_t size;
    char stop;
    const char* result;
  };
  // The size includes the closing NUL: 20 keeps 19 letters, A to S, and 1 leaves an empty text. A
  // carriage return ends the copy even when no stop character is given.
  const Case cases[] = {
      {"ABCDEFGHIJKLMNOPQRSTUVWXYZ0123", 20, '\0', "ABCDEFGHIJKLMNOPQRS"},
      {"C:\\FONTS;D:\\MORE", 64, ';', "C:\\FONTS"},
      {"line\r\nnext", 64, '\0', "line"},
      {"short", 64, '\0', "short"},
      {"abc", 1, '\0', ""},
      {"\x82t\xe9", 8, '\0', "\x82t\xe9"},  // code page 437 letters are not control characters
  };
  for (const Case& c : cases) {
    char dest[64];
    // Filled without any NUL, so a copy that forgot its terminator would show up in the
    // comparison.
    std::memset(dest, '#', sizeof dest);
    EXPECT_EQ(copy_field_text(c.source, dest, c.size, c.stop), dest);
    EXPECT_STREQ(dest, c.result) << c.source;
  }
  char dest[4] = "old";
  // With no source or no room, not even a NUL is written, so the old text stays.
  copy_field_text(nullptr, dest, sizeof dest, '\0');
  EXPECT_STREQ(dest, "old");
  copy_field_text("abc", dest, 0, '\0');
  EXPECT_STREQ(dest, "old");
}

TEST_F(PrintSystem, IdleCallsTheIdleRoutine) {
  const int64_t before = clock_now_ms();
  driver_idle();
  EXPECT_EQ(clock_now_ms() - before, 100);
  // Replacing the routine changes what idling does: the default moved the clock by 100 ms, this
  // one polls the keyboard once per call.
  driver_idle_routine = idle_through_dos;
  const int polls = keyboard_empty_polls();
  driver_idle();
  EXPECT_EQ(keyboard_empty_polls(), polls + 1);  // it looked at the keyboard
}

}  // namespace
