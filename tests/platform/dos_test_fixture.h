// A temporary host directory mapped as drive D: and made current, on a
// freshly reset machine; helpers to put and read host files directly.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/program.h"

// Gives each test an empty host directory that DOS calls see as the current drive. put, get and
// the other host helpers go round the DOS layer, so a test can prepare bytes and check what DOS
// calls really left. SetUp resets the machine before it maps the drive, and TearDown resets the
// DOS files before it deletes the directory.
constexpr uint8_t DRIVE_D = 3;

class DosFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the final name over the X's, so the string must be modifiable.
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-dos-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    reset_machine();
    dos_map_drive(DRIVE_D, root_);
    dos_set_current_drive(DRIVE_D);
  }
  void TearDown() override {
    dos_reset_files();
    std::error_code ec;
    // A test may have taken rights away from the directory, which would stop its removal.
    std::filesystem::permissions(root_, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(root_, ec);
  }
  std::string host(const std::string& relative) const { return root_ + "/" + relative; }
  void put(const std::string& relative, const std::string& bytes) const {
    std::filesystem::create_directories(std::filesystem::path(host(relative)).parent_path());
    std::ofstream(host(relative), std::ios::binary) << bytes;
  }
  std::string get(const std::string& relative) const {
    // A file that cannot be opened reads as an empty string, so use host_exists to tell a missing
    // file from an empty one.
    std::ifstream in(host(relative), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  bool host_exists(const std::string& relative) const { return std::filesystem::exists(host(relative)); }
  void make_dir(const std::string& relative) const { std::filesystem::create_directories(host(relative)); }

  // Reads a whole DOS file through a handle.
  std::string dos_slurp(const char* path) {
    uint16_t h = 0;
    EXPECT_EQ(dos_open(path, DOS_OPEN_READ, h), DOS_OK) << path;
    std::string out;
    char buf[300];
    uint16_t done = 0;
    while (dos_read(h, buf, sizeof buf, done) == DOS_OK && done > 0) out.append(buf, done);
    dos_close(h);
    return out;
  }

  std::string root_;
};
