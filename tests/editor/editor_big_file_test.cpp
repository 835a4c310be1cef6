// Files past the 16-bit line numbers, through the real edit loop: the line
// jump offers every line, a block marked past line 65,535 and deleted
// takes exactly its lines out of the saved file, and a Global replace
// counts every change.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "editor_test_support.h"

namespace {

// Line i reads "line i", with " bar" on the first `matches` lines.
std::string numbered_lines(int count, int matches) {
  std::string text;
  text.reserve(static_cast<std::size_t>(count) * 16);
  for (int i = 1; i <= count; ++i) {
    text += "line " + std::to_string(i);
    if (i <= matches) text += " bar";
    text += "\r\n";
  }
  return text;
}

std::vector<std::string> file_lines(const std::filesystem::path& path) {
  std::vector<std::string> lines;
  std::ifstream in(path, std::ios::binary);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class EditorBigFile : public EditorRun {};

TEST_F(EditorBigFile, EveryCommandActsOnTheLinesPastTheSixteenBitNumbers) {
  struct Case {
    int lines;
    int matches;
  };
  for (const Case c : {Case{70000, 40000}, Case{1000000, 120000}}) {
    SCOPED_TRACE(c.lines);
    write_host_file(docs() / "BIG.TXT", numbered_lines(c.lines, c.matches));

    // The line jump offers the whole range.
    {
      headless::Script s;
      open_file(s, "BIG.TXT").key("Alt-F2");
      ASSERT_TRUE(run(s).script_ended);
      EXPECT_TRUE(headless::screen_contains("Goto which line (1.." + std::to_string(c.lines) + ")"));
      headless::uninstall();
    }

    // Lines 65,600-65,602 marked and deleted, the text saved.
    {
      headless::Script s;
      open_file(s, "BIG.TXT").key("Alt-F2").key("Backspace").text("65600").key("Enter");
      s.keys("Ctrl-K b Down Down Ctrl-K k Ctrl-K y F3 F10");
      const headless::RunResult result = run(s);
      EXPECT_TRUE(result.exited);
      headless::uninstall();
      const std::vector<std::string> saved = file_lines(docs() / "BIG.TXT");
      ASSERT_EQ(saved.size(), static_cast<std::size_t>(c.lines - 3));
      const std::string bar = c.matches >= 65603 ? " bar" : "";
      EXPECT_EQ(saved[65598], "line 65599" + bar);
      EXPECT_EQ(saved[65599], "line 65603" + bar);
      EXPECT_EQ(saved.back(), "line " + std::to_string(c.lines));
    }

    // A Global replace from the top of the file counts every match.
    write_host_file(docs() / "BIG.TXT", numbered_lines(c.lines, c.matches));
    {
      headless::Script s;
      open_file(s, "BIG.TXT").key("F8").text("bar").key("Tab").text("BAZ").keys("Tab Right Right F9 G");
      ASSERT_TRUE(run(s).script_ended);
      EXPECT_TRUE(headless::screen_contains(std::to_string(c.matches) + " items were changed."));
      headless::uninstall();
    }
  }
}

}  // namespace
