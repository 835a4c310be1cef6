// Backups a whole-file save keeps of the file it replaces, and files
// written whole under a name that must be free: never a gap in the file's
// name, never a link followed, never a file replaced that was not asked for.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "dos_test_fixture.h"

namespace {

// Directory iteration has no set order, so the names are sorted before a test compares them with a
// literal list. The tests compare the whole listing, which means a leftover temporary file fails
// them whatever its name is.
std::vector<std::string> host_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// lstat looks at the link itself where stat would follow it, so a dangling link still counts as a
// link. A name that does not exist gives false.
bool is_symlink(const std::string& path) {
  struct stat st {};
  return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

// Puts at path what a case plants there: "file" (holding text), "link"
// (to target) or "dangling" (a link to a name nothing has); "" nothing.
void plant(const std::string& kind, const std::string& path, const std::string& text, const std::string& target) {
  // A kind that matches neither test, such as "" or "later", plants nothing, so callers can pass
  // their case's word straight through.
  if (kind == "file") std::ofstream(path, std::ios::binary) << text;
  if (kind == "link" || kind == "dangling") {
    // The dangling target is the real target's name plus ".missing". Anything that followed the
    // link when writing would create that name, and the tests look for it afterwards.
    const std::string to = kind == "link" ? target : target + ".missing";
    EXPECT_EQ(::symlink(to.c_str(), path.c_str()), 0) << path;
  }
}

// Writes text to path through dos_create, asks for a backup, closes: the
// request's result and the close's.
struct SaveResult {
  // When the create itself fails, its error lands in close and request stays DOS_OK, since no
  // backup was ever asked for.
  uint16_t request = DOS_OK;
  uint16_t close = DOS_OK;
};
SaveResult save_with_backup(const char* path, const std::string& text, const char* backup, bool replace) {
  SaveResult result;
  uint16_t h = 0, done = 0;
  result.close = dos_create(path, 0, h);
  if (result.close != DOS_OK) return result;
  // The write's result is not looked at here. A failed write has to show up in the result of the
  // close, which is what the failure test below relies on.
  dos_write(h, text.data(), static_cast<uint16_t>(text.size()), done);
  // The request needs the open handle, so it stands between the create and the close. A refusal is
  // only recorded: the close still runs and the new text still replaces the file.
  result.request = dos_back_up_at_close(h, backup, replace);
  result.close = dos_close(h);
  return result;
}

// A temporary folder on another host file system than the fixture's, for
// the copy a link cannot give; empty when there is none.
std::string other_file_system_dir(const std::string& than) {
  // Two paths are on different file systems when their st_dev differs. With no /dev/shm, or with
  // the fixture already on it, the result is empty and callers drop the cases that need a copy.
  // mkdtemp fills in the X's inside the string's own buffer, and the caller removes the folder.
  struct stat here {}, shm {};
  if (::stat(than.c_str(), &here) != 0 || ::stat("/dev/shm", &shm) != 0 || here.st_dev == shm.st_dev) return {};
  std::string pattern = "/dev/shm/pvx-backup-XXXXXX";
  return mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
}

}  // namespace

using DosBackup = DosFixture;

// Each case saves "new" over "old" with something different already holding the backup's name.
// Where replacing is not allowed, only the request fails; the save itself succeeds in all the
// cases.
TEST_F(DosBackup, TheOldFileIsKeptUnderTheBackupName) {
  struct Case {
    const char* what;
    bool replace;
    const char* planted;  // what has the name BOOK.BAK before: "", "file", "link", "dangling"
    uint16_t request;
    const char* backup;  // BOOK.BAK afterwards ("" when there is none)
  };
  const Case cases[] = {
      {"replacing, no backup yet", true, "", DOS_OK, "old"},
      {"replacing an older backup", true, "file", DOS_OK, "old"},
      {"replacing a link, never following it", true, "link", DOS_OK, "old"},
      {"replacing a dangling link", true, "dangling", DOS_OK, "old"},
      {"a free name", false, "", DOS_OK, "old"},
      {"a name a file has", false, "file", DOS_ERR_FILE_EXISTS, "older"},
      {"a name a link has", false, "link", DOS_ERR_FILE_EXISTS, ""},
      {"a name a dangling link has", false, "dangling", DOS_ERR_FILE_EXISTS, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The folder is emptied for each case, as the BOOK.BAK of the case before would otherwise
    // count as planted.
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    // The victim lies beside the root, not in it, so it stays out of the listing checked below.
    // Its name is built from the root's own.
    const std::string victim = root_ + "/../" + std::filesystem::path(root_).filename().string() + "-victim";
    std::filesystem::remove(victim);
    std::ofstream(victim) << "victim";
    put("BOOK.TXT", "old");
    plant(c.planted, host("BOOK.BAK"), "older", victim);

    const SaveResult result = save_with_backup("BOOK.TXT", "new", "BOOK.BAK", c.replace);
    EXPECT_EQ(result.request, c.request);
    EXPECT_EQ(result.close, DOS_OK);
    EXPECT_EQ(get("BOOK.TXT"), "new");
    std::ifstream victim_in(victim);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(victim_in), {}), "victim") << "nothing outside is written";
    EXPECT_FALSE(std::filesystem::exists(victim + ".missing")) << "a dangling link is never followed";
    // An empty backup text marks the cases where the planted link must still be there, so its
    // contents are not read as a backup.
    if (c.backup[0] != 0) {
      EXPECT_FALSE(is_symlink(host("BOOK.BAK")));
      EXPECT_EQ(get("BOOK.BAK"), c.backup);
    }
    // The same two names are right in all the cases: BOOK.BAK is either the backup just made or
    // the planted entry that was left alone.
    std::vector<std::string> expected = {"BOOK.BAK", "BOOK.TXT"};
    EXPECT_EQ(host_names(root_), expected) << "no temporary file stays";
    std::filesystem::remove(victim);
  }
}

