// DOS handles, names, attributes, times, directory searches, devices and
// critical errors on a temporary drive.
#include <sys/stat.h>

#include <cstring>
#include <vector>

#include "dos_test_fixture.h"
#include "platform/clock.h"
#include "platform/dos.h"
#include "platform/headless.h"
#include "platform/interrupts.h"
#include "platform/printer_ports.h"

namespace {

// The bytes are put together one at a time, so p needs no alignment and the host's byte order does
// not matter: 0x34, 0x12 gives 0x1234.
uint16_t le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
// The upper half is widened before the shift so that it is not shifted as a signed int. The size
// 70000 is stored as 70 11 01 00 in hex: the low word is 4464, the high word 1, and 65536 + 4464
// is 70000.
uint32_t le32(const uint8_t* p) { return le16(p) | static_cast<uint32_t>(le16(p + 2)) << 16; }

// Each find overwrites the same record in the current DTA, so the name is copied out before the
// next one. Any error ends the loop, which means a bad path and a search without matches both give
// an empty list; tests that care about the code call dos_find_first themselves.
std::vector<std::string> search(const char* pattern, uint16_t attributes) {
  std::vector<std::string> names;
  auto* dta = static_cast<uint8_t*>(dos_get_dta());
  for (uint16_t e = dos_find_first(pattern, attributes); e == DOS_OK; e = dos_find_next()) {
    names.push_back(reinterpret_cast<const char*>(dta + DTA_NAME));
  }
  return names;
}

// What the critical-error handler saw, and what it answers.
struct CriticalLog {
  std::vector<Registers> calls;
  std::vector<std::string> device_names;
  // This must hold at least one answer before a critical error can occur, as the handler indexes
  // it without a check.
  std::vector<uint8_t> answers;  // given in order; the last one repeats
};
// The handler is a plain function with nowhere to keep state, so its log is a global. A test
// assigns a fresh CriticalLog before it counts calls.
CriticalLog critical;

void record_critical_error(Registers& regs) {
  critical.calls.push_back(regs);
  const auto* header = static_cast<const uint8_t*>(regs.pointer);
  // On a device error the pointer leads to a DOS device header. The top bit of its attribute word,
  // found in byte 5, marks a character device; its name is the eight blank-padded bytes at offset
  // 10, with no terminator, hence the explicit length.
  if (header && (header[5] & 0x80)) {
    critical.device_names.emplace_back(reinterpret_cast<const char*>(header + 10), 8);
  } else {
    // A disk error adds an empty name, so that device_names and calls keep the same indexes.
    critical.device_names.emplace_back();
  }
  // The call was logged above, so the count is at least 1. With answers {1, 0} the first call
  // takes index 0, the second index 1, and a third would take min(3, 2) - 1 = 1 again.
  std::size_t i = std::min(critical.calls.size(), critical.answers.size()) - 1;
  // DOS takes the answer from AL; AH keeps the flags the handler was given.
  regs.ax = (regs.ax & 0xFF00) | critical.answers[i];
}

}  // namespace

using DosFiles = DosFixture;

TEST_F(DosFiles, CreateWriteSeekReadClose) {
  uint16_t h = 0, done = 0;
  ASSERT_EQ(dos_create("D:\\DATA.BIN", 0, h), DOS_OK);
  // Handles 0 to 4 are the standard devices, so the first one a program gets is at least 5.
  EXPECT_GE(h, 5);
  ASSERT_EQ(dos_write(h, "0123456789", 10, done), DOS_OK);
  EXPECT_EQ(done, 10);
  uint32_t pos = 0;
  ASSERT_EQ(dos_seek(h, 3, DOS_SEEK_SET, pos), DOS_OK);
  EXPECT_EQ(pos, 3u);
  char buf[8] = {};
  ASSERT_EQ(dos_read(h, buf, 4, done), DOS_OK);
  EXPECT_EQ(std::string(buf, done), "3456");
  // Two back from the end of ten bytes is position 8, so the read of eight below can deliver only
  // "89".
  ASSERT_EQ(dos_seek(h, -2, DOS_SEEK_END, pos), DOS_OK);
  EXPECT_EQ(pos, 8u);
  ASSERT_EQ(dos_read(h, buf, 8, done), DOS_OK);
  // buf still holds bytes of the earlier read past the new ones, so the string is built from the
  // count and not from a terminator.
  EXPECT_EQ(std::string(buf, done), "89");
  ASSERT_EQ(dos_read(h, buf, 8, done), DOS_OK);
  EXPECT_EQ(done, 0);  // the end reads as no bytes, not as an error
  // A write of no bytes cuts the file at the current position.
  ASSERT_EQ(dos_seek(h, 5, DOS_SEEK_SET, pos), DOS_OK);
  ASSERT_EQ(dos_write(h, "", 0, done), DOS_OK);
  EXPECT_EQ(dos_close(h), DOS_OK);
  EXPECT_EQ(get("DATA.BIN"), "01234");
  EXPECT_EQ(dos_close(h), DOS_ERR_INVALID_HANDLE);
}

