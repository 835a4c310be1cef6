// The editor's saves under a hostile machine: failing writes and closes,
// backups of linked files and through planted links, the text kept at an
// end from outside, and a second program on the file edited.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>
#include <map>
#include <string>

#include "editor/editor_config.h"
#include "editor/file_hold.h"
#include "editor/line_list.h"
#include "editor/text_files.h"
#include "editor_test_support.h"
#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "toolkit/screen.h"

namespace {

namespace fs = std::filesystem;

bool is_link(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

// The files of a folder, each as its text or "-> target" for a link; the
// platform's own hidden files left out.
std::map<std::string, std::string> folder_files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(DOS_HOST_OWN_PREFIX)) continue;
    files[name] = is_link(entry.path()) ? "-> " + fs::read_symlink(entry.path()).filename().string()
                                           : read_host_file(entry.path());
  }
  return files;
}

class SafeSaves : public EditorRun {
 protected:
  void use_backup_mode(int16_t mode) {
    EditorConfig config = default_editor_config();
    config.backup_mode = mode;
    const auto image = editor_config_file_image(config);
    write_host_file(home() / "EDITCFG.001", std::string(image.begin(), image.end()));
  }
  fs::path elsewhere() const { return kernel_dir() / "ELSEWHERE"; }
  // An empty DOCS, and ELSEWHERE (outside what the user chose) with a
  // file that links may point at.
  void fresh_folders() const {
    fs::remove_all(docs());
    fs::remove_all(elsewhere());
    fs::create_directories(docs());
    fs::create_directories(elsewhere());
    write_host_file(elsewhere() / "VICTIM.TXT", "victim\r\n");
  }
};

