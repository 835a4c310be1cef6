// The host-path form of the whole-file save and the set-aside of damaged
// host files: what is at the file's name beforehand, and what stays there
// when a step fails.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/host_save.h"

namespace fs = std::filesystem;

namespace {

// Runs whole-file saves and set-asides against real files in a fresh temporary folder, then reads
// the folder back to see what each call left. Every test works in the subfolder "dir", so a
// listing of it shows stray temporary files, while link targets sit one level up and stay out of
// that listing. Flush errors are armed through a hook just before the save that should meet them,
// and teardown clears the hook before it removes the tree.
class HostSave : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pvx-host-save-XXXXXX").string();
    // mkdtemp fills in the X's in place, so the pattern itself holds the folder's real name
    // afterwards.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    fs::create_directories(root_ / "dir");
  }
  void TearDown() override {
    inject_save_flush_failure(0);
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  void put(const fs::path& path, const std::string& bytes) const { std::ofstream(path, std::ios::binary) << bytes; }
  static std::string get(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::vector<std::string> names(const fs::path& dir) const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
    // Directory iteration has no fixed order; sorting lets a listing be compared with a fixed
    // vector.
    std::sort(out.begin(), out.end());
    return out;
  }
  fs::path root_;
};

TEST_F(HostSave, WhatIsAtTheNameBeforehand) {
  const fs::path file = root_ / "dir" / "FILE";
  const fs::path elsewhere = root_ / "elsewhere";
  struct Case {
    const char* what;
    void (*before)(const fs::path& file, const fs::path& elsewhere);
    // 0 for a save that succeeds, otherwise the errno value the call returns.
    int error;
    const char* file_reads;       // what the name gives afterwards (when saved)
    bool link_stays;              // the name is still a link
    const char* elsewhere_reads;  // nullptr: nothing is there
  };
  const Case cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) {}, 0, "new", false, nullptr},
      {"an old file", [](const fs::path& f, const fs::path&) { std::ofstream(f) << "old"; }, 0, "new", false, nullptr},
      {"a link to a file: the file it names is replaced",
       [](const fs::path& f, const fs::path& e) {
         std::ofstream(e) << "old";
         fs::create_symlink(e, f);
       },
       0, "new", true, "new"},
      {"a link to nothing: the link itself is replaced, nothing is made elsewhere",
       [](const fs::path& f, const fs::path& e) { fs::create_symlink(e, f); }, 0, "new", false, nullptr},
      {"a folder", [](const fs::path& f, const fs::path&) { fs::create_directory(f); }, EISDIR, "", false, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::error_code ec;
    // Removing a link takes away the link and not its target, so the target needs its own removal
    // before the next case.
    fs::remove_all(file, ec);
    fs::remove(elsewhere, ec);
    c.before(file, elsewhere);
    EXPECT_EQ(save_host_file(file.string(), "new"), c.error);
    if (c.error == 0) {
      EXPECT_EQ(get(file), c.file_reads);
    }
    // symlink_status looks at the name without following it; a plain status would report on the
    // link's target.
    EXPECT_EQ(fs::is_symlink(fs::symlink_status(file)), c.link_stays);
    if (c.elsewhere_reads != nullptr) {
      EXPECT_EQ(get(elsewhere), c.elsewhere_reads);
    } else {
      EXPECT_FALSE(fs::exists(fs::symlink_status(elsewhere)));
    }
    // This holds for the refused folder too: it still stands under its own name, alone.
    EXPECT_EQ(names(root_ / "dir"), std::vector<std::string>{"FILE"}) << "no temporary file stays";
  }
}

TEST_F(HostSave, AFailedFlushLeavesTheOldFileAndNoTemporaryFile) {
  const fs::path file = root_ / "dir" / "FILE";
  for (int error : {EIO, ENOSPC, EDQUOT}) {
    put(file, "old");
    inject_save_flush_failure(error);
    // The new text is far longer than "old", so even a partly written replacement would show in
    // the next check.
    EXPECT_EQ(save_host_file(file.string(), std::string(100000, 'n')), error);
    EXPECT_EQ(get(file), "old");
    EXPECT_EQ(names(root_ / "dir"), std::vector<std::string>{"FILE"});
    EXPECT_EQ(save_host_file(file.string(), "next"), 0) << "only the one flush fails";
    EXPECT_EQ(get(file), "next");
  }
}

TEST_F(HostSave, ADamagedFileIsSetAsideUnderTheFirstFreeNameAndNothingIsReplaced) {
  const fs::path dir = root_ / "dir";
  // With 00 and 02 taken, the free numbers begin 01, 03, 04. Each round's kept file takes up its
  // number, which pushes the next round on to the following gap.
  put(dir / "KERNEL.~00", "older damage");
  put(dir / "KERNEL.~02", "taken too");
  const std::string expected[] = {"KERNEL.~01", "KERNEL.~03", "KERNEL.~04"};
  for (const std::string& name : expected) {
    // The text carries the expected name, so a file kept under the wrong number is noticed.
    put(dir / "KERNEL.INI", "damaged " + name);
    std::string kept_as;
    ASSERT_EQ(set_host_file_aside((dir / "KERNEL.INI").string(), &kept_as), 0);
    EXPECT_EQ(kept_as, (dir / name).string());
    EXPECT_EQ(get(dir / name), "damaged " + name);
    EXPECT_FALSE(fs::exists(dir / "KERNEL.INI"));
  }
  EXPECT_EQ(get(dir / "KERNEL.~00"), "older damage");
  EXPECT_EQ(get(dir / "KERNEL.~02"), "taken too");
  // The old extension gives way to a tilde and two digits, 7 becoming ~07; a name without an
  // extension gets one added.
  EXPECT_EQ(set_aside_name("DIARY.A0a", 7), "DIARY.~07");
  EXPECT_EQ(set_aside_name("NOEXT", 0), "NOEXT.~00");

  // Every number taken: the file stays where it is.
  for (int n = 0; n < 100; ++n) put(dir / set_aside_name("FULL.DAT", n), "x");
  put(dir / "FULL.DAT", "damaged");
  // Numbers 00 to 99 are all in use, so the search ends in EEXIST. The null pointer shows that a
  // caller may leave out the kept name.
  EXPECT_EQ(set_host_file_aside((dir / "FULL.DAT").string(), nullptr), EEXIST);
  EXPECT_EQ(get(dir / "FULL.DAT"), "damaged");
}

}  // namespace
