// Drives, current directories, names without regard to case, and the 8.3
// aliases of host names DOS could not show.
#include <unistd.h>

#include <cstring>
#include <set>

#include "dos_test_fixture.h"
#include "platform/dos.h"

namespace {

// Drive 0 is the current drive and 1 is A:, hence DRIVE_D + 1 in the callers. The buffer is filled
// with x first, so a call that writes nothing cannot pass for the empty string of a root
// directory.
std::string current_dir(uint8_t drive) {
  char buf[64];
  std::memset(buf, 'x', sizeof buf);
  EXPECT_TRUE(dos_get_current_directory(drive, buf));
  return buf;
}

// The DOS names of every entry the directory search shows in a directory.
std::set<std::string> listed_names(const char* pattern, uint16_t attributes = 0x16) {
  std::set<std::string> names;
  auto* dta = static_cast<uint8_t*>(dos_get_dta());
  for (uint16_t e = dos_find_first(pattern, attributes); e == DOS_OK; e = dos_find_next()) {
    names.insert(reinterpret_cast<const char*>(dta + DTA_NAME));
  }
  return names;
}

// The host name must match exactly, including case, so a.txt and A.TXT are told apart. An entry
// that is not there gives an empty string.
std::string alias_of(const std::string& host_dir, const std::string& host_name) {
  for (const auto& e : dos_list_host_directory(host_dir)) {
    if (e.host_name == host_name) return e.dos_name;
  }
  return {};
}

}  // namespace

using DosDrives = DosFixture;

TEST_F(DosDrives, NamesAreFoundWithoutRegardToCase) {
  put("readme.txt", "lower");
  put("Data/Notes.Txt", "mixed");
  EXPECT_EQ(dos_slurp("D:\\README.TXT"), "lower");
  EXPECT_EQ(dos_slurp("d:\\ReadMe.tXt"), "lower");
  EXPECT_EQ(dos_slurp("D:\\DATA\\NOTES.TXT"), "mixed");
  EXPECT_EQ(dos_slurp("d:/data/notes.txt"), "mixed");
  EXPECT_EQ(listed_names("D:\\*.*"), (std::set<std::string>{"DATA", "README.TXT"}));
}

TEST_F(DosDrives, LongNamesAreCutTo83AsDosDoes) {
  uint16_t h = 0;
  ASSERT_EQ(dos_create("D:\\verylongname.text", 0, h), DOS_OK);
  dos_close(h);
  EXPECT_TRUE(host_exists("VERYLONG.TEX"));
  // This name also cuts to VERYLONG.TEX, eight characters and three, so it opens the file created
  // above under a different long name.
  EXPECT_EQ(dos_open("D:\\VERYLONGNAMEAGAIN.TEXTFILE", DOS_OPEN_READ, h), DOS_OK);
  dos_close(h);
}

TEST_F(DosDrives, HostNamesDosCannotShowGetStableUniqueAliases) {
  put("Long File Name.markdown", "one");
  put("a.txt", "lower");
  put("A.TXT", "upper");
  put(".profile", "dot");
  put("caf\xc3\xa9.txt", "utf8");
  // Cut to 8.3, all 150 names would become REPORT-2.TEX, so the aliases need something more to
  // tell them apart. Each file holds its own number, which shows up an alias that opens the wrong
  // file.
  for (int i = 0; i < 150; ++i) put("report-2024-" + std::to_string(i) + ".text", std::to_string(i));

  auto entries = dos_list_host_directory(root_);
  std::set<std::string> seen;
  for (const auto& e : entries) {
    EXPECT_TRUE(dos_is_83_name(e.dos_name)) << e.host_name << " -> " << e.dos_name;
    EXPECT_TRUE(seen.insert(e.dos_name).second) << "duplicate " << e.dos_name;
    // Every alias opens the file it stands for.
    EXPECT_EQ(dos_slurp(("D:\\" + e.dos_name).c_str()), get(e.host_name)) << e.dos_name;
  }
  EXPECT_EQ(alias_of(root_, "A.TXT"), "A.TXT");  // a real name keeps its place
  std::string lower = alias_of(root_, "a.txt");
  EXPECT_NE(lower, "A.TXT");
  EXPECT_EQ(lower.substr(lower.size() - 4), ".TXT");
  std::string long_alias = alias_of(root_, "Long File Name.markdown");
  EXPECT_EQ(long_alias.substr(0, 2), "LO");
  EXPECT_EQ(long_alias.substr(long_alias.size() - 4), ".MAR");

  // The same after a restart and after other files come and go.
  put("Long File Name Two.markdown", "two");
  std::filesystem::remove(host("report-2024-7.text"));
  // The reset drops the drive mappings as well, so D: has to be mapped again before its aliases
  // can be compared with the earlier ones.
  dos_reset_files();
  dos_map_drive(DRIVE_D, root_);
  EXPECT_EQ(alias_of(root_, "Long File Name.markdown"), long_alias);
  EXPECT_EQ(alias_of(root_, "a.txt"), lower);
}