// The save fails at the host (a write or the close): the editor never says
// it saved, the file and its backup stay as they were, and the exit
// question comes back with the text still there.
TEST_F(SafeSaves, ASaveThatFailsIsNeverTakenForDone) {
  struct Case {
    const char* what;
    std::function<void()> fault;
    bool by_exit_question;  // else by the save command (F3)
    const char* answers;    // typed before the error box goes
  };
  const Case cases[] = {
      {"disk full at the first byte, at the exit question", [] { dos_inject_write_failure(0, ENOSPC); }, true, ""},
      {"disk full part way", [] { dos_inject_write_failure(2, EDQUOT); }, false, ""},
      {"a write fault, failed at the DOS error box", [] { dos_inject_write_failure(2, EIO); }, false, "F"},
      {"the close fails, at the exit question", [] { dos_inject_close_failure(EIO); }, true, ""},
      {"the close fails, by the save command", [] { dos_inject_close_failure(ENOSPC); }, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    use_backup_mode(BACKUP_BAK);
    write_host_file(docs() / "A.TXT", "one\r\n");
    write_host_file(docs() / "A.BAK", "older\r\n");
    headless::Script s;
    open_file(s, "A.TXT").text("x");
    if (c.by_exit_question)
      s.key("F10").text("Y");
    else
      s.key("F3");
    // The error box goes with Enter; the exit question asks again.
    s.text(c.answers).key("Enter").key("F10");
    auto result = run(s, {"editor"}, true, c.fault);
    EXPECT_FALSE(result.exited);
    EXPECT_EQ(ed.modified, 1);
    EXPECT_TRUE(headless::screen_contains("Save changes made?"));
    EXPECT_TRUE(headless::screen_contains("xone"));
    EXPECT_EQ(read_host_file(docs() / "A.TXT"), "one\r\n");
    EXPECT_EQ(read_host_file(docs() / "A.BAK"), "older\r\n");
    headless::uninstall();
  }
}

// Two saves of a file in each backup mode, the file itself a link or with
// links planted at its backup names: the link stays a link, backups are
// real files with the text before each save, and nothing a link points to
// is written but the file the user chose.
TEST_F(SafeSaves, BackupsAreRealFilesAndLinksStayLinks) {
  struct Case {
    const char* what;
    int16_t mode;
    bool file_is_link;     // A.TXT links to ELSEWHERE/REAL.TXT
    const char* planted;   // a link planted at A.BAK: "victim", "dangling" or none
    std::map<std::string, std::string> docs_after;
  };
  const Case cases[] = {
      {"no backups, linked file", BACKUP_NONE, true, "", {{"A.TXT", "-> REAL.TXT"}}},
      {"'.BAK', linked file", BACKUP_BAK, true, "", {{"A.TXT", "-> REAL.TXT"}, {"A.BAK", "1v0\r\n"}}},
      {"incremental, linked file",
       BACKUP_INCREMENTAL,
       true,
       "",
       {{"A.TXT", "-> REAL.TXT"}, {"A.BAK", "v0\r\n"}, {"A.000", "1v0\r\n"}}},
      {"'.BAK' over a link planted there", BACKUP_BAK, false, "victim", {{"A.TXT", "21v0\r\n"}, {"A.BAK", "1v0\r\n"}}},
      {"incremental past a dangling link",
       BACKUP_INCREMENTAL,
       false,
       "dangling",
       {{"A.TXT", "21v0\r\n"}, {"A.BAK", "-> MISSING.TXT"}, {"A.000", "v0\r\n"}, {"A.001", "1v0\r\n"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_folders();
    if (c.file_is_link) {
      write_host_file(elsewhere() / "REAL.TXT", "v0\r\n");
      fs::create_symlink(elsewhere() / "REAL.TXT", docs() / "A.TXT");
    } else {
      write_host_file(docs() / "A.TXT", "v0\r\n");
    }
    const std::string planted = c.planted;
    if (!planted.empty())
      fs::create_symlink(elsewhere() / (planted == "victim" ? "VICTIM.TXT" : "MISSING.TXT"), docs() / "A.BAK");
    use_backup_mode(c.mode);
    for (const char* typed : {"1", "2"}) {
      headless::Script s;
      open_file(s, "A.TXT").text(typed).key("F10").text("Y");
      EXPECT_TRUE(run(s).exited) << typed;
      headless::uninstall();
    }
    EXPECT_EQ(folder_files(docs()), c.docs_after);
    std::map<std::string, std::string> outside = {{"VICTIM.TXT", "victim\r\n"}};
    if (c.file_is_link) outside["REAL.TXT"] = "21v0\r\n";
    EXPECT_EQ(folder_files(elsewhere()), outside);
  }
}

// An end from outside keeps the text under the first name nothing has:
// a user's own file of that name stays, a link planted there is never
// followed, and the exit message names the file used.
TEST_F(SafeSaves, UnsavedTextIsKeptUnderAFreeNameOnly) {
  struct Case {
    const char* what;
    std::map<std::string, std::string> files;  // planted in DOCS besides NOTES.TXT
    std::vector<std::string> links;            // names in DOCS made links to ELSEWHERE/VICTIM.TXT
    const char* kept;
  };
  const Case cases[] = {
      {"a free name", {}, {}, "NOTES.SAV"},
      {"the user's own NOTES.SAV", {{"NOTES.SAV", "mine\r\n"}}, {}, "NOTES.S01"},
      {"two names taken", {{"NOTES.SAV", "mine\r\n"}, {"NOTES.S01", "also mine\r\n"}}, {}, "NOTES.S02"},
      {"a link planted at NOTES.SAV", {}, {"NOTES.SAV"}, "NOTES.S01"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_folders();
    write_host_file(docs() / "NOTES.TXT", "old text\r\n");
    for (const auto& [name, text] : c.files) write_host_file(docs() / name, text);
    for (const std::string& name : c.links) fs::create_symlink(elsewhere() / "VICTIM.TXT", docs() / name);

    headless::Script s;
    open_file(s, "NOTES.TXT").text("new ").terminate();
    auto result = run(s);
    EXPECT_TRUE(result.exited);
    auto expected = c.files;
    expected["NOTES.TXT"] = "old text\r\n";
    expected[c.kept] = "new old text\r\n";
    for (const std::string& name : c.links) expected[name] = "-> VICTIM.TXT";
    EXPECT_EQ(folder_files(docs()), expected);
    EXPECT_EQ(folder_files(elsewhere()), (std::map<std::string, std::string>{{"VICTIM.TXT", "victim\r\n"}}));
    EXPECT_NE(headless::stdout_text().find("Unsaved text kept as 'K:\\DOCS\\" + std::string(c.kept) + "'."),
              std::string::npos)
        << headless::stdout_text();
    headless::uninstall();
  }
}

// A file another program holds opens read-only with a word to the user,
// and is never written while the other holds it; a file or folder the
// user may not write opens read-only with the read-only question at the
// save, never the "in use" message.
TEST_F(SafeSaves, AFileInUseOrNotWritableOpensReadOnly) {
  struct Case {
    const char* what;
    fs::perms file_perms;
    fs::perms folder_perms;
    bool held;  // another program holds A.TXT
    const char* shown;
    const char* not_shown;
  };
  const auto all = fs::perms::owner_all | fs::perms::group_read | fs::perms::others_read;
  const auto rw = fs::perms::owner_read | fs::perms::owner_write;
  const auto r = fs::perms::owner_read;
  const auto rx = fs::perms::owner_read | fs::perms::owner_exec;
  const Case cases[] = {
      {"held by another editor", rw, all, true, "File 'K:\\DOCS\\A.TXT' is in use by another editor!", "READ ONLY"},
      {"a read-only file", r, all, false, "The above file is set to  READ ONLY", "in use"},
      {"a folder the user may not write", rw, rx, false, "The above file is set to  READ ONLY", "in use"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_host_file(docs() / "A.TXT", "one\r\n");
    fs::permissions(docs() / "A.TXT", c.file_perms);
    fs::permissions(docs(), c.folder_perms);
    int other = 0;
    const auto hold_it = [&] {
      if (c.held) {
        EXPECT_EQ(dos_hold_file("K:\\DOCS\\A.TXT", other), DOS_OK);
      }
    };
    // Opened: the word comes at once (held) or at the save (read-only).
    headless::Script s;
    open_file(s, "A.TXT");
    if (!c.held) s.text("x").key("F10").text("Y");
    EXPECT_TRUE(run(s, {"editor"}, true, hold_it).script_ended);
    EXPECT_TRUE(headless::screen_contains(c.shown));
    EXPECT_TRUE(headless::screen_contains("one"));
    EXPECT_FALSE(headless::screen_contains(c.not_shown));
    headless::uninstall();

    // "Write over file" while the other holds it writes nothing: the
    // question comes again until the user cancels; then No leaves.
    headless::Script save;
    open_file(save, "A.TXT");
    if (c.held) save.key("Enter");
    save.text("x").key("F10").text("Y");
    if (c.held) save.key("Enter").text("W").key("Enter");
    save.key("Esc").key("F10").text("N");
    EXPECT_TRUE(run(save, {"editor"}, true, hold_it).exited);
    EXPECT_EQ(read_host_file(docs() / "A.TXT"), "one\r\n");
    headless::uninstall();
    fs::permissions(docs(), all);
    fs::permissions(docs() / "A.TXT", rw);
  }
}

// The hold on the file edited, at the level of the file commands.
class DocumentHold : public EditorFiles {
 protected:
  // Another program's hold on path: 0 when it could take none.
  static int held_by_other(const char* path) {
    int hold = 0;
    return dos_hold_file(path, hold) == DOS_OK ? hold : 0;
  }
};

TEST_F(DocumentHold, TheHoldMovesWithTheFileOpenedAndGoesAtTheEnd) {
  write_host_file(fs::path(dir_.path()) / "A.TXT", "a\r\n");
  write_host_file(fs::path(dir_.path()) / "B.TXT", "b\r\n");
  ASSERT_EQ(load_new_file("D:\\A.TXT"), 1);
  int probe = 0;
  EXPECT_EQ(dos_hold_file("D:\\A.TXT", probe), DOS_ERR_SHARING_VIOLATION);
  ASSERT_EQ(load_new_file("D:\\A.TXT"), 1);
  EXPECT_NE(ed.file_hold, 0) << "opening the same file again keeps the hold";
  ASSERT_EQ(load_new_file("D:\\B.TXT"), 1);
  EXPECT_EQ(dos_hold_file("D:\\B.TXT", probe), DOS_ERR_SHARING_VIOLATION);
  const int a = held_by_other("D:\\A.TXT");
  EXPECT_NE(a, 0) << "the first file's hold went";
  dos_release_hold(a);
  release_document_file();
  const int b = held_by_other("D:\\B.TXT");
  EXPECT_NE(b, 0);
  dos_release_hold(b);
}

// A document opened while another program held it: saved under its name
// only after the read-only question, and only once the other has let go.
TEST_F(DocumentHold, ADocumentOpenedInUseIsWrittenOverOnlyOnceFree) {
  struct Case {
    const char* what;
    bool still_held;
    headless::Script keys;  // after the open's message
    int16_t saved;
    const char* file;
  };
  const Case cases[] = {
      {"still held: write over asks again, then cancel", true,
       headless::Script{}.key("Enter").key("Enter").text("W").key("Enter").key("Esc"), 0, "old\r\n"},
      {"let go: the read-only question, then cancel", false, headless::Script{}.key("Enter").key("Esc"), 0,
       "old\r\n"},
      {"let go: the read-only question, then write over", false, headless::Script{}.key("Enter").text("W"), 1,
       "new\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    headless::uninstall();
    start(c.keys);
    write_host_file(fs::path(dir_.path()) / "A.TXT", "old\r\n");
    const int other = held_by_other("D:\\A.TXT");
    ASSERT_NE(other, 0);
    ASSERT_EQ(load_new_file("D:\\A.TXT"), 1);
    EXPECT_TRUE(ed.file_in_use);
    if (!c.still_held) dos_release_hold(other);
    replace_line_text(ed.sentinel.next, std::string("new").data());
    ed.modified = 1;
    EXPECT_EQ(save_file(), c.saved);
    EXPECT_EQ(read_host_file(fs::path(dir_.path()) / "A.TXT"), c.file);
    EXPECT_EQ(ed.modified, c.saved == 1 ? 0 : 1);
    if (c.saved == 1) {
      int probe = 0;
      EXPECT_EQ(dos_hold_file("D:\\A.TXT", probe), DOS_ERR_SHARING_VIOLATION) << "the file is the editor's now";
    }
    release_document_file();
    if (c.still_held) dos_release_hold(other);
  }
}

}  // namespace
