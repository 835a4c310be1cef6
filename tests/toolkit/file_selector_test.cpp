// The path helpers (sort, filespecs, directory search steps, the
// drive list) and the file selector dialog, on the headless machine with a
// temporary directory mapped as drive D:.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "platform/dos.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/headless.h"
#include "platform/memory.h"
#include "toolkit/file_paths.h"
#include "toolkit/file_selector.h"

namespace {

// ---------------------------------------------------------------- sort_records

struct Tagged {
  char key;
  char tag;
  char pad;  // an odd record size: exchanges go byte by byte
};

int compare_keys(const void* a, const void* b) {
  return static_cast<const Tagged*>(a)->key - static_cast<const Tagged*>(b)->key;
}

std::string sorted(std::string keys_and_tags) {
  std::vector<Tagged> records;
  for (std::size_t i = 0; i + 1 < keys_and_tags.size(); i += 2)
    records.push_back(Tagged{keys_and_tags[i], keys_and_tags[i + 1], '.'});
  sort_records(records.data(), static_cast<int16_t>(records.size()), sizeof(Tagged), compare_keys);
  std::string out;
  for (const Tagged& t : records) {
    out += t.key;
    out += t.tag;
    EXPECT_EQ(t.pad, '.');
  }
  return out;
}

TEST(FileSelectorSort, ShellSortPassesKeepEqualRecordsInOrderWithinAPass) {
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {
      {"", ""},
      {"a1", "a1"},
      // Up to four records one pass with gap 1 runs: equal keys stay in order.
      {"b1a1a2", "a1a2b1"},
      {"c1b1a1a2", "a1a2b1c1"},
      // Five records: the gap-4 pass first moves the last record to the front,
      // ahead of the equal ones, and the gap-1 pass keeps that order.
      {"b1a1a2a3a4", "a4a1a2a3b1"},
  };
  for (const Case& c : cases) EXPECT_EQ(sorted(c.in), c.out) << c.in;
}

TEST(FileSelectorSort, SortsLargerCountsAscending) {
  for (int count : {2, 13, 14, 40, 41, 200}) {
    std::vector<int> values;
    for (int i = 0; i < count; ++i) values.push_back((i * 7919 + 13) % 101);
    sort_records(values.data(), static_cast<int16_t>(count), sizeof(int), [](const void* a, const void* b) {
      return *static_cast<const int*>(a) - *static_cast<const int*>(b);
    });
    EXPECT_TRUE(std::is_sorted(values.begin(), values.end())) << count;
  }
}

// ---------------------------------------------------------------- DOS paths

std::string make_temp_dir() {
  std::string pattern = (std::filesystem::temp_directory_path() / "pvx-fsel-XXXXXX").string();
  EXPECT_NE(mkdtemp(pattern.data()), nullptr);
  return pattern;
}

class FileSelectorPaths : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = make_temp_dir();
    other_ = make_temp_dir();
    reset_machine();
    tk.running_dos_version = 500;
    map_drives();
  }
  void TearDown() override {
    fail_allocation_after(0);
    dos_reset_files();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    std::filesystem::remove_all(other_, ec);
  }
  // D: the main folder, E: a second one; no other drive, so lists are exact.
  void map_drives() const {
    for (uint8_t d = 0; d < DOS_DRIVE_COUNT; ++d) dos_map_drive(d, "");
    dos_map_drive(3, root_);
    dos_map_drive(4, other_);
    dos_set_current_drive(3);
  }
  void put(const std::string& relative, const std::string& bytes = "x") const {
    std::filesystem::create_directories(std::filesystem::path(root_ + "/" + relative).parent_path());
    std::ofstream(root_ + "/" + relative, std::ios::binary) << bytes;
  }
  void make_dir(const std::string& relative) const { std::filesystem::create_directories(root_ + "/" + relative); }

  std::string root_, other_;
};