TEST_F(DosFiles, ErrorCodes) {
  put("RO.TXT", "locked");
  chmod(host("RO.TXT").c_str(), 0444);
  put("PLAIN.TXT", "x");
  put("EXISTS.TXT", "x");
  make_dir("SUB");
  uint16_t h = 0, done = 0;
  char buf[4];
  uint32_t position = 0;
  uint16_t read_handle = 0;
  // This handle stays open through the whole table: the write and seek cases need a valid handle
  // that was opened for reading only.
  ASSERT_EQ(dos_open("PLAIN.TXT", DOS_OPEN_READ, read_handle), DOS_OK);
  dos_map_drive(4, root_ + "/SUB");  // E:, for the cross-drive rename
  struct Case {
    const char* what;
    uint16_t result, expected;
  };
  // The calls run while the array is being filled, from top to bottom, and the loop below only
  // compares results. Everything a case needs must therefore exist before this line, and a call
  // that wrongly succeeded could change what later rows find.
  Case cases[] = {
      {"open a missing file", dos_open("D:\\MISSING.TXT", DOS_OPEN_READ, h), DOS_ERR_FILE_NOT_FOUND},
      {"open in a missing directory", dos_open("D:\\NODIR\\A.TXT", DOS_OPEN_READ, h), DOS_ERR_PATH_NOT_FOUND},
      {"open a directory", dos_open("D:\\SUB", DOS_OPEN_READ, h), DOS_ERR_ACCESS_DENIED},
      {"open a read-only file for writing", dos_open("RO.TXT", DOS_OPEN_WRITE, h), DOS_ERR_ACCESS_DENIED},
      {"open with a bad access code", dos_open("PLAIN.TXT", 3, h), DOS_ERR_INVALID_ACCESS},
      {"create over a read-only file", dos_create("RO.TXT", 0, h), DOS_ERR_ACCESS_DENIED},
      {"create with a wildcard", dos_create("A?.TXT", 0, h), DOS_ERR_PATH_NOT_FOUND},
      {"create new over a file", dos_create_new("EXISTS.TXT", 0, h), DOS_ERR_FILE_EXISTS},
      {"read an unused handle", dos_read(17, buf, 4, done), DOS_ERR_INVALID_HANDLE},
      {"read a handle past the table", dos_read(40, buf, 4, done), DOS_ERR_INVALID_HANDLE},
      {"write a read-only handle", dos_write(read_handle, "ab", 2, done), DOS_ERR_ACCESS_DENIED},
      {"seek with a bad origin", dos_seek(read_handle, 0, 3, position), DOS_ERR_INVALID_FUNCTION},
      {"delete a missing file", dos_delete("GONE.TXT"), DOS_ERR_FILE_NOT_FOUND},
      {"delete a read-only file", dos_delete("RO.TXT"), DOS_ERR_ACCESS_DENIED},
      {"delete a directory", dos_delete("SUB"), DOS_ERR_ACCESS_DENIED},
      {"rename onto an existing name", dos_rename("PLAIN.TXT", "EXISTS.TXT"), DOS_ERR_ACCESS_DENIED},
      {"rename a missing file", dos_rename("GONE.TXT", "NEW.TXT"), DOS_ERR_FILE_NOT_FOUND},
      {"rename across drives", dos_rename("D:\\PLAIN.TXT", "E:\\PLAIN.TXT"), DOS_ERR_NOT_SAME_DEVICE},
      {"rename into a missing directory", dos_rename("PLAIN.TXT", "NODIR\\P.TXT"), DOS_ERR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;
  dos_close(read_handle);
}

// The standard devices hold five of the twenty handles, so fifteen opens succeed and the sixteenth
// fails, even though all of them name the same file.
TEST_F(DosFiles, HandlesRunOutAtTwentyAndAreReused) {
  put("F.TXT", "x");
  std::vector<uint16_t> open;
  uint16_t h = 0, e = 0;
  while ((e = dos_open("F.TXT", DOS_OPEN_READ, h)) == DOS_OK) open.push_back(h);
  EXPECT_EQ(e, DOS_ERR_TOO_MANY_OPEN_FILES);
  EXPECT_EQ(open.size(), static_cast<std::size_t>(DOS_MAX_HANDLES - 5));
  EXPECT_EQ(dos_open_handle_count(), DOS_MAX_HANDLES);
  // With the table full, the closed handle is the only free one, so the next open has to return
  // exactly that number.
  uint16_t freed = open[3];
  dos_close(freed);
  ASSERT_EQ(dos_open("F.TXT", DOS_OPEN_READ, h), DOS_OK);
  EXPECT_EQ(h, freed);
  // The reset closes the program's handles but leaves the five standard ones open.
  dos_reset_files();
  EXPECT_EQ(dos_open_handle_count(), 5);
}

TEST_F(DosFiles, RenameAndDelete) {
  put("OLD.TXT", "content");
  make_dir("SUB");
  // Names are given in lower case and must arrive on the host in upper case. A rename may also
  // move a file to another directory of the same drive.
  EXPECT_EQ(dos_rename("old.txt", "SUB\\new.txt"), DOS_OK);
  EXPECT_FALSE(host_exists("OLD.TXT"));
  EXPECT_EQ(get("SUB/NEW.TXT"), "content");
  EXPECT_EQ(dos_delete("D:\\SUB\\NEW.TXT"), DOS_OK);
  EXPECT_FALSE(host_exists("SUB/NEW.TXT"));
}

TEST_F(DosFiles, AttributesComeFromTheHost) {
  put("PLAIN.TXT", "x");
  put("RO.TXT", "x");
  chmod(host("RO.TXT").c_str(), 0444);
  put(".hidden", "x");
  make_dir("SUB");
  // ".hidden" is no valid DOS name, so the name DOS shows for it is looked up in the directory
  // listing instead of being written out here.
  std::string hidden_alias;
  for (const auto& e : dos_list_host_directory(root_)) {
    if (e.host_name == ".hidden") hidden_alias = e.dos_name;
  }
  struct Case {
    std::string path;
    uint8_t attributes;
  };
  for (const Case& c : {Case{"PLAIN.TXT", DOS_ATTR_ARCHIVE}, Case{"RO.TXT", DOS_ATTR_ARCHIVE | DOS_ATTR_READ_ONLY},
                        Case{hidden_alias, DOS_ATTR_ARCHIVE | DOS_ATTR_HIDDEN}, Case{"SUB", DOS_ATTR_DIRECTORY}}) {
    uint8_t a = 0;
    ASSERT_EQ(dos_get_attributes(c.path.c_str(), a), DOS_OK) << c.path;
    EXPECT_EQ(a, c.attributes) << c.path;
  }
  uint8_t a = 0;
  EXPECT_EQ(dos_get_attributes("NONE.TXT", a), DOS_ERR_FILE_NOT_FOUND);

  // Read-only is kept as the host's write permission.
  ASSERT_EQ(dos_set_attributes("PLAIN.TXT", DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE), DOS_OK);
  struct stat st;
  stat(host("PLAIN.TXT").c_str(), &st);
  // 0222 covers the write bits of owner, group and others; read-only has to clear all three.
  EXPECT_EQ(st.st_mode & 0222, 0u);
  uint16_t h = 0;
  EXPECT_EQ(dos_open("PLAIN.TXT", DOS_OPEN_READ_WRITE, h), DOS_ERR_ACCESS_DENIED);
  // Clearing the attributes must give the write permission back, which the open for reading and
  // writing then proves.
  ASSERT_EQ(dos_set_attributes("PLAIN.TXT", 0), DOS_OK);
  EXPECT_EQ(dos_open("PLAIN.TXT", DOS_OPEN_READ_WRITE, h), DOS_OK);
  dos_close(h);
  // The directory bit describes what an entry is, so the call refuses to set it on a file.
  EXPECT_EQ(dos_set_attributes("PLAIN.TXT", DOS_ATTR_DIRECTORY), DOS_ERR_ACCESS_DENIED);
}

TEST_F(DosFiles, WrittenFilesCarryTheDosClocksTime) {
  clock_set_virtual(1767603600000);  // 2026-01-05 09:00:00 on the PC's clock
  uint16_t h = 0, done = 0, time = 0, date = 0;
  ASSERT_EQ(dos_create("STAMP.TXT", 0, h), DOS_OK);
  dos_write(h, "x", 1, done);
  dos_close(h);
  ASSERT_EQ(dos_open("STAMP.TXT", DOS_OPEN_READ, h), DOS_OK);
  ASSERT_EQ(dos_get_file_time(h, time, date), DOS_OK);
  DosDate today = dos_get_date();
  DosTime now = dos_get_time();
  // A DOS date packs the years since 1980 from bit 9, the month from bit 5 and the day below. For
  // 2026-01-05 that is 46 << 9 | 1 << 5 | 5 = 23589.
  EXPECT_EQ(date, ((today.year - 1980) << 9 | today.month << 5 | today.day));
  EXPECT_EQ(time >> 11, now.hour);
  // The hour starts at bit 11 and the six bits of the minute at bit 5. The low five bits count
  // seconds in steps of two and are not compared here.
  EXPECT_EQ((time >> 5) & 0x3F, now.minute);
  dos_close(h);

  // A time the program sets itself stays.
  const uint16_t set_date = (1995 - 1980) << 9 | 3 << 5 | 12, set_time = 13 << 11 | 5 << 5 | 10;
  ASSERT_EQ(dos_open("STAMP.TXT", DOS_OPEN_READ_WRITE, h), DOS_OK);
  // The write comes first on purpose: a written file would get the clock's time, and the time set
  // explicitly must win over that when the handle is closed.
  dos_write(h, "y", 1, done);
  ASSERT_EQ(dos_set_file_time(h, set_time, set_date), DOS_OK);
  dos_close(h);
  ASSERT_EQ(dos_open("STAMP.TXT", DOS_OPEN_READ, h), DOS_OK);
  dos_get_file_time(h, time, date);
  EXPECT_EQ(date, set_date);
  EXPECT_EQ(time, set_time);
  dos_close(h);
  // The virtual clock would otherwise stay in force for tests that run later.
  clock_use_real();
}

TEST_F(DosFiles, FindFirstAndNextWithDosWildcards) {
  for (const char* name : {"A.TXT", "AB.TXT", "ABC.DOC", "NOEXT", "README", "X.TX"}) put(name, "1234");
  // The hidden file must be missing from the searches in the table, which do not ask for hidden
  // entries.
  put(".hidden", "h");
  make_dir("SUB");
  make_dir("SUB/INNER");
  put("SUB/IN.TXT", "i");
  using Names = std::vector<std::string>;
  struct Case {
    const char* pattern;
    // The attributes add kinds of entries to the plain files and do not filter them out: with
    // DOS_ATTR_DIRECTORY, SUB appears among the files.
    uint16_t attributes;
    Names names;
  };
  const Case cases[] = {
      {"*.*", 0, {"A.TXT", "AB.TXT", "ABC.DOC", "NOEXT", "README", "X.TX"}},
      {"*.TXT", 0, {"A.TXT", "AB.TXT"}},
      {"a?.txt", 0, {"A.TXT", "AB.TXT"}},  // '?' also matches the blank after A
      {"?.TX?", 0, {"A.TXT", "X.TX"}},
      {"*", 0, {"NOEXT", "README"}},        // no extension
      {"A*Z.DOC", 0, {"ABC.DOC"}},          // nothing after '*' counts
      {"README", 0, {"README"}},
      {"*.*", DOS_ATTR_DIRECTORY, {"A.TXT", "AB.TXT", "ABC.DOC", "NOEXT", "README", "SUB", "X.TX"}},
      {"SUB\\*.*", DOS_ATTR_DIRECTORY, {".", "..", "IN.TXT", "INNER"}},
      {"D:\\SUB\\*.TXT", 0, {"IN.TXT"}},
      {"*.*", DOS_ATTR_VOLUME, {}},
  };
  for (const Case& c : cases) {
    Names got = search(c.pattern, c.attributes);
    // The order in which a search returns names is no part of what is tested, so both sides are
    // compared sorted.
    std::sort(got.begin(), got.end());
    EXPECT_EQ(got, c.names) << c.pattern << " / " << c.attributes;
  }
  Names hidden = search("*.*", DOS_ATTR_HIDDEN);
  // Six plain files and the hidden one make seven; SUB is left out because directories were not
  // asked for.
  EXPECT_EQ(hidden.size(), 7u);

  // An existing directory without a match gives "file not found", while a missing directory or an
  // unmapped drive gives "path not found".
  EXPECT_EQ(dos_find_first("*.XYZ", 0), DOS_ERR_FILE_NOT_FOUND);
  EXPECT_EQ(dos_find_first("NODIR\\*.*", 0), DOS_ERR_PATH_NOT_FOUND);
  EXPECT_EQ(dos_find_first("Q:\\*.*", 0), DOS_ERR_PATH_NOT_FOUND);
  ASSERT_EQ(dos_find_first("README", 0), DOS_OK);
  EXPECT_EQ(dos_find_next(), DOS_ERR_NO_MORE_FILES);
  EXPECT_EQ(dos_find_next(), DOS_ERR_NO_MORE_FILES);
}

TEST_F(DosFiles, FindRecordLayout) {
  // 70000 does not fit in 16 bits, so the size check below fails unless both words of the field
  // are right.
  put("SIZE.DAT", std::string(70000, 'z'));
  clock_set_virtual(1767603600000);
  uint16_t h = 0, done = 0;
  // The file is opened and not created, so the one-byte write changes its first byte and stamps
  // it, but keeps the 70000 bytes.
  dos_open("SIZE.DAT", DOS_OPEN_WRITE, h);
  dos_write(h, "a", 1, done);
  dos_close(h);  // stamped with the clock's time
  uint16_t time = 0, date = 0;
  dos_open("SIZE.DAT", DOS_OPEN_READ, h);
  dos_get_file_time(h, time, date);
  dos_close(h);

  // The search works in whichever DTA is current.
  uint8_t dta[DOS_DTA_SIZE + 4];
  // The array is four bytes longer than a DTA. Filling it with 0xEE lets the last check see a
  // write that runs past the record.
  std::memset(dta, 0xEE, sizeof dta);
  dos_set_dta(dta);
  ASSERT_EQ(dos_find_first("size.dat", 0x27), DOS_OK);
  // The search attributes only widen what is found; the record must hold the file's own
  // attributes.
  EXPECT_EQ(dta[DTA_ATTRIBUTE], DOS_ATTR_ARCHIVE);
  EXPECT_EQ(le16(dta + DTA_TIME), time);
  EXPECT_EQ(le16(dta + DTA_DATE), date);
  EXPECT_EQ(le32(dta + DTA_SIZE), 70000u);
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + DTA_NAME), "SIZE.DAT");
  EXPECT_EQ(dta[DOS_DTA_SIZE], 0xEE);  // nothing written past the record
  clock_use_real();
}

