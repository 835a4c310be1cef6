// pvx set and the settings of pvx init: what reaches the configuration file
// and KERNEL.INI, that the applets' reader takes the result, that every
// other setting is kept, and that bad values and bad files change nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/kernel_directory.h"
#include "platform/program.h"
#include "pvx/colour_schemes.h"
#include "pvx/kernel_config_writer.h"
#include "pvx/pvx_commands.h"
#include "runtime/kernel_block.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_services.h"
#include "runtime/kernel_test_support.h"
#include "toolkit/toolkit_state.h"
#include "support/fresh_program.h"

namespace fs = std::filesystem;

namespace {

// The strings live in args, which this function owns, so the pointers in argv stay good until
// pvx_main returns.
int pvx(std::vector<std::string> args) {
  args.insert(args.begin(), "pvx");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return pvx_main(static_cast<int>(args.size()), argv.data());
}

// Binary mode and a string that may hold zero bytes make the comparisons below exact. An
// unreadable file gives an empty string.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// What an applet sees at start-up: the file read through drive D: by the
// applets' own reader, with the program list.
struct AppletView {
  // Holds copies, so a test can look at them after the reader's global state has been reset.
  int result = 0;
  KernelConfigGlobals globals;
  uint8_t quiet = 0;
  std::vector<ProgramListEntry> programs;
};

// Sets up the drive and the kernel block, runs the reader, copies its globals, then undoes the
// setup. The copies must come before the resets, and the link must be reset before the local block
// is freed.
AppletView read_as_applet(const std::string& dir) {
  fresh_program();
  dos_map_drive(3, dir);
  std::vector<uint8_t> block(0x1500, 0);
  std::strcpy(reinterpret_cast<char*>(block.data() + KB_CONFIG_PATH), "D:\\PVX.CFG");
  kernel_link.block = block.data();
  AppletView view;
  // The reader gets a bare pointer, so the list has its full length beforehand.
  view.programs.resize(PROGRAM_LIST_ENTRIES);
  view.result = read_kernel_config(view.programs.data());
  view.globals = kconfig;
  view.quiet = tk.quiet;
  reset_kernel_link();
  dos_reset_files();
  return view;
}

// Starts each test from a directory that pvx init has just filled, so the set command finds both
// of its files there.
class PvxSet : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(pvx({"init", "--dir", dir()}), 0); }
  std::string dir() const { return tmp_.path(); }
  fs::path config() const { return fs::path(dir()) / "PVX.CFG"; }
  fs::path ini() const { return fs::path(dir()) / "KERNEL.INI"; }
  // Puts the command and the test's directory before the arguments, so a test names just the
  // settings it changes.
  int set(std::vector<std::string> args) {
    args.insert(args.begin(), {"set", "--dir", dir()});
    return pvx(args);
  }
  // Reads the settings back from disk on each call. A failed read is recorded with EXPECT, since
  // ASSERT cannot be used in a function that returns a value; the test then goes on with whatever
  // o holds.
  KernelConfigOptions options() const {
    KernelConfigOptions o;
    std::string error;
    EXPECT_TRUE(read_kernel_config_options(config().string(), o, &error)) << error;
    return o;
  }
  TempKernelDir tmp_;
};

