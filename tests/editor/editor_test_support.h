// Headless runs of the editor under a temporary kernel directory: the
// kernel's files, a folder of text files (K:\DOCS) and the screen and files
// afterwards.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "editor/editor_main.h"
#include "editor/editor_state.h"
#include "platform/headless.h"
#include "platform/kernel_directory.h"
#include "runtime/kernel_config.h"
#include "runtime/kernel_test_support.h"
#include "support/fresh_program.h"

// A good kernel configuration file: grey on black, 25 rows, text mode 3.
inline void write_editor_test_kernel_config(const std::string& path) {
  std::vector<uint8_t> body(KERNEL_CONFIG_BODY_SIZE, 0);
  body[KCB_SOUND] = 1;
  for (int c = 0; c < 8; ++c) {
    body[KCB_COLOUR_SCHEME + 4 * c + 0] = 0x07;
    body[KCB_COLOUR_SCHEME + 4 * c + 1] = 0x07;
    body[KCB_COLOUR_SCHEME + 4 * c + 2] = 0x70;
    body[KCB_COLOUR_SCHEME + 4 * c + 3] = 0x0F;
  }
  body[KCB_FILL_CHAR] = ' ';
  body[KCB_SCREEN_ROWS] = 25;
  body[KCB_TEXT_MODE] = 3;
  uint16_t sum = 0;
  for (uint8_t b : body) sum = static_cast<uint16_t>(sum + b);
  uint8_t header[KERNEL_CONFIG_HEADER_SIZE] = {0x91, 0x06, 4, 0, 0, 0, 0, 0,
                                               static_cast<uint8_t>(sum), static_cast<uint8_t>(sum >> 8), 0, 0};
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(header), sizeof header);
  out.write(reinterpret_cast<const char*>(body.data()), static_cast<std::streamsize>(body.size()));
}

inline std::string read_host_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_host_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

class EditorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(create_kernel_directory(dir_.path(), &error)) << error;
    write_editor_test_kernel_config((kernel_dir() / KERNEL_CONFIG_NAME).string());
    std::filesystem::create_directories(docs());
  }
  void TearDown() override {
    headless::uninstall();
    unsetenv("PVX_KERNEL_DIR");
  }

  std::filesystem::path kernel_dir() const { return dir_.path(); }
  std::filesystem::path docs() const { return kernel_dir() / "DOCS"; }
  std::filesystem::path home() const { return kernel_dir() / KERNEL_HOME_NAME; }

  // Keys that open K:\DOCS\<name> through the file prompt's "[New File]".
  static headless::Script& open_file(headless::Script& s, const std::string& name) {
    return s.key("Enter").text("K:\\DOCS\\" + name).key("Enter");
  }

  headless::RunResult run(const headless::Script& script, std::vector<std::string> args = {"editor"},
                          bool with_kernel = true, const std::function<void()>& before = {}) {
    if (with_kernel)
      setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
    else
      unsetenv("PVX_KERNEL_DIR");
    fresh_program(script);
    reset_editor();
    if (before) before();
    return headless::run(&editor_main, std::move(args));
  }

  TempKernelDir dir_;
};
