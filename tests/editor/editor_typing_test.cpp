// Typing on a built editor screen: Enter and its indentation, and the
// memory reserve refusing a new line with its message.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/line_list.h"
#include "editor/typing.h"
#include "editor_test_support.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "runtime/screen_setup.h"
#include "toolkit/screen.h"

namespace {

// The tests hand characters straight to type_char, with no keyboard in between. Each calls start()
// first, which builds the screen around an empty document.
class Typing : public ::testing::Test {
 protected:
  void start(const headless::Script& script = {}) {
    fresh_program(script);
    reset_editor();
    init_screen();
    open_line_windows();
    ed.fkey_labels = default_fkey_labels_for_test();
    build_editor_screen();
    // An empty document has no nodes, so the sentinel is the current line. It must be set before
    // load_line, which works on the current line.
    ed.current_line = &ed.sentinel;
    load_line();
  }
  void TearDown() override {
    free_document();
    // Puts the heap state back, as one test lowers the free amount.
    reset_heap_state();
    headless::uninstall();
  }
  static FKeyLabelRows default_fkey_labels_for_test() {
    FKeyLabelRows rows{};
    for (auto& row : rows) row.fill("");
    return rows;
  }
  static void type(const std::string& text) {
    for (char c : text) type_char(static_cast<uint8_t>(c));
  }
  static std::vector<std::string> lines() {
    // The line being typed has to be stored first, or the list would lack its latest changes.
    store_line();
    std::vector<std::string> out;
    for (LineNode* n = ed.sentinel.next; n != nullptr; n = n->next) out.emplace_back(n->text ? n->text : "");
    return out;
  }
};

TEST_F(Typing, EnterKeepsTheIndentation) {
  start();
  type("    abc");
  // Positions count from 0: four blanks, "a" at 4, "b" at 5. Enter moves "bc" down and puts the
  // same four blanks before it.
  ed.cursor = 5;  // on the second letter
  type_char(KEY_ENTER);
  EXPECT_EQ(lines(), (std::vector<std::string>{"    a", "    bc"}));
  EXPECT_EQ(ed.cursor_column, 4);
  EXPECT_EQ(ed.current_line_number, 2);
}

TEST_F(Typing, EnterInsideTheLeadingBlanksMovesTheRest) {
  start();
  type("    abc");
  // Two of the four blanks stay above, where they are stored as an empty line. The other two go
  // down with "abc", so no further indentation is added.
  ed.cursor = 2;
  ed.cursor_column = 2;
  type_char(KEY_ENTER);
  EXPECT_EQ(lines(), (std::vector<std::string>{"", "  abc"}));
  EXPECT_EQ(ed.cursor_column, 2);
}

TEST_F(Typing, TypingPastTheEndFillsWithBlanks) {
  start();
  type("0123456789");
  // The text ends at 10, so 90 blanks fill the gap up to position 100.
  ed.cursor = 100;
  type("x");
  std::vector<std::string> got = lines();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0], "0123456789" + std::string(90, ' ') + "x");
}

TEST_F(Typing, OverwriteReplacesAndTheFullLineStillTakesIt) {
  start();
  ed.config.insert = 0;
  // 512 characters fill the line. Replacing one does not lengthen it, so it is still accepted.
  type(std::string(512, 'a'));
  ed.cursor = 0;
  type("b");
  EXPECT_EQ(lines()[0], "b" + std::string(511, 'a'));
}

TEST_F(Typing, TheReserveRefusesANewLineWithTheMessage) {
  start();
  type("one");
  store_line();
  ed.modified = 1;
  // One below the reserve is already too little for a new line.
  set_far_heap_free(MEMORY_RESERVE - 1);
  // The error box waits for a key the script no longer has.
  EXPECT_THROW(type_char(KEY_ENTER), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains("Out of memory. Please save file."));
  // The refused Enter must leave the document as it was, with its single line unsplit.
  EXPECT_EQ(ed.line_count, 1);
  EXPECT_STREQ(ed.sentinel.next->text, "one");
}

}  // namespace