TEST_F(PvxSet, TheAppletsReaderSeesEverySetting) {
  // Mixes "--name value" with "--name=value", and hexadecimal with decimal colours: 7 is 0x07 and
  // 116 is 0x74.
  ASSERT_EQ(set({"--rows", "50", "--date-format=2", "--time-format", "3", "--sound", "off", "--colour",
                 "top-line=0x4E,0x4f,7,116", "--colours", "mono", "--program", "Editor = edit.exe -x notes.txt",
                 "--program", "Caf\xc3\xa9 au lait and more than twenty=cafe", "--user", "26"}),
            0);
  AppletView view = read_as_applet(dir());
  ASSERT_EQ(view.result, 1);
  EXPECT_EQ(view.globals.screen_rows, 50);
  EXPECT_EQ(view.globals.date_format, 2);
  EXPECT_EQ(view.globals.time_format, 3);
  EXPECT_EQ(view.quiet, 1);
  // The named scheme first, then the class given, whatever their order.
  std::array<uint8_t, 32> want = *named_colour_scheme("mono");
  // The top line has the four bytes from 20, that is class 5 times 4. The class is given before
  // the scheme on the command line, yet must not be overwritten by it.
  want[20] = 0x4E;
  want[21] = 0x4F;
  want[22] = 0x07;
  want[23] = 0x74;
  EXPECT_EQ(colour_scheme_bytes(view.globals.colour_scheme), want);
  EXPECT_STREQ(view.programs[0].name, "Editor");
  EXPECT_EQ(view.programs[0].program_id, 1);
  // The name is converted before it is cut: the two UTF-8 bytes of é become the one byte 0x82, so
  // 20 characters end at "mor".
  EXPECT_STREQ(view.programs[1].name, "Caf\x82 au lait and mor");  // code page 437, 20 shown
  EXPECT_EQ(view.programs[1].program_id, 2);
  EXPECT_EQ(view.programs[2].program_id, 0);

  // The command lines stay in the bytes the applets do not read.
  KernelConfigOptions o = options();
  ASSERT_EQ(o.programs.size(), 2u);
  EXPECT_EQ(o.programs[0].command_line, "edit.exe -x notes.txt");
  // The file keeps the longer name; the cut to 20 happens in the applets' list.
  EXPECT_EQ(o.programs[1].name, "Caf\x82 au lait and more than twenty");
  EXPECT_EQ(o.programs[1].command_line, "cafe");

  KernelIni kernel;
  ASSERT_TRUE(read_kernel_ini(dir(), kernel));
  EXPECT_EQ(kernel.user_number, 26);
  EXPECT_EQ(kernel.task_count, 2);
  EXPECT_FALSE(fs::exists(config().string() + ".new"));
}

TEST_F(PvxSet, EveryOtherSettingIsKept) {
  ASSERT_EQ(set({"--rows", "43", "--sound", "off", "--colours", "dark", "--program", "A=a.exe", "--program",
                 "B=b.exe /q"}),
            0);
  const KernelConfigOptions before = options();
  // Comments, unusual values and a last line without a newline, all of which a rewrite from parsed
  // values would lose.
  tmp_.write("KERNEL.INI", "; mine\nuser = 3\ntasks = 4\n# more\nkind = 2");

  struct Case {
    std::vector<std::string> args;
    // A plain function pointer is enough, as the lambdas capture nothing.
    void (*expect)(KernelConfigOptions&);
  };
  const Case cases[] = {
      {{"--time-format", "4"}, [](KernelConfigOptions& o) { o.time_format = 4; }},
      {{"--date-format", "3"}, [](KernelConfigOptions& o) { o.date_format = 3; }},
      {{"--rows", "25"}, [](KernelConfigOptions& o) { o.screen_rows = 25; }},
      {{"--sound", "on"}, [](KernelConfigOptions& o) { o.sound = true; }},
      {{"--colour", "dialog=1,2,3,4"},
       [](KernelConfigOptions& o) {
         // The dialog is class 6, so its bytes start at 24. The scheme can be dereferenced because
         // the options were read from a file that stores one.
         for (int k = 0; k < 4; ++k) (*o.colour_scheme)[24 + k] = static_cast<uint8_t>(k + 1);
       }},
      {{"--program", "C=c.exe"}, [](KernelConfigOptions& o) { o.programs.push_back({"C", "c.exe", 3}); }},
  };
  // Carried from case to case, so a command that undoes an earlier setting fails as well.
  KernelConfigOptions expected = before;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[0]);
    ASSERT_EQ(set(c.args), 0);
    c.expect(expected);
    // The whole file is compared, header and sum included. The length is given because the image
    // holds zero bytes, and the temporary vector lives until the statement ends.
    EXPECT_EQ(read_bytes(config()), std::string(reinterpret_cast<const char*>(build_kernel_config(expected).data()),
                                                 KERNEL_CONFIG_FILE_SIZE));
  }
  // Only the user line of KERNEL.INI changes.
  EXPECT_EQ(read_bytes(ini()), "; mine\nuser = 3\ntasks = 4\n# more\nkind = 2");
  // A hexadecimal value is accepted, but written in decimal.
  ASSERT_EQ(set({"--user", "0x0a"}), 0);
  EXPECT_EQ(read_bytes(ini()), "; mine\nuser = 10\ntasks = 4\n# more\nkind = 2");
  EXPECT_EQ(options().programs.size(), 3u);
}

