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
#include "support/kernel_config_file.h"


inline std::string read_host_file(const std::filesystem::path& path) {
  // Binary mode keeps line ends and Ctrl-Z as they are. A file that cannot be opened reads as an
  // empty string.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void write_host_file(const std::filesystem::path& path, const std::string& bytes) {
  // The stream is a temporary, so the bytes are flushed and the file closed when the statement
  // ends. An existing file is replaced.
  std::ofstream(path, std::ios::binary) << bytes;
}

// The document as the user sees it after a run: the lines joined by "|",
// the line under the cursor from the line buffer (trailing blanks cut, as
// a store would).
inline std::string shown_document() {
  std::string out;
  for (LineNode* n = ed.sentinel.next; n != nullptr; n = n->next) {
    if (n != ed.sentinel.next) out += '|';
    std::string line = n == ed.current_line ? std::string(ed.line_buffer.data()) : n->text != nullptr ? n->text : "";
    out += line.substr(0, line.find_last_not_of(' ') + 1);
  }
  return out;
}

// A test writes its files first, then calls run() and looks at the screen or the files. TearDown
// uninstalls the headless machine once, so the tests that call run() repeatedly uninstall it
// between runs.
class EditorRun : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    ASSERT_TRUE(create_kernel_directory(dir_.path(), &error)) << error;
    write_test_kernel_config((kernel_dir() / KERNEL_CONFIG_NAME).string());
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
    // The variable belongs to the whole test process and outlives a run, so both cases set its
    // state explicitly.
    if (with_kernel)
      setenv("PVX_KERNEL_DIR", dir_.path().c_str(), 1);
    else
      unsetenv("PVX_KERNEL_DIR");
    fresh_program(script);
    reset_editor();
    // Runs after both resets, so that they cannot undo what the test prepares here.
    if (before) before();
    return headless::run(&editor_main, std::move(args));
  }

  TempKernelDir dir_;
};