// With no old contents there is nothing to keep, so NEW.BAK must not appear, not even empty. When
// the backup's name is the file's own, the save must still end with the new text under that name.
TEST_F(DosBackup, NothingIsKeptForANewFileOrUnderTheFilesOwnName) {
  EXPECT_EQ(save_with_backup("NEW.TXT", "new", "NEW.BAK", true).close, DOS_OK);
  EXPECT_EQ(host_names(root_), std::vector<std::string>{"NEW.TXT"});

  put("A.BAK", "old");
  EXPECT_EQ(save_with_backup("A.BAK", "new", "A.BAK", true).close, DOS_OK);
  EXPECT_EQ(get("A.BAK"), "new");
  EXPECT_EQ(host_names(root_), (std::vector<std::string>{"A.BAK", "NEW.TXT"}));
  // Asked for a free name, the file's own is taken.
  EXPECT_EQ(save_with_backup("A.BAK", "newer", "A.BAK", false).request, DOS_ERR_FILE_EXISTS);
  // The refused request did not stop the save, so the text is the newer one.
  EXPECT_EQ(get("A.BAK"), "newer");
}

TEST_F(DosBackup, ASymlinkedFileStaysALinkAndItsBackupIsARealFile) {
  // The target beside the link (a hard link serves) and on another file
  // system (a copy), each with its permission bits.
  const std::string elsewhere = other_file_system_dir(root_);
  struct Case {
    const char* what;
    std::string target_dir;
  };
  std::vector<Case> cases = {{"same file system", root_ + "/REAL"}};
  // The copy case joins only when a second file system was found; without one the test still
  // covers the hard link.
  if (!elsewhere.empty()) cases.push_back({"another file system", elsewhere});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::create_directories(c.target_dir);
    const std::string target = c.target_dir + "/TARGET.TXT";
    std::ofstream(target) << "old target";
    // The mode is set explicitly because the one a new file gets depends on the umask. 0640 is
    // then looked for on the backup.
    ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
    // symlink fails on a name that exists, so what the case before left is removed first. Removing
    // LINK.TXT takes away the link and not its target.
    std::filesystem::remove(host("LINK.TXT"));
    std::filesystem::remove(host("LINK.BAK"));
    ASSERT_EQ(::symlink(target.c_str(), host("LINK.TXT").c_str()), 0);

    const SaveResult result = save_with_backup("LINK.TXT", "new text", "LINK.BAK", true);
    EXPECT_EQ(result.close, DOS_OK);
    EXPECT_TRUE(is_symlink(host("LINK.TXT"))) << "the link stays a link";
    std::ifstream in(target);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "new text") << "its target is replaced";
    EXPECT_FALSE(is_symlink(host("LINK.BAK")));
    EXPECT_EQ(get("LINK.BAK"), "old target");
    struct stat st {};
    ASSERT_EQ(::stat(host("LINK.BAK").c_str(), &st), 0);
    // The mask drops the file type bits from st_mode and keeps the permission bits for the
    // comparison.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The target's folder is listed too, because a temporary file left beside the target would not
    // show in the root.
    EXPECT_EQ(host_names(c.target_dir), std::vector<std::string>{"TARGET.TXT"});
  }
  if (!elsewhere.empty()) std::filesystem::remove_all(elsewhere);
}

