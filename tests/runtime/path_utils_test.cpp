// Path building and shortening, drive helpers and the in-place text edits.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/program.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_services.h"
#include "runtime/path_utils.h"
#include "toolkit/file_paths.h"

namespace {

std::string joined(const char* dir, const char* name) {
  char out[160];
  join_path(dir, name, out);
  return out;
}

// Alignment 0 means no padding here, whereas pad_string centres the text for 0. The result becomes
// a std::string before the local buffer goes out of scope.
std::string shortened(const char* path, int width, int16_t alignment = 0) {
  char out[160];
  return shorten_path(path, out, width, alignment);
}

// The text is copied first because pad_string needs a writable buffer with room for the blanks,
// which a literal is not.
std::string padded(const char* text, int width, int16_t alignment) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "%s", text);
  return pad_string(buf, width, alignment);
}

}  // namespace

TEST(PathUtils, JoinPath) {
  struct Case {
    const char* dir;
    const char* name;
    const char* out;
  };
  // A backslash is added just when both parts have text and the directory does not end in one
  // already. "D:" therefore becomes the root of the drive, and an empty directory leaves the bare
  // name without a leading backslash.
  for (Case c : {Case{"D:\\", "A.TXT", "D:\\A.TXT"}, Case{"D:", "A.TXT", "D:\\A.TXT"},
                 Case{"D:\\DATA", "", "D:\\DATA"}, Case{"D:\\DATA", "A.TXT", "D:\\DATA\\A.TXT"},
                 Case{"", "A.TXT", "A.TXT"}, Case{"", "", ""}, Case{"D:\\DATA\\", "", "D:\\DATA\\"}}) {
    EXPECT_EQ(joined(c.dir, c.name), c.out) << c.dir << " + " << c.name;
  }
}

TEST(PathUtils, ShortenPath) {
  // Directories are dropped from the left until the rest fits. With LETTERS kept the path has 25
  // characters, which fits 26 but not 20; without it, 17 remain.
  EXPECT_EQ(shortened("D:\\WORK\\PROJECTS\\LETTERS\\JANUARY.TXT", 20), "D:\\..\\JANUARY.TXT");
  EXPECT_EQ(shortened("D:\\WORK\\PROJECTS\\LETTERS\\JANUARY.TXT", 26), "D:\\..\\LETTERS\\JANUARY.TXT");
  EXPECT_EQ(shortened("D:\\WORK\\A.TXT", 13), "D:\\WORK\\A.TXT");  // fits: unchanged
  // The last part stays whole even when it alone is too long.
  EXPECT_EQ(shortened("D:\\WORK\\JANUARY.TXT", 10), "D:\\..\\JANUARY.TXT");
  // With an alignment the result is padded to the width.
  EXPECT_EQ(shortened("D:\\WORK\\PROJECTS\\LETTERS\\JANUARY.TXT", 20, ALIGN_LEFT), "D:\\..\\JANUARY.TXT   ");
  EXPECT_EQ(shortened("C:\\A.B", 8, ALIGN_RIGHT), "  C:\\A.B");
}

TEST(PathUtils, PadString) {
  // Three blanks are shared out as one in front and two behind.
  EXPECT_EQ(padded("ab", 5, 0), " ab  ");  // centred, the smaller half in front
  EXPECT_EQ(padded("ab", 5, ALIGN_RIGHT), "   ab");
  EXPECT_EQ(padded("ab", 5, ALIGN_LEFT), "ab   ");
  // Text longer than the width is returned whole, never cut.
  EXPECT_EQ(padded("abcdef", 5, ALIGN_LEFT), "abcdef");
  EXPECT_EQ(padded("", 3, 1), "   ");
}

TEST(PathUtils, FormatThousands) {
  // A width of -1 asks for no padding.
  EXPECT_STREQ(format_thousands(1234567, -1), "1,234,567");
  // The grouped form needs 9 characters. The plain one needs 7, also more than 5, but digits are
  // not dropped to make it fit.
  EXPECT_STREQ(format_thousands(1234567, 5), "1234567");  // grouped does not fit: the plain value
  EXPECT_STREQ(format_thousands(1234567, 12), "   1,234,567");
  EXPECT_STREQ(format_thousands(0, -1), "0");
  EXPECT_STREQ(format_thousands(999, 4), " 999");
  EXPECT_STREQ(format_thousands(1000, -1), "1,000");
  // The minus sign is not counted as a digit, so no comma follows it.
  EXPECT_STREQ(format_thousands(-1234, -1), "-1,234");
}

