// Files written whole: the old file stays as it was until the close puts
// the new one in place, through host write failures at any byte, a failed
// close, a handle never closed and a process killed part way.
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

#include "dos_test_fixture.h"
#include "platform/dos.h"
#include "platform/host_save.h"

namespace {

// Saves files through DOS handles and streams, breaks the save at a chosen point, and checks that
// the name still holds the complete old contents or the complete new ones. save_whole performs a
// full create, write and close, while tests that need a half-finished save make those calls
// themselves. host_names lists the host directory, which reveals the temporary file beside the
// target while a save is open or after a process died. Patterns with different seeds keep old and
// new contents apart.
std::string pattern_bytes(std::size_t n, char seed) {
  std::string s(n, 0);
  // The step 7 is odd, so the bytes run through 256 values before they repeat, and two different
  // seeds differ at every offset.
  for (std::size_t i = 0; i < n; ++i) s[i] = static_cast<char>(seed + i * 7);
  return s;
}

// Creates path and writes text in chunks of at most 1000 bytes: the close's
// result, or the first failing write's.
uint16_t save_whole(const char* path, const std::string& text) {
  uint16_t h = 0;
  if (uint16_t e = dos_create(path, 0, h)) return e;
  uint16_t result = DOS_OK;
  for (std::size_t at = 0; at < text.size() && result == DOS_OK; at += 1000) {
    // 35718 bytes go out as 35 chunks of 1000 and a last one of 718.
    const auto n = static_cast<uint16_t>(std::min<std::size_t>(1000, text.size() - at));
    uint16_t done = 0;
    result = dos_write(h, text.data() + at, n, done);
    // A write may return DOS_OK with fewer bytes done than asked; that counts as a full disk here.
    if (result == DOS_OK && done < n) result = DOS_ERR_DISK_FULL;
  }
  // The handle is closed even after a failed write, or it would stay open for the next save; the
  // write's error takes precedence over the close's.
  const uint16_t closed = dos_close(h);
  return result != DOS_OK ? result : closed;
}

std::vector<std::string> host_names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : std::filesystem::directory_iterator(dir)) names.push_back(e.path().filename());
  // Directory iteration has no fixed order, so the names are sorted for comparison.
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace

using DosWholeFile = DosFixture;

TEST_F(DosWholeFile, TheOldFileStaysUntilTheCloseReplacesIt) {
  put("BOOK.DAT", "old contents");
  uint16_t h = 0;
  ASSERT_EQ(dos_create("BOOK.DAT", 0, h), DOS_OK);
  uint16_t done = 0;
  ASSERT_EQ(dos_write(h, "new", 3, done), DOS_OK);
  EXPECT_EQ(get("BOOK.DAT"), "old contents") << "until the close, readers see the old file";
  EXPECT_EQ(host_names(root_).size(), 2u) << "the new bytes are in a file beside it";
  // The searches and name lookups of DOS programs never see that file.
  auto* dta = static_cast<uint8_t*>(dos_get_dta());
  // Hidden and system entries are asked for too, so the file beside it cannot be missed merely
  // because of its attributes.
  ASSERT_EQ(dos_find_first("*.*", DOS_ATTR_HIDDEN | DOS_ATTR_SYSTEM), DOS_OK);
  EXPECT_STREQ(reinterpret_cast<const char*>(dta + DTA_NAME), "BOOK.DAT");
  EXPECT_EQ(dos_find_next(), DOS_ERR_NO_MORE_FILES);
  // The handle reads back what it wrote.
  uint32_t pos = 0;
  char back[4] = {};
  // The write left the position at 3, so the handle goes back to the start before it reads.
  ASSERT_EQ(dos_seek(h, 0, DOS_SEEK_SET, pos), DOS_OK);
  ASSERT_EQ(dos_read(h, back, 3, done), DOS_OK);
  EXPECT_STREQ(back, "new");
  EXPECT_EQ(dos_close(h), DOS_OK);
  EXPECT_EQ(get("BOOK.DAT"), "new");
  EXPECT_EQ(host_names(root_), std::vector<std::string>{"BOOK.DAT"});
}

