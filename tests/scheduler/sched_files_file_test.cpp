// The appointment file on disk: saving with and without changes, failed
// saves, opening missing, good and corrupt files, the file selector and the
// new-file dialog, and the delete command with the note files it removes.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/headless.h"
#include "platform/interrupts.h"
#include "platform/little_endian.h"
#include "runtime/idle_hook.h"
#include "scheduler/alarms.h"
#include "scheduler/appointment_file.h"
#include "scheduler/note_files.h"
#include "sched_files_fixture.h"

namespace {

using headless::Script;

// A folder made read-only for this process while it lives: its write
// permissions taken away, or, where they stop nobody (root), a read-only
// mount of it in a mount namespace of this process's own.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(std::string path) : path_(std::move(path)) {
    if (::geteuid() != 0) {
      chmodded_ = ::chmod(path_.c_str(), 0555) == 0;
    } else if (::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               ::mount(path_.c_str(), path_.c_str(), nullptr, MS_BIND, nullptr) == 0) {
      mounted_ = true;
      ::mount(nullptr, path_.c_str(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr);
    }
    const std::string probe = path_ + "/probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    works_ = fd < 0;
    if (fd >= 0) {
      ::close(fd);
      ::unlink(probe.c_str());
    }
  }
  ~ReadOnlyFolder() {
    if (mounted_) ::umount2(path_.c_str(), MNT_DETACH);
    if (chmodded_) ::chmod(path_.c_str(), 0755);
  }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
  bool works() const { return works_; }

 private:
  std::string path_;
  bool chmodded_ = false, mounted_ = false, works_ = false;
};

class SchedFilesDisk : public SchedFilesTest {
 protected:
  static void add_appointment(const char* description, uint32_t start, int16_t note) {
    Appointment& a = sched.appointments[sched.appointment_count++];
    std::strcpy(a.description, description);
    a.start = start;
    a.note_number = note;
  }
  // A good file image of what the tables hold now.
  static std::vector<uint8_t> current_image() {
    std::vector<uint8_t> bytes(APPOINTMENT_FILE_SIZE);
    build_appointment_file_image(bytes);
    return bytes;
  }
  static std::vector<uint8_t> as_bytes(const std::string& text) { return {text.begin(), text.end()}; }
  static int queued_refreshes() {
    int n = 0;
    for (KeyCode k : idle.key_queue) n += k == KEY_REFRESH;
    return n;
  }
};

TEST_F(SchedFilesDisk, SaveWritesTheWholeFileOnlyWhenDirty) {
  std::strcpy(sched.file_path, "D:\\HOME\\WORK.A0a");
  add_appointment("Lunch", 1000, NO_NOTE);
  sched.dirty = 0;
  save_appointment_file();
  EXPECT_FALSE(host_exists("HOME/WORK.A0a")) << "nothing changed: nothing written";

  sched.dirty = 3;
  save_appointment_file();
  EXPECT_EQ(sched.dirty, 0);
  const std::string written = get("HOME/WORK.A0a");
  ASSERT_EQ(written.size(), 35718u);
  EXPECT_EQ(as_bytes(written), current_image());
  EXPECT_FALSE(headless::screen_contains("Saving scheduler information...")) << "the status box is gone again";
}

