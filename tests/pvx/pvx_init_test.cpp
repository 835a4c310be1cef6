// pvx init: the kernel directory it prepares, and what it keeps.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host_save.h"
#include "platform/kernel.h"
#include "platform/kernel_directory.h"
#include "pvx/pvx_commands.h"
#include "runtime/kernel_test_support.h"

namespace fs = std::filesystem;

namespace {

// Returns pvx's exit code: 0 for success, 1 when the work itself fails, 2 for a command line it
// does not accept.
int pvx(std::vector<std::string> args) {
  args.insert(args.begin(), "pvx");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return pvx_main(static_cast<int>(args.size()), argv.data());
}

std::string read_text(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PvxInit, CreatesTheKernelDirectory) {
  TempKernelDir tmp;
  // Neither "a" nor "pvx" exists yet, so init has to make the parent as well.
  fs::path dir = fs::path(tmp.path()) / "a" / "pvx";
  ASSERT_EQ(pvx({"init", "--dir", dir.string()}), 0);
  for (const char* folder : {"HOME", "WORK", "EXPORT"}) EXPECT_TRUE(fs::is_directory(dir / folder)) << folder;
  EXPECT_TRUE(fs::is_regular_file(dir / "CLIPBRD.TXT"));
  EXPECT_EQ(fs::file_size(dir / "CLIPBRD.TXT"), 0u);
  EXPECT_EQ(fs::file_size(dir / "PVX.CFG"), 24199u);

  // The settings file reads back as the defaults.
  KernelIni ini;
  ASSERT_TRUE(read_kernel_ini(dir.string(), ini));
  EXPECT_EQ(ini.user_number, 1);
  EXPECT_EQ(ini.kind, 0);
  EXPECT_EQ(ini.task_count, 2);
  EXPECT_EQ(ini.current_task, 1);
  // Caller id 0 means that the current task was started by no other task.
  EXPECT_EQ(ini.tasks[1].caller_id, 0u);

  // The stand-in kernel answers from it.
  use_kernel_directory(dir.string());
  EXPECT_EQ(kernel_call(0, 0).ax, 1);
  // The chosen directory is state shared with later tests, and this one is about to be deleted.
  use_kernel_directory("");
}

TEST(PvxInit, KeepsWhatIsThere) {
  TempKernelDir tmp;
  ASSERT_EQ(pvx({"init", "--dir", tmp.path()}), 0);
  fs::path dir(tmp.path());
  // This text lacks most keys on purpose: a file that is there stays byte for byte and is not
  // filled up with defaults.
  tmp.write("KERNEL.INI", "user = 9\n");
  tmp.write("CLIPBRD.TXT", "clip");
  const std::string config = read_text(dir / "PVX.CFG");
  ASSERT_EQ(pvx({"init", "--dir", tmp.path()}), 0);
  EXPECT_EQ(read_text(dir / "KERNEL.INI"), "user = 9\n");
  EXPECT_EQ(read_text(dir / "CLIPBRD.TXT"), "clip");
  EXPECT_EQ(read_text(dir / "PVX.CFG"), config);

  // A damaged configuration file is reported (exit code 1) and left alone,
  // with or without settings to change.
  for (const std::string& damaged : {std::string("mine"), config.substr(0, 100), std::string()}) {
    tmp.write("PVX.CFG", damaged);
    EXPECT_EQ(pvx({"init", "--dir", tmp.path()}), 1);
    // The row count is a good one, so the exit code 1 comes from the file and not from the option.
    EXPECT_EQ(pvx({"init", "--dir", tmp.path(), "--rows", "43"}), 1);
    EXPECT_EQ(read_text(dir / "PVX.CFG"), damaged);
  }
}

TEST(PvxInit, DirectoryChoiceAndBadCommandLines) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  // The text is copied because setenv may invalidate what getenv returned. Later the pointer is
  // only compared with null, which tells an unset variable from an empty one.
  const std::string saved_xdg = xdg != nullptr ? xdg : "";
  setenv("PVX_KERNEL_DIR", "/from/env", 1);
  // The order of choice: the directory given, then PVX_KERNEL_DIR, then XDG_DATA_HOME with "/pvx"
  // added.
  EXPECT_EQ(choose_kernel_directory("/given"), "/given");
  EXPECT_EQ(choose_kernel_directory(""), "/from/env");
  unsetenv("PVX_KERNEL_DIR");
  setenv("XDG_DATA_HOME", "/xdg", 1);
  EXPECT_EQ(choose_kernel_directory(""), "/xdg/pvx");
  if (xdg != nullptr)
    setenv("XDG_DATA_HOME", saved_xdg.c_str(), 1);
  else
    unsetenv("XDG_DATA_HOME");