TEST_F(FileSelectorPaths, ParseFilespecCompletesDriveDirectoryNameAndExtension) {
  make_dir("A/B/SUB");
  make_dir("DIR.OLD");
  put("A/B/FILE");
  ASSERT_EQ(dos_chdir("D:\\A\\B"), 0);
  struct Case {
    const char* spec;
    const char* result;
  } cases[] = {
      {nullptr, "D:\\A\\B\\*.*"},
      {"d:..\\*.txt", "D:\\A\\*.TXT"},
      {"sub", "D:\\A\\B\\SUB\\*.*"},    // a bare name that is a directory
      {"file", "D:\\A\\B\\FILE.*"},     // a file is not taken as a directory
      {"s*", "D:\\A\\B\\S*.*"},         // a wildcard name is never looked up
      {"\\*.c", "D:\\*.C"},
      {"x\\y\\report.text", "D:\\A\\B\\X\\Y\\REPORT.TEX"},
      {"longfilename.doc", "D:\\A\\B\\LONGFILE.DOC"},
      {"e:", "E:\\*.*"},
      {"\\..\\x", "D:\\X.*"},           // no level above the root
      {"d:\\", "D:\\*.*"},
      {"..", "D:\\A\\B\\...*"},         // only a directory part ".." goes up
      // A dot in a directory is not the name's extension.
      {"d:\\dir.old\\notes", "D:\\DIR.OLD\\NOTES.*"},
  };
  for (const Case& c : cases) EXPECT_STREQ(parse_filespec(c.spec, nullptr, nullptr, nullptr, nullptr), c.result)
      << (c.spec ? c.spec : "(null)");

  char drive[FILESPEC_DRIVE_SIZE], dir[FILESPEC_DIR_SIZE], name[FILESPEC_NAME_SIZE], ext[FILESPEC_EXT_SIZE];
  parse_filespec("..\\data*.txt", drive, dir, name, ext);
  EXPECT_STREQ(drive, "D:");
  EXPECT_STREQ(dir, "\\A\\");
  EXPECT_STREQ(name, "DATA*");
  EXPECT_STREQ(ext, ".TXT");
  parse_filespec("sub", drive, dir, name, ext);
  EXPECT_STREQ(dir, "\\A\\B\\SUB\\");
  EXPECT_STREQ(name, "*");
  EXPECT_STREQ(ext, ".*");
}

TEST_F(FileSelectorPaths, FindDirEntryPassesOverDotEntriesAndKeepsDirectorySearchesToDirectories) {
  make_dir("A/ONE");
  make_dir("A/TWO");
  put("A/FILE.TXT", "12345");
  put("A/.hidden");
  auto names = [](const char* pattern, uint16_t mask) {
    std::vector<std::string> out;
    FindRecord record;
    for (int16_t first = 1; find_dir_entry(first, pattern, mask, &record) != 0; first = 0) out.push_back(record.name);
    return out;
  };
  EXPECT_EQ(names("D:\\A\\*.*", DOS_ATTR_DIRECTORY), (std::vector<std::string>{"ONE", "TWO"}));
  EXPECT_EQ(names("D:\\A\\*.*", DOS_ATTR_READ_ONLY | DOS_ATTR_ARCHIVE), (std::vector<std::string>{"FILE.TXT"}));
  // A mask with a file bit as well takes files and directories alike.
  EXPECT_EQ(names("D:\\A\\*.*", DOS_ATTR_DIRECTORY | DOS_ATTR_ARCHIVE).size(), 3u);
  EXPECT_TRUE(names("D:\\A\\*.NONE", DOS_ATTR_ARCHIVE).empty());
  EXPECT_TRUE(names("D:\\MISSING\\*.*", DOS_ATTR_ARCHIVE).empty());

  FindRecord record;
  ASSERT_EQ(find_dir_entry(1, "D:\\A\\FILE.TXT", DOS_ATTR_ARCHIVE, &record), 1);
  EXPECT_EQ(record.size, 5u);
  EXPECT_EQ(record.attribute & DOS_ATTR_ARCHIVE, DOS_ATTR_ARCHIVE);
  EXPECT_NE(record.date, 0);
}