TEST_F(DosFiles, NulAndConDevices) {
  uint16_t h = 0, done = 0;
  ASSERT_EQ(dos_open("NUL", DOS_OPEN_READ_WRITE, h), DOS_OK);
  EXPECT_EQ(dos_write(h, "gone", 4, done), DOS_OK);
  EXPECT_EQ(done, 4);
  char buf[4];
  EXPECT_EQ(dos_read(h, buf, 4, done), DOS_OK);
  // NUL takes everything written, reporting the full count, and reads as an empty file.
  EXPECT_EQ(done, 0);
  dos_close(h);
  EXPECT_FALSE(host_exists("NUL"));

  // A device name counts as the device even with a drive and a directory in front of it.
  ASSERT_EQ(dos_create("D:\\CON", 0, h), DOS_OK);
  // The captured output may already hold text, so only what comes after this length is compared.
  std::size_t before = headless::stdout_text().size();
  EXPECT_EQ(dos_write(h, "on screen", 9, done), DOS_OK);
  EXPECT_EQ(headless::stdout_text().substr(before), "on screen");
  dos_close(h);
  uint16_t info = 0;
  ASSERT_EQ(dos_ioctl_device_info(DOS_STDOUT, info), DOS_OK);
  // Bit 7 of the device information tells a character device from a disk file.
  EXPECT_TRUE(info & 0x80);
}