  EXPECT_EQ(pvx({"--help"}), 0);
  EXPECT_EQ(pvx({}), 2);
  EXPECT_EQ(pvx({"frobnicate"}), 2);
  EXPECT_EQ(pvx({"init", "--dir"}), 2);
  EXPECT_EQ(pvx({"init", "extra"}), 2);

  // A directory that cannot be made is reported as a failure.
  TempKernelDir tmp;
  tmp.write("file", "x");
  // "file" is a regular file, so no directory can be made below it. The command line itself is
  // well formed, hence 1 and not 2.
  EXPECT_EQ(pvx({"init", "--dir", tmp.path() + "/file/sub"}), 1);
}

// A KERNEL.INI cut short by a full disk, or not text at all, is not kept:
// init sets it aside (KERNEL.~00, then ~01, ...) and writes it anew from
// the lines it still holds whole. A file a person wrote is kept as it is.
TEST(PvxInit, MendsADamagedKernelIniAndKeepsAWholeOne) {
  const std::string whole_default = format_kernel_ini(default_kernel_ini());
  struct Case {
    const char* what;
    std::string text;
    bool mended;
    uint16_t user;  // the user number afterwards
  };
  const Case cases[] = {
      {"empty", "", true, 1},
      {"cut at byte 100", whole_default.substr(0, 100), true, 1},
      {"cut in the user line", "; settings\nuser = 7\nkind = 0\ntas", true, 7},
      {"only the comments", whole_default.substr(0, whole_default.find("user")), true, 1},
      {"not text", std::string("user = 3\n\0\0\x01\x02\n", 14), true, 3},
      {"a line that is no setting", "user = 4\ngarbage here\n", true, 4},
      {"as pvx writes it", whole_default, false, 1},
      {"the user number alone", "user = 9\n", false, 9},
      {"CR LF line ends and an unknown name", "; mine\r\nuser = 5\r\ncolour = blue\r\n", false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempKernelDir tmp;
    const fs::path dir(tmp.path());
    ASSERT_EQ(pvx({"init", "--dir", tmp.path()}), 0);
    for (int round = 0; round < 2; ++round) {
      tmp.write("KERNEL.INI", c.text);
      testing::internal::CaptureStderr();
      ASSERT_EQ(pvx({"init", "--dir", tmp.path()}), 0);
      const std::string told = testing::internal::GetCapturedStderr();
      const fs::path aside = dir / (round == 0 ? "KERNEL.~00" : "KERNEL.~01");
      if (!c.mended) {
        EXPECT_EQ(read_text(dir / "KERNEL.INI"), c.text);
        EXPECT_FALSE(fs::exists(aside));
        EXPECT_EQ(told, "");
        continue;
      }
      EXPECT_EQ(read_text(aside), c.text) << "set aside with its bytes, round " << round;
      EXPECT_NE(told.find("kept as " + aside.string()), std::string::npos) << told;
      const std::string mended = read_text(dir / "KERNEL.INI");
      EXPECT_TRUE(kernel_ini_text_whole(mended)) << mended;
      KernelIni ini;
      ASSERT_TRUE(read_kernel_ini(tmp.path(), ini));
      EXPECT_EQ(ini.user_number, c.user);
    }
  }
}

// A full disk at init is told as such, and leaves no file behind that a
// later init would take for a whole one.
TEST(PvxInit, AFullDiskIsToldAsSuch) {
  TempKernelDir tmp;
  const fs::path dir = fs::path(tmp.path()) / "pvx";
  inject_save_flush_failure(ENOSPC);
  testing::internal::CaptureStderr();
  EXPECT_EQ(pvx({"init", "--dir", dir.string()}), 1);
  const std::string told = testing::internal::GetCapturedStderr();
  EXPECT_NE(told.find("cannot write " + (dir / "KERNEL.INI").string() + ": No space left on device"),
            std::string::npos)
      << told;
  EXPECT_FALSE(fs::exists(dir / "KERNEL.INI"));
  ASSERT_EQ(pvx({"init", "--dir", dir.string()}), 0);
  KernelIni ini;
  EXPECT_TRUE(read_kernel_ini(dir.string(), ini));
  EXPECT_TRUE(kernel_ini_text_whole(read_text(dir / "KERNEL.INI")));
}

}  // namespace