TEST_F(SchedFilesDisk, FailedSaveKeepsTheOldFileAndTheChanges) {
  // The folder does not exist: the file cannot be created.
  std::strcpy(sched.file_path, "D:\\NOWHERE\\WORK.A0a");
  sched.dirty = 1;
  run_until_script_ends([] { save_appointment_file(); });
  EXPECT_TRUE(headless::screen_contains("Unable to save appointments (disk full?" "?)!"));
  EXPECT_EQ(sched.dirty, 1) << "the changes still count as unsaved";

  // The host's write fails at a byte of the file (a full disk, a quota, a
  // size limit, an I/O error), or the close fails: the old file stays byte
  // for byte, the message shows, the changes stay unsaved, and the next
  // save writes all of it.
  struct Case {
    const char* what;
    long at;  // byte of the failed write; -1: the close fails
    int host_errno;
  };
  const Case cases[] = {
      {"first byte", 0, ENOSPC},          {"in the header", 12, EDQUOT},
      {"in the appointments", 20000, EFBIG}, {"last byte", 35717, ENOSPC},
      {"I/O error", 20000, EIO},          {"failed close", -1, EIO},
  };
  for (const Case& c : cases) {
    begin(Script{});
    add_appointment("Old", 1000, NO_NOTE);
    const std::vector<uint8_t> old_file = current_image();
    put("HOME/WORK.A0a", old_file);
    std::strcpy(sched.file_path, "D:\\HOME\\WORK.A0a");
    add_appointment("New", 2000, NO_NOTE);
    sched.dirty = 1;
    if (c.at >= 0) {
      dos_inject_write_failure(static_cast<uint32_t>(c.at), c.host_errno);
    } else {
      dos_inject_close_failure(c.host_errno);
    }
    // An I/O error asks the critical-error handler first; Fail is the answer.
    set_vector(INT_CRITICAL_ERROR, [](Registers& regs) { regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | 3); });
    run_until_script_ends([] { save_appointment_file(); });
    EXPECT_TRUE(headless::screen_contains("Unable to save appointments (disk full?" "?)!")) << c.what;
    EXPECT_EQ(as_bytes(get("HOME/WORK.A0a")), old_file) << c.what;
    EXPECT_EQ(sched.dirty, 1) << c.what;
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(host("HOME"))) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"WORK.A0a"}) << c.what << ": no temporary file stays";

    begin(Script{});
    std::strcpy(sched.file_path, "D:\\HOME\\WORK.A0a");
    add_appointment("Old", 1000, NO_NOTE);
    add_appointment("New", 2000, NO_NOTE);
    sched.dirty = 1;
    save_appointment_file();
    EXPECT_EQ(sched.dirty, 0) << c.what;
    EXPECT_EQ(as_bytes(get("HOME/WORK.A0a")), current_image()) << c.what;
  }
}

TEST_F(SchedFilesDisk, AFailedSaveKeepsTheOpenFileOpen) {
  // Opening another file first saves this one; when that fails, the
  // changes are not given up for the other file.
  begin(Script{}.key("Enter"));
  std::strcpy(sched.file_path, "D:\\HOME\\OLD.A0a");
  add_appointment("Kept", 7000, NO_NOTE);
  sched.dirty = 1;
  dos_inject_write_failure(0, ENOSPC);
  EXPECT_EQ(open_appointment_file("D:\\HOME\\NEW.A0a"), 0);
  EXPECT_STREQ(sched.file_path, "D:\\HOME\\OLD.A0a");
  EXPECT_EQ(sched.appointment_count, 1);
  EXPECT_EQ(sched.dirty, 1);
  EXPECT_FALSE(host_exists("HOME/OLD.A0a"));
}