TEST_F(DosWholeFile, HostFailuresLeaveThePreviousFileAsItWas) {
  const std::string old_file = pattern_bytes(30000, 'a');
  const std::string new_file = pattern_bytes(35718, 'b');
  enum class Where { Write, Close, Flush };
  struct Case {
    const char* what;
    Where where;
    long at;  // Write: the byte the host write fails at
    int host_errno;
    uint16_t error;  // what the save reports
  };
  const Case cases[] = {
      {"disk full at the first byte", Where::Write, 0, ENOSPC, DOS_ERR_DISK_FULL},
      {"quota at byte 12", Where::Write, 12, EDQUOT, DOS_ERR_DISK_FULL},
      {"size limit at byte 20000", Where::Write, 20000, EFBIG, DOS_ERR_DISK_FULL},
      {"disk full at the last byte", Where::Write, 35717, ENOSPC, DOS_ERR_DISK_FULL},
      {"I/O error at byte 20000", Where::Write, 20000, EIO, DOS_ERR_FAIL_ON_INT24},
      {"failed close", Where::Close, 0, EIO, DOS_ERR_GENERAL_FAILURE},
      {"disk full at the close", Where::Close, 0, ENOSPC, DOS_ERR_DISK_FULL},
      {"the flush to the disk fails", Where::Flush, 0, EIO, DOS_ERR_GENERAL_FAILURE},
      {"the disk fills at the flush", Where::Flush, 0, ENOSPC, DOS_ERR_DISK_FULL},
  };
  for (const Case& c : cases) {
    put("BOOK.DAT", old_file);
    switch (c.where) {
      case Where::Write: dos_inject_write_failure(static_cast<uint32_t>(c.at), c.host_errno); break;
      case Where::Close: dos_inject_close_failure(c.host_errno); break;
      case Where::Flush: inject_save_flush_failure(c.host_errno); break;
    }
    EXPECT_EQ(save_whole("BOOK.DAT", new_file), c.error) << c.what;
    EXPECT_EQ(get("BOOK.DAT"), old_file) << c.what;
    EXPECT_EQ(host_names(root_), std::vector<std::string>{"BOOK.DAT"}) << c.what << ": no temporary file stays";
    EXPECT_EQ(save_whole("BOOK.DAT", new_file), DOS_OK) << c.what << ": the next save goes through";
    EXPECT_EQ(get("BOOK.DAT"), new_file) << c.what;
  }
}

TEST_F(DosWholeFile, AFailureBeforeAnyFileExistedLeavesNoFile) {
  dos_inject_write_failure(12, ENOSPC);
  EXPECT_EQ(save_whole("NEW.DAT", pattern_bytes(100, 'x')), DOS_ERR_DISK_FULL);
  // Neither NEW.DAT nor a temporary file may be left.
  EXPECT_TRUE(host_names(root_).empty());
}

TEST_F(DosWholeFile, StreamsOpenedForWritingAreWrittenWhole) {
  put("NOTES.TXT", "kept\r\n");
  DosFile* f = dos_fopen("NOTES.TXT", "w");
  ASSERT_NE(f, nullptr);
  dos_fputs("line one\n", f);
  // The failure is set after dos_fputs and still hits, because the text has not reached the host
  // yet; the caller learns of the loss from dos_fclose.
  dos_inject_write_failure(4, ENOSPC);
  EXPECT_EQ(dos_fclose(f), -1);
  EXPECT_EQ(get("NOTES.TXT"), "kept\r\n");
  // Appending and updating stay in place.
  f = dos_fopen("NOTES.TXT", "a");
  ASSERT_NE(f, nullptr);
  dos_fputs("more\n", f);
  // An appending stream writes to the real file, so its text is visible after a flush, before the
  // close.
  dos_fflush(f);
  EXPECT_EQ(get("NOTES.TXT"), "kept\r\nmore\r\n");
  EXPECT_EQ(dos_fclose(f), 0);
}