TEST_F(PvxSet, BadValuesAreRefusedAndNothingIsWritten) {
  // Some entries sit right at a limit: 256 does not fit a byte, class 8 is one past 7, and 224
  // characters leave no room for the terminator in 224 bytes. "0x32x" starts as a good number, so
  // the whole text has to be parsed.
  const std::vector<std::vector<std::string>> bad = {
      {},
      {"--rows", "28"},
      {"--rows", "24"},
      {"--rows", "0x32x"},
      {"--date-format", "4"},
      {"--time-format", "5"},
      {"--time-format", "-1"},
      {"--user", "256"},
      {"--user", "+1"},
      {"--user", ""},
      {"--sound", "loud"},
      {"--colours", "purple"},
      {"--colour", "8=1,2,3,4"},
      {"--colour", "top-line=1,2,3"},
      {"--colour", "top-line=1,2,3,4,5"},
      {"--colour", "top-line=1,2,3,256"},
      {"--colour", "top-line"},
      {"--program", "no equals sign"},
      {"--program", "=cmd"},
      {"--program", "Name="},
      {"--program", "Ctrl\x01=x"},
      {"--program", "Bad \xff utf-8=x"},
      {"--program", "Kanji \xe6\x97\xa5=x"},
      {"--program", "Long=" + std::string(224, 'c')},
      {"--rows"},
      {"--rows", "50", "--frobnicate"},
      {"--rows", "50", "extra"},
  };
  // Values that differ from the defaults, so that a file rewritten with defaults would show.
  ASSERT_EQ(set({"--program", "Kept=k.exe", "--user", "5"}), 0);
  const std::string config_bytes = read_bytes(config());
  const std::string ini_bytes = read_bytes(ini());
  for (const auto& args : bad) {
    SCOPED_TRACE(args.empty() ? std::string("(nothing)") : args[0] + " " + (args.size() > 1 ? args[1] : ""));
    // A good setting given with the bad one is not applied either.
    std::vector<std::string> with_good = {"--user", "9"};
    with_good.insert(with_good.end(), args.begin(), args.end());
    // The empty case runs alone, because with the good setting added it would be a valid command.
    EXPECT_EQ(set(args.empty() ? args : with_good), 2);
    EXPECT_EQ(read_bytes(config()), config_bytes);
    EXPECT_EQ(read_bytes(ini()), ini_bytes);
  }
  // The largest command line and a name cut to the definition's room.
  ASSERT_EQ(set({"--program", std::string(200, 'N') + "=" + std::string(223, 'c')}), 0);
  KernelConfigOptions o = options();
  ASSERT_EQ(o.programs.size(), 2u);
  EXPECT_EQ(o.programs[1].name, std::string(117, 'N'));
  EXPECT_EQ(o.programs[1].command_line, std::string(223, 'c'));
}

TEST_F(PvxSet, AFullProgramListTakesNoMore) {
  KernelConfigOptions o;
  for (int i = 0; i < 49; ++i) o.programs.push_back({"P" + std::to_string(i), "p.exe", 0});
  ASSERT_TRUE(write_default_kernel_config(config().string(), o));
  // With 49 stored, the first program would fit and the second would not. Both are refused, so the
  // count stays at 49.
  EXPECT_EQ(set({"--program", "One=1.exe", "--program", "Two=2.exe"}), 2);
  EXPECT_EQ(options().programs.size(), 49u);
  EXPECT_EQ(set({"--program", "Last=last.exe"}), 0);
  ASSERT_EQ(options().programs.size(), 50u);
  // The 49 programs were written with id 0 and numbered 1 to 49, so the next free id is 50.
  EXPECT_EQ(options().programs[49].id, 50);
  const std::string full = read_bytes(config());
  testing::internal::CaptureStderr();
  // The row count is valid, but it is refused together with the program that does not fit.
  EXPECT_EQ(set({"--program", "More=more.exe", "--rows", "50"}), 2);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("50 programs at most"), std::string::npos);
  EXPECT_EQ(read_bytes(config()), full);
}