TEST_F(SchedFilesDisk, OpenReadsAGoodFileAndDoesWhatFollowsAnOpen) {
  add_appointment("Dentist", 5000, 4);
  sched.appointments[0].alarm_type = ALARM_TYPE_SOUND;
  sched.memo_index[0] = MemoIndexEntry{86400, 2};
  sched.memo_count = 1;
  sched.todo_items[0].priority = PRIORITY_MEDIUM;
  sched.todo_count = 1;
  put("HOME/WORK.A0a", current_image());
  clear_appointment_tables();
  sched.view = VIEW_WEEK;
  set_clock_enabled(1);

  ASSERT_EQ(open_appointment_file("D:\\HOME\\WORK.A0a"), 1);
  EXPECT_STREQ(sched.file_path, "D:\\HOME\\WORK.A0a");
  EXPECT_EQ(sched.appointment_count, 1);
  EXPECT_STREQ(sched.appointments[0].description, "Dentist");
  EXPECT_EQ(sched.appointments[0].note_number, 4);
  EXPECT_EQ(sched.memo_count, 1);
  EXPECT_EQ(sched.memo_index[0].note_number, 2);
  EXPECT_EQ(sched.todo_items[0].priority, PRIORITY_MEDIUM);
  // Today (the headless clock starts on 5 January 2026), the calendar, a
  // refresh for the view, the clock back on, the settings and alarms.
  EXPECT_EQ(sched.current_month, 1);
  EXPECT_EQ(sched.current_day, 5);
  EXPECT_EQ(sched.current_year, 2026);
  EXPECT_EQ(sched.view, VIEW_CALENDAR);
  EXPECT_EQ(queued_refreshes(), 1);
  EXPECT_EQ(idle.clock.clock_switch, 1);
  // The settings keep the path as the last file, and are saved.
  EXPECT_STREQ(sched_config.last_file, "D:\\HOME\\WORK.A0a");
  const std::string settings = get("HOME/APPOINT.V0a");
  ASSERT_EQ(settings.size(), 936u);
  EXPECT_EQ(settings.substr(12 + SC_LAST_FILE, 17), std::string("D:\\HOME\\WORK.A0a", 17));
  // The kernel's alarm table is rebuilt: the one alarm, no fired entry.
  EXPECT_EQ(alarm_table_[ALARM_TABLE_ENTRIES + AE_ALARM_TYPE], ALARM_TYPE_SOUND);
  EXPECT_EQ(alarm_table_[ALARM_TABLE_ENTRIES + ALARM_ENTRY_SIZE], 0) << "nothing past it";
  EXPECT_EQ(alarm_fired_index(), ALARM_NONE);
  EXPECT_FALSE(headless::screen_contains("Select Appointment File")) << "a path given: no file selector";
}

TEST_F(SchedFilesDisk, OpenSavesTheChangedFileFirstAndAMissingFileGivesEmptyTables) {
  std::strcpy(sched.file_path, "D:\\HOME\\OLD.A0a");
  add_appointment("Kept", 7000, NO_NOTE);
  sched.dirty = 1;
  ASSERT_EQ(open_appointment_file("D:\\HOME\\NEW.A0a"), 1);
  EXPECT_EQ(get("HOME/OLD.A0a").size(), 35718u) << "the old file was saved before the new one opened";
  EXPECT_EQ(sched.dirty, 0);
  EXPECT_EQ(sched.appointment_count, 0);
  EXPECT_EQ(sched.appointments[0].description[0], 0) << "tables zero-filled";
  EXPECT_EQ(sched.appointments[0].note_number, 0);
  EXPECT_FALSE(host_exists("HOME/NEW.A0a")) << "a new file is created only by the first save after a change";
  EXPECT_STREQ(sched.file_path, "D:\\HOME\\NEW.A0a");
}

TEST_F(SchedFilesDisk, CorruptFilesAreReportedSetAsideAndGiveEmptyTables) {
  add_appointment("Lost", 9000, NO_NOTE);
  const std::vector<uint8_t> good = current_image();
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  std::vector<Case> cases;
  std::vector<uint8_t> magic = good;
  magic[0] = 0x90;
  cases.push_back({"magic", magic});
  for (std::size_t offset : {std::size_t{14 + 30}, std::size_t{27516 + 3}, std::size_t{28118 + 94}}) {
    std::vector<uint8_t> sum = good;
    sum[offset] ^= 0x40;
    cases.push_back({"table sum", sum});
  }
  std::vector<uint8_t> count = good;
  write_le16(&count[12], 300);  // a good checksum, but more than 250 appointments
  cases.push_back({"count 300", count});
  cases.push_back({"short file", std::vector<uint8_t>(good.begin(), good.end() - 100)});
  cases.push_back({"cut at 20000", std::vector<uint8_t>(good.begin(), good.begin() + 20000)});
  cases.push_back({"header only", std::vector<uint8_t>(good.begin(), good.begin() + 12)});
  cases.push_back({"empty file", {}});

  for (const Case& c : cases) {
    // First the box on the screen, then (with Enter for it) the rest.
    begin(Script{});
    put("HOME/BAD.A0a", c.bytes);
    run_until_script_ends([] { open_appointment_file("D:\\HOME\\BAD.A0a"); });
    EXPECT_TRUE(headless::screen_contains("Appointment file 'BAD.A0a' is corrupt!")) << c.what;
    EXPECT_TRUE(headless::screen_contains("Kept as 'BAD.~00'.")) << c.what << ": the box says where it went";

    begin(Script{}.key("Enter"));
    put("HOME/BAD.A0a", c.bytes);
    sched.appointment_count = 5;
    ASSERT_EQ(open_appointment_file("D:\\HOME\\BAD.A0a"), 1) << c.what;
    EXPECT_EQ(sched.appointment_count, 0) << c.what;
    EXPECT_EQ(sched.appointments[0].description[0], 0) << c.what;
    EXPECT_FALSE(host_exists("HOME/BAD.A0a")) << c.what << ": the corrupt file is set aside";
    EXPECT_EQ(as_bytes(get("HOME/BAD.~00")), c.bytes) << c.what << ": with its bytes";
    EXPECT_STREQ(sched.file_path, "D:\\HOME\\BAD.A0a") << c.what;
    // The next save makes a fresh file; the one set aside stays.
    add_appointment("Fresh", 100, NO_NOTE);
    sched.dirty = 1;
    save_appointment_file();
    EXPECT_EQ(as_bytes(get("HOME/BAD.A0a")), current_image()) << c.what;
    EXPECT_EQ(as_bytes(get("HOME/BAD.~00")), c.bytes) << c.what;
    std::filesystem::remove(find_host("HOME/BAD.~00"));
    std::filesystem::remove(find_host("HOME/BAD.A0a"));
  }
}

