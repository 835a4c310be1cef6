// pvx init and the printer database: written into the home folder when
// none is there, kept otherwise, and written anew by init --printers only
// once the new file is whole.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/host_save.h"
#include "printing/printer_db_writer.h"
#include "pvx/pvx_commands.h"
#include "runtime/kernel_test_support.h"

namespace fs = std::filesystem;

namespace {

// Takes args by value so the program name can be put in front. The pointers in argv point into
// those strings, so args must not change once the loop has run. The closing null is not counted:
// {"init"} gives an argc of 2 and three entries in argv.
int pvx(std::vector<std::string> args) {
  args.insert(args.begin(), "pvx");
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  return pvx_main(static_cast<int>(args.size()), argv.data());
}

// A file that cannot be opened reads as an empty string, so a match with non-empty bytes also
// shows that the file is there.
std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(PvxInitPrinters, InitWritesTheDatabaseOnceAndPrintersWritesItAnew) {
  TempKernelDir tmp;
  const fs::path db = fs::path(tmp.path()) / "HOME" / PRINTER_DATABASE_NAME;
  const std::vector<uint8_t> image = build_printer_database();
  const std::string shipped(image.begin(), image.end());

  ASSERT_EQ(pvx({"init", "--dir", tmp.path()}), 0);
  EXPECT_EQ(read_bytes(db), shipped);

  // The unnamed stream closes at the end of the statement, so the text is on file before init
  // runs.
  std::ofstream(db, std::ios::binary | std::ios::trunc) << "a user's own database";
  ASSERT_EQ(pvx({"init", "--dir", tmp.path()}), 0);
  EXPECT_EQ(read_bytes(db), "a user's own database");

  ASSERT_EQ(pvx({"init", "--printers", "--dir", tmp.path()}), 0);
  EXPECT_EQ(read_bytes(db), shipped);
  EXPECT_FALSE(fs::exists(db.string() + ".new"));
}

TEST(PvxInitPrinters, AFailedWriteLeavesTheOldDatabase) {
  TempKernelDir tmp;
  ASSERT_EQ(pvx({"init", "--dir", tmp.path()}), 0);
  const fs::path db = fs::path(tmp.path()) / "HOME" / PRINTER_DATABASE_NAME;
  std::ofstream(db, std::ios::binary | std::ios::trunc) << "old";
  // What an older pvx used as its temporary name is in the way of nothing.
  fs::create_directory(db.string() + ".new");
  // With a file inside, the directory can be neither removed by a plain remove nor replaced by a
  // rename.
  std::ofstream(db.string() + ".new/kept") << "x";
  std::string error;
  // Armed right before the call that is to fail.
  inject_save_flush_failure(ENOSPC);
  EXPECT_FALSE(write_printer_database((fs::path(tmp.path()) / "HOME").string(), true, &error));
  EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
  EXPECT_NE(error.find("No space left on device"), std::string::npos) << error;
  EXPECT_EQ(read_bytes(db), "old");
  inject_save_flush_failure(EIO);
  EXPECT_EQ(pvx({"init", "--printers", "--dir", tmp.path()}), 1);
  EXPECT_EQ(read_bytes(db), "old");
  // Nothing is armed again here: the EIO was used up by the run before, so the same command now
  // succeeds.
  EXPECT_EQ(pvx({"init", "--printers", "--dir", tmp.path()}), 0);
  EXPECT_EQ(read_bytes(db).size(), build_printer_database().size());
  EXPECT_EQ(read_bytes(fs::path(db.string() + ".new") / "kept"), "x");
}

}  // namespace