std::vector<std::string> drive_texts(const DriveList* list) {
  std::vector<std::string> out;
  for (int i = 0; i < DRIVE_LIST_SLOTS && list->entries[i] != nullptr; ++i) {
    EXPECT_EQ(list->entries[i], list->slots[i]);
    out.push_back(list->entries[i]);
  }
  return out;
}

TEST_F(FileSelectorPaths, DriveListWithKindsAndPlain) {
  dos_map_drive(5, other_, DosDriveKind::Network);  // F:
  dos_map_drive(6, other_, DosDriveKind::Subst);    // G:
  DriveList* kinds = list_drives(0);
  ASSERT_NE(kinds, nullptr);
  EXPECT_EQ(drive_texts(kinds), (std::vector<std::string>{"[D: DRIVE]", "[E: DRIVE]", "[F: NETWORK]", "[G: SUBST]"}));
  far_free(kinds);
  DriveList* plain = list_drives(1);
  ASSERT_NE(plain, nullptr);
  EXPECT_EQ(drive_texts(plain), (std::vector<std::string>{"[D:]", "[E:]", "[F:]", "[G:]"}));
  far_free(plain);

  // Before DOS 3.10 the plain form is all there is; before 3.00 no list.
  tk.running_dos_version = 305;
  DriveList* old = list_drives(0);
  ASSERT_NE(old, nullptr);
  EXPECT_EQ(drive_texts(old).front(), "[D:]");
  far_free(old);
  tk.running_dos_version = 210;
  EXPECT_EQ(list_drives(0), nullptr);
  tk.running_dos_version = 500;
  fail_allocation_after(1);
  EXPECT_EQ(list_drives(0), nullptr);
}

TEST_F(FileSelectorPaths, CurrentDrive) {
  EXPECT_EQ(get_current_drive(), 'D');
  EXPECT_EQ(get_current_drive_number(), 3);
  dos_set_current_drive(4);
  EXPECT_EQ(get_current_drive(), 'E');
  EXPECT_EQ(get_current_drive_number(), 4);
}

// ---------------------------------------------------------------- select_file

// The selector at the top left corner: pop-up rows 0-17, columns 0-45.
constexpr int PATTERN_ROW = 2, LIST_FIRST_ROW = 5, INFO_ROW = 16;
constexpr int FILE_COL = 3, DIR_COL = 19;

class FileSelectorDialog : public DialogsTest {
 protected:
  void SetUp() override {
    root_ = make_temp_dir();
    other_ = make_temp_dir();
    DialogsTest::SetUp();
  }
  void TearDown() override {
    DialogsTest::TearDown();
    dos_reset_files();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    std::filesystem::remove_all(other_, ec);
  }
  // A fresh machine with the script; D: and E: the only drives.
  void go(const headless::Script& script) {
    begin(script);
    for (uint8_t d = 0; d < DOS_DRIVE_COUNT; ++d) dos_map_drive(d, "");
    dos_map_drive(3, root_);
    dos_map_drive(4, other_);
    dos_set_current_drive(3);
  }
  void put(const std::string& relative, const std::string& bytes = "x", const std::string& base = "") const {
    const std::string path = (base.empty() ? root_ : base) + "/" + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
  }
  void make_dir(const std::string& relative) const { std::filesystem::create_directories(root_ + "/" + relative); }
  static void stamp(const char* dos_path, int year, int month, int day, int hour, int minute) {
    uint16_t handle = 0;
    ASSERT_EQ(dos_open(dos_path, DOS_OPEN_READ_WRITE, handle), DOS_OK) << dos_path;
    dos_set_file_time(handle, static_cast<uint16_t>(hour << 11 | minute << 5),
                      static_cast<uint16_t>((year - 1980) << 9 | month << 5 | day));
    dos_close(handle);
  }

