// The text-editor widget driven by key scripts on the headless machine:
// layout and joining, typing, wrapping, refusals, every default key
// binding, the status line, scroll bar and help box, the key lists, and
// text files loaded and saved byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "platform/memory.h"
#include "text_editor_fixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

namespace {

// Blanks go only between the copies, so repeat("F6", 3) gives "F6 F6 F6" and a caller that appends
// more keys has to add its own blank first. A count of 0 gives an empty string.
std::string repeat(const std::string& key, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += (i ? " " : "") + key;
  return out;
}

// Numbers start at 0 and the last line has its CR LF too. The text is therefore already in the
// form the editor joins to and can be compared unchanged, and the number shown on a line is its
// zero-based index.
std::string numbered_lines(int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += std::to_string(i) + "\r\n";
  return out;
}

// --- Layout and joining -----------------------------------------------------

struct LayoutCase {
  const char* name;
  std::string text;
  uint16_t flags;
  int16_t max_lines;
  // Bytes available for the laid-out lines, not just for the text. With a stride of 22, a capacity
  // of 50 holds two lines (44 bytes) and refuses a third (66), while 66 holds exactly three.
  uint16_t capacity;
  std::string joined;
  // Counts lines as laid out, so it can exceed the number of CR LF pairs in the joined text: a
  // soft line end is joined with a blank, and one paragraph on two lines has a single CR LF.
  int lines;
};

TEST_F(TextEditorTest, LayoutAndJoinNormaliseTheText) {
  // In a 20-column window "aaaa bbbb cccc dddd" takes 19 cells, so "eeee" goes to a second line;
  // the flags decide whether that cut comes back as CR LF or as a blank. In the last case 40 x
  // make two full lines and "a" the third, which uses up 3 x 22 = 66 bytes, so "b", "c" and "d"
  // are dropped.
  const std::vector<LayoutCase> cases = {
      {"final CR LF added", "abc", 0, 100, BUFFER_SIZE, "abc\r\n", 1},
      {"final Ctrl-Z removed", "abc\r\n\x1a", 0, 100, BUFFER_SIZE, "abc\r\n", 1},
      {"only blanks", "    ", 0, 100, BUFFER_SIZE, "\r\n", 1},
      {"empty text", "", 0, 100, BUFFER_SIZE, "\r\n", 1},
      {"trailing blanks of lines cut", "a  \r\nb \r\n", 0, 100, BUFFER_SIZE, "a\r\nb\r\n", 2},
      {"lone LF ends a line", "a\nb", 0, 100, BUFFER_SIZE, "a\r\nb\r\n", 2},
      {"empty lines kept", "a\r\n\r\n\r\nb\r\n", 0, 100, BUFFER_SIZE, "a\r\n\r\n\r\nb\r\n", 4},
      {"indentation kept", "  a\r\n    b\r\n", 0, 100, BUFFER_SIZE, "  a\r\n    b\r\n", 2},
      {"long line cut at a blank, hard", "aaaa bbbb cccc dddd eeee", 0, 100, BUFFER_SIZE,
       "aaaa bbbb cccc dddd\r\neeee\r\n", 2},
      {"long line cut at a blank, soft", "aaaa bbbb cccc dddd eeee", EB_PARAGRAPH, 100, BUFFER_SIZE,
       "aaaa bbbb cccc dddd eeee\r\n", 2},
      {"cut after the last blank", "aaaa bbbb cccc ddddddd eeee", 0, 100, BUFFER_SIZE,
       "aaaa bbbb cccc\r\nddddddd eeee\r\n", 2},
      {"a word longer than the line", "abcdefghijklmnopqrstuvwxyz", EB_PARAGRAPH, 100, BUFFER_SIZE,
       "abcdefghijklmnopqrst uvwxyz\r\n", 2},
      {"full line then its CR LF", "abcdefghijklmnopqrst\r\nx", 0, 100, BUFFER_SIZE,
       "abcdefghijklmnopqrst\r\nx\r\n", 2},
      {"max_lines drops the rest", "a\r\nb\r\nc\r\n", 0, 2, BUFFER_SIZE, "a\r\nb\r\n", 2},
      {"capacity drops the rest", "a\r\nb\r\nc\r\n", 0, 100, 50, "a\r\nb\r\n", 2},
      {"short lines in a nearly full buffer", std::string(40, 'x') + "\r\n" + "a\r\nb\r\nc\r\nd\r\n", 0, 100, 66,
       std::string(20, 'x') + "\r\n" + std::string(20, 'x') + "\r\na\r\n", 3},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Closes the window of the previous case and resets the machine, so the cases don't depend on
    // their order.
    begin(headless::Script{});
    open_plain_window();
    set_text(c.text, c.flags, 0, c.max_lines, c.capacity);
    // One call lays the text out in strides, draws it and joins it again, which is why the buffer
    // can be read as plain text straight afterwards.
    show_editor_text(&eb);
    EXPECT_EQ(text(), c.joined);
    EXPECT_EQ(eb.line_count, c.lines);
    // A line width of 0 takes the width from the window: 20 columns plus 2 bytes for each line.
    EXPECT_EQ(eb.stride, 22);
    EXPECT_EQ(eb.text[eb.length], '\0');
  }
}

TEST_F(TextEditorTest, ShowDrawsFromStartLineInColourSetD) {
  begin(headless::Script{});
  // Has to come after begin(), because init_text_editor() fills this set from the screen's colours
  // and would overwrite the values.
  tk.colour_sets[COLOUR_SET_D] = ColourSet{0x1E, 0x71, 0x1F, 0x1B};
  open_plain_window();
  set_text(numbered_lines(10));
  // start_line counts from 1 and top_line from 0, so 4 puts the line with index 3 in the window's
  // first row and index 6 in its fourth.
  eb.start_line = 4;
  show_editor_text(&eb);
  EXPECT_EQ(eb.top_line, 3);
  EXPECT_EQ(screen_text(5, 10, 20), "3                   ");
  EXPECT_EQ(screen_text(8, 10, 20), "6                   ");
  EXPECT_EQ(attr_at(5, 10), 0x1E);
  // Row 8, column 29 is the window's last cell, far right of the one-digit text: the colour has to
  // cover the blank cells too.
  EXPECT_EQ(attr_at(8, 29), 0x1E);
  // The lines above the first visible one must survive the join as well.
  EXPECT_EQ(text(), numbered_lines(10));
}

TEST_F(TextEditorTest, FramedWindowIsEditedInsideItsFrame) {
  begin(headless::Script{}.text("hi").key("F3"));
  const int16_t id = open_popup(4, 10, 9, 31, " T ", COLOUR_SET_DIALOG);
  // Counts the windows linked behind the screen window. The same count after the run shows that
  // the editor leaves no window of its own in the list.
  const int windows_before = [] {
    int n = 0;
    for (Window* w = tk.screen_window.next; w; w = w->next) ++n;
    return n;
  }();
  set_text("");
  EXPECT_EQ(run_text_editor(&eb), KEY_F3);
  EXPECT_EQ(text(), "hi\r\n");
  EXPECT_EQ(eb.stride, 22);  // the inner area: 20 columns
  EXPECT_EQ(screen_text(5, 11, 2), "hi");
  EXPECT_EQ(char_at(4, 10), 0xDA);  // the frame is untouched
  // The popup must be the selected window again, since later output goes by the current window.
  EXPECT_EQ(tk.current_window_id, id);
  int windows_after = 0;
  for (Window* w = tk.screen_window.next; w; w = w->next) ++windows_after;
  EXPECT_EQ(windows_after, windows_before);
}

// --- Typing -----------------------------------------------------------------

TEST_F(TextEditorTest, OverwriteAndInsertWithCursorShapes) {
  struct Shape {
    KeyCode key;
    uint8_t first;
  };
  // Static because the callback is a plain function pointer: a lambda that captured a local could
  // not be converted to it. The vector outlives the test body, hence the clear() before use.
  static std::vector<Shape> shapes;
  shapes.clear();
  begin(headless::Script{}.text("x").key("Ins").text("yz").key("Ins").text("w").key("F3"));
  open_plain_window();
  set_text("abcd");
  // Replaces the recorder that set_text() installs, so it has to be assigned after that call. The
  // editor calls it before it carries out the key, so each entry holds the cursor shape left by
  // the keys before it.
  eb.key_callback = [](EditBuffer*, KeyCode key, int16_t*, int16_t*) -> KeyCode {
    uint8_t cursor[4];
    read_bios_cursor(cursor);
    shapes.push_back({key, cursor[2]});
    return key;
  };
  run_text_editor(&eb);
  // Overtype "x", insert "yz", overtype "w".
  EXPECT_EQ(text(), "xyzwcd\r\n");
  // Seven keys are read: x, Ins, y, z, Ins, w, F3. Index 2 is therefore "y", the first key after
  // insert mode went on, and index 5 is "w", the first after it went off.
  ASSERT_EQ(shapes.size(), 7u);
  EXPECT_EQ(shapes[0].first, 6);  // underline
  EXPECT_EQ(shapes[2].first, 4);  // after Ins: the lower half
  EXPECT_EQ(shapes[5].first, 6);
}

TEST_F(TextEditorTest, InsertModeStartsAsTheFlagSays) {
  begin(headless::Script{}.text("x").key("F3"));
  open_plain_window();
  // With EB_INSERT set, no Ins key is needed: "x" pushes "abc" to the right instead of replacing
  // the "a".
  set_text("abc", EB_INSERT);
  run_text_editor(&eb);
  EXPECT_EQ(text(), "xabc\r\n");
}

TEST_F(TextEditorTest, TypingPastTheWindowScrollsOneColumn) {
  begin(headless::Script{}.text(std::string(22, 'a')).key("F3"));
  open_plain_window();
  // A line width of 40 in a window of 20 columns lets the line run on beyond the right edge, so
  // the view scrolls and the text doesn't wrap.
  set_text("", 0, 40);
  run_text_editor(&eb);
  EXPECT_EQ(text(), std::string(22, 'a') + "\r\n");
  // After 22 characters the cursor is at position 22 of the line, which is first column 3 plus
  // window column 19. The two values have to add up to the position.
  EXPECT_EQ(eb.first_column, 3);
  EXPECT_EQ(last_seen().column, 19);
}

TEST_F(TextEditorTest, ParagraphTypingWrapsWithSoftEnds) {
  const std::string typed = "the quick brown fox jumps over the lazy dog";
  begin(headless::Script{}.text(typed).key("F3"));
  open_plain_window();
  set_text("", EB_INSERT | EB_PARAGRAPH);
  run_text_editor(&eb);
  // The two wraps are soft, so the join puts one blank at each and the text comes back exactly as
  // typed, with a single CR LF at the end.
  EXPECT_EQ(text(), typed + "\r\n");
  EXPECT_EQ(eb.line_count, 3);
  // "the quick brown fox" fills cells 0 to 18. The blank typed next falls into the last cell and
  // takes "fox" along to the following line.
  EXPECT_EQ(screen_text(5, 10, 20), "the quick brown     ");
  EXPECT_EQ(screen_text(6, 10, 20), "fox jumps over the  ");
  EXPECT_EQ(screen_text(7, 10, 20), "lazy dog            ");
  EXPECT_EQ(last_seen().row, 2);
  EXPECT_EQ(last_seen().column, 8);
  EXPECT_EQ(tone_count(), 0);
}

TEST_F(TextEditorTest, TypedWrapIsSoftAlsoWithoutParagraphs) {
  // A line wrapped by typing continues on the next; laid out again without
  // EB_PARAGRAPH the joined text is cut with hard ends.
  begin(headless::Script{}.text("aaaa bbbb cccc dddd eeee").key("F3"));
  open_plain_window();
  set_text("");
  run_text_editor(&eb);
  // The blank typed into the last cell wrapped "dddd".
  EXPECT_EQ(screen_text(5, 10, 20), "aaaa bbbb cccc      ");
  EXPECT_EQ(screen_text(6, 10, 20), "dddd eeee           ");
  EXPECT_EQ(text(), "aaaa bbbb cccc dddd eeee\r\n");
  // Layout needs no free last cell, unlike typing: "aaaa bbbb cccc dddd" with its 19 characters
  // fits, so the cut now comes after "dddd" and not before it.
  show_editor_text(&eb);
  EXPECT_EQ(text(), "aaaa bbbb cccc dddd\r\neeee\r\n");
}

TEST_F(TextEditorTest, WrapOfAWordWithoutBlanksOpensAnEmptyLine) {
  begin(headless::Script{}.text(std::string(21, 'k')).key("F3"));
  open_plain_window();
  // With no blank to break at, the 19 letters stay where they are and the remaining two start a
  // new line. Its soft end is joined with a blank, which puts a blank into the word.
  set_text("", EB_PARAGRAPH);
  run_text_editor(&eb);
  // 19 characters fill the line (the last cell is never typed into).
  EXPECT_EQ(text(), std::string(19, 'k') + " kk\r\n");
  EXPECT_EQ(last_seen().row, 1);
  EXPECT_EQ(last_seen().column, 2);
}

TEST_F(TextEditorTest, InsertIntoAFullParagraphLineKeepsTheParagraph) {
  // "aaaa bbbb cccc dddd" fills line 0 up to position 18; "eeee" follows.
  begin(headless::Script{}.text("X").key("F3"));
  open_plain_window();
  set_text("aaaa bbbb cccc dddd eeee", EB_INSERT | EB_PARAGRAPH);
  run_text_editor(&eb);
  EXPECT_EQ(text(), "Xaaaa bbbb cccc dddd eeee\r\n");
  EXPECT_EQ(screen_text(5, 10, 20), "Xaaaa bbbb cccc     ");
  EXPECT_EQ(screen_text(6, 10, 20), "dddd eeee           ");
}

TEST_F(TextEditorTest, MaximumLinesAndCapacityAreRefusedWithoutASound) {
  struct Limit {
    const char* name;
    int16_t max_lines;
    uint16_t capacity;
  };
  for (const Limit& limit : {Limit{"max_lines", 1, BUFFER_SIZE}, Limit{"capacity", 100, 3 * 22}}) {
    SCOPED_TRACE(limit.name);
    // Each part of the script asks for one more line than the limit allows: the 25 letters by
    // wrapping, then Alt-A, Enter and Alt-S directly. The line count must stay as it was.
    begin(headless::Script{}.text(std::string(25, 'z')).keys("Alt-A Enter Alt-S").key("F3"));
    open_plain_window();
    set_text(limit.max_lines == 1 ? "" : "a\r\nb", EB_INSERT, 0, limit.max_lines, limit.capacity);
    if (limit.max_lines != 1) {
      // Two lines in a buffer of three strides: (2 + 2) x 22 > 66.
      eb.start_line = 2;
    }
    run_text_editor(&eb);
    EXPECT_EQ(eb.line_count, limit.max_lines == 1 ? 1 : 2);
    EXPECT_EQ(tone_count(), 0);
  }
}

// --- Key bindings -------------------------------------------------------------

struct KeyCase {
  const char* name;
  std::string text;
  uint16_t flags;
  int16_t line_width;
  int16_t start_line;
  std::string keys;
  std::string joined;  // empty: the text comes back unchanged
  // Row and column are the cursor's place in the window when the exit key was read, top and
  // first_column the scroll position after the run. The place in the text is their sum: 21 times
  // Right gives column 19 plus first column 2.
  int row, column, top, first_column;
};

TEST_F(TextEditorTest, EveryDefaultKeyBinding) {
  const std::string ten = numbered_lines(10);
  const std::string six = numbered_lines(6);
  const std::vector<KeyCase> cases = {
      {"Left and Right", "abc", 0, 0, 0, "Right Right Left", "abc\r\n", 0, 1, 0, 0},
      {"Right scrolls at the edge", "", 0, 30, 0, repeat("Right", 21), "\r\n", 0, 19, 0, 2},
      {"Left scrolls back", "", 0, 30, 0, repeat("Right", 21) + " " + repeat("Left", 20), "\r\n", 0, 0, 0, 1},
      {"Right stops at the last cell", "", 0, 0, 0, repeat("Right", 25), "\r\n", 0, 19, 0, 0},
      {"Down refused on the last line", "a\r\nb", 0, 0, 0, "Down Down", "a\r\nb\r\n", 1, 0, 0, 0},
      {"Down scrolls at the bottom row", six, 0, 0, 0, repeat("Down", 5), six, 3, 0, 2, 0},
      {"Up scrolls at the top row", six, 0, 0, 3, "Up", six, 0, 0, 1, 0},
      {"Up on the first line", six, 0, 0, 0, "Up", six, 0, 0, 0, 0},
      {"PgDn, refused at the end", ten, 0, 0, 0, "PgDn PgDn PgDn", ten, 0, 0, 6, 0},
      {"PgUp, refused at the top", ten, 0, 0, 7, "PgUp PgUp PgUp", ten, 0, 0, 0, 0},
      {"Home", "abcdef", 0, 0, 0, "End Home", "abcdef\r\n", 0, 0, 0, 0},
      {"End in view", "ab cd", 0, 0, 0, "End", "ab cd\r\n", 0, 5, 0, 0},
      {"End right of the view", std::string(30, 'x'), 0, 40, 0, "End", "", 0, 19, 0, 11},
      {"End left of the view", "ab", 0, 40, 0, repeat("F6", 5) + " End", "", 0, 1, 0, 1},
      {"End on an empty line", "", 0, 0, 0, "End", "\r\n", 0, 0, 0, 0},
      {"Ctrl-PgDn", ten, 0, 0, 0, "Ctrl-PgDn", ten, 3, 0, 6, 0},
      {"Ctrl-PgDn when all lines fit", "a\r\nb", 0, 0, 0, "Ctrl-PgDn", "", 1, 0, 0, 0},
      {"Ctrl-PgUp", ten, 0, 0, 0, "Ctrl-PgDn Ctrl-PgUp", ten, 0, 0, 0, 0},
      {"Grey+", ten, 0, 0, 0, "Grey+ Grey+", ten, 0, 0, 2, 0},
      {"Grey+ refused without lines below", "a\r\nb", 0, 0, 0, "Grey+", "", 0, 0, 0, 0},
      {"Grey-, refused at the top", ten, 0, 0, 3, "Grey- Grey- Grey-", ten, 0, 0, 0, 0},
      {"Ctrl-Left", "one two  three", 0, 0, 0, "End Ctrl-Left Ctrl-Left", "", 0, 4, 0, 0},
      {"Ctrl-Left at the first word", "one two", 0, 0, 0, "Right Ctrl-Left Ctrl-Left", "", 0, 0, 0, 0},
      {"Ctrl-Right", "one two  three", 0, 0, 0, "Ctrl-Right Ctrl-Right", "", 0, 9, 0, 0},
      {"Ctrl-Right on the last word", "one two  three", 0, 0, 0, "Ctrl-Right Ctrl-Right Ctrl-Right", "", 0, 9, 0, 0},
      {"Tab", "", 0, 0, 0, "Tab Tab", "", 0, 16, 0, 0},
      {"Tab beyond the line", "", 0, 0, 0, "Tab Tab Tab", "", 0, 19, 0, 0},
      {"Shift-Tab", "", 0, 0, 0, "Tab Tab Tab Shift-Tab Shift-Tab", "", 0, 8, 0, 0},
      {"Shift-Tab at column 0", "", 0, 0, 0, "Shift-Tab", "", 0, 0, 0, 0},
      {"Ins toggles insert", "abc", 0, 0, 0, "Ins x", "xabc\r\n", 0, 1, 0, 0},
      {"Ctrl-End blanks to the end", "abcdef", 0, 0, 0, "Right Right Ctrl-End", "ab\r\n", 0, 2, 0, 0},
      {"Del", "abcdef", 0, 0, 0, "Right Del", "acdef\r\n", 0, 1, 0, 0},
      {"Backspace", "abc", 0, 0, 0, "End Backspace", "ab\r\n", 0, 2, 0, 0},
      {"Backspace joins in insert mode", "ab\r\ncd", EB_INSERT, 0, 0, "Down Backspace", "ab cd\r\n", 0, 3, 0, 0},
      {"Backspace joins with paragraphs", "ab\r\ncd", EB_PARAGRAPH, 0, 0, "Down Backspace", "ab cd\r\n", 0, 3, 0, 0},
      {"Backspace onto an empty line", "\r\ncd", EB_INSERT, 0, 0, "Down Backspace", "cd\r\n", 0, 0, 0, 0},
      {"Backspace at the first line's start", "ab", EB_INSERT, 0, 0, "Backspace", "ab\r\n", 0, 0, 0, 0},
      {"Backspace at a line start in overtype", "ab\r\ncd", 0, 0, 0, "Down Backspace", "ab\r\ncd\r\n", 1, 0, 0, 0},
      {"Ctrl-S is typed", "", 0, 0, 0, "Ctrl-S Ctrl-G", "\x13\x07\r\n", 0, 2, 0, 0},
      {"Ctrl-S refused when printable only", "", EB_PRINTABLE, 0, 0, "Ctrl-S Ctrl-G x", "x\r\n", 0, 1, 0, 0},
      {"Alt-S splits", "abcdef", 0, 0, 0, "Right Right Right Alt-S", "abc\r\ndef\r\n", 0, 3, 0, 0},
      {"Ctrl-Enter splits", "abcdef", 0, 0, 0, "Right Right Right Ctrl-Enter", "abc\r\ndef\r\n", 0, 3, 0, 0},
      {"Alt-J joins", "abc\r\ndef", 0, 0, 0, "Alt-J", "abc def\r\n", 0, 0, 0, 0},
      {"Alt-J on the last line", "abc", 0, 0, 0, "Alt-J", "abc\r\n", 0, 0, 0, 0},
      {"Alt-J onto an empty line", "\r\ndef", 0, 0, 0, "Alt-J", "def\r\n", 0, 0, 0, 0},
      {"Alt-J of an empty line", "abc\r\n\r\ndef", 0, 0, 0, "Alt-J", "abc\r\ndef\r\n", 0, 0, 0, 0},
      {"Alt-J pulls the words that fit", "abcdefghij\r\none two three four", 0, 0, 0, "Alt-J",
       "abcdefghij one two three four\r\n", 0, 0, 0, 0},
      {"Alt-F up to a blank line", "aa\r\nbb\r\ncc\r\n\r\ndd", 0, 0, 0, "Alt-F", "aa bb cc\r\n\r\ndd\r\n", 0, 0, 0, 0},
      {"Alt-A", "abc", 0, 0, 0, "Alt-A", "abc\r\n\r\n", 1, 0, 0, 0},
      {"Alt-D", "a\r\nb\r\nc", 0, 0, 0, "Down Alt-D", "a\r\nc\r\n", 1, 0, 0, 0},
      {"Alt-D on the last line", "a\r\nb", 0, 0, 0, "Down Alt-D", "a\r\n", 0, 0, 0, 0},
      {"Alt-D of the only line", "abc", 0, 0, 0, "Alt-D", "\r\n", 0, 0, 0, 0},
      {"Enter splits in insert mode", "abcd", EB_INSERT, 0, 0, "Right Right Enter", "ab\r\ncd\r\n", 1, 0, 0, 0},
      {"Enter moves down in overtype", "ab\r\ncd", 0, 0, 0, "Right Enter", "ab\r\ncd\r\n", 1, 0, 0, 0},
      {"Enter refused on the last line in overtype", "ab", 0, 0, 0, "Right Enter", "ab\r\n", 0, 1, 0, 0},
      {"F6 and F5", "", 0, 30, 0, repeat("F6", 12), "", 0, 0, 0, 10},
      {"F5 refused at column 0", "", 0, 30, 0, repeat("F6", 3) + " " + repeat("F5", 5), "", 0, 0, 0, 0},
  };
  for (const KeyCase& c : cases) {
    SCOPED_TRACE(c.name);
    // The closing F3 ends the edit and also makes the callback record the cursor once more, after
    // all the keys under test have been carried out.
    begin(headless::Script{}.keys(c.keys).key("F3"));
    open_plain_window();
    set_text(c.text, c.flags, c.line_width);
    // set_text() starts from an empty EditBuffer, so a start line set before it would be lost.
    eb.start_line = c.start_line;
    EXPECT_EQ(run_text_editor(&eb), KEY_F3);
    // For an unchanged text the expected value is the text plus the CR LF that the join adds. A
    // text that already ends in CR LF has to name its result itself, as the numbered lines do.
    const std::string expected = c.joined.empty() ? (c.text.empty() ? std::string("\r\n") : c.text + "\r\n") : c.joined;
    EXPECT_EQ(text(), expected);
    // Makes sure that the row and column checked next belong to the exit key and not to an earlier
    // one.
    EXPECT_EQ(last_seen().key, KEY_F3);
    EXPECT_EQ(last_seen().row, c.row);
    EXPECT_EQ(last_seen().column, c.column);
    EXPECT_EQ(eb.top_line, c.top);
    EXPECT_EQ(eb.first_column, c.first_column);
    // Refused keys stay silent, so no case may leave a tone behind.
    EXPECT_EQ(tone_count(), 0);
  }
}

TEST_F(TextEditorTest, ReformatFollowsParagraphs) {
  // Line 0 is a soft line of the first paragraph, "eeee ffff" its end; the
  // next paragraph starts with "gggg".
  begin(headless::Script{}.keys("Ctrl-Right Ctrl-Right Ctrl-Right Ctrl-End Alt-F F3"));
  open_plain_window();
  set_text("aaaa bbbb cccc dddd eeee ffff\r\ngggg hhhh", EB_PARAGRAPH);
  run_text_editor(&eb);
  // Three times Ctrl-Right reaches "dddd" and Ctrl-End blanks it. Alt-F then pulls "eeee" up to 19
  // characters; "ffff" would need 24 and stays below. The hard end after it keeps "gggg" out of
  // the paragraph.
  EXPECT_EQ(screen_text(5, 10, 20), "aaaa bbbb cccc eeee ");
  EXPECT_EQ(screen_text(6, 10, 20), "ffff                ");
  EXPECT_EQ(screen_text(7, 10, 20), "gggg hhhh           ");
  EXPECT_EQ(text(), "aaaa bbbb cccc eeee ffff\r\ngggg hhhh\r\n");
}

TEST_F(TextEditorTest, EnterInAParagraphKeepsTheRestOfIt) {
  begin(headless::Script{}.keys("Ctrl-Right Ctrl-Right Enter F3"));
  open_plain_window();
  // EB_INSERT is not set, yet Enter splits: in a paragraph text it does so in overtype mode too,
  // where without either flag it only moves down. The new end after "bbbb" is hard, while "cccc
  // dddd" keeps its soft end and still runs on into "eeee".
  set_text("aaaa bbbb cccc dddd eeee\r\nnext", EB_PARAGRAPH);
  run_text_editor(&eb);
  EXPECT_EQ(text(), "aaaa bbbb\r\ncccc dddd eeee\r\nnext\r\n");
}

TEST_F(TextEditorTest, F3AndF4EndTheEditAndAreReturned) {
  for (const char* key : {"F3", "F4"}) {
    begin(headless::Script{}.text("a").key(key));
    open_plain_window();
    set_text("");
    // key[1] is the digit of the key's name. The run's return value and last_key must agree on
    // which of the two exit keys ended it.
    EXPECT_EQ(run_text_editor(&eb), key[1] == '3' ? KEY_F3 : KEY_F4);
    EXPECT_EQ(eb.last_key, key[1] == '3' ? KEY_F3 : KEY_F4);
  }
}

TEST_F(TextEditorTest, KeyCallbackSeesEveryKeyAndMayDropOrReplaceIt) {
  begin(headless::Script{}.text("abq").key("F10"));
  open_plain_window();
  set_text("");
  // Returning 0 drops a key. A replaced key is handled as the new one, so F10 ends the edit here
  // and the caller gets F4, not the key that was pressed.
  eb.key_callback = [](EditBuffer*, KeyCode key, int16_t*, int16_t*) -> KeyCode {
    if (key == 'b') return 0;
    if (key == KEY_F10) return KEY_F4;
    return key;
  };
  EXPECT_EQ(run_text_editor(&eb), KEY_F4);
  EXPECT_EQ(text(), "aq\r\n");
}

TEST_F(TextEditorTest, ReadOnlyMovesButRefusesEveryEdit) {
  begin(headless::Script{}.keys("x Del Backspace Enter Alt-D Alt-A Alt-S Alt-J Alt-F Ctrl-End Tab Ins Down End").key("F3"));
  open_plain_window();
  // EB_INSERT is set as well, so that Enter and Backspace would split and join lines if read-only
  // didn't stop them.
  set_text("abc\r\ndef", EB_READ_ONLY | EB_INSERT);
  run_text_editor(&eb);
  EXPECT_EQ(text(), "abc\r\ndef\r\n");
  EXPECT_EQ(last_seen().row, 1);
  // The final Down and End reach the end of "def", whichever column Tab left the cursor in.
  EXPECT_EQ(last_seen().column, 3);
  EXPECT_EQ(tone_count(), 0);
}

TEST_F(TextEditorTest, GreyKeySwitchAndCursorAreRestored) {
  begin(headless::Script{}.key("F3"));
  open_plain_window();
  set_text("");
  // Set after begin(), which resets the toolkit. The editor switches the grey keys on for its own
  // use and must put back the caller's value, here the opposite one.
  tk.grey_keys = 0;
  show_cursor();
  static uint16_t grey_during = 0;
  eb.key_callback = [](EditBuffer*, KeyCode key, int16_t*, int16_t*) -> KeyCode {
    grey_during = tk.grey_keys;
    return key;
  };
  run_text_editor(&eb);
  EXPECT_EQ(grey_during, 1);
  EXPECT_EQ(tk.grey_keys, 0);
  EXPECT_EQ(tk.cursor_visible, 1);
}

// --- Status, scroll bar and help --------------------------------------------------

TEST_F(TextEditorTest, StatusLineBelowAndScrollBarOnTheFrame) {
  begin(headless::Script{}.keys("Down Down Right F3"));
  tk.colour_sets[COLOUR_SET_D] = ColourSet{0x17, 0x71, 0x1F, 0x1C};
  open_popup(4, 10, 9, 40, nullptr, COLOUR_SET_DIALOG);  // inner area rows 5..8, columns 11..39
  set_text(numbered_lines(8), EB_STATUS_BELOW | EB_SCROLL_BAR);
  run_text_editor(&eb);
  // The row below the text area is the frame's bottom row 9; 19 columns
  // left of the right edge (39).
  EXPECT_EQ(screen_text(9, 20, 17), " line 3    col 2 ");
  // The status line uses the fourth colour of set D, which differs from the other three so that a
  // mix-up shows.
  EXPECT_EQ(attr_at(9, 20), 0x1C);
  // The scroll bar's arrows on the frame's right column.
  EXPECT_EQ(char_at(5, 40), 0x18);
  EXPECT_EQ(char_at(8, 40), 0x19);
}

TEST_F(TextEditorTest, StatusLineAbove) {
  begin(headless::Script{}.keys("Right F3"));
  open_plain_window();
  set_text("abc", EB_STATUS_ABOVE);
  run_text_editor(&eb);
  // The line goes on screen row 4, just outside the window that starts at row 5. Its start is
  // again 19 columns left of the right edge: 29 - 19 = 10. Line and column are shown counting from
  // 1.
  EXPECT_EQ(screen_text(4, 10, 17), " line 1    col 2 ");
}

TEST_F(TextEditorTest, AltHShowsTheHelpBox) {
  begin(headless::Script{}.key("Alt-H"));
  open_plain_window();
  set_text("abc");
  // The script has no key to close the box, so the wait for one throws ScriptEnded while the box
  // is still on the screen and can be read. The windows left open are deleted in TearDown().
  EXPECT_THROW(run_text_editor(&eb), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains(" Help "));
  EXPECT_TRUE(headless::screen_contains("Cursor Down   \x19         Screen Up       PgUp"));
  // The literal is split after \x04 because "E" is a hex digit and would otherwise be read as part
  // of the escape.
  EXPECT_TRUE(headless::screen_contains("Delete Char   Del       Delete to EOL   Ctrl\x04" "End"));
}

TEST_F(TextEditorTest, HelpBoxClosesOnAKeyAndEditingGoesOn) {
  // Esc only closes the box and never reaches the text; the "x" after it overtypes the "a".
  begin(headless::Script{}.keys("Alt-H Esc x F3"));
  open_plain_window();
  set_text("abc");
  run_text_editor(&eb);
  EXPECT_FALSE(headless::screen_contains(" Help "));
  EXPECT_EQ(text(), "xbc\r\n");
}

// --- Key lists ----------------------------------------------------------------------

TEST_F(TextEditorTest, DefaultKeyListOrderAndCommands) {
  init_text_editor();
  const std::vector<KeyCode> order = {
      KEY_ALT_A, KEY_SHIFT_TAB, KEY_CTRL_PGDN, KEY_BACKSPACE, KEY_DEL,        KEY_CTRL_END,  KEY_ALT_D,
      KEY_DOWN,  KEY_END,       KEY_ENTER,     KEY_ALT_F,     7,              KEY_ALT_H,     KEY_HOME,
      KEY_INS,   KEY_ALT_J,     KEY_LEFT,      KEY_PGDN,      KEY_PGUP,       KEY_RIGHT,     KEY_F3,
      KEY_F4,    KEY_GREY_MINUS, KEY_GREY_PLUS, 19,           KEY_ALT_S,      KEY_TAB,       KEY_CTRL_PGUP,
      KEY_UP,    KEY_CTRL_ENTER, KEY_F6,       KEY_F5,        KEY_CTRL_LEFT,  KEY_CTRL_RIGHT};
  std::vector<KeyCode> seen;
  // Follows the links from the head, so the order of the nodes is checked and not just which keys
  // are bound.
  for (KeyBinding* n = editor_keys; n != nullptr; n = n->next) seen.push_back(n->key);
  EXPECT_EQ(seen, order);
  EXPECT_EQ(get_binding_command(&editor_keys, KEY_F4), EC_EXIT);
  EXPECT_EQ(get_binding_command(&editor_keys, KEY_ALT_H), EC_HELP);
  EXPECT_EQ(get_binding_command(&editor_keys, KEY_CTRL_ENTER), EC_SPLIT_LINE);
  EXPECT_EQ(get_binding_command(&editor_keys, KEY_GREY_PLUS), EC_SCROLL_DOWN);
  EXPECT_EQ(get_binding_command(&editor_keys, KEY_F1), EC_NONE);
}

TEST_F(TextEditorTest, KeyListOperations) {
  init_text_editor();
  // The list links this very node and makes no copy. It lives on the stack, so it has to be
  // unlinked again before the test ends.
  KeyBinding extra{nullptr, KEY_ESC, EC_EXIT};
  push_binding(&editor_keys, &extra);
  EXPECT_EQ(editor_keys, &extra);
  EXPECT_EQ(find_binding(&editor_keys, KEY_ESC), &extra);
  KeyBinding* f3 = unlink_binding(&editor_keys, KEY_F3);
  ASSERT_NE(f3, nullptr);
  EXPECT_EQ(f3->command, EC_EXIT);
  EXPECT_EQ(find_binding(&editor_keys, KEY_F3), nullptr);
  // Unlinking a key that is no longer bound returns null and leaves the list alone.
  EXPECT_EQ(unlink_binding(&editor_keys, KEY_F3), nullptr);
  EXPECT_EQ(unlink_binding(&editor_keys, KEY_ESC), &extra);
  EXPECT_EQ(editor_keys->key, KEY_ALT_A);  // the first node again
  // init puts the default list back, F3 included.
  init_text_editor();
  EXPECT_EQ(get_binding_command(&editor_keys, KEY_F3), EC_EXIT);
}

TEST_F(TextEditorTest, InitTakesTheScreenColoursIntoSetD) {
  set_colours(0, 0x1A, 0x2B, 0x3C, 0x4D);
  // A value other than the default, to show that init_text_editor() sets the width back to 8.
  editor_tab_width = 4;
  init_text_editor();
  const ColourSet& d = tk.colour_sets[COLOUR_SET_D];
  EXPECT_EQ(d.normal, 0x1A);
  EXPECT_EQ(d.reverse, 0x2B);
  EXPECT_EQ(d.bright, 0x3C);
  EXPECT_EQ(d.border, 0x4D);
  EXPECT_EQ(editor_tab_width, 8);
}

TEST_F(TextEditorTest, NothingIsEditedWhenNoLineFits) {
  begin(headless::Script{});
  open_plain_window();
  set_text("abc", 0, 0, 100, 10);  // one line needs 22 bytes
  // The script is empty, so reading even one key would throw. The run has to give up before that,
  // and the text is left without the CR LF a join would add.
  EXPECT_EQ(run_text_editor(&eb), 0);
  EXPECT_EQ(text(), "abc");
}

// --- Text files -------------------------------------------------------------------

class TextEditorFileTest : public TextEditorTest {
 protected:
  // The machine is set up first and the drive mapped last, so that the mapping is made on the
  // machine the test uses. mkdtemp() writes the final name over the X characters, which is why the
  // pattern is a modifiable string.
  void SetUp() override {
    TextEditorTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-text-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    map();
  }
  // The error_code overload doesn't throw when the directory can't be removed, so the base class
  // still gets to release the toolkit and the machine.
  void TearDown() override {
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    TextEditorTest::TearDown();
  }
  // Drive 3 is D:, the letter used in the tests' paths. A test that calls begin() has to call this
  // again, because begin() installs a fresh machine.
  void map() {
    dos_map_drive(3, root);
    dos_set_current_drive(3);
  }
  // Binary mode keeps CR LF and Ctrl-Z as given. The temporary stream closes at the end of the
  // statement, so the file is complete before it is loaded.
  void put(const std::string& name, const std::string& bytes) const {
    std::ofstream(root + "/" + name, std::ios::binary) << bytes;
  }
  std::string get(const std::string& name) const {
    std::ifstream in(root + "/" + name, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::string root;
};

TEST_F(TextEditorFileTest, LoadAndSaveMoveTheBytesUnchanged) {
  const std::string bytes = "first line\r\n\tsecond\r\n\r\nlast\x1a";
  put("NOTE.TXT", bytes);
  set_text("old text", 0, 0, 100, 200);
  EXPECT_EQ(load_text_file("D:\\NOTE.TXT", &eb), TEXT_FILE_OK);
  // Loading does not lay the text out: the tab, the empty line and the final Ctrl-Z are all still
  // there, and they reach the copy because saving writes the buffer as it is.
  EXPECT_EQ(text(), bytes);
  EXPECT_EQ(eb.text[eb.length], '\0');
  EXPECT_EQ(save_text_file("D:\\COPY.TXT", &eb), TEXT_FILE_OK);
  EXPECT_EQ(get("COPY.TXT"), bytes);
}

TEST_F(TextEditorFileTest, EditedFileIsSavedWithCrLfAndWithoutItsCtrlZ) {
  put("NOTE.TXT", "one\r\ntwo\r\n\x1a");
  begin(headless::Script{}.keys("Down End").text("!").key("F3"));
  map();
  open_plain_window();
  set_text("", 0, 0, 100, 200);
  ASSERT_EQ(load_text_file("D:\\NOTE.TXT", &eb), TEXT_FILE_OK);
  // The layout at the start of the edit drops the Ctrl-Z and the join afterwards writes the CR LF
  // ends, so the saved file differs from the loaded one by more than the typed "!".
  run_text_editor(&eb);
  ASSERT_EQ(save_text_file("D:\\NOTE.TXT", &eb), TEXT_FILE_OK);
  EXPECT_EQ(get("NOTE.TXT"), "one\r\ntwo!\r\n");
}

TEST_F(TextEditorFileTest, SizeLimits) {
  struct SizeCase {
    std::size_t size;
    int16_t result;
  };
  // One byte of the capacity is kept for the terminating zero: 99 characters fit into 100 bytes,
  // 100 don't. A refused file must leave the old text in place.
  for (const SizeCase& c : {SizeCase{99, TEXT_FILE_OK}, SizeCase{100, TEXT_FILE_TOO_LONG}}) {
    SCOPED_TRACE(c.size);
    put("F.TXT", std::string(c.size, 'q'));
    set_text("keep", 0, 0, 100, 100);
    EXPECT_EQ(load_text_file("D:\\F.TXT", &eb), c.result);
    EXPECT_EQ(text(), c.result == TEXT_FILE_OK ? std::string(c.size, 'q') : std::string("keep"));
  }
  // 70000 doesn't fit into 16 bits and would be cut to 4464, which would pass as a short file. The
  // true size has to be compared, and before anything is read, since the storage behind this
  // capacity is much smaller.
  put("BIG.TXT", std::string(70000, 'q'));
  set_text("keep", 0, 0, 100, 0xFFFF);
  EXPECT_EQ(load_text_file("D:\\BIG.TXT", &eb), TEXT_FILE_TOO_LONG);
  EXPECT_EQ(text(), "keep");
}

TEST_F(TextEditorFileTest, MissingFileLeavesTheBuffer) {
  set_text("keep", 0, 0, 100, 100);
  EXPECT_EQ(load_text_file("D:\\NONE.TXT", &eb), TEXT_FILE_CANNOT_OPEN);
  EXPECT_EQ(text(), "keep");
  // Here the directory is missing, so the file can't be created either.
  EXPECT_EQ(save_text_file("D:\\NODIR\\X.TXT", &eb), TEXT_FILE_CANNOT_OPEN);
}

TEST_F(TextEditorFileTest, BufferIsAllocatedWhenThereIsNone) {
  put("F.TXT", std::string(1000, 'q'));
  EditBuffer b{};
  EXPECT_EQ(load_text_file("D:\\F.TXT", &b), TEXT_FILE_OK);
  ASSERT_NE(b.text, nullptr);
  // With no buffer given, the load allocates one far larger than the file to leave room for
  // editing. The caller owns it and returns it with free_edit_buffer(), which also clears the
  // pointer.
  EXPECT_EQ(b.capacity, 65280);
  EXPECT_EQ(b.length, 1000);
  free_edit_buffer(&b);
  EXPECT_EQ(b.text, nullptr);

  // Memory short: the second try asks for half of what the file leaves over.
  EditBuffer small{};
  fail_allocation_after(1);
  EXPECT_EQ(load_text_file("D:\\F.TXT", &small), TEXT_FILE_OK);
  // The file leaves 65280 - 1000 = 64280 bytes over; half of that, 32140, is given up, so the
  // second request is for 33140 bytes.
  EXPECT_EQ(small.capacity, 65280 - (65280 - 1000) / 2);
  free_edit_buffer(&small);

  EditBuffer none{};
  // With true the later requests fail as well, so the smaller second try doesn't help and the load
  // ends with the error set and no buffer to free.
  fail_allocation_after(1, true);
  EXPECT_EQ(load_text_file("D:\\F.TXT", &none), TEXT_FILE_NO_MEMORY);
  EXPECT_EQ(tk.error, TK_ERR_NO_MEMORY);
  EXPECT_EQ(none.text, nullptr);
  fail_allocation_after(0);
}

TEST_F(TextEditorFileTest, ShortWriteIsReported) {
  // Opening this device works but writing to it fails for lack of space, which gives a short write
  // without filling a disk. Systems that don't have it skip the test.
  if (!std::filesystem::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Drive 4 is E:, so the upper-case DOS name below leads to the device in this directory.
  dos_map_drive(4, "/dev");
  set_text("some text", 0, 0, 100, 100);
  EXPECT_EQ(save_text_file("E:\\FULL", &eb), TEXT_FILE_SHORT_WRITE);
}

}  // namespace
