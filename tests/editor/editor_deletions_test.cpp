// Deletions over a table of (text, cursor, command) -> (text, cursor): the
// character under the cursor and the join at the end of the text (refused
// past 512 characters), Backspace, words left and right, the ends of the
// line and whole lines; markers and the block follow removed lines.
#include <functional>

#include "editor_deletions_fixture.h"

namespace {

struct Command {
  const char* name;
  std::function<void()> run;
};
const Command commands[] = {
    {"Del", [] { delete_char(1); }},
    {"BkSp", [] { delete_prev_char(); }},
    {"WordLeft", [] { delete_word(KEY_LEFT); }},
    {"WordRight", [] { delete_word(KEY_RIGHT); }},
    {"ToEnd", [] { delete_to_eol(); }},
    {"ToStart", [] { delete_to_bol(); }},
    {"Line", [] { delete_line(); }},
};
void run(std::string_view name) {
  for (const Command& c : commands) {
    if (name == c.name) return c.run();
  }
  ADD_FAILURE() << "no command " << name;
}

class EditorDeletionsTest : public EditorDocumentTest {};

TEST_F(EditorDeletionsTest, CommandsOverATable) {
  struct Case {
    const char* before;
    uint16_t line;
    int16_t col;
    const char* command;
    const char* after;
    uint16_t line_after;
    int16_t col_after;
  };
  const Case cases[] = {
      {"abcdef", 1, 2, "Del", "abdef", 1, 2},
      {"abc|def", 1, 3, "Del", "abcdef", 1, 3},            // at the end: join
      {"abcdefghij|xy", 1, 20, "Del", "abcdefghij          xy", 1, 20},  // blanks up to the cursor
      {"abc||def", 1, 3, "Del", "abc|def", 1, 3},           // an empty next line goes
      {"abc", 1, 3, "Del", "abc", 1, 3},                    // end of the last line
      {"abc|", 2, 0, "Del", "abc|", 2, 0},
      {"abc|def", 2, 0, "BkSp", "abcdef", 1, 3},
      {"abc", 1, 0, "BkSp", "abc", 1, 0},                   // line 1, column 0
      {"abc", 1, 2, "BkSp", "ac", 1, 1},
      {"abc", 1, 3, "BkSp", "ab", 1, 2},
      {"abc", 1, 6, "BkSp", "abc", 1, 5},                   // past the end: only moves
      {"one two three", 1, 10, "WordLeft", "one ree", 1, 4},
      {"one two", 1, 0, "WordLeft", "one two", 1, 0},
      {"one two", 1, 7, "WordLeft", "one", 1, 4},  // from the end of the text
      {"a|one two", 2, 0, "WordLeft", "aone two", 1, 1},
      {"one two three", 1, 4, "WordRight", "one three", 1, 4},
      {"one two, three", 1, 4, "WordRight", "one three", 1, 4},
      {"one two", 1, 5, "WordRight", "one t", 1, 5},
      {"one|two", 1, 3, "WordRight", "onetwo", 1, 3},       // at the end: join
      {"one two", 1, 3, "ToEnd", "one", 1, 3},
      {"one two", 1, 9, "ToEnd", "one two", 1, 9},
      {"one two", 1, 4, "ToStart", "two", 1, 0},
      {"one two", 1, 0, "ToStart", "one two", 1, 0},
      {"one|two|three", 2, 2, "Line", "one|three", 2, 0},
      {"one|two", 2, 1, "Line", "one|", 2, 0},              // the last line stays, empty
      {"only", 1, 2, "Line", "", 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.before) + " " + c.command + " at " + std::to_string(c.line) + ":" +
                 std::to_string(c.col));
    open_document(headless::Script{}, c.before, c.line, c.col);
    run(c.command);
    EXPECT_EQ(document(), c.after);
    EXPECT_EQ(ed.current_line_number, c.line_after);
    EXPECT_EQ(column(), c.col_after);
    expect_consistent_list();
  }
}

TEST_F(EditorDeletionsTest, JoinsStopAt512Characters) {
  const std::string left(500, 'a');
  open_document(headless::Script{}, left + "|" + std::string(12, 'b'), 1, 500);
  delete_char(1);
  EXPECT_EQ(document(), left + std::string(12, 'b'));
  EXPECT_EQ(ed.line_count, 1);

  const std::string text = left + "|" + std::string(13, 'b');
  open_document(headless::Script{}, text, 1, 500);
  run_until_script_ends([] { delete_char(1); });
  EXPECT_TRUE(headless::screen_contains("Unable to join these two lines. Exceeds the maximum length."));
  EXPECT_EQ(document(), text);
  // Backspace on the next line's start is the same join.
  open_document(headless::Script{}.key("Enter"), left + "|" + std::string(13, 'b'), 2, 0);
  delete_prev_char();
  EXPECT_EQ(ed.line_count, 2);
}

TEST_F(EditorDeletionsTest, MarkersAndTheBlockFollowRemovedLines) {
  open_document(headless::Script{}, "1|2|3|4|5|6", 2, 0);
  ed.markers = {1, 2, 3, 5, 6, 1, 1, 1, 1, 1};
  set_block(4, 6);
  delete_line();  // line 2 goes: lines from 2 on move up
  EXPECT_EQ(document(), "1|3|4|5|6");
  EXPECT_EQ(ed.markers[0], 1);
  EXPECT_EQ(ed.markers[2], 2);
  EXPECT_EQ(ed.markers[3], 4);
  EXPECT_EQ(ed.markers[4], 5);
  EXPECT_EQ(ed.block_start, 3);
  EXPECT_EQ(ed.block_end, 5);
  EXPECT_EQ(ed.block_marked, 1);
  EXPECT_EQ(ed.modified, 1);
}

}  // namespace