TEST_F(DosWholeFile, AHandleNeverClosedReplacesNothing) {
  put("BOOK.DAT", "old");
  uint16_t h = 0, done = 0;
  ASSERT_EQ(dos_create("BOOK.DAT", 0, h), DOS_OK);
  ASSERT_EQ(dos_write(h, "new", 3, done), DOS_OK);
  // The reset stands in for a program that ends without closing: the written bytes are dropped,
  // not put in place.
  dos_reset_files();
  dos_map_drive(DRIVE_D, root_);
  EXPECT_EQ(get("BOOK.DAT"), "old");
  EXPECT_EQ(host_names(root_), std::vector<std::string>{"BOOK.DAT"});
}

TEST_F(DosWholeFile, AProcessKilledWhileSavingLeavesTheOldFile) {
  const std::string old_file = pattern_bytes(35718, 'o');
  for (long kill_at : {0L, 12L, 20000L, 35717L}) {
    put("BOOK.DAT", old_file);
    // The child works on its own copy of the DOS state, so the parent has no open handle for
    // BOOK.DAT afterwards.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      // The child is killed in the middle of its write at byte kill_at.
      uint16_t h = 0, done = 0;
      // _exit skips the test framework's clean-up in the child, and its status 2 makes the signal
      // check in the parent fail.
      if (dos_create("BOOK.DAT", 0, h) != DOS_OK) ::_exit(2);
      const std::string text = pattern_bytes(35718, 'n');
      // kill_at bytes are written and the handle is left open when the signal comes. The largest
      // value, 35717, still fits the 16-bit count.
      dos_write(h, text.data(), static_cast<uint16_t>(kill_at), done);
      ::kill(::getpid(), SIGKILL);
      ::_exit(3);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << kill_at;
    EXPECT_EQ(get("BOOK.DAT"), old_file) << kill_at;
    // What the killed process left goes at the next save of the file.
    EXPECT_EQ(host_names(root_).size(), 2u) << kill_at;
    EXPECT_EQ(save_whole("BOOK.DAT", "next"), DOS_OK);
    EXPECT_EQ(host_names(root_), std::vector<std::string>{"BOOK.DAT"}) << kill_at;
  }
}

