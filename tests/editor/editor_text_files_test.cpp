// Text files on a temporary drive: load and save round trips, long lines,
// backups and read-only files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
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

constexpr const char* SAVE_CHANGES_NOTE = "Saving will change this file.";

// Two ways to load: load() calls load_text directly on the running machine and keeps its key
// script, while load_noting() goes through load_new_file and restarts the machine to catch the
// note. Both take a bare name on drive D:, whose files host() finds on the host side.
class TextFiles : public EditorFiles {
 protected:
  std::filesystem::path host(const std::string& name) const { return std::filesystem::path(dir_.path()) / name; }

  // Reads the stored lines in order, without the sentinel, which is the list's head and not a
  // line. A node with no text counts as an empty line. Text still in the line buffer is not seen
  // here.
  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    for (LineNode* n = ed.sentinel.next; n != nullptr; n = n->next) out.emplace_back(n->text ? n->text : "");
    return out;
  }
  // Loads D:\<name> as the document under that name.
  void load(const std::string& name) {
    // The old lines are freed while ed still links to them, before its state is reset.
    free_document();
    reset_editor_state();
    std::snprintf(ed.file_name.data(), ed.file_name.size(), "D:\\%s", name.c_str());
    load_text(ed.file_name.data(), &ed.sentinel);
    // An empty document has no first node, so the cursor line falls back to the sentinel.
    ed.current_line = ed.sentinel.next != nullptr ? ed.sentinel.next : &ed.sentinel;
  }

  // Loads D:\<name> as the editor does; true when the load showed the
  // note that saving will change the file.
  bool load_noting(const std::string& name) {
    const std::string path = "D:\\" + name;
    bool noted = false;
    free_document();
    headless::uninstall();
    // With no keys scripted, a message that waits for a key throws ScriptEnded while it is still
    // on the screen. A load that shows no message returns normally, and its document is kept as it
    // is.
    start(headless::Script{});
    try {
      load_new_file(path.c_str());
    } catch (const headless::ScriptEnded&) {
      // The screen must be read before uninstall() and the second start. The first load was broken
      // off at the message, so the file is loaded again to leave a complete document for the
      // caller.
      noted = headless::screen_contains(SAVE_CHANGES_NOTE);
      // Once more with the key that closes the note.
      free_document();
      headless::uninstall();
      start(headless::Script{}.key("Enter"));
      load_new_file(path.c_str());
    }
    return noted;
  }

};

// Every byte value but NUL and the blank once, in a scrambled order: one
// LF, one CR (not before it), a Ctrl-Z inside the text, 8-bit bytes.
std::string binary_without_nul_or_blank() {
  std::string bytes;
  for (int i = 1; i < 256; ++i)
    if (i != ' ') bytes += static_cast<char>((i * 37) % 256 == 0 ? 1 : (i * 37) % 256);
  return bytes;
}

// 1,024 bytes of noise.
std::string random_bytes() {
  std::string bytes;
  // The seed is fixed, so each run gets the same bytes and the checks on the noise stay
  // repeatable. The 32-bit product wraps by design, and the top byte is taken because the low bits
  // of such a generator repeat after short periods. The first x is 3554416254, which gives the
  // byte 0xD3.
  uint32_t x = 12345;
  for (int i = 0; i < 1024; ++i) {
    x = x * 1103515245u + 12345u;
    bytes += static_cast<char>(x >> 24);
  }
  return bytes;
}

