// Text files on a temporary drive: load and save round trips, long lines,
// backups and read-only files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/line_list.h"
#include "editor/text_files.h"
#include "editor_test_support.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "toolkit/screen.h"

namespace {

class TextFiles : public EditorFiles {
 protected:
  std::filesystem::path host(const std::string& name) const { return std::filesystem::path(dir_.path()) / name; }

  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (LineNode* n = ed.sentinel.next; n != nullptr; n = n->next) out.emplace_back(n->text ? n->text : "");
    return out;
  }
  // Loads D:\<name> as the document under that name.
  void load(const std::string& name) {
    free_document();
    reset_editor_state();
    std::snprintf(ed.file_name.data(), ed.file_name.size(), "D:\\%s", name.c_str());
    load_text(ed.file_name.data(), &ed.sentinel);
    ed.current_line = ed.sentinel.next != nullptr ? ed.sentinel.next : &ed.sentinel;
  }
};

TEST_F(TextFiles, LoadAndSaveRoundTrips) {
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> lines;
    std::string saved;
  };
  const std::string l510(510, 'a'), l511(511, 'b'), l512(512, 'c'), l600(600, 'd');
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}, "one\r\ntwo\r\n"},
      {"LF only", "one\ntwo\n", {"one", "two"}, "one\r\ntwo\r\n"},
      {"final Ctrl-Z", "one\r\ntwo\r\n\x1a", {"one", "two"}, "one\r\ntwo\r\n"},
      {"no final line end", "one\r\ntwo", {"one", "two"}, "one\r\ntwo\r\n"},
      {"tabs kept", "\tx\ty\r\n", {"\tx\ty"}, "\tx\ty\r\n"},
      {"trailing blanks cut", "a  \r\n   \r\nb\t \r\n", {"a", "", "b\t"}, "a\r\n\r\nb\t\r\n"},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}, "\r\n\r\nx\r\n"},
      {"510 characters", l510 + "\r\n", {l510}, l510 + "\r\n"},
      {"511 characters", l511 + "\r\nz\r\n", {l511, "z"}, l511 + "\r\nz\r\n"},
      {"512 characters", l512 + "\r\n", {std::string(511, 'c'), "c"}, std::string(511, 'c') + "\r\nc\r\n"},
      {"600 characters", l600 + "\r\n", {std::string(511, 'd'), std::string(89, 'd')},
       std::string(511, 'd') + "\r\n" + std::string(89, 'd') + "\r\n"},
      {"empty file", "", {}, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_host_file(host("IN.TXT"), c.file);
    load("IN.TXT");
    EXPECT_EQ(lines(), c.lines);
    EXPECT_EQ(ed.line_count, c.lines.size());
    EXPECT_EQ(write_text("D:\\OUT.TXT", 0), 1);
    EXPECT_EQ(read_host_file(host("OUT.TXT")), c.saved);
  }
}

TEST_F(TextFiles, AMissingFileLoadsAsAnEmptyDocument) {
  EXPECT_EQ(load_text("D:\\NONE.TXT", &ed.sentinel), 0);
  EXPECT_EQ(ed.line_count, 0);
  EXPECT_EQ(ed.sentinel.next, nullptr);
}

TEST_F(TextFiles, SavingAnUnchangedDocumentWritesNothing) {
  write_host_file(host("A.TXT"), "old\r\n");
  load("A.TXT");
  ed.config.backup_mode = BACKUP_BAK;
  EXPECT_EQ(save_file(), 1);
  EXPECT_FALSE(std::filesystem::exists(host("A.BAK")));
}