TEST_F(DosWholeFile, TheNewFileKeepsPermissionsAndLinksAreFollowed) {
  // Bits the umask would take from a new file are kept too.
  const mode_t umask_before = ::umask(022);
  for (mode_t mode : {0640, 0666, 0664, 0600, 0444}) {
    put("BOOK.DAT", "old");
    ASSERT_EQ(::chmod(host("BOOK.DAT").c_str(), mode), 0);
    // A read-only file is refused by dos_create; the platform's own
    // callers of the save keep its bits all the same.
    const bool replaced = mode & 0200 ? save_whole("BOOK.DAT", "new") == DOS_OK
                                      : save_host_file(host("BOOK.DAT"), "new") == 0;
    ASSERT_TRUE(replaced) << std::oct << mode;
    struct stat st {};
    ASSERT_EQ(::stat(host("BOOK.DAT").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
    EXPECT_EQ(get("BOOK.DAT"), "new") << std::oct << mode;
  }
  ::umask(umask_before);

  make_dir("REAL");
  put("REAL/TARGET.DAT", "old");
  ASSERT_EQ(::symlink((root_ + "/REAL/TARGET.DAT").c_str(), host("LINK.DAT").c_str()), 0);
  ASSERT_EQ(save_whole("LINK.DAT", "through the link"), DOS_OK);
  EXPECT_EQ(get("REAL/TARGET.DAT"), "through the link");
  struct stat lst {};
  ASSERT_EQ(::lstat(host("LINK.DAT").c_str(), &lst), 0);
  EXPECT_TRUE(S_ISLNK(lst.st_mode)) << "the link stays a link";
}

TEST_F(DosWholeFile, CreateNewAndUpdatesWriteInPlace) {
  uint16_t h = 0, done = 0;
  ASSERT_EQ(dos_create_new("LOCK.DAT", 0, h), DOS_OK);
  EXPECT_TRUE(host_exists("LOCK.DAT")) << "the name is taken at once";
  // The first handle is still open and has written nothing, yet the second attempt must fail: this
  // is what lets a program use the file as a lock.
  EXPECT_EQ(dos_create_new("LOCK.DAT", 0, h), DOS_ERR_FILE_EXISTS);
  ASSERT_EQ(dos_write(h, "abc", 3, done), DOS_OK);
  EXPECT_EQ(dos_close(h), DOS_OK);
  ASSERT_EQ(dos_open("LOCK.DAT", DOS_OPEN_READ_WRITE, h), DOS_OK);
  ASSERT_EQ(dos_write(h, "X", 1, done), DOS_OK);
  // One byte is written at offset 0 and "bc" stays; the host file is read while the handle is
  // still open.
  EXPECT_EQ(get("LOCK.DAT"), "Xbc") << "an update is seen at once";
  EXPECT_EQ(dos_close(h), DOS_OK);
}

namespace {
std::vector<std::pair<SaveStep, std::string>> save_steps;
void record_save_step(SaveStep step, const std::string& path) { save_steps.emplace_back(step, path); }
}  // namespace

// The new bytes are on the disk before they take the old file's place, and
// the rename is on the disk after it: a crash in between leaves the old file
// or the whole new one, never a name holding bytes still in the cache.
TEST_F(DosWholeFile, TheFlushComesBeforeTheRenameAndTheFolderAfterIt) {
  for (bool existed : {false, true}) {
    SCOPED_TRACE(existed ? "an old file replaced" : "a new file");
    std::filesystem::remove(host("BOOK.DAT"));
    if (existed) put("BOOK.DAT", "old");
    save_steps.clear();
    watch_save_steps(&record_save_step);
    ASSERT_EQ(save_whole("BOOK.DAT", pattern_bytes(5000, 'n')), DOS_OK);
    watch_save_steps(nullptr);
    ASSERT_EQ(save_steps.size(), 3u);
    EXPECT_EQ(save_steps[0].first, SaveStep::Flushed);
    EXPECT_EQ(std::filesystem::path(save_steps[0].second).parent_path(), std::filesystem::path(root_))
        << "the temporary file lies beside the file";
    EXPECT_NE(save_steps[0].second, host("BOOK.DAT"));
    EXPECT_EQ(save_steps[1], std::make_pair(SaveStep::Renamed, host("BOOK.DAT")));
    EXPECT_EQ(save_steps[2], std::make_pair(SaveStep::FolderFlushed, host("BOOK.DAT")));
  }
}

// A link planted at any name an earlier scheme would have used (this
// process's id and a count) is neither followed nor in the way, and each
// save draws a temporary name of its own.
TEST_F(DosWholeFile, TemporaryNamesCannotBeKnownBeforeAndLinksThereAreNeverFollowed) {
  make_dir("ELSEWHERE");
  put("ELSEWHERE/VICTIM.DAT", "victim");
  put("BOOK.DAT", "old");
  const std::string pid = std::to_string(::getpid());
  for (int n = 0; n <= 64; ++n) {
    const std::string name = std::string(DOS_SAVE_TEMP_PREFIX) + pid + "-" + std::to_string(n) + "-BOOK.DAT";
    ASSERT_EQ(::symlink(host("ELSEWHERE/VICTIM.DAT").c_str(), host(name).c_str()), 0);
  }
  std::vector<std::string> temporaries;
  for (int round = 0; round < 3; ++round) {
    save_steps.clear();
    watch_save_steps(&record_save_step);
    ASSERT_EQ(save_whole("BOOK.DAT", "new " + std::to_string(round)), DOS_OK) << round;
    watch_save_steps(nullptr);
    ASSERT_FALSE(save_steps.empty());
    temporaries.push_back(save_steps[0].second);
  }
  EXPECT_EQ(get("ELSEWHERE/VICTIM.DAT"), "victim");
  EXPECT_EQ(get("BOOK.DAT"), "new 2");
  EXPECT_NE(temporaries[0], temporaries[1]);
  EXPECT_NE(temporaries[1], temporaries[2]);
}