TEST_F(DosFiles, PrinterPortsWriteToTheirDestinations) {
  make_dir("kernel");
  // LPT1 gets no variable of its own here, so its output goes to LPT1.OUT in the kernel directory,
  // while PVX_LPT2 names a file for the second port.
  setenv("PVX_KERNEL_DIR", host("kernel").c_str(), 1);
  setenv("PVX_LPT2", host("printer2.out").c_str(), 1);
  uint16_t h = 0, done = 0;
  ASSERT_EQ(dos_open("PRN", DOS_OPEN_WRITE, h), DOS_OK);
  EXPECT_EQ(dos_write(h, "page one\r\n", 10, done), DOS_OK);
  dos_close(h);
  EXPECT_EQ(dos_write(DOS_STDPRN, "more", 4, done), DOS_OK);  // handle 4 is PRN
  end_printer_port_output(0);  // the job on the handle that stays open ends when its program says so
  ASSERT_EQ(dos_open("LPT2:", DOS_OPEN_WRITE, h), DOS_OK);
  EXPECT_EQ(dos_write(h, "two", 3, done), DOS_OK);
  dos_close(h);
  // The second job on the port is added after the first and does not replace it, and the line ends
  // pass through unchanged.
  EXPECT_EQ(get("kernel/LPT1.OUT"), "page one\r\nmore");
  EXPECT_EQ(get("printer2.out"), "two");
  unsetenv("PVX_KERNEL_DIR");
  unsetenv("PVX_LPT2");
}