TEST_F(TextFiles, LoadAndSaveRoundTrips) {
  // A file loaded and saved without an edit comes back byte for byte, or
  // the load says that saving will change it.
  struct Case {
    const char* name;
    std::string file;
    std::vector<std::string> lines;  // empty: not compared
    std::string saved;               // empty: the file itself
    bool noted;
  };
  // Lengths on both sides of the limit of 511 characters a line. A longer line is split when
  // loaded: 512 becomes 511 + 1 and 600 becomes 511 + 89, and the added line end is why those
  // cases expect the note.
  const std::string l510(510, 'a'), l511(511, 'b'), l512(512, 'c'), l600(600, 'd');
  // A last Ctrl-Z counts as an end mark and not as text, but one followed by a line end is a line
  // of its own. Blanks at a line's end are dropped, tabs are not. A NUL loads as a blank, so a
  // line holding just a NUL ends up empty. The NUL case passes its length, 8, because a plain
  // literal would stop at the first NUL. With mixed line ends, the file here is saved with CR LF
  // throughout.
  const Case cases[] = {
      {"CR LF", "one\r\ntwo\r\n", {"one", "two"}, "", false},
      {"LF only", "one\ntwo\n", {"one", "two"}, "", false},
      {"final Ctrl-Z", "one\r\ntwo\r\n\x1a", {"one", "two"}, "", false},
      {"Ctrl-Z in the middle", "one\x1atwo\r\nthree\r\n\x1a\r\n", {"one\x1atwo", "three", "\x1a"}, "", false},
      {"Ctrl-Z alone", "\x1a\x1a", {"\x1a"}, "", false},
      {"no final line end", "one\r\ntwo", {"one", "two"}, "", false},
      {"LF, no final line end, Ctrl-Z", "x\ny\x1a", {"x", "y"}, "", false},
      {"a CR inside a line", "a\rb\r\nc\r\r\n", {"a\rb", "c\r"}, "", false},
      {"tabs kept", "\tx\ty\r\n", {"\tx\ty"}, "", false},
      {"empty lines", "\r\n\r\nx\r\n", {"", "", "x"}, "", false},
      {"510 characters", l510 + "\n", {l510}, "", false},
      {"511 characters", l511 + "\r\nz\r\n", {l511, "z"}, "", false},
      {"511 characters, no line end", l511, {l511}, "", false},
      {"empty file", "", {}, "", false},
      {"every byte but NUL and blank", binary_without_nul_or_blank(), {}, "", false},
      {"trailing blanks cut", "a  \r\n   \r\nb\t \r\n", {"a", "", "b\t"}, "a\r\n\r\nb\t\r\n", true},
      {"512 characters", l512 + "\r\n", {std::string(511, 'c'), "c"}, std::string(511, 'c') + "\r\nc\r\n", true},
      {"600 characters", l600 + "\n", {std::string(511, 'd'), std::string(89, 'd')},
       std::string(511, 'd') + "\n" + std::string(89, 'd') + "\n", true},
      {"NUL bytes", std::string("a\0b\r\n\0\r\n", 8), {"a b", ""}, "a b\r\n\r\n", true},
      {"mixed line ends", "a\r\nb\nc\r\n", {"a", "b", "c"}, "a\r\nb\r\nc\r\n", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_host_file(host("IN.TXT"), c.file);
    EXPECT_EQ(load_noting("IN.TXT"), c.noted);
    if (!c.lines.empty()) {
      EXPECT_EQ(lines(), c.lines);
    }
    // Without this flag save_file would return 1 and write nothing, and the comparison would just
    // read the input file again.
    ed.modified = 1;  // saved as it stands
    EXPECT_EQ(save_file(), 1);
    EXPECT_EQ(read_host_file(host("IN.TXT")), c.saved.empty() ? c.file : c.saved);
  }

  // Noise: back as it was, or with the note.
  const std::string noise = random_bytes();
  write_host_file(host("IN.TXT"), noise);
  const bool noted = load_noting("IN.TXT");
  ed.modified = 1;
  EXPECT_EQ(save_file(), 1);
  // The general rule for arbitrary bytes: a silent load must save back the same file. The next
  // check then pins down which of the two outcomes this noise has.
  EXPECT_TRUE(noted || read_host_file(host("IN.TXT")) == noise);
  EXPECT_TRUE(noted);  // this noise holds NUL bytes
}

TEST_F(TextFiles, NewFilesAndWrittenBlocksEndTheirLinesInTheDocumentsWay) {
  struct Case {
    const char* name;
    std::string file;  // none: a new document
    std::string block;  // lines 2-3 written as a block
    std::string whole;  // the text after a line typed at its start
  };
  // A new document gets CR LF. A block ends its last line even where the document does not: the LF
  // file gives "b\nc\n" as a block but still ends in "c" as a whole. The end mark belongs to the
  // whole file and is not written with a block.
  const Case cases[] = {
      {"new document", "", "", "typed\r\n"},
      {"LF file", "a\nb\nc", "b\nc\n", "typed\na\nb\nc"},
      {"CR LF file with end mark", "a\r\nb\r\nc\r\n\x1a", "b\r\nc\r\n", "typed\r\na\r\nb\r\nc\r\n\x1a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The new document case needs the file to be absent, and the case before may have left one.
    std::filesystem::remove(host("IN.TXT"));
    if (!c.file.empty()) write_host_file(host("IN.TXT"), c.file);
    EXPECT_FALSE(load_noting("IN.TXT"));
    if (!c.file.empty()) {
      // Block lines count from 1 and both ends are included, so 2 to 3 takes the second and third
      // line. The 1 passed to write_text selects the block; 0 writes the whole document.
      ed.block_start = 2;
      ed.block_end = 3;
      ed.block_marked = 1;
      EXPECT_EQ(write_text("D:\\BLOCK.TXT", 1), 1);
      EXPECT_EQ(read_host_file(host("BLOCK.TXT")), c.block);
    }
    std::string typed = "typed";
    // An empty document has no line to insert before, so the text is given to the sentinel itself.
    // Otherwise the new line goes right after the sentinel, ahead of the first line.
    if (document_empty())
      replace_line_text(&ed.sentinel, typed.data());
    else
      insert_line_after(&ed.sentinel, typed.data());
    ed.modified = 1;
    EXPECT_EQ(save_file(), 1);
    EXPECT_EQ(read_host_file(host("IN.TXT")), c.whole);
  }
}

TEST_F(TextFiles, APathTooLongIsRefusedAndNothingIsWritten) {
  // 88 characters: longer than the editor's 79, never cut to fit.
  const std::string path = "D:\\" + std::string(8, 'A') + "\\" + std::string(8, 'B') + "\\" + std::string(63, 'C') + ".TXT";
  ASSERT_EQ(path.size(), 88u);
  // The folders exist, so a missing folder cannot be the reason for the refusal. They also catch a
  // shortened name: the folder part takes 21 characters, so a path cut to 79 would still put a
  // file in BBBBBBBB.
  std::filesystem::create_directories(host("AAAAAAAA/BBBBBBBB"));
  struct Case {
    const char* name;
    std::function<int16_t()> act;
  };
  const Case cases[] = {
      {"write", [&] { return write_text(path.c_str(), 0); }},
      {"load", [&] { return load_new_file(path.c_str()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::uninstall();
    start(headless::Script{});
    EXPECT_THROW(c.act(), headless::ScriptEnded);  // the message waits for a key
    EXPECT_TRUE(headless::screen_contains("File name too long: at most 79 characters."));
    headless::uninstall();
    // The first pass shows the message and ends at its key wait; this one closes it with Enter to
    // get at the return value.
    start(headless::Script{}.key("Enter"));
    EXPECT_EQ(c.act(), 0);
    EXPECT_TRUE(std::filesystem::is_empty(host("AAAAAAAA/BBBBBBBB")));
  }
  // A name typed in a deep folder that would make the path too long is
  // refused as it is.
  std::filesystem::create_directories(host("AAAAAAAA/BBBBBBBB/CCCCCCCC/DDDDDDDD"));
  // A name with a drive but no backslash after it is relative to that drive's current folder. That
  // folder has 38 characters here, so the typed name would grow to 38 + 1 + 53 = 92, over the
  // limit of 79, while the short one comes to 47.
  ASSERT_EQ(dos_chdir("D:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD"), 0);
  const char* names = "D:EEEEEEEE\\FFFFFFFF\\GGGGGGGG\\HHHHHHHH\\IIIIIIII\\NOTE.TXT";
  char typed[FILE_PROMPT_SIZE] = {};
  std::snprintf(typed, sizeof typed, "%s", names);
  EXPECT_EQ(normalise_new_name(typed), -1);
  EXPECT_STREQ(typed, names);
  // An accepted name is changed in place to a full path in capitals, so the buffer needs room for
  // more than was typed.
  char fits[FILE_PROMPT_SIZE] = "d:note.txt";
  EXPECT_EQ(normalise_new_name(fits), 0);
  EXPECT_STREQ(fits, "D:\\AAAAAAAA\\BBBBBBBB\\CCCCCCCC\\DDDDDDDD\\NOTE.TXT");
}

TEST_F(TextFiles, AMissingFileLoadsAsAnEmptyDocument) {
  EXPECT_EQ(load_text("D:\\NONE.TXT", &ed.sentinel), 0);
  EXPECT_EQ(ed.line_count, 0);
  EXPECT_EQ(ed.sentinel.next, nullptr);
}

TEST_F(TextFiles, SavingAnUnchangedDocumentWritesNothing) {
  write_host_file(host("A.TXT"), "old\r\n");
  load("A.TXT");
  // Set after load(), which resets the editor's state. With backups on, a save that did write
  // would leave an A.BAK to be found.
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
  // In incremental mode the first save makes A.BAK and later ones count up from 000, so four saves
  // keep v0 in A.BAK, then v1, v2 and v3 in A.000 to A.002. In plain mode the single backup is
  // replaced each time and ends up with v3.
  const Case cases[] = {
      {BACKUP_NONE, "A.TXT", {}},
      {BACKUP_BAK, "A.TXT", {"A.BAK"}},
      {BACKUP_INCREMENTAL, "A.TXT", {"A.BAK", "A.000", "A.001", "A.002"}},
      {BACKUP_BAK, "NOEXT", {"NOEXT.BAK"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Files of the case before would be counted among this one's backups.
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
    // The order of a directory listing is not defined, so both lists are sorted before they are
    // compared.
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
  // The dot in DIR.X must not be taken for the start of an extension: the second name has none,
  // and .007 is added at its end.
  EXPECT_TRUE(make_backup_name("C:\\DIR.X\\FILE.TXT", "BAK", out, sizeof out));
  EXPECT_STREQ(out, "C:\\DIR.X\\FILE.BAK");
  EXPECT_TRUE(make_backup_name("C:\\DIR.X\\FILE", "007", out, sizeof out));
  EXPECT_STREQ(out, "C:\\DIR.X\\FILE.007");
  // The full result, C:\LONGNAME.BAK, needs 16 bytes with its NUL. A buffer too small makes the
  // call fail.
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
    // The case before may leave the file read-only, and write_host_file could not open it for
    // writing.
    std::filesystem::remove(host("RO.TXT"));
    write_host_file(host("RO.TXT"), "old\r\n");
    std::filesystem::permissions(host("RO.TXT"), std::filesystem::perms::owner_read);
    load("RO.TXT");
    // The temporary string lives until the end of this statement, so its pointer is valid during
    // the call and not after it.
    replace_line_text(ed.sentinel.next, std::string("new").data());
    ed.modified = 1;
    EXPECT_EQ(save_file(), c.result);
    EXPECT_EQ(ed.modified, c.result == 1 ? 0 : 1);
    EXPECT_EQ(read_host_file(host("RO.TXT")), c.file);
  }
}

TEST_F(TextFiles, AFailedWriteLeavesTheFileAndTheDocument) {
  headless::uninstall();
  // Without this key the message would end the script and throw out of save_file before it could
  // return 0.
  start(headless::Script{}.key("Enter"));  // closes "Disk full"
  write_host_file(host("A.TXT"), "old\r\n");
  load("A.TXT");
  ed.config.backup_mode = BACKUP_BAK;
  replace_line_text(ed.sentinel.next, std::string("new").data());
  ed.modified = 1;
  // Set after the file is written and loaded, right before the save that is meant to fail.
  dos_inject_write_failure(0, ENOSPC);
  EXPECT_EQ(save_file(), 0);
  EXPECT_EQ(ed.modified, 1);
  EXPECT_EQ(read_host_file(host("A.TXT")), "old\r\n");
  // Backups are on, yet a failed save must not leave one behind: the old text stays under its own
  // name.
  EXPECT_FALSE(std::filesystem::exists(host("A.BAK")));
}

}  // namespace