TEST_F(PvxSet, DamagedOrMissingFilesAreReportedAndLeftAlone) {
  // One byte of the body changed: the checksum no longer matches.
  std::string damaged = read_bytes(config());
  // Byte 524 of the file lies in the body, so the header stays intact and the size is still right.
  damaged[12 + 0x200] = 'x';
  tmp_.write("PVX.CFG", damaged);
  EXPECT_EQ(set({"--rows", "50"}), 1);
  EXPECT_EQ(pvx({"init", "--dir", dir(), "--rows", "50"}), 1);
  EXPECT_EQ(read_bytes(config()), damaged);
  tmp_.write("PVX.CFG", damaged.substr(0, 100));
  EXPECT_EQ(set({"--sound", "off"}), 1);
  EXPECT_EQ(read_bytes(config()), damaged.substr(0, 100));
  // pvx init without settings reports it too, and keeps it.
  EXPECT_EQ(pvx({"init", "--dir", dir()}), 1);
  EXPECT_EQ(read_bytes(config()), damaged.substr(0, 100));

  // The user number needs KERNEL.INI; with a bad PVX.CFG nothing is written.
  const std::string ini_bytes = read_bytes(ini());
  // User goes to KERNEL.INI and rows to PVX.CFG. The configuration must be read and found good
  // before either file is written, or the user number would change although the command fails.
  EXPECT_EQ(set({"--user", "4", "--rows", "25"}), 1);
  EXPECT_EQ(read_bytes(ini()), ini_bytes);
  fs::remove(config());
  // Unlike init, set does not make a missing file.
  EXPECT_EQ(set({"--rows", "25"}), 1);
  EXPECT_FALSE(fs::exists(config()));
  fs::remove(ini());
  EXPECT_EQ(set({"--user", "4"}), 1);
  EXPECT_FALSE(fs::exists(ini()));
  // Failed commands must not leave a temporary file behind either.
  for (const auto& entry : fs::directory_iterator(dir()))
    EXPECT_NE(entry.path().extension(), ".new") << entry.path();
}

// With settings, init makes the directory and applies them in one run; what is not named keeps its
// default.
TEST(PvxInitSettings, AFreshDirectoryGetsTheSettings) {
  TempKernelDir tmp;
  fs::path dir = fs::path(tmp.path()) / "new";
  ASSERT_EQ(pvx({"init", "--dir", dir.string(), "--rows=50", "--user=2", "--program", "Calc=calc.exe"}), 0);
  AppletView view = read_as_applet(dir.string());
  ASSERT_EQ(view.result, 1);
  EXPECT_EQ(view.globals.screen_rows, 50);
  EXPECT_EQ(view.globals.time_format, 1);  // the defaults otherwise
  EXPECT_EQ(colour_scheme_bytes(view.globals.colour_scheme), default_colour_scheme());
  EXPECT_STREQ(view.programs[0].name, "Calc");
  KernelIni kernel;
  ASSERT_TRUE(read_kernel_ini(dir.string(), kernel));
  EXPECT_EQ(kernel.user_number, 2);

  // A bad value stops init before it makes anything.
  fs::path other = fs::path(tmp.path()) / "other";
  // The value is checked before the file system is touched, so the exit code is 2 and the
  // directory never appears.
  EXPECT_EQ(pvx({"init", "--dir", other.string(), "--rows", "30"}), 2);
  EXPECT_FALSE(fs::exists(other));
}

}  // namespace