  // Runs the selector to its end; "(null)" for no result.
  std::string choose(const headless::Script& script, FileSelectFlags flags, const char* pattern) {
    go(script);
    std::snprintf(spec_, sizeof spec_, "%s", pattern);
    const char* result = select_file(0, 0, 16, flags, spec_, " Pick ");
    return result != nullptr ? result : "(null)";
  }
  // Runs the selector until the script ends, leaving it on the screen.
  void show(const headless::Script& script, FileSelectFlags flags, const char* pattern) {
    go(script);
    std::snprintf(spec_, sizeof spec_, "%s", pattern);
    EXPECT_THROW(select_file(0, 0, 16, flags, spec_, " Pick "), headless::ScriptEnded);
  }

  static std::string text(int row, int column, int count) { return headless::screen_line(row).substr(column, count); }
  static std::vector<std::string> column_entries(int column) {
    std::vector<std::string> out;
    for (int row = LIST_FIRST_ROW; row <= 13; ++row) {
      std::string s = text(row, column, 12);
      s.erase(s.find_last_not_of(' ') + 1);
      if (!s.empty()) out.push_back(s);
    }
    return out;
  }

  std::string root_, other_;
  char spec_[SELECTOR_SPEC_SIZE] = {};
};

TEST_F(FileSelectorDialog, LayoutListsAndInformationLine) {
  put("Zeta.txt", "zz");
  put("alpha.txt", "12345");
  put("beta.doc");
  make_dir("WORK");
  make_dir("ARCHIVE");
  put("WORK/NOTE.TXT");
  show(headless::Script{}, FS_DRIVE_KINDS, "*.txt");

  EXPECT_EQ(text(0, 20, 6), " Pick ");
  EXPECT_EQ(text(1, 2, 14), "Search Pattern");
  EXPECT_EQ(attr_at(1, 2), DLG_BRIGHT);  // hot letter S
  EXPECT_EQ(text(PATTERN_ROW, 2, 9), "D:\\*.TXT ");
  EXPECT_EQ(attr_at(PATTERN_ROW, 30), DLG_REVERSE);
  EXPECT_EQ(text(5, 35, 8), "   OK   ");
  EXPECT_EQ(text(8, 35, 8), " Cancel ");
  // Files first with the focus (double frame), directories single.
  EXPECT_EQ(char_at(4, 2), 201);
  EXPECT_EQ(text(4, 3, 5), "Files");
  EXPECT_EQ(char_at(4, 18), 218);
  EXPECT_EQ(text(4, 19, 11), "Directories");
  // Sorted by DOS name, not by host name; the first highlighted.
  EXPECT_EQ(column_entries(FILE_COL), (std::vector<std::string>{"ALPHA.TXT", "ZETA.TXT"}));
  EXPECT_EQ(attr_at(LIST_FIRST_ROW, FILE_COL), DLG_REVERSE);
  // At the root: no "..", directories sorted, then the drives.
  EXPECT_EQ(column_entries(DIR_COL),
            (std::vector<std::string>{"ARCHIVE", "WORK", "[D: DRIVE]", "[E: DRIVE]"}));
  EXPECT_EQ(text(INFO_ROW, 2, 14), "ALPHA.TXT     ");
  EXPECT_EQ(attr_at(INFO_ROW, 43), DLG_REVERSE);
}

TEST_F(FileSelectorDialog, InformationLineFollowsTheHighlight) {
  put("A.TXT", std::string(1234, 'a'));
  put("B.TXT");
  put("C.TXT");
  go(headless::Script{});
  stamp("D:\\A.TXT", 1995, 3, 12, 13, 5);
  stamp("D:\\B.TXT", 1995, 3, 12, 0, 30);
  stamp("D:\\C.TXT", 2026, 1, 5, 12, 0);
  struct Case {
    int downs;
    const char* line;
  } cases[] = {
      {0, "A.TXT         03/12/95   1:05pm  1234     "},
      {1, "B.TXT         03/12/95  12:30am  1        "},
      {2, "C.TXT         01/05/26  12:00pm  1        "},
  };
  for (const Case& c : cases) {
    headless::Script script;
    for (int i = 0; i < c.downs; ++i) script.key("Down");
    script.advance_ms(10);  // no key waiting: the idle hook runs
    go(script);
    std::snprintf(spec_, sizeof spec_, "*.txt");
    EXPECT_THROW(select_file(0, 0, 16, 0, spec_, " Pick "), headless::ScriptEnded);
    EXPECT_EQ(text(INFO_ROW, 2, 42), c.line) << c.downs;
  }
}

