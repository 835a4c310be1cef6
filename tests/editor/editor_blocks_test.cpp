// Blocks over a table of (text, cursor, block, command) -> (text, cursor,
// block): copy, move (refused into itself, nothing next to itself),
// delete (a block over the whole document leaves an empty one), shift and
// the marking rules; markers shift with inserted and removed lines.
#include <functional>

#include "editor_deletions_fixture.h"

namespace {

class EditorBlocksTest : public EditorDocumentTest {};

struct BlockCase {
  const char* before;
  uint16_t line;
  int16_t start, end;
  const char* command;
  const char* after;
  uint16_t line_after;
  int16_t start_after, end_after;  // -1: unmarked
};

void run(std::string_view name) {
  if (name == "copy") copy_block();
  else if (name == "move") move_block();
  else if (name == "delete") delete_block();
  else if (name == "left") shift_block_lines(KEY_LEFT);
  else if (name == "right") shift_block_lines(KEY_RIGHT);
  else ADD_FAILURE() << name;
}

TEST_F(EditorBlocksTest, CommandsOverATable) {
  const BlockCase cases[] = {
      {"a|b|c|d|e", 5, 1, 3, "copy", "a|b|c|d|a|b|c|e", 5, 5, 7},
      {"a|b|c", 2, 1, 3, "copy", "a|a|b|c|b|c", 2, 2, 4},       // a copy into the block itself
      {"a|b|c|d|e", 5, 1, 2, "move", "c|d|a|b|e", 3, 3, 4},     // down: the number drops
      {"a|b|c|d|e", 1, 4, 5, "move", "d|e|a|b|c", 1, 1, 2},     // up
      {"a|b|c|d|e", 3, 2, 4, "move", "a|b|c|d|e", 3, 2, 4},     // into itself: refused
      {"a|b|c|d|e", 1, 2, 3, "move", "a|b|c|d|e", 1, 2, 3},     // just above it: nothing
      {"a|b|c|d|e", 4, 2, 3, "move", "a|b|c|d|e", 4, 2, 3},     // just below it: nothing
      {"a|b|c|d|e", 3, 2, 4, "delete", "a|e", 2, -1, -1},       // the cursor to the line after it
      {"a|b|c|d|e", 4, 3, 5, "delete", "a|b", 2, -1, -1},       // no line after it: the last
      {"a|b|c|d|e", 5, 1, 2, "delete", "c|d|e", 3, -1, -1},     // below it: the number drops
      {"a|b|c", 2, 1, 3, "delete", "", 1, -1, -1},              // the whole document
      {" a|  b|c", 1, 1, 3, "left", "a| b|", 1, 1, 3},
      {"a|b", 1, 1, 2, "right", " a| b", 1, 1, 2},              // to the last line, once each
  };
  for (const BlockCase& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " " + c.command);
    open_document(headless::Script{}.key("Enter"), c.before, c.line, 0);
    set_block(c.start, c.end);
    run(c.command);
    EXPECT_EQ(document(), c.after);
    EXPECT_EQ(ed.current_line_number, c.line_after);
    EXPECT_EQ(ed.block_start, c.start_after);
    EXPECT_EQ(ed.block_end, c.end_after);
    EXPECT_EQ(ed.block_marked, c.start_after == -1 ? 0 : 1);
    expect_consistent_list();
  }
}

TEST_F(EditorBlocksTest, MoveIntoItselfSaysSo) {
  open_document(headless::Script{}, "a|b|c", 2, 0);
  set_block(1, 3);
  run_until_script_ends([] { move_block(); });
  EXPECT_TRUE(headless::screen_contains("Cannot move block within itself!"));
}

TEST_F(EditorBlocksTest, DeletingTheWholeDocumentLeavesTheSentinel) {
  open_document(headless::Script{}, "one|two|three", 3, 2);
  set_block(1, 3);
  delete_block();
  EXPECT_TRUE(document_empty());
  EXPECT_EQ(ed.current_line, &ed.sentinel);
  EXPECT_EQ(ed.sentinel.next, nullptr);
  EXPECT_EQ(ed.line_count, 0);
  EXPECT_EQ(ed.cursor, 0);
  EXPECT_EQ(ed.line_buffer[0], '\0');
  // Typing goes on as in a new document: the first store makes line 1.
  ed.line_buffer[0] = 'x';
  ed.line_dirty = 1;
  EXPECT_EQ(document(), "x");
  EXPECT_EQ(ed.line_count, 1);
}

TEST_F(EditorBlocksTest, BoundsMarkOnlyInOrderAndFollowInsertedAndRemovedLines) {
  open_document(headless::Script{}, "1|2|3|4|5|6|7|8|9|10|11|12", 10, 0);
  set_block_bound(0, 10);
  set_block_bound(1, 5);
  EXPECT_EQ(ed.block_marked, 0);
  set_block_bound(1, 12);
  EXPECT_EQ(ed.block_marked, 1);
  unmark_block();
  EXPECT_EQ(ed.block_start, -1);
  EXPECT_EQ(ed.block_end, -1);

  struct Case {
    int16_t start, end, delta;
    uint16_t line;
    int16_t start_after, end_after;
  };
  const Case cases[] = {
      {5, 8, 1, 3, 6, 9},    // a line inserted above
      {5, 8, 1, 6, 5, 9},    // inside
      {5, 8, 1, 9, 5, 8},    // below
      {5, 8, -1, 6, 5, 7},
      {5, 5, 1, 5, -1, -1},  // a one-line block on that line goes
      {5, 8, 0, 5, 5, 8},
  };
  for (const Case& c : cases) {
    set_block(c.start, c.end);
    shift_block(0, c.delta, c.line);
    EXPECT_EQ(ed.block_start, c.start_after);
    EXPECT_EQ(ed.block_end, c.end_after);
  }
}

TEST_F(EditorBlocksTest, MarkersMoveWithLinesFromTheCurrentOneOn) {
  open_document(headless::Script{}, "1|2|3|4|5|6", 3, 0);
  ed.markers = {1, 2, 3, 4, 6, 1, 1, 1, 1, 1};
  char text[] = "new";
  ASSERT_EQ(insert_line_after(ed.current_line, text), 1);
  EXPECT_EQ(ed.markers, (std::array<LineNumber, MARKER_COUNT>{1, 2, 4, 5, 7, 1, 1, 1, 1, 1}));
  go_to(1, 0);
  shift_markers(-1);
  EXPECT_EQ(ed.markers, (std::array<LineNumber, MARKER_COUNT>{1, 1, 3, 4, 6, 1, 1, 1, 1, 1}));  // never below line 1
  // A copied block moves the markers at and after the insertion point.
  go_to(2, 0);
  ed.markers = {1, 2, 3, 4, 6, 1, 1, 1, 1, 1};
  set_block(5, 6);
  copy_block();
  EXPECT_EQ(ed.markers, (std::array<LineNumber, MARKER_COUNT>{1, 4, 5, 6, 8, 1, 1, 1, 1, 1}));
}

}  // namespace