TEST_F(SchedFilesDisk, OnlyThisUsersFilesInTheHomeDirectoryCountAsTheLastFile) {
  struct Case {
    const char* path;
    bool own;
  };
  const Case cases[] = {
      {"D:\\HOME\\WORK.A0a", true},
      {"d:\\home\\work.a0A", true},
      {"D:\\HOME\\ABCDEFGH.A0a", true},
      {"C:\\tmp\\x\\X.TXT", false},
      {"K:\\PVX.CFG", false},
      {"D:\\HOME\\WORK.A02", false},
      {"D:\\HOME\\..\\HOME\\WORK.A0a", false},
      {"D:\\HOME\\..\\WORK.A0a", false},
      {"D:\\OTHER\\WORK.A0a", false},
      {"D:\\HOME\\ABCDEFGHI.A0a", false},
      {"D:\\HOME\\.A0a", false},
      {"D:\\HOME\\W*.A0a", false},
      {"", false},
  };
  for (const Case& c : cases) EXPECT_EQ(is_own_appointment_file_path(c.path), c.own) << c.path;
}

TEST_F(SchedFilesDisk, AFileAnotherSchedulerHoldsIsRefused) {
  put("HOME/WORK.A0a", current_image());
  int other = 0;
  ASSERT_EQ(dos_hold_file("D:\\HOME\\WORK.A0a", other), DOS_OK);
  run_until_script_ends([] { open_appointment_file("D:\\HOME\\WORK.A0a"); });
  EXPECT_TRUE(headless::screen_contains("Appointment file 'WORK.A0a' is in use by another scheduler!"));
  // Once answered, the selector comes instead of the file.
  begin(Script{}.key("Enter"));
  ASSERT_EQ(dos_hold_file("D:\\HOME\\WORK.A0a", other), DOS_OK);
  run_until_script_ends([] { open_appointment_file("D:\\HOME\\WORK.A0a"); });
  EXPECT_TRUE(headless::screen_contains("Select Appointment File to Load"));
  EXPECT_STRNE(sched.file_path, "D:\\HOME\\WORK.A0a");

  // The first scheduler holds its file while it is open and saves normally.
  begin(Script{});
  ASSERT_EQ(open_appointment_file("D:\\HOME\\MINE.A0a"), 1);
  EXPECT_EQ(dos_hold_file("D:\\HOME\\MINE.A0a", other), DOS_ERR_SHARING_VIOLATION);
  add_appointment("Mine", 300, NO_NOTE);
  sched.dirty = 1;
  save_appointment_file();
  EXPECT_EQ(as_bytes(get("HOME/MINE.A0a")), current_image());
  EXPECT_EQ(dos_hold_file("D:\\HOME\\MINE.A0a", other), DOS_ERR_SHARING_VIOLATION) << "the save keeps the hold";
  // Opening another file lets it go.
  ASSERT_EQ(open_appointment_file("D:\\HOME\\NEXT.A0a"), 1);
  EXPECT_EQ(dos_hold_file("D:\\HOME\\MINE.A0a", other), DOS_OK);
}