TEST_F(FileSelectorDialog, ChoosingAFileReturnsItsPathAndLeavesItInTheSpec) {
  put("ALPHA.TXT");
  put("BETA.TXT");
  put("GAMMA.DOC");
  struct Case {
    headless::Script script;
    const char* result;
  } cases[] = {
      {headless::Script{}.key("Enter"), "D:\\ALPHA.TXT"},
      {headless::Script{}.keys("Down Enter"), "D:\\BETA.TXT"},
      {headless::Script{}.keys("Down Alt-O"), "D:\\BETA.TXT"},
      {headless::Script{}.keys("Down o"), "D:\\BETA.TXT"},
      {headless::Script{}.click(LIST_FIRST_ROW + 1, FILE_COL + 2), "D:\\BETA.TXT"},
      {headless::Script{}.click(5, 38), "D:\\ALPHA.TXT"},  // the OK button
      {headless::Script{}.key("Esc"), "(null)"},
      {headless::Script{}.keys("Down c"), "(null)"},
      {headless::Script{}.key("Alt-C"), "(null)"},
      {headless::Script{}.click(8, 38), "(null)"},  // the Cancel button
  };
  for (const Case& c : cases) {
    EXPECT_EQ(choose(c.script, 0, "*.txt"), c.result);
    if (std::strcmp(c.result, "(null)") != 0) {
      EXPECT_STREQ(spec_, c.result);
    }
  }
  // Cancel leaves the last pattern in the spec buffer; the screen is as before.
  EXPECT_EQ(choose(headless::Script{}.key("Esc"), 0, "*.txt"), "(null)");
  EXPECT_STREQ(spec_, "D:\\*.TXT");
  EXPECT_EQ(tk.screen_window.next, nullptr);
  EXPECT_EQ(tk.pick.key_help, 1);
  EXPECT_EQ(tk.pick.centre, 1);
  // The press of the button: a silent pause of three ticks, then two.
  const auto& tones = headless::tones();
  ASSERT_GE(tones.size(), 2u);
  EXPECT_GT(tones[tones.size() - 2].frequency, 20000u);
  EXPECT_EQ(tones[tones.size() - 2].ticks, 3u);
  EXPECT_EQ(tones.back().ticks, 2u);
}

TEST_F(FileSelectorDialog, DirectoryListChangesDirectoryAndDrive) {
  put("TOP.TXT");
  put("WORK/NOTE.TXT");
  put("WORK/DEEP/IN.TXT");
  put("ONLY.TXT", "x", other_);
  struct Case {
    headless::Script script;
    const char* result;
  } cases[] = {
      // Into WORK (the only directory), then back to the file list.
      {headless::Script{}.keys("Tab Enter f Enter"), "D:\\WORK\\NOTE.TXT"},
      // Into WORK, then DEEP ("..", "DEEP" there), then up again.
      {headless::Script{}.keys("Tab Enter Down Enter Enter Alt-F Enter"), "D:\\WORK\\NOTE.TXT"},
      {headless::Script{}.keys("Tab Enter Down Enter Shift-Tab Enter"), "D:\\WORK\\DEEP\\IN.TXT"},
      // Drives come after the directories: [D:], [E:].
      {headless::Script{}.keys("Tab End Enter F Enter"), "E:\\ONLY.TXT"},
      {headless::Script{}.click(LIST_FIRST_ROW, DIR_COL).keys("Down Down Enter Alt-O"), "E:\\ONLY.TXT"},
  };
  for (const Case& c : cases) EXPECT_EQ(choose(c.script, FS_DRIVES, "*.txt"), c.result);
}