TEST_F(DosFiles, AnUnconnectedPortIsNotReady) {
  // With neither a kernel directory nor a variable of its own, the port has nowhere to write.
  // Opening it still succeeds; the error comes with the first write.
  unsetenv("PVX_KERNEL_DIR");
  unsetenv("PVX_LPT3");
  uint16_t done = 0, h = 0;
  ASSERT_EQ(dos_open("LPT3", DOS_OPEN_WRITE, h), DOS_OK);
  EXPECT_EQ(dos_write(h, "x", 1, done), DOS_ERR_FAIL_ON_INT24);  // no handler: fail
  dos_close(h);  // a Fail holds for the rest of the job: a new one asks again
  ASSERT_EQ(dos_open("LPT3", DOS_OPEN_WRITE, h), DOS_OK);

  critical = CriticalLog{};
  critical.answers = {1, 0};  // retry, then ignore
  set_vector(INT_CRITICAL_ERROR, record_critical_error);
  EXPECT_EQ(dos_write(h, "xy", 2, done), DOS_OK);
  // Ignore makes the call report both bytes as written although the port has no destination.
  EXPECT_EQ(done, 2);
  // Retry brings the error up a second time and Ignore ends it, so the handler runs twice for a
  // single write.
  ASSERT_EQ(critical.calls.size(), 2u);
  EXPECT_EQ(critical.calls[0].ax >> 8, 0x80 | 0x38 | 0x01);  // device, fail/retry/ignore, writing
  EXPECT_EQ(critical.calls[0].di, 2);                         // not ready
  EXPECT_EQ(critical.device_names[0], "LPT3    ");
  dos_close(h);
}

