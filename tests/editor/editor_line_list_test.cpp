// The line list and the line buffer: trimmed texts, the sentinel of an
// empty document, the memory reserve and line look-up.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "editor/editor_state.h"
#include "editor/line_list.h"
#include "editor/line_store.h"
#include "platform/headless.h"
#include "platform/machine.h"
#include "platform/memory.h"
#include "toolkit/screen.h"

namespace {

// Checks the chain of line nodes that hangs off ed.sentinel, and the line buffer that load_line
// fills and store_line writes back. The tests share the global `ed`, so the fixture resets it
// before each test and frees the document afterwards. A typical test appends lines, points
// ed.current_line at a node, loads it, changes the buffer, sets line_dirty and stores.
class LineList : public ::testing::Test {
 protected:
  void SetUp() override { reset_editor_state(); }
  void TearDown() override {
    free_document();
    reset_heap_state();
  }

  static std::vector<std::string> lines() {
    std::vector<std::string> out;
    // The sentinel is not a line, so the walk starts behind it. An empty line has a null text and
    // shows up as "".
    for (LineNode* n = ed.sentinel.next; n != nullptr; n = n->next) out.emplace_back(n->text ? n->text : "");
    return out;
  }
  static void append(const char* text) {
    LineNode* last = &ed.sentinel;
    while (last->next != nullptr) last = last->next;
    // The insert takes a writable text, and new_line_node cuts trailing blanks in place, so a
    // literal must be copied first.
    std::string copy = text;
    ASSERT_EQ(insert_line_after(last, copy.data()), 1);
  }
};

TEST_F(LineList, StoredTextsAreTrimmedAndEmptyLinesHoldNoText) {
  char text[] = "abc   ";
  LineNode* node = new_line_node(text);
  ASSERT_NE(node, nullptr);
  EXPECT_STREQ(node->text, "abc");
  // The capacity counts the terminator: three letters and the zero make 4.
  EXPECT_EQ(node->capacity, 4);
  EXPECT_STREQ(text, "abc");  // the caller's text is cut in place
  free_line_node(node);

  char blanks[] = "    ";
  node = new_line_node(blanks);
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->text, nullptr);
  EXPECT_EQ(node->capacity, 0);
  free_line_node(node);
}

TEST_F(LineList, TypingIntoAnEmptyDocumentMakesTheFirstLineOnStore) {
  EXPECT_TRUE(document_empty());
  load_line();
  std::strcpy(ed.line_buffer.data(), "hello   ");
  ed.line_dirty = 1;
  EXPECT_EQ(ed.line_count, 0);
  store_line();
  EXPECT_EQ(ed.line_count, 1);
  EXPECT_FALSE(document_empty());
  EXPECT_EQ(lines(), std::vector<std::string>{"hello"});
  EXPECT_EQ(ed.line_dirty, 0);

  // A line that became empty keeps its node but frees its text.
  load_line();
  ed.line_buffer.fill(0);
  ed.line_dirty = 1;
  store_line();
  EXPECT_EQ(ed.line_count, 1);
  EXPECT_EQ(ed.current_line->text, nullptr);
  EXPECT_EQ(ed.current_line->capacity, 0);
}

TEST_F(LineList, StoringAnUnchangedLengthKeepsTheBlock) {
  append("abcd");
  ed.current_line = ed.sentinel.next;
  load_line();
  // Same length, same block: comparing the pointers later shows that the text was overwritten in
  // place.
  char* block = ed.current_line->text;
  ed.line_buffer[0] = 'X';
  ed.line_dirty = 1;
  store_line();
  EXPECT_EQ(ed.current_line->text, block);
  EXPECT_STREQ(ed.current_line->text, "Xbcd");
}

TEST_F(LineList, TheReserveRefusesNewLinesWithoutChange) {
  append("one");
  // One byte under the reserve is enough for a refusal.
  set_far_heap_free(MEMORY_RESERVE - 1);
  char text[] = "two";
  EXPECT_EQ(insert_line_after(ed.sentinel.next, text), -1);
  EXPECT_EQ(ed.line_count, 1);
  EXPECT_EQ(lines(), std::vector<std::string>{"one"});
  set_far_heap_free(MEMORY_RESERVE + 64);
  EXPECT_EQ(insert_line_after(ed.sentinel.next, text), 1);
  EXPECT_EQ(lines(), (std::vector<std::string>{"one", "two"}));
}

TEST_F(LineList, AFailedStoreKeepsTheEditsInTheBuffer) {
  append("short");
  ed.current_line = ed.sentinel.next;
  load_line();
  std::strcpy(ed.line_buffer.data(), "a longer line");
  ed.line_dirty = 1;
  // The key must be queued before store_line runs, because the failed store opens a box that waits
  // for it.
  headless::install(headless::Script{}.key("Enter"));  // closes the error box
  init_screen();
  // No room left in the line store and none to be had from the heap.
  set_far_heap_free(0);
  // With the heap at zero the store cannot grow, so this loop ends. Fewer than 8 bytes in a row
  // are then left, too few for the 14 of "a longer line" with its zero.
  while (line_store_take(8) != nullptr) {
  }
  store_line();
  EXPECT_EQ(ed.line_dirty, 1);
  EXPECT_STREQ(ed.current_line->text, "short");
  EXPECT_TRUE(headless::screen_contains("Out of memory"));
  set_far_heap_free(FAR_HEAP_DEFAULT_SIZE);
  // No retyping is needed: the buffer and line_dirty survived the failure.
  store_line();
  EXPECT_EQ(ed.line_dirty, 0);
  EXPECT_STREQ(ed.current_line->text, "a longer line");
  headless::uninstall();
}

TEST_F(LineList, FindLineAndRemoveLine) {
  LineNode* node = nullptr;
  find_line(3, &node);
  EXPECT_EQ(node, &ed.sentinel);
  for (const char* t : {"a", "b", "c"}) append(t);
  find_line(2, &node);
  EXPECT_STREQ(node->text, "b");
  // A number past the end gives the last line.
  find_line(99, &node);
  EXPECT_STREQ(node->text, "c");
  EXPECT_EQ(remove_line(&ed.sentinel, 0), -1);
  EXPECT_EQ(remove_line(nullptr, 0), -1);
  find_line(2, &node);
  EXPECT_EQ(remove_line(node, 0), 1);
  EXPECT_EQ(lines(), (std::vector<std::string>{"a", "c"}));
  EXPECT_EQ(ed.line_count, 2);
  EXPECT_EQ(ed.modified, 1);
  // The back link must skip the removed node too: "c" now points to "a".
  EXPECT_EQ(ed.sentinel.next->next->previous, ed.sentinel.next);
}

TEST_F(LineList, LoadingALinePlacesTheCursorAtItsColumn) {
  append("\tab");
  ed.current_line = ed.sentinel.next;
  ed.cursor_column = 5;  // past the tab (4 columns) and one letter
  load_line();
  EXPECT_EQ(ed.cursor, 2);
  ed.cursor_column = 40;  // past the end: the cursor lands in the zeros
  load_line();
  // The three characters end at column 6, so column 40 lies 34 further on and the cursor becomes
  // 37.
  EXPECT_EQ(ed.cursor, 3 + (40 - 6));
}

}  // namespace
