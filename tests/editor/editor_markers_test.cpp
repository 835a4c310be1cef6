// Markers and line jumps through the edit loop: Ctrl-K digit sets a marker
// and Ctrl-Q digit returns to it, the marker dialogs list ten entries, the
// line-jump box ignores numbers out of range; and the block keys through
// the same loop.
#include "editor/editor_main.h"
#include "editor_deletions_fixture.h"

namespace {

class EditorLoopTest : public EditorDocumentTest {
 protected:
  // Runs the edit loop until the script is used up.
  void run_keys(const char* text, uint16_t line, const char* keys) {
    open_document(headless::Script{}.keys(keys), text, line, 0);
    run_until_script_ends([] { run_edit_loop(); });
  }
};

TEST_F(EditorLoopTest, MarkersTakeTheLineAndLeadBackToIt) {
  run_keys("1|2|3|4|5|6|7|8", 6, "Ctrl-K 5 Ctrl-Home Ctrl-Q 5");
  EXPECT_EQ(ed.markers[5], 6);
  EXPECT_EQ(ed.current_line_number, 6);

  // The dialog: the tenth entry is marker 9.
  run_keys("1|2|3|4|5|6|7|8", 7, "Shift-F3 A Ctrl-Home Ctrl-Q 9");
  EXPECT_EQ(ed.markers[9], 7);
  EXPECT_EQ(ed.current_line_number, 7);

  open_document(headless::Script{}.key("Shift-F4"), "1|2|3", 2, 0);
  ed.markers[3] = 1234;
  run_until_script_ends([] { run_edit_loop(); });
  EXPECT_TRUE(headless::screen_contains(" Goto Edit Marker "));
  EXPECT_TRUE(headless::screen_contains("4 - Line 1,234"));
  EXPECT_TRUE(headless::screen_contains("A - Line 1"));
}

TEST_F(EditorLoopTest, LineJumpGoesOnlyToLinesThatExist) {
  struct Case {
    const char* number;
    uint16_t line;
  };
  for (const Case& c : {Case{"7", 7}, Case{"0", 3}, Case{"9", 3}}) {
    SCOPED_TRACE(c.number);
    std::string keys = "Alt-F2 Backspace ";
    keys += c.number;
    keys += " F9";  // (Enter reaches the box through the idle hook, not run here)
    run_keys("1|2|3|4|5|6|7|8", 3, keys.c_str());
    EXPECT_EQ(ed.current_line_number, c.line);
  }
}

TEST_F(EditorLoopTest, BlockKeysMarkMoveAndDelete) {
  run_keys("a|b|c|d|e", 1, "Ctrl-K b Down Ctrl-K k Down Down Down Ctrl-K v");
  EXPECT_EQ(document(), "c|d|a|b|e");
  EXPECT_EQ(ed.current_line_number, 3);

  // Ctrl-K C with no block does nothing; Ctrl-F1 and Ctrl-F2 mark it.
  run_keys("a|b|c", 1, "Ctrl-K c Ctrl-F1 Down Ctrl-F2 Down Ctrl-K c");
  EXPECT_EQ(document(), "a|b|a|b|c");
  run_keys("a|b|c", 2, "Ctrl-F1 Ctrl-F2 Ctrl-K y");
  EXPECT_EQ(document(), "a|c");
  run_keys("a|b|c", 1, "Ctrl-F1 Down Down Ctrl-F2 Ctrl-F6");
  EXPECT_EQ(document(), "");
  EXPECT_TRUE(document_empty());
}

TEST_F(EditorLoopTest, DeletionKeysReachTheirCommands) {
  run_keys("one two|three", 1, "End Del Home Ctrl-T Ctrl-Y");
  EXPECT_EQ(document(), "");
  open_document(headless::Script{}.key("End").word(0x0E7F), "one two", 1, 0);
  run_until_script_ends([] { run_edit_loop(); });
  EXPECT_EQ(document(), "one");
  run_keys("one two", 1, "Right Right Right Right Alt-F6");
  EXPECT_EQ(document(), "two");
}

}  // namespace