TEST(PathUtils, TextEdits) {
  char text[32];
  std::strcpy(text, " a b  c ");
  EXPECT_STREQ(remove_blanks(text), "abc");
  std::strcpy(text, "name   ");
  EXPECT_STREQ(strip_trailing_blanks(text), "name");
  std::strcpy(text, "   ");
  // Stripping has to stop at the start of the buffer when there is nothing but blanks.
  EXPECT_STREQ(strip_trailing_blanks(text), "");
  EXPECT_EQ(upcase_char('q'), 'Q');
  EXPECT_EQ(upcase_char(-72), -72);  // key codes pass through
  EXPECT_EQ(upcase_char(0x81), 0x81);
  EXPECT_EQ(downcase_char('Q'), 'q');
  EXPECT_EQ(downcase_char('['), '[');
  EXPECT_EQ(is_digit_char('7'), 1);
  EXPECT_EQ(is_digit_char('a'), 0);
  EXPECT_EQ(is_letter_char('z'), 1);
  // '@' comes just before 'A' in ASCII, as '[' comes just after 'Z', so these two catch a range
  // that is off by one. The printable range is tested the same way at 126, 127 and 31.
  EXPECT_EQ(is_letter_char('@'), 0);
  EXPECT_EQ(is_printable_char('~'), 1);
  EXPECT_EQ(is_printable_char(127), 0);
  EXPECT_EQ(is_printable_char(31), 0);
}

// Works on a real temporary directory mapped as drive D:, so the drive and directory calls have
// something to find.
class PathDrives : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-path-XXXXXX").string();
    // mkdtemp replaces the X's inside the string itself, so pattern holds the real name
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    reset_machine();
    std::filesystem::create_directories(root_ + "/WORK/SUB");
    // Drives are numbered from 0 for A:, which makes D: number 3. The mapping comes after
    // reset_machine so that the reset cannot undo it.
    dos_map_drive(3, root_);  // D:
    dos_set_current_drive(3);
  }
  void TearDown() override {
    // One test links a block that lives in a local vector. That vector is gone by now, so the
    // pointer must be dropped.
    reset_kernel_link();
    dos_reset_files();
    // With an error code, a failed removal does not throw out of the teardown.
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  std::string root_;
};

TEST_F(PathDrives, DriveHelpers) {
  EXPECT_EQ(get_drive_letter(), 'D');
  EXPECT_EQ(drive_exists('Q'), 0);
  EXPECT_EQ(get_drive_letter(), 'D');  // left as it was
  EXPECT_EQ(drive_exists('C'), 1);
  EXPECT_EQ(get_drive_letter(), 'D');
  set_drive_letter('C');
  EXPECT_EQ(get_drive_letter(), 'C');
  // Selecting a drive that does not exist leaves the current one in place.
  set_drive_letter('Q');
  EXPECT_EQ(get_drive_letter(), 'C');

  ASSERT_EQ(dos_chdir("D:\\WORK\\SUB"), 0);
  char out[67];
  EXPECT_EQ(get_current_dir('D', out), 0);
  EXPECT_STREQ(out, "D:\\WORK\\SUB");
  // 15 is the DOS error code for an invalid drive.
  EXPECT_EQ(get_current_dir('Q', out), 15);
}