TEST_F(DosFiles, InjectedDriveErrorsGoThroughTheCriticalErrorHandler) {
  put("F.TXT", "data");
  critical = CriticalLog{};
  critical.answers = {1};  // retry every time
  set_vector(INT_CRITICAL_ERROR, record_critical_error);

  dos_inject_drive_error(DRIVE_D, 2, 2);  // not ready, twice
  uint16_t h = 0;
  ASSERT_EQ(dos_open("D:\\F.TXT", DOS_OPEN_READ, h), DOS_OK);  // the third try goes through
  ASSERT_EQ(critical.calls.size(), 2u);
  // Bit 7 of AH is clear for a disk error and bit 0 is clear for a read, so AH is 0x3E here; AL
  // carries the drive number.
  EXPECT_EQ(critical.calls[0].ax, (0x38 | 0x06) << 8 | DRIVE_D);  // disk, reading drive D
  EXPECT_EQ(critical.calls[0].di, 2);
  EXPECT_EQ(critical.device_names[0], "");

  critical = CriticalLog{};
  critical.answers = {3};  // fail
  dos_inject_drive_error(DRIVE_D, 0, 1);  // write protect
  uint16_t done = 0, w = 0;
  EXPECT_EQ(dos_create("D:\\NEW.TXT", 0, w), DOS_ERR_FAIL_ON_INT24);
  // A failed create must stop before it touches the host, so no empty file may be left behind.
  EXPECT_FALSE(host_exists("NEW.TXT"));
  ASSERT_EQ(critical.calls.size(), 1u);
  // The create counts as writing, which sets bit 0: 0x3F, where the open above gave 0x3E.
  EXPECT_EQ(critical.calls[0].ax >> 8, 0x38 | 0x06 | 0x01);

  critical = CriticalLog{};
  critical.answers = {0};  // ignore: the call carries on
  dos_inject_drive_error(DRIVE_D, 11, 1);
  char buf[8];
  // h is still open from the retried open above. After Ignore the read delivers the real data as
  // if no error had occurred.
  EXPECT_EQ(dos_read(h, buf, 8, done), DOS_OK);
  EXPECT_EQ(std::string(buf, done), "data");

  // With no handler installed the error counts as failed, just as on the port without a
  // destination.
  set_vector(INT_CRITICAL_ERROR, nullptr);
  dos_inject_drive_error(DRIVE_D, 12, 1);
  EXPECT_EQ(dos_find_first("*.*", 0), DOS_ERR_FAIL_ON_INT24);
  EXPECT_EQ(dos_find_first("*.*", 0), DOS_OK);  // the injection is used up
  dos_close(h);

  dos_inject_device_error("PRN", 9, 1);  // printer out of paper
  critical = CriticalLog{};
  critical.answers = {3};
  set_vector(INT_CRITICAL_ERROR, record_critical_error);
  setenv("PVX_LPT1", host("lpt1.out").c_str(), 1);
  EXPECT_EQ(dos_write(DOS_STDPRN, "x", 1, done), DOS_ERR_FAIL_ON_INT24);
  ASSERT_EQ(critical.calls.size(), 1u);
  EXPECT_EQ(critical.calls[0].di, 9);
  // PRN is another name for the first port, so the handler is told of LPT1 although the error was
  // injected under PRN.
  EXPECT_EQ(critical.device_names[0], "LPT1    ");
  EXPECT_EQ(dos_write(DOS_STDPRN, "x", 1, done), DOS_OK);
  end_printer_port_output(0);
  // A single "x" shows that the failed write left nothing in the output and only the second one
  // got through.
  EXPECT_EQ(get("lpt1.out"), "x");
  unsetenv("PVX_LPT1");
}