TEST_F(FileSelectorDialog, DirectoryListBelowTheRootStartsWithDotDot) {
  put("WORK/NOTE.TXT");
  make_dir("WORK/B");
  make_dir("WORK/A");
  show(headless::Script{}, FS_DRIVE_KINDS, "d:\\work\\*.txt");
  EXPECT_EQ(column_entries(DIR_COL), (std::vector<std::string>{"..", "A", "B", "[D: DRIVE]", "[E: DRIVE]"}));
}

TEST_F(FileSelectorDialog, NetworkDriveShowsItsKind) {
  go(headless::Script{});
  dos_map_drive(5, other_, DosDriveKind::Network);
  std::snprintf(spec_, sizeof spec_, "*.*");
  EXPECT_THROW(select_file(0, 0, 16, FS_DRIVE_KINDS, spec_, " Pick "), headless::ScriptEnded);
  EXPECT_EQ(column_entries(DIR_COL), (std::vector<std::string>{"[D: DRIVE]", "[E: DRIVE]", "[F: NETWORK]"}));
}

TEST_F(FileSelectorDialog, TypedPatternRebuildsTheLists) {
  put("ALPHA.TXT");
  put("GAMMA.DOC");
  put("WORK/REPORT.DOC");
  struct Case {
    headless::Script script;
    const char* result;
  } cases[] = {
      {headless::Script{}.keys("s Ctrl-End").text("*.doc").keys("Enter Enter"), "D:\\GAMMA.DOC"},
      {headless::Script{}.keys("Alt-S Ctrl-End").text("work\\*.doc").keys("Enter Enter"), "D:\\WORK\\REPORT.DOC"},
      // A bare directory name moves into it.
      {headless::Script{}.keys("S Ctrl-End").text("work").keys("Enter Enter"), "D:\\WORK\\REPORT.DOC"},
      // Alt-O straight from the field takes the first entry of the new list.
      {headless::Script{}.keys("s Ctrl-End").text("*.doc").key("Alt-O"), "D:\\GAMMA.DOC"},
      // Nothing matches: OK gives no file.
      {headless::Script{}.keys("s Ctrl-End").text("*.xyz").keys("Enter Alt-O"), "(null)"},
  };
  for (const Case& c : cases) EXPECT_EQ(choose(c.script, 0, "*.txt"), c.result);
  // Esc in the field: the typed pattern stays in the spec buffer.
  EXPECT_EQ(choose(headless::Script{}.keys("s Ctrl-End").text("*.doc").key("Esc"), 0, "*.txt"), "(null)");
  EXPECT_STREQ(spec_, "D:\\*.DOC");
}

TEST_F(FileSelectorDialog, EmptyFileListStartsInThePatternField) {
  put("ALPHA.TXT");
  // No *.doc: the focus is in the field at once, typing changes the pattern.
  EXPECT_EQ(choose(headless::Script{}.key("Ctrl-End").text("*.txt").keys("Enter Enter"), FS_NO_PATTERN, "*.doc"),
            "D:\\ALPHA.TXT");
}

TEST_F(FileSelectorDialog, NewFileEntryAndProgramFilters) {
  put("SMITH.A0a");
  put("JONES.A0A");
  put("RUN.BAT");
  put("TOOL.EXE");
  put("X.COM");
  put("Y.BTM");
  put("README.TXT");
  const std::string chosen = choose(headless::Script{}.key("Enter"), FS_NO_PATTERN | FS_NO_DIRS | FS_NEW_FILE, "*.A0a");
  EXPECT_EQ(chosen, "D:\\[NEW FIL");
  EXPECT_EQ(strncasecmp(chosen.c_str() + chosen.rfind('\\') + 1, "[New Fil", 8), 0);
  show(headless::Script{}, FS_NEW_FILE, "*.a0a");
  EXPECT_EQ(column_entries(FILE_COL), (std::vector<std::string>{"[New File]", "JONES.A0A", "SMITH.A0A"}));
  EXPECT_EQ(choose(headless::Script{}.keys("Down Down Enter"), FS_NEW_FILE, "*.a0a"), "D:\\SMITH.A0A");

  show(headless::Script{}, FS_PROGRAMS | FS_NEW_FILE, "*.txt");
  EXPECT_EQ(column_entries(FILE_COL), (std::vector<std::string>{"RUN.BAT", "TOOL.EXE", "X.COM", "Y.BTM"}));
}