TEST_F(PathDrives, HomeAndWorkPathsCarryTheUserNumber) {
  // Zero-filled, and long enough to reach the user number near its end.
  std::vector<uint8_t> block(0x1500, 0);
  std::strcpy(reinterpret_cast<char*>(block.data() + KB_HOME_DIR), "K:\\HOME");
  // Ends in a backslash while the home directory does not; both must give exactly one separator
  // before the name.
  std::strcpy(reinterpret_cast<char*>(block.data() + KB_WORK_DIR), "K:\\WORK\\");
  // 0x1F is 31, so the hexadecimal extension reads 1f and the decimal one 031.
  write_le16(block.data() + KB_USER_NUMBER, 0x1F);
  kernel_link.block = block.data();

  char name[16], out[100];
  std::snprintf(name, sizeof name, "APPOINT.V%02x", kb_user_number(kernel_link.block));
  make_home_path(out, name);
  EXPECT_STREQ(out, "K:\\HOME\\APPOINT.V1f");
  std::snprintf(name, sizeof name, "CALCDATA.%03d", kb_user_number(kernel_link.block));
  make_work_path(out, name);
  EXPECT_STREQ(out, "K:\\WORK\\CALCDATA.031");

  // A work directory longer than its 66-byte buffer is cut to 65 characters.
  std::string deep = "K:\\" + std::string(80, 'W');
  // The length plus one copies the closing NUL too. Of the 83 characters, 65 survive: "K:\" and 62
  // W's.
  std::memcpy(block.data() + KB_WORK_DIR, deep.c_str(), deep.size() + 1);
  make_work_path(out, "X");
  EXPECT_EQ(std::string(out), deep.substr(0, 65) + "\\X");
}

namespace {

TEST_F(PathDrives, CheckDirectoryCleansThePathAndFindsDirectories) {
  ASSERT_EQ(dos_chdir("D:\\WORK"), 0);
  // The path is rewritten even when the directory is not found, as the missing and q: rows show. A
  // trailing backslash is dropped except at the root, and ".." above the root is refused.
  struct Case {
    const char* in;
    int result;
    const char* rewritten;  // null: not checked (the path was refused)
  } cases[] = {
      {" sub ", 1, "D:\\WORK\\SUB"},
      {"..\\work\\.\\sub\\", 1, "D:\\WORK\\SUB"},
      {"d:\\", 1, "D:\\"},
      {"d:\\missing", 0, "D:\\MISSING"},
      {"q:\\", 0, "Q:\\"},
      {"d:\\..\\x", 0, nullptr},
      {"", 0, nullptr},
  };
  for (const Case& c : cases) {
    // A roomy writable copy, because the path can grow in place: " sub " has 5 characters and
    // becomes "D:\WORK\SUB" with 11.
    char path[80];
    std::strcpy(path, c.in);
    EXPECT_EQ(check_directory(path), c.result) << c.in;
    if (c.rewritten) {
      EXPECT_STREQ(path, c.rewritten) << c.in;
    }
  }
}

TEST_F(PathDrives, FullPathsFromTypedNames) {
  ASSERT_EQ(dos_chdir("D:\\WORK\\SUB"), 0);
  // Here 0 means success, the reverse of check_directory, and the result is lower case. Names are
  // cut to eight characters and extensions to three, so LongFileName.Text ends as longfile.tex.
  // Nothing has to exist on the disk.
  struct Case {
    const char* typed;
    int result;
    const char* path;
  } cases[] = {
      {"..\\x.txt", 0, "d:\\work\\x.txt"},
      {"A:\\..\\x", 1, ""},
      {"lpt1:", 0, "d:\\work\\sub\\lpt1:"},
      {"/Dir/LongFileName.Text", 0, "d:\\dir\\longfile.tex"},
      {"name.", 0, "d:\\work\\sub\\name"},
      {"c:\\a\\\\b", 1, ""},
      {"c:\\.hidden", 1, ""},
      {"c:\\a*b", 1, ""},
      {"c:\\a:b", 1, ""},
      {"", 1, ""},
      {"c:\\", 0, "c:\\"},
  };
  for (const Case& c : cases) {
    // Filled beforehand so that a call which reports success without writing a path would be
    // noticed.
    char out[80] = "junk";
    EXPECT_EQ(make_full_path(c.typed, out), c.result) << c.typed;
    if (c.result == 0) {
      EXPECT_STREQ(out, c.path) << c.typed;
    }
  }
  char out[80];
  // The single name of 70 letters is refused rather than cut to eight, as the shorter LongFileName
  // was.
  std::string deep = "c:\\" + std::string(70, 'a');
  EXPECT_EQ(make_full_path(deep.c_str(), out), 1);
}

}  // namespace
