// Print formatter tests: a headless screen, a temporary host directory as
// drive D: that is also the kernel directory, so the printer device PRN
// lands in its LPT1.OUT. Helpers put a text file there, print it with given
// settings and split what the printer got into lines.
#pragma once
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "editor/print_formatter.h"
#include "platform/dos_drives.h"
#include "runtime/screen_setup_fixture.h"

class EditorPrintTest : public RuntimeScreenTest {
 protected:
  void SetUp() override { start(headless::Script{}); }
  void TearDown() override {
    dos_reset_files();
    unsetenv("PVX_KERNEL_DIR");
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
    RuntimeScreenTest::TearDown();
  }
  void start(const headless::Script& script) {
    begin(script);
    if (root_.empty()) {
      std::string pattern = (std::filesystem::temp_directory_path() / "pvx-print-XXXXXX").string();
      ASSERT_NE(mkdtemp(pattern.data()), nullptr);
      root_ = pattern;
    }
    unsetenv("PVX_LPT1");
    setenv("PVX_KERNEL_DIR", root_.c_str(), 1);
    dos_map_drive(3, root_);
    dos_set_current_drive(3);
    std::filesystem::remove(root_ + "/LPT1.OUT");
  }
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(root_ + "/" + name, std::ios::binary) << bytes;
  }
  std::string printed() const {
    std::ifstream in(root_ + "/LPT1.OUT", std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // The printer's lines (CR LF cut off); every line must end in CR LF.
  std::vector<std::string> printed_lines() const {
    std::vector<std::string> lines;
    const std::string all = printed();
    std::size_t at = 0;
    while (at < all.size()) {
      const std::size_t end = all.find("\r\n", at);
      EXPECT_NE(end, std::string::npos) << "a line without its line end";
      if (end == std::string::npos) break;
      lines.push_back(all.substr(at, end - at));
      at = end + 2;
    }
    return lines;
  }
  // Prints the text (as the temporary file) under the current name.
  int16_t print(const std::string& text, const PrintSettings& settings,
                const char* current = "D:\\LETTER.TXT") {
    put("PRINT.TMP", text);
    return print_text(current, "D:\\PRINT.TMP", &settings);
  }
  static std::string lines_of(int count, const char* prefix = "line") {
    std::string text;
    for (int i = 1; i <= count; ++i) text += std::string(prefix) + std::to_string(i) + "\r\n";
    return text;
  }
  static std::string padded(const std::string& text, std::size_t width = 80) {
    std::string out = text;
    out.resize(width, ' ');
    return out;
  }

  static PrintSettings default_print() { return default_editor_config().print; }

  std::string root_;
};