TEST_F(DosBackup, AFailedSaveOrBackupChangesNeitherTheFileNorTheBackup) {
  const std::string elsewhere = other_file_system_dir(root_);
  struct Case {
    const char* what;
    // The fault is a function so that it can be armed after the files are in place, right before
    // the save it should hit.
    std::function<void()> fault;
    bool needs_copy;  // the fault hits the backup's copy
  };
  const std::vector<Case> cases = {
      {"the new text's write fails", [] { dos_inject_write_failure(1, ENOSPC); }, false},
      {"the close fails", [] { dos_inject_close_failure(EIO); }, false},
      {"the backup's copy fails", [] { dos_inject_write_failure(20, ENOSPC); }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A backup on the same file system can be a hard link, which writes no data, so this fault
    // needs the other file system to have a copy to fail in.
    if (c.needs_copy && elsewhere.empty()) continue;
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_);
    std::string file = "BOOK.TXT";
    if (c.needs_copy) {
      // The old text lives on another file system: no link, a copy.
      const std::string target = elsewhere + "/BOOK.TXT";
      std::ofstream(target) << std::string(100, 'o');
      ASSERT_EQ(::symlink(target.c_str(), host("LINKED.TXT").c_str()), 0);
      // The save goes through the link, and the checks below use the same name, so they read the
      // old text at the link's target.
      file = "LINKED.TXT";
    } else {
      put(file, std::string(100, 'o'));
    }
    put("BOOK.BAK", "older");
    c.fault();
    const SaveResult result = save_with_backup(file.c_str(), "new", "BOOK.BAK", true);
    EXPECT_NE(result.close, DOS_OK);
    EXPECT_EQ(get(file), std::string(100, 'o'));
    EXPECT_EQ(get("BOOK.BAK"), "older");
    std::vector<std::string> expected = {"BOOK.BAK", file};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(host_names(root_), expected) << "no temporary file stays";
    if (c.needs_copy) {
      EXPECT_EQ(host_names(elsewhere), std::vector<std::string>{"BOOK.TXT"});
    }
    // The cases use bare names such as BOOK.TXT, which depend on the current drive. After the
    // reset, D: is therefore mapped to the root and made current again.
    dos_reset_files();
    dos_map_drive(DRIVE_D, root_);
    dos_set_current_drive(DRIVE_D);
  }
  if (!elsewhere.empty()) std::filesystem::remove_all(elsewhere);
}

// dos_open updates a file in place, so its close replaces nothing that could be kept. The second
// request uses the number after its close and gets the same error as any handle that is not open.
TEST_F(DosBackup, ABackupAskedOfAHandleThatReplacesNothingIsRefused) {
  uint16_t h = 0;
  put("UPDATE.TXT", "x");
  ASSERT_EQ(dos_open("UPDATE.TXT", DOS_OPEN_READ_WRITE, h), DOS_OK);
  EXPECT_EQ(dos_back_up_at_close(h, "UPDATE.BAK", true), DOS_ERR_INVALID_HANDLE);
  dos_close(h);
  EXPECT_EQ(dos_back_up_at_close(h, "UPDATE.BAK", true), DOS_ERR_INVALID_HANDLE);
}

// The name has to be free twice: when the stream is opened and again when it is closed, as the
// "later" case shows. In the refused cases there is no stream, so their close column is not read.
TEST_F(DosBackup, ANewWholeFileTakesOnlyAFreeName) {
  struct Case {
    const char* what;
    const char* planted;  // "", "file", "link", "dangling", "later" (a file made before the close)
    uint16_t create;
    uint16_t close;
  };
  const Case cases[] = {
      {"a free name", "", DOS_OK, DOS_OK},
      {"a user's own file", "file", DOS_ERR_FILE_EXISTS, DOS_OK},
      {"a link to a file elsewhere", "link", DOS_ERR_FILE_EXISTS, DOS_OK},
      {"a dangling link", "dangling", DOS_ERR_FILE_EXISTS, DOS_OK},
      {"a file that takes the name before the close", "later", DOS_OK, DOS_ERR_FILE_EXISTS},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove_all(root_);
    std::filesystem::create_directories(root_ + "/ELSEWHERE");
    put("ELSEWHERE/VICTIM.TXT", "victim");
    const std::string planted = c.planted;
    plant(planted, host("NOTES.SAV"), "mine", host("ELSEWHERE/VICTIM.TXT"));

    // The x asks for a name nobody has, and the t for text mode, which is why "kept\n" is expected
    // as "kept\r\n" below.
    DosFile* f = dos_fopen("NOTES.SAV", "wxt");
    EXPECT_EQ(f == nullptr ? dos_stream_error() : DOS_OK, c.create);
    if (f != nullptr) {
      dos_fputs("kept\n", f);
      // The rival file appears while the stream is open. The close must then report the clash and
      // leave "theirs" as it is.
      if (planted == "later") put("NOTES.SAV", "theirs");
      const int closed = dos_fclose(f);
      EXPECT_EQ(closed == 0 ? DOS_OK : dos_stream_error(), c.close);
    }
    const bool link = planted == "link" || planted == "dangling";
    EXPECT_EQ(is_symlink(host("NOTES.SAV")), link);
    if (!link) {
      const char* kept = planted == "" ? "kept\r\n" : planted == "file" ? "mine" : "theirs";
      EXPECT_EQ(get("NOTES.SAV"), kept);
    }
    EXPECT_EQ(get("ELSEWHERE/VICTIM.TXT"), "victim");
    // A dangling link that was followed would leave VICTIM.TXT.missing here, so this listing
    // covers that case as well as the victim's contents.
    EXPECT_EQ(host_names(root_ + "/ELSEWHERE"), std::vector<std::string>{"VICTIM.TXT"});
    std::vector<std::string> expected = {"ELSEWHERE", "NOTES.SAV"};
    EXPECT_EQ(host_names(root_), expected) << "no temporary file stays";
  }
}