TEST_F(DosDrives, AliasedDirectoriesLeadOnToTheirFiles) {
  put("My Documents/letter.txt", "dear");
  std::string dir = alias_of(root_, "My Documents");
  ASSERT_FALSE(dir.empty());
  EXPECT_EQ(dos_slurp(("D:\\" + dir + "\\LETTER.TXT").c_str()), "dear");
  EXPECT_EQ(dos_chdir(("D:\\" + dir).c_str()), DOS_OK);
  // The current directory is reported by its alias, not by the host name with the blank in it.
  EXPECT_EQ(current_dir(DRIVE_D + 1), dir);
}

TEST_F(DosDrives, CurrentDirectoryPerDrive) {
  make_dir("ONE/TWO");
  std::string other = root_ + "/OTHER";
  std::filesystem::create_directories(other + "/SUB");
  // Mapping counts drives from 0, so E: is 4 here but 5 in current_dir. Its root lies inside the
  // host directory of D:, yet each drive keeps its own current directory.
  dos_map_drive(4, other);  // E:

  EXPECT_EQ(dos_chdir("\\one\\two"), DOS_OK);
  EXPECT_EQ(dos_chdir("E:SUB"), DOS_OK);  // changes E:'s directory, not the current drive
  EXPECT_EQ(dos_get_current_drive(), DRIVE_D);
  EXPECT_EQ(current_dir(0), "ONE\\TWO");
  EXPECT_EQ(current_dir(DRIVE_D + 1), "ONE\\TWO");
  EXPECT_EQ(current_dir(5), "SUB");

  uint16_t h = 0;
  ASSERT_EQ(dos_create("HERE.TXT", 0, h), DOS_OK);  // relative to D:\ONE\TWO
  dos_close(h);
  EXPECT_TRUE(host_exists("ONE/TWO/HERE.TXT"));
  EXPECT_EQ(dos_chdir(".."), DOS_OK);
  EXPECT_EQ(current_dir(0), "ONE");
  EXPECT_EQ(dos_slurp("TWO\\..\\TWO\\HERE.TXT"), "");
  EXPECT_EQ(dos_chdir("\\"), DOS_OK);
  EXPECT_EQ(current_dir(0), "");
}

TEST_F(DosDrives, DirectoryCallsAnswerWithDosErrors) {
  make_dir("KEEP");
  put("KEEP/FILE.TXT", "x");
  struct Case {
    const char* what;
    uint16_t result, expected;
  };
  // The calls run in row order while the table is being built, and the loop only compares their
  // results. Each row is a refusal, so no row should change what a later one finds.
  Case cases[] = {
      {"chdir to a missing directory", dos_chdir("D:\\NOPE"), DOS_ERR_PATH_NOT_FOUND},
      {"chdir to a file", dos_chdir("D:\\KEEP\\FILE.TXT"), DOS_ERR_PATH_NOT_FOUND},
      {"chdir above the root", dos_chdir("D:\\.."), DOS_ERR_PATH_NOT_FOUND},
      {"chdir on a missing drive", dos_chdir("Q:\\"), DOS_ERR_INVALID_DRIVE},
      {"mkdir of an existing one", dos_mkdir("D:\\KEEP"), DOS_ERR_ACCESS_DENIED},
      {"mkdir in a missing parent", dos_mkdir("D:\\NOPE\\NEW"), DOS_ERR_PATH_NOT_FOUND},
      {"mkdir with a wildcard", dos_mkdir("D:\\A*"), DOS_ERR_PATH_NOT_FOUND},
      {"rmdir of a directory with files", dos_rmdir("D:\\KEEP"), DOS_ERR_ACCESS_DENIED},
      {"rmdir of a missing one", dos_rmdir("D:\\NOPE"), DOS_ERR_PATH_NOT_FOUND},
  };
  for (const Case& c : cases) EXPECT_EQ(c.result, c.expected) << c.what;

  EXPECT_EQ(dos_mkdir("D:\\NEW"), DOS_OK);
  EXPECT_TRUE(std::filesystem::is_directory(host("NEW")));
  EXPECT_EQ(dos_chdir("D:\\NEW"), DOS_OK);
  // A current directory cannot be removed, even when empty. The chdir to the root has to come
  // before the rmdir that succeeds.
  EXPECT_EQ(dos_rmdir("D:\\NEW"), DOS_ERR_REMOVE_CURRENT_DIR);
  EXPECT_EQ(dos_chdir("D:\\"), DOS_OK);
  EXPECT_EQ(dos_rmdir("D:\\new"), DOS_OK);
  EXPECT_FALSE(host_exists("NEW"));
}

TEST_F(DosDrives, MissingDrivesAreRefusedAndLeaveTheCurrentOne) {
  // Q: is 16 where drives count from 0, and 17 in the calls that keep 0 for the current drive.
  EXPECT_FALSE(dos_drive_valid(16));
  // The call returns the number of drives, 26, even for a drive it refuses. Only the current drive
  // shows that nothing changed.
  EXPECT_EQ(dos_set_current_drive(16), 26);
  EXPECT_EQ(dos_get_current_drive(), DRIVE_D);
  char buf[64];
  EXPECT_FALSE(dos_get_current_directory(17, buf));
  uint16_t h = 0;
  EXPECT_EQ(dos_open("Q:\\FILE.TXT", DOS_OPEN_READ, h), DOS_ERR_INVALID_DRIVE);
  DosDiskFree free_space;
  EXPECT_EQ(dos_get_disk_free(17, free_space), DOS_ERR_INVALID_DRIVE);
  EXPECT_EQ(dos_get_disk_free(0, free_space), DOS_OK);
  EXPECT_EQ(free_space.bytes_per_sector, 512);
  EXPECT_GT(free_space.total_clusters, 0);
}