TEST_F(SchedFilesDisk, ReadOnlyFilesOpenAndFoldersAreRefused) {
  add_appointment("Kept", 700, NO_NOTE);
  const std::vector<uint8_t> file = current_image();
  put("HOME/RO.A0a", file);
  std::filesystem::permissions(host("HOME/RO.A0a"), std::filesystem::perms::owner_read);
  clear_appointment_tables();
  run_until_script_ends([] { open_appointment_file("D:\\HOME\\RO.A0a"); });
  EXPECT_TRUE(headless::screen_contains("Appointment file 'RO.A0a' is read-only! Changes cannot be saved."));
  EXPECT_EQ(sched.appointment_count, 1) << "it opens for reading";
  // Told once: saves write nothing and say nothing; the changes stay.
  begin(Script{}.key("Enter"));
  ASSERT_EQ(open_appointment_file("D:\\HOME\\RO.A0a"), 1);
  add_appointment("Changed", 800, NO_NOTE);
  sched.dirty = 1;
  save_appointment_file();
  EXPECT_EQ(sched.dirty, 1);
  EXPECT_EQ(as_bytes(get("HOME/RO.A0a")), file);

  begin(Script{});
  std::filesystem::create_directories(host("HOME/DIR.A0a"));
  run_until_script_ends([] { open_appointment_file("D:\\HOME\\DIR.A0a"); });
  EXPECT_TRUE(headless::screen_contains("Unable to open appointment file 'DIR.A0a'!"));
  begin(Script{}.key("Enter"));
  run_until_script_ends([] { open_appointment_file("D:\\HOME\\DIR.A0a"); });
  EXPECT_TRUE(headless::screen_contains("Select Appointment File to Load"));
  EXPECT_TRUE(std::filesystem::is_directory(host("HOME/DIR.A0a")));
}

// A home folder this user may not write (read-only permissions, or for a
// user the permissions do not stop, a read-only mount of it): the file is
// read and opens read-only with the read-only message, not as a file in use.
TEST_F(SchedFilesDisk, AFolderThatCannotBeWrittenOpensItsFileReadOnly) {
  add_appointment("Kept", 700, NO_NOTE);
  const std::vector<uint8_t> file = current_image();
  put("HOME/RO.A0a", file);
  clear_appointment_tables();
  const ReadOnlyFolder home(host("HOME"));
  if (!home.works()) GTEST_SKIP() << "no way to make a folder read-only here";
  // Enter for the message, and for the settings file that cannot be saved
  // in that folder either.
  begin(Script{}.keys("Enter Enter"));
  ASSERT_EQ(open_appointment_file("D:\\HOME\\RO.A0a"), 1);
  EXPECT_TRUE(sched.file_read_only);
  EXPECT_EQ(sched.appointment_count, 1) << "it is read";
  EXPECT_STREQ(sched.appointments[0].description, "Kept");
  begin(Script{});
  run_until_script_ends([] { open_appointment_file("D:\\HOME\\RO.A0a"); });
  EXPECT_TRUE(headless::screen_contains("Appointment file 'RO.A0a' is read-only! Changes cannot be saved."));
  EXPECT_FALSE(headless::screen_contains("in use"));
}