TEST_F(TextFiles, BackupModes) {
  struct Case {
    int16_t mode;
    const char* name;
    std::vector<std::string> backups;  // after four saves
  };
  const Case cases[] = {
      {BACKUP_NONE, "A.TXT", {}},
      {BACKUP_BAK, "A.TXT", {"A.BAK"}},
      {BACKUP_INCREMENTAL, "A.TXT", {"A.BAK", "A.000", "A.001", "A.002"}},
      {BACKUP_BAK, "NOEXT", {"NOEXT.BAK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) std::filesystem::remove(entry.path());
    write_host_file(host(c.name), "v0\r\n");
    load(c.name);
    ed.config.backup_mode = c.mode;
    for (int i = 1; i <= 4; ++i) {
      std::string text = "v" + std::to_string(i);
      replace_line_text(ed.sentinel.next, text.data());
      ed.modified = 1;
      EXPECT_EQ(save_file(), 1);
      EXPECT_EQ(ed.modified, 0);
    }
    EXPECT_EQ(read_host_file(host(c.name)), "v4\r\n");
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(dir_.path()))
      if (entry.path().filename() != c.name) found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    std::vector<std::string> expected = c.backups;
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
    // Each backup holds the text before the save that made it.
    if (c.mode == BACKUP_BAK) {
      EXPECT_EQ(read_host_file(host(c.backups[0])), "v3\r\n");
    }
    if (c.mode == BACKUP_INCREMENTAL) {
      EXPECT_EQ(read_host_file(host("A.BAK")), "v0\r\n");
      EXPECT_EQ(read_host_file(host("A.002")), "v3\r\n");
    }
  }
}

TEST_F(TextFiles, BackupNamesReplaceTheExtension) {
  char out[BACKUP_NAME_SIZE];
  EXPECT_TRUE(make_backup_name("C:\\DIR.X\\FILE.TXT", "BAK", out, sizeof out));
  EXPECT_STREQ(out, "C:\\DIR.X\\FILE.BAK");
  EXPECT_TRUE(make_backup_name("C:\\DIR.X\\FILE", "007", out, sizeof out));
  EXPECT_STREQ(out, "C:\\DIR.X\\FILE.007");
  char small[8];
  EXPECT_FALSE(make_backup_name("C:\\LONGNAME.TXT", "BAK", small, sizeof small));
}

TEST_F(TextFiles, AReadOnlyFileIsWrittenOnlyWhenTheUserSaysSo) {
  // Esc at the warning: nothing written, the document still modified;
  // "Write over file": written.
  struct Case {
    const char* name;
    headless::Script script;
    int16_t result;
    const char* file;
  };
  const Case cases[] = {
      {"cancel", headless::Script{}.key("Esc"), 0, "old\r\n"},
      {"write over", headless::Script{}.text("W"), 1, "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::uninstall();
    start(c.script);
    std::filesystem::remove(host("RO.TXT"));
    write_host_file(host("RO.TXT"), "old\r\n");
    std::filesystem::permissions(host("RO.TXT"), std::filesystem::perms::owner_read);
    load("RO.TXT");
    replace_line_text(ed.sentinel.next, std::string("new").data());
    ed.modified = 1;
    EXPECT_EQ(save_file(), c.result);
    EXPECT_EQ(ed.modified, c.result == 1 ? 0 : 1);
    EXPECT_EQ(read_host_file(host("RO.TXT")), c.file);
  }
}

TEST_F(TextFiles, AFailedWriteLeavesTheFileAndTheDocument) {
  headless::uninstall();
  start(headless::Script{}.key("Enter"));  // closes "Disk full"
  write_host_file(host("A.TXT"), "old\r\n");
  load("A.TXT");
  ed.config.backup_mode = BACKUP_BAK;
  replace_line_text(ed.sentinel.next, std::string("new").data());
  ed.modified = 1;
  dos_inject_write_failure(0, ENOSPC);
  EXPECT_EQ(save_file(), 0);
  EXPECT_EQ(ed.modified, 1);
  EXPECT_EQ(read_host_file(host("A.TXT")), "old\r\n");
  EXPECT_FALSE(std::filesystem::exists(host("A.BAK")));
}

}  // namespace