TEST_F(FileSelectorDialog, TabSkipsWhatTheFlagsShutOff) {
  put("ALPHA.TXT");
  put("BETA.TXT");
  make_dir("WORK");
  put("WORK/IN.TXT");
  struct Case {
    FileSelectFlags flags;
    headless::Script script;
    const char* result;
  } cases[] = {
      // Files -> directories: Enter goes into WORK.
      {0, headless::Script{}.keys("Tab Enter Alt-O"), "D:\\WORK\\IN.TXT"},
      // Without directories: files -> pattern (Down is refused there, Enter
      // goes back to the files).
      {FS_NO_DIRS, headless::Script{}.keys("Tab Down Enter Enter"), "D:\\ALPHA.TXT"},
      // Without either the focus stays on the files.
      {FS_NO_DIRS | FS_NO_PATTERN, headless::Script{}.keys("Tab Down Enter"), "D:\\BETA.TXT"},
      // Shift-Tab goes the other way: files -> pattern -> directories. (The
      // field shows the file the list left current; a wildcard typed there
      // is what the next directory lists.)
      {0, headless::Script{}.keys("Shift-Tab Ctrl-End").text("*.txt").keys("Shift-Tab Enter Alt-O"),
       "D:\\WORK\\IN.TXT"},
      // Back on the file list the entry left current is current again.
      {FS_NO_PATTERN, headless::Script{}.keys("Down Tab Shift-Tab Enter"), "D:\\BETA.TXT"},
      // Letters that are shut off are refused; the list goes on.
      {FS_NO_DIRS | FS_NO_PATTERN, headless::Script{}.keys("d s Down Enter"), "D:\\BETA.TXT"},
  };
  for (Case& c : cases) EXPECT_EQ(choose(c.script, c.flags, "*.txt"), c.result) << c.flags;
  int refusals = 0;
  for (const ToneRecord& t : headless::tones())
    if (t.frequency == 30) ++refusals;
  EXPECT_EQ(refusals, 2);
}

TEST_F(FileSelectorDialog, TwoHundredFilesAtMost) {
  go(headless::Script{});
  for (int i = 249; i >= 0; --i) {
    char name[16];
    std::snprintf(name, sizeof name, "F%03d.TXT", i);
    put(name);
  }
  EXPECT_EQ(choose(headless::Script{}.keys("End Enter"), 0, "*.txt"), "D:\\F199.TXT");
  EXPECT_EQ(choose(headless::Script{}.keys("Down Enter"), 0, "*.txt"), "D:\\F001.TXT");
}

TEST_F(FileSelectorDialog, OutOfMemoryReturnsNullAndLeavesNothingBehind) {
  put("ALPHA.TXT");
  for (int n = 1; n <= 4; ++n) {
    go(headless::Script{});
    std::snprintf(spec_, sizeof spec_, "*.txt");
    fail_allocation_after(n);
    EXPECT_EQ(select_file(0, 0, 16, FS_DRIVES, spec_, " Pick "), nullptr) << n;
    EXPECT_EQ(tk.error, TK_ERR_NO_MEMORY) << n;
    EXPECT_EQ(tk.screen_window.next, nullptr) << n;
    EXPECT_EQ(headless::screen_char(0, 20), ' ') << n;
    fail_allocation_after(0);
  }
}

}  // namespace