TEST_F(SchedFilesDisk, FileSelectorListsThisUsersFiles) {
  add_appointment("Planned", 100, NO_NOTE);
  put("HOME/PLAN.A0a", current_image());
  clear_appointment_tables();
  put("HOME/ZED.A0a", current_image());
  put("HOME/ELSE.A01", current_image());  // user 1's file
  set_clock_enabled(1);
  run_until_script_ends([] { open_appointment_file(""); });  // an empty path counts as none
  EXPECT_TRUE(headless::screen_contains(" Select Appointment File to Load "));
  EXPECT_TRUE(headless::screen_contains("[New File]"));
  EXPECT_TRUE(headless::screen_contains("PLAN.A0A"));
  EXPECT_TRUE(headless::screen_contains("ZED.A0A"));
  EXPECT_FALSE(headless::screen_contains("ELSE")) << "only this user's files";
  EXPECT_FALSE(headless::screen_contains("Search Pattern:")) << "no pattern field";
  EXPECT_EQ(idle.clock.clock_switch, 1) << "the clock is back on after the dialog went";

  // Cancel: nothing opens, nothing else happens.
  begin(Script{}.key("Esc"));
  set_clock_enabled(1);
  std::strcpy(sched.file_path, "D:\\HOME\\OLD.A0a");
  EXPECT_EQ(open_appointment_file(nullptr), 0);
  EXPECT_EQ(idle.clock.clock_switch, 1);
  EXPECT_STREQ(sched.file_path, "D:\\HOME\\OLD.A0a");
  EXPECT_STREQ(sched_config.last_file, "");
  EXPECT_FALSE(host_exists("HOME/APPOINT.V0a")) << "the settings are not saved";
  EXPECT_EQ(alarm_table_[0], 0xAA) << "the alarm table is left alone";

  // The file under the highlight (after "[New File]") is opened.
  begin(Script{}.keys("Down Enter"));
  ASSERT_EQ(open_appointment_file(nullptr), 1);
  EXPECT_STREQ(sched.file_path, "D:\\HOME\\PLAN.A0A");
  EXPECT_STREQ(sched.appointments[0].description, "Planned");
  EXPECT_FALSE(headless::screen_contains("Select Appointment File")) << "the selector is closed";
}

TEST_F(SchedFilesDisk, NewFileDialogAsksForABaseName) {
  // "[New File]" is the first entry: Enter chooses it and the dialog opens.
  begin(Script{}.key("Enter"));
  run_until_script_ends([] { open_appointment_file(nullptr); });
  EXPECT_TRUE(headless::screen_contains(" New Appointment File! "));
  EXPECT_TRUE(headless::screen_contains("is the user number."));
  EXPECT_TRUE(headless::screen_contains("Enter filename:         .A0a"));
  EXPECT_TRUE(headless::screen_contains("Press \x11\xc4\xd9 to accept, Esc to cancel"));

  struct Case {
    const char* typed;
    const char* end_key;
    int16_t result;
    const char* path;
  };
  for (Case c : {Case{"work1", "Enter", 1, "D:\\HOME\\WORK1.A0a"}, Case{"ab-c.d", "F9", 1, "D:\\HOME\\ABCD.A0a"},
                 Case{"work", "Esc", 0, ""}, Case{"work", "F10", 0, ""}, Case{"", "Enter", 0, ""},
                 Case{"  ", "Enter", 0, ""}}) {
    begin(Script{}.key("Enter").text(c.typed).key(c.end_key));
    set_clock_enabled(1);
    EXPECT_EQ(open_appointment_file(nullptr), c.result) << c.typed << " " << c.end_key;
    EXPECT_STREQ(sched.file_path, c.path) << c.typed << " " << c.end_key;
    EXPECT_EQ(idle.clock.clock_switch, 1);
    EXPECT_FALSE(headless::screen_contains("New Appointment File")) << "the dialog is closed";
  }
}