TEST_F(DosDrives, IoctlAnswersFollowTheDriveKind) {
  dos_map_drive(0, root_, DosDriveKind::Removable);  // A:
  dos_map_drive(5, root_, DosDriveKind::Network);    // F:
  dos_map_drive(6, root_, DosDriveKind::Subst);      // G:
  struct Case {
    uint8_t drive;  // 1 = A
    uint16_t removable_ax, remote_dx;
  };
  // In these calls 1 is A:, so the drives mapped as 0, 5 and 6 are asked for as 1, 6 and 7. AX is
  // 0 only for the removable drive. DX is 0x1000 for the network drive and 0x8000 for the
  // substituted one. The last row asks for the current drive, D:, and must answer like drive 4.
  for (Case c : {Case{1, 0, 0}, Case{4, 1, 0}, Case{6, 1, 0x1000}, Case{7, 1, 0x8000}, Case{0, 1, 0}}) {
    // Neither answer can be 99, so an output the call left alone is noticed.
    uint16_t ax = 99, dx = 99;
    EXPECT_EQ(dos_ioctl_removable(c.drive, ax), DOS_OK);
    EXPECT_EQ(dos_ioctl_remote(c.drive, dx), DOS_OK);
    EXPECT_EQ(ax, c.removable_ax) << int(c.drive);
    EXPECT_EQ(dx, c.remote_dx) << int(c.drive);
  }
  uint16_t ax = 0, dx = 0;
  EXPECT_EQ(dos_ioctl_removable(17, ax), DOS_ERR_INVALID_DRIVE);
  EXPECT_EQ(dos_ioctl_remote(26, dx), DOS_ERR_INVALID_DRIVE);
}

TEST_F(DosDrives, StartsWhereTheProgramWasStartedWithTheKernelOnK) {
  make_dir("work dir/deeper");
  make_dir("kernel");
  char saved[4096];
  ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
  // The host's working directory belongs to the whole process. It is changed before the reset,
  // which takes the starting directory from it, and put back below so that later tests do not run
  // in this one's directory.
  ASSERT_EQ(chdir(host("work dir/deeper").c_str()), 0);
  setenv("PVX_KERNEL_DIR", host("kernel").c_str(), 1);
  put("kernel/PVX.CFG", "cfg");
  dos_reset_files();

  EXPECT_EQ(dos_get_current_drive(), DOS_HOST_ROOT_DRIVE);
  std::string cwd = current_dir(0);
  // The C: form of the host's working directory leads back to it.
  uint16_t h = 0;
  ASSERT_EQ(dos_create("C:HERE.TXT", 0, h), DOS_OK) << cwd;
  dos_close(h);
  EXPECT_TRUE(host_exists("work dir/deeper/HERE.TXT"));
  EXPECT_EQ(dos_slurp("K:\\PVX.CFG"), "cfg");
  EXPECT_FALSE(dos_drive_valid(DRIVE_D));  // the test's own drive is gone after the reset

  ASSERT_EQ(chdir(saved), 0);
  unsetenv("PVX_KERNEL_DIR");
  dos_reset_files();
  EXPECT_FALSE(dos_drive_valid(DOS_KERNEL_DRIVE));
  // K: follows the setting also when it is made after the reset.
  setenv("PVX_KERNEL_DIR", host("kernel").c_str(), 1);
  EXPECT_EQ(dos_slurp("K:\\PVX.CFG"), "cfg");
  unsetenv("PVX_KERNEL_DIR");
  // Removing the variable takes K: away at once, with no reset in between.
  EXPECT_FALSE(dos_drive_valid(DOS_KERNEL_DRIVE));
}

TEST_F(DosDrives, DeviceNamesAreRecognisedAnywhere) {
  struct Case {
    const char* path;
    const char* device;
  };
  // PRN and AUX are other names for LPT1 and COM1. A colon, a leading directory and an extension
  // are ignored, but the last part of the path must be the whole device name: CONFIG.SYS only
  // begins with CON, and in the last row CON is a directory. COM goes up to 4, LPT only to 3.
  for (Case c : {Case{"PRN", "LPT1"}, Case{"aux", "COM1"}, Case{"LPT2:", "LPT2"}, Case{"C:\\DATA\\NUL.TXT", "NUL"},
                 Case{"con", "CON"}, Case{"COM4", "COM4"}, Case{"LPT4", ""}, Case{"CONFIG.SYS", ""},
                 Case{"D:\\CON\\FILE", ""}}) {
    EXPECT_EQ(dos_device_name(c.path), c.device) << c.path;
  }
}
