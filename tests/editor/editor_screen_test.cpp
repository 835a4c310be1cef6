// Golden screens of the editor with a file loaded: the menu bar, the
// status line's fields at their columns, the text, the ruler, and the key
// bar rows shown while Alt, Ctrl or Shift is held.
#include <gtest/gtest.h>

#include "editor/editor_config.h"
#include "editor_test_support.h"
#include "editor/editor_versions.h"
#include "platform/machine.h"
#include "platform/pc_memory.h"
#include "toolkit/screen.h"

namespace {

// Cuts the trailing blanks so that expected rows can be written without padding. Checks at fixed
// columns read headless::screen_line directly instead.
std::string row(int r) {
  std::string line = headless::screen_line(r);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

// A text row between the window's borders (the right one holds the scroll bar).
std::string text_row(int r) {
  // Leaves out screen columns 0 and 79, so index 0 of the result is screen column 1, where the
  // text begins.
  std::string line = headless::screen_line(r).substr(1, 78);
  while (!line.empty() && line.back() == ' ') line.pop_back();
  return line;
}

class EditorScreen : public EditorRun {
 protected:
  void SetUp() override {
    // The base must run first: it creates the DOCS folder, and write_host_file neither creates
    // folders nor reports a failed open.
    EditorRun::SetUp();
    write_host_file(docs() / "S.TXT", "first line\r\n\tindented\r\nthird\r\n");
  }
  // Call this before run(): the settings reach the editor through the file in its home folder. The
  // file stays for the whole test, so a second run in the same test starts with the ruler too.
  void use_ruler() {
    EditorConfig config = default_editor_config();
    config.ruler_shown = 1;
    config.tab_stops[0] = 10;
    const auto image = editor_config_file_image(config);
    write_host_file(home() / "EDITCFG.001", std::string(image.begin(), image.end()));
  }
};

TEST_F(EditorScreen, StatusLineTextAndKeyBar) {
  headless::Script s;
  open_file(s, "S.TXT").key("Down").key("End").text("!");
  auto result = run(s);
  ASSERT_TRUE(result.script_ended);
  EXPECT_EQ(row(0), "Block  Delete  File  Jump  Line  Miscellaneous  Options  Print  Search");
  const std::string status = headless::screen_line(2);
  EXPECT_EQ(status.substr(2, 5), "Line:");
  EXPECT_EQ(status.substr(7, 5), "    2");
  EXPECT_EQ(status.substr(14, 4), "Col:");
  EXPECT_EQ(status.substr(18, 3), " 14");  // after the tab (4 columns), 8 letters and "!"
  EXPECT_EQ(status.substr(23, 3), "Ins");
  EXPECT_EQ(status.substr(27, 3), "Ind");
  EXPECT_EQ(status.substr(31, 4), "    ");
  EXPECT_EQ(status.substr(37, 4), "Mem:");
  EXPECT_EQ(status.substr(45, 1), "k");
  EXPECT_EQ(status.substr(47, 1), "*");
  // The name has 13 characters; the blank after it shows that the field ends there.
  EXPECT_EQ(status.substr(48, 14), "K:\\DOCS\\S.TXT ");
  EXPECT_EQ(text_row(5), "first line");
  EXPECT_EQ(text_row(6).substr(0, 13), "    indented!");
  EXPECT_EQ(text_row(7).substr(0, 5), "third");
  EXPECT_EQ(row(24), "1Help   2Menu   3SavFil 4NewFil 5AddLne 6DelLne 7Find   8Replac 9RetPVX 10Exit");
}

TEST_F(EditorScreen, RulerOnAndOff) {
  use_ruler();
  {
    headless::Script s;
    open_file(s, "S.TXT");
    auto result = run(s);
    ASSERT_TRUE(result.script_ended);
    // The ruler takes row 5 and pushes the text down to row 6. The border fills screen column 0,
    // so a 0-based text column n shows at n + 1: the stop at 10 is found at 11.
    const std::string ruler = headless::screen_line(5);
    EXPECT_EQ(ruler[1], 'L');
    EXPECT_EQ(ruler[2], '\xc2');
    EXPECT_EQ(ruler[11], '\x1e');  // the tab stop at column 10
    EXPECT_EQ(ruler[60], 'R');
    EXPECT_EQ(text_row(6), "first line");
    // The tab reaches the stop at column 10.
    EXPECT_EQ(text_row(7), "          indented");
    headless::uninstall();
  }
  {
    headless::Script s;
    // The settings file still asks for the ruler, so Alt-R turns it off and the first line moves
    // back up to row 5.
    open_file(s, "S.TXT").key("Alt-R");
    auto result = run(s);
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(text_row(5), "first line");
    EXPECT_EQ(text_row(7), "third");
  }
}

TEST_F(EditorScreen, HeldModifiersShowTheirKeyBarRows) {
  // The row of a held modifier shows after about three ticks (165 ms),
  // not before.
  struct Case {
    uint8_t shift;
    int64_t held_ms;
    const char* bar;
  };
  const char* plain = "1Help   2Menu   3SavFil 4NewFil 5AddLne 6DelLne 7Find   8Replac 9RetPVX 10Exit";
  // In the BIOS shift byte 0x08 is Alt, 0x04 is Ctrl and 0x01 is the right Shift. The last two
  // cases are the counterchecks: 100 ms is under the 165 ms delay, and 500 ms with nothing held
  // must not change the bar.
  const Case cases[] = {
      {0x08, 500, "1ASCTbl 2GoLine 3InsFil 4WrtFil 5DupLne 6DelBol 7JoinLn 8SplitL 9LneShL 10LneShR"},
      {0x04, 500, "1BlkBeg 2BlkEnd 3BlkHid 4BlkCpy 5BlkMov 6BlkDel 7BlkPrt 8BlkWrt 9BlkShL 10BlkShR"},
      {0x01, 500, "1Ruler  2CenLne 3SetMrk 4GoMrk  5InsLne 6DelEol 7TopScn 8CenScn 9BotScn 10SetInd"},
      {0x08, 100, plain},
      {0x00, 500, plain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bar);
    headless::Script s;
    open_file(s, "S.TXT").advance_ms(c.held_ms);
    // The byte is poked through the callback because run() calls it after fresh_program and
    // reset_editor, just before editor_main starts.
    auto result = run(s, {"editor"}, true, [&] { poke_byte(SEG_BIOS_DATA, BDA_SHIFT_STATE, c.shift); });
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(row(24), c.bar);
    headless::uninstall();
  }
}

TEST_F(EditorScreen, AWaitWithNoModifierHeldReadsNoTick) {
  // A tick read keeps the machine from sleeping: the key wait reads the
  // tick only while a held modifier waits for its labels.
  fresh_program(headless::Script{}.advance_seconds(1).advance_seconds(1).text("x"));
  reset_editor();
  init_screen();
  // Counted after init_screen, so tick reads made during the set-up do not matter. The two
  // scripted seconds then pass inside the key wait before the x arrives.
  const uint64_t before = clock_tick_reads();
  EXPECT_EQ(read_key_with_bar(ed.fkey_labels), 'x');
  EXPECT_EQ(clock_tick_reads(), before);
}

TEST_F(EditorScreen, ClipboardModeLabelsF9RetCut) {
  // The script is empty because this mode opens its document without the file prompt.
  auto result = run(headless::Script{}, {"editor", "-clipboard"});
  ASSERT_TRUE(result.script_ended);
  EXPECT_NE(row(24).find("9RetCut"), std::string::npos);
  EXPECT_EQ(headless::screen_line(2).substr(48, 15), "K:\\CLIPBRD.TXT ");
}

}  // namespace

namespace {

TEST_F(EditorScreen, AClickPutsTheCursorOnTheLineAndColumn) {
  struct Case {
    const char* name;
    int row, column;
    const char* line;
    const char* col;
  };
  const Case cases[] = {
      {"the last line", 7, 4, "    3", "  4"},
      {"past the text's end", 6, 30, "    2", " 30"},
      {"below the last line", 9, 4, "    1", "  1"},
      {"on the left border", 6, 0, "    1", "  1"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Script s;
    open_file(s, "S.TXT").click(c.row, c.column);
    auto result = run(s);
    ASSERT_TRUE(result.script_ended);
    const std::string status = headless::screen_line(2);
    EXPECT_EQ(status.substr(7, 5), c.line);
    EXPECT_EQ(status.substr(18, 3), c.col);
    headless::uninstall();
  }
}

TEST_F(EditorScreen, EscapeAndHighCodesAreTyped) {
  headless::Script s;
  // The low byte of a key word is the character and the high byte the scan code, so 0x011B is Esc.
  // F3 saves, and F10 leaves the editor, which is why the run ends as exited.
  open_file(s, "T.TXT").word(0x011B).word(0x001C).word(0x00E1).key("F3").key("F10");
  auto result = run(s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(read_host_file(docs() / "T.TXT"), "\x1b\x1c\xe1\r\n");
}

}  // namespace