TEST_F(SchedFilesDisk, DeletingAFileDeletesTheNotesItNames) {
  // Three appointments (two with notes), memos and to-do items with notes;
  // note numbers past the counts do not count.
  add_appointment("a", 1, 1);
  add_appointment("b", 2, NO_NOTE);
  add_appointment("c", 3, 2);
  sched.appointments[3].note_number = 9;
  sched.memo_index[0] = MemoIndexEntry{0, 3};
  sched.memo_count = 1;
  sched.todo_items[0].note_number = NO_NOTE;
  sched.todo_items[1].note_number = 4;
  sched.todo_count = 2;
  put("HOME/OTHER.A0a", current_image());
  for (int n : {1, 2, 3, 4, 5, 9}) {
    char path[NOTE_PATH_SIZE];
    make_note_path(static_cast<int16_t>(n), path);
    put("HOME/" + std::string(std::strrchr(path, '\\') + 1), "note");
  }

  delete_file_and_notes("D:\\HOME\\OTHER.A0a");
  EXPECT_FALSE(host_exists("HOME/OTHER.A0a"));
  for (const char* gone : {"NOTE0001.N0a", "NOTE0002.N0a", "NOTE0003.N0a", "NOTE0004.N0a"})
    EXPECT_FALSE(host_exists(std::string("HOME/") + gone)) << gone;
  EXPECT_TRUE(host_exists("HOME/NOTE0005.N0a"));
  EXPECT_TRUE(host_exists("HOME/NOTE0009.N0a")) << "past the appointment count";

  // A file of another kind is deleted without touching any note.
  put("HOME/ODD.A0a", std::string(40, 'x'));
  delete_file_and_notes("D:\\HOME\\ODD.A0a");
  EXPECT_FALSE(host_exists("HOME/ODD.A0a"));
  EXPECT_TRUE(host_exists("HOME/NOTE0005.N0a"));

  // A file cut inside its to-do table keeps its to-do notes (the missing
  // records would otherwise read as note 0).
  clear_appointment_tables();
  sched.todo_items[0].note_number = 5;
  sched.todo_count = 80;
  std::vector<uint8_t> cut = current_image();
  cut.resize(28118 + 10);
  put("HOME/NOTE0000.N0a", "zero");
  put("HOME/CUT.A0a", cut);
  delete_file_and_notes("D:\\HOME\\CUT.A0a");
  EXPECT_FALSE(host_exists("HOME/CUT.A0a"));
  EXPECT_TRUE(host_exists("HOME/NOTE0000.N0a"));
  EXPECT_TRUE(host_exists("HOME/NOTE0005.N0a"));
}

TEST_F(SchedFilesDisk, DeleteCommandRefusesTheActiveFileAndAsksForOthers) {
  put("HOME/ACTIVE.A0a", std::string(35718, '\0'));
  put("HOME/OTHER.A0a", std::string(35718, '\0'));
  const auto start = [this](const Script& script) {
    begin(script);
    std::strcpy(sched.file_path, "D:\\HOME\\ACTIVE.A0a");
    set_clock_enabled(1);
  };
  // The selector spells the active file in upper case: still the active one.
  start(Script{});
  run_until_script_ends([] { delete_appointment_file(); });
  EXPECT_TRUE(headless::screen_contains(" Select Appointment File to Delete "));
  EXPECT_FALSE(headless::screen_contains("[New File]"));
  start(Script{}.key("Enter"));
  run_until_script_ends([] { delete_appointment_file(); });
  EXPECT_TRUE(headless::screen_contains("You cannot delete the active scheduler file!"));

  // Then the selector again; another file is asked about.
  start(Script{}.keys("Enter Enter Down Enter"));
  run_until_script_ends([] { delete_appointment_file(); });
  EXPECT_TRUE(headless::screen_contains("Do you wish to delete 'OTHER.A0A'?"));
  EXPECT_TRUE(host_exists("HOME/ACTIVE.A0a"));

  // No keeps it; Esc in the selector ends the command.
  start(Script{}.keys("Down Enter N Esc"));
  delete_appointment_file();
  EXPECT_TRUE(host_exists("HOME/OTHER.A0a"));
  EXPECT_EQ(idle.clock.clock_switch, 1);

  // Yes deletes it; the selector comes back while files are left.
  start(Script{}.keys("Down Enter Y Esc"));
  delete_appointment_file();
  EXPECT_FALSE(host_exists("HOME/OTHER.A0a"));
  EXPECT_TRUE(host_exists("HOME/ACTIVE.A0a"));
  EXPECT_EQ(idle.clock.clock_switch, 1);
}

TEST_F(SchedFilesDisk, DeleteCommandWithoutFilesOfThisUser) {
  put("HOME/ELSE.A01", std::string(35718, '\0'));  // user 1's file
  begin(Script{}, 0x1F);
  run_until_script_ends([] { delete_appointment_file(); });
  EXPECT_TRUE(headless::screen_contains("No scheduler files for user 31 to delete!!"));
  EXPECT_FALSE(headless::screen_contains("Select Appointment File"));
}

}  // namespace
