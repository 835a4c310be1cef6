// The one-line field editor driven by key scripts on the headless machine.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "platform/headless.h"
#include "screen_test_fixture.h"
#include "toolkit/field_editor.h"
#include "toolkit/keyboard.h"
#include "toolkit/screen.h"

namespace {

// Checks what a key script leaves behind: the returned exit key, the text in the buffer, the
// screen cells and the tones. Each fixture test calls begin first, which loads the script and
// blanks the screen, then runs an editor until an exit key ends it and compares the results. The
// table test also installs recording_hook, which reports through g_seen and depends on g_width
// being set before the editor starts. The last two tests call the helper functions directly and
// need no machine.
constexpr int16_t ROW = 5, COL = 20;
constexpr uint8_t EDIT_ATTR = 0x70, EXIT_ATTR = 0x1F;
// The array is passed without a count, so the closing 0 has to stay last.
const KeyCode kExitKeys[] = {KEY_ENTER, KEY_ESC, 0};

// What the screen looked like when the last key arrived (seen by a key hook
// that passes every key on).
struct SeenAtKey {
  // -1 matches no expected column, so a case in which the hook never ran fails.
  int cursor_col = -1;
  uint8_t left_mark = 0, right_mark = 0;
};
SeenAtKey g_seen;
// Width in cells of the field being tested. The hook receives no width, so the test passes it
// through this global.
int16_t g_width = 0;

KeyCode recording_hook(FieldSpec*, KeyCode key) {
  // Must come before the two reads below, which move the cursor this line measures.
  g_seen.cursor_col = tk.cursor_col - COL;
  g_seen.left_mark = read_screen_char(ROW, COL - 1);
  // The right mark sits in the first cell after the field: with 10 cells shown, that is column 20
  // + 10 = 30.
  g_seen.right_mark = read_screen_char(ROW, static_cast<int16_t>(COL + g_width));
  // read_screen_char moves the toolkit cursor; put it back for the editor.
  set_cursor(ROW, static_cast<int16_t>(COL + g_seen.cursor_col));
  return key;
}

// Goes through the whole tone log. The table expects counts per case, so it relies on each begin
// starting with an empty log.
int count_tones(uint32_t frequency) {
  int n = 0;
  for (const ToneRecord& t : headless::tones())
    if (t.frequency == frequency) ++n;
  return n;
}

class FieldEditorTest : public ToolkitMachineTest {
 protected:
  // Every cell becomes a blank in attribute 0x07, so a mark cell the editor leaves alone reads as
  // ' ', the default in EditCase.
  void begin(const headless::Script& script) {
    start(script);
    init_screen();
    fill_rect(0, 0, tk.last_row, tk.last_col, 0x07, ' ');
  }
};

struct EditCase {
  const char* name;
  const char* initial;
  uint8_t length;
  int16_t shown;
  uint8_t char_class;
  uint16_t flags;
  const char* script;  // key names; "text:" prefix types the rest
  const char* expected;
  KeyCode key;
  // The hook sees a key before the editor acts on it, so this is the position before the final key
  // takes effect.
  int cursor;  // cursor column in the field when the last key arrived
  int tones;   // 45 Hz refusal tones
  // Compared only when length is greater than shown; rows for fields that do not scroll leave both
  // out.
  uint8_t left_mark = ' ', right_mark = ' ';
};

// "Ins|t:x|Enter" becomes the Ins key, the typed character x, then Enter. A '|' always separates,
// so it cannot be typed through a spec.
headless::Script script_of(const char* spec) {
  // Segments separated by '|': "t:chars" types, anything else is key names.
  headless::Script s;
  std::string all(spec);
  size_t at = 0;
  // The last segment has no bar, so bar becomes size() and at ends as size() + 1, which stops the
  // loop. An empty segment adds nothing.
  while (at <= all.size()) {
    size_t bar = all.find('|', at);
    if (bar == std::string::npos) bar = all.size();
    std::string part = all.substr(at, bar - at);
    // rfind with position 0 tests for a prefix only. Blanks after "t:" are kept, so "t: " types
    // one blank.
    if (part.rfind("t:", 0) == 0)
      s.text(part.substr(2));
    else if (!part.empty())
      s.keys(part);
    at = bar + 1;
  }
  return s;
}

TEST_F(FieldEditorTest, ScriptedKeysTable) {
  // Masked rows shift only the characters between the slashes. In "12/34/5678", Right twice moves
  // the cursor from 0 to 1 to 3, passing the slash at 2. Backspace then removes the '2' at 1 and
  // the later digits close up around the slashes, giving "13/45/678" once the trailing blank is
  // cut. Inserting 9 into "1 /34/    " moves the blank along like a digit and gives "91/ 3/4".
  const EditCase cases[] = {
      // A 20-character field shown in 10 cells scrolls sideways with marks.
      {"scrolls while typing", "", 20, 10, CC_ANY, 0, "t:abcdefghijklmno|Enter", "abcdefghijklmno", KEY_ENTER, 9,
       0, 27, 26},
      {"End after the text", "abcdefghijklmno", 20, 10, CC_ANY, 0, "End|Enter", "abcdefghijklmno", KEY_ENTER, 9, 0,
       27, 26},
      {"Home scrolls back", "abcdefghijklmno", 20, 10, CC_ANY, 0, "End|Home|Esc", "abcdefghijklmno", KEY_ESC, 0, 0,
       ' ', 26},
      {"End on a full field stays on the last position", "abcdefghijklmnopqrst", 20, 10, CC_ANY, 0, "End|Enter",
       "abcdefghijklmnopqrst", KEY_ENTER, 9, 0, 27, ' '},
      // Auto-exit: typing into the last position returns Enter at once.
      {"auto-exit", "", 3, 3, CC_ANY, FS_AUTO_EXIT, "t:abc", "abc", KEY_ENTER, 2, 0},
      {"without auto-exit the last cell is overwritten", "", 3, 3, CC_ANY, 0, "t:abcd|Enter", "abd", KEY_ENTER, 2, 0},
      // Date mask: the cursor passes over the slashes; Backspace behind one.
      {"mask typing skips slashes", "  /  /    ", 10, 10, CC_INTEGER, FS_MASKED, "t:12252026|Enter", "12/25/2026",
       KEY_ENTER, 9, 0},
      {"mask Backspace over a slash", "12/34/5678", 10, 10, CC_INTEGER, FS_MASKED, "Right|Right|Backspace|Enter",
       "13/45/678", KEY_ENTER, 1, 0},
      {"mask Left skips a slash", "12/34/5678", 10, 10, CC_INTEGER, FS_MASKED, "Right|Right|Left|Enter",
       "12/34/5678", KEY_ENTER, 1, 0},
      {"mask Delete keeps the slashes", "12/34/5678", 10, 10, CC_INTEGER, FS_MASKED, "Del|Enter", "23/45/678",
       KEY_ENTER, 0, 0},
      {"mask clear to end keeps the slashes", "12/34/5678", 10, 10, CC_INTEGER, FS_MASKED,
       "Right|Right|Ctrl-End|Enter", "12/  /", KEY_ENTER, 3, 0},
      // '-' only at position 0, and never with FS_UPPER.
      {"minus at position 0", "", 5, 5, CC_INTEGER, 0, "t:-5|Enter", "-5", KEY_ENTER, 2, 0},
      {"minus after a digit refused", "", 5, 5, CC_INTEGER, 0, "t:5-|Enter", "5", KEY_ENTER, 1, 1},
      {"minus refused with upper-case", "", 5, 5, CC_INTEGER, FS_UPPER, "t:-5|Enter", "5", KEY_ENTER, 1, 1},
      {"decimal point anywhere", "", 6, 6, CC_DECIMAL, 0, "t:1.5.|Enter", "1.5.", KEY_ENTER, 4, 0},
      {"letters refused in a number", "", 5, 5, CC_INTEGER, 0, "t:1a2|Enter", "12", KEY_ENTER, 2, 1},
      {"hex class", "", 6, 6, CC_HEX, FS_UPPER, "t:aFg9|Enter", "AF9", KEY_ENTER, 3, 1},
      // Insert mode.
      {"insert refuses when full", "abc", 3, 3, CC_ANY, 0, "Ins|t:x|Enter", "abc", KEY_ENTER, 0, 1},
      {"insert moves the rest right", "ab", 3, 3, CC_ANY, 0, "Ins|t:x|Enter", "xab", KEY_ENTER, 1, 0},
      {"insert in a mask moves free characters only", "1 /34/    ", 10, 10, CC_INTEGER, FS_MASKED,
       "Ins|t:9|Enter", "91/ 3/4", KEY_ENTER, 1, 0},
      // Clear on first key.
      {"clear-on-key at the start", "abc", 5, 5, CC_ANY, FS_CLEAR_ON_KEY, "t:x|Enter", "x", KEY_ENTER, 1, 0},
      {"clear-on-key not after moving", "abc", 5, 5, CC_ANY, FS_CLEAR_ON_KEY, "Right|t:x|Enter", "axc", KEY_ENTER, 2,
       0},
      {"blank-clears: a blank only clears", "abc", 5, 5, CC_ANY, FS_BLANK_CLEARS, "t: |Enter", "", KEY_ENTER, 0, 0},
      {"blank-clears: then a character is typed", "abc", 5, 5, CC_ANY, FS_BLANK_CLEARS, "t: x|Enter", "x", KEY_ENTER,
       1, 0},
      // Trailing blanks are cut; an all-blank field becomes empty.
      {"all blank becomes empty", "   ", 5, 5, CC_ANY, 0, "Enter", "", KEY_ENTER, 0, 0},
      {"text longer than the field is cut", "abcdefgh", 4, 4, CC_ANY, 0, "Enter", "abcd", KEY_ENTER, 0, 0},
      // Refusals: movement past the ends, extended keys that are not commands.
      {"Left and Backspace at 0, Up", "ab", 4, 4, CC_ANY, 0, "Left|Backspace|Up|Enter", "ab", KEY_ENTER, 0, 3},
      {"Right at the last position", "", 2, 2, CC_ANY, 0, "Right|Right|Enter", "", KEY_ENTER, 1, 1},
      // Words.
      {"word right twice", "one two three", 15, 15, CC_ANY, 0, "Ctrl-Right|Ctrl-Right|Enter", "one two three",
       KEY_ENTER, 8, 0},
      {"word left to the word start", "one two three", 15, 15, CC_ANY, 0, "End|Ctrl-Left|Ctrl-Left|Enter",
       "one two three", KEY_ENTER, 4, 0},
      {"word right on the last word goes to the last position", "ab   cd", 7, 7, CC_ANY, 0,
       "Ctrl-Right|Ctrl-Right|Enter", "ab   cd", KEY_ENTER, 6, 0},
      {"Backspace deletes before the cursor", "abcd", 6, 6, CC_ANY, 0, "End|Backspace|Home|Del|Enter", "bc",
       KEY_ENTER, 0, 0},
  };
  for (const EditCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row gets its own script and a blank screen, so neither marks nor tones carry over from
    // the row before.
    begin(script_of(c.script));
    std::array<char, 32> buffer{};
    // Copying at most 31 characters into the zeroed array keeps a terminator. The buffer is larger
    // than any field here, so a row can start with text longer than its field.
    std::strncpy(buffer.data(), c.initial, buffer.size() - 1);
    FieldSpec spec;
    spec.length = c.length;
    spec.char_class = c.char_class;
    spec.flags = c.flags;
    spec.buffer = buffer.data();
    spec.key_hook = recording_hook;
    g_width = c.shown;
    // Clears the previous row's record, which could otherwise satisfy this row's checks.
    g_seen = {};
    KeyCode key = 0;
    // A script that runs out of keys throws headless::ScriptEnded, so an editor that misses its
    // exit key fails here. The ASSERT form also leaves the test, skipping the remaining rows.
    ASSERT_NO_THROW(key = run_field_editor(ROW, COL, EDIT_ATTR, EXIT_ATTR, c.shown, kExitKeys, &spec));
    EXPECT_EQ(key, c.key);
    EXPECT_STREQ(buffer.data(), c.expected);
    EXPECT_EQ(g_seen.cursor_col, c.cursor);
    EXPECT_EQ(count_tones(45), c.tones);
    if (c.length > c.shown) {
      EXPECT_EQ(g_seen.left_mark, c.left_mark);
      EXPECT_EQ(g_seen.right_mark, c.right_mark);
    }
  }
}

// Typing 15 characters scrolls the 10-cell view, yet after Enter the field shows the text from its
// start. The 12 cells compared are the ten of the field plus the mark cell on either side.
TEST_F(FieldEditorTest, EndsDrawingTheTextInTheExitAttributeWithoutMarks) {
  begin(headless::Script().text("abcdefghijklmno").key("Enter"));
  std::array<char, 21> buffer{};
  FieldSpec spec;
  spec.length = 20;
  spec.buffer = buffer.data();
  run_field_editor(ROW, COL, EDIT_ATTR, EXIT_ATTR, 10, kExitKeys, &spec);
  EXPECT_EQ(headless::screen_line(ROW).substr(COL - 1, 12), " abcdefghij ");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(headless::screen_attr(ROW, COL + i), EXIT_ATTR);
}

// Stars appear on the screen only, while the buffer keeps the typed text. The blank stays a blank,
// so "ab c" shows as "** *".
TEST_F(FieldEditorTest, PasswordShowsStarsForNonBlanks) {
  begin(headless::Script().text("ab c").key("Enter"));
  std::array<char, 9> buffer{};
  const KeyCode key = edit_text_field(ROW, COL, 8, IT_PASSWORD, buffer.data(), nullptr, kExitKeys, EDIT_ATTR);
  EXPECT_EQ(key, KEY_ENTER);
  EXPECT_STREQ(buffer.data(), "ab c");
  EXPECT_EQ(headless::screen_line(ROW).substr(COL, 4), "** *");
}

TEST_F(FieldEditorTest, EditTextFieldTakesTheExitAttributeFromTheScreen) {
  begin(headless::Script().text("hi").key("Enter"));
  // Has to follow begin, which would repaint these six cells with 0x07. No exit attribute is
  // passed to edit_text_field, so 0x1E can come only from here.
  fill_rect(ROW, COL, ROW, COL + 5, 0x1E, ' ');
  std::array<char, 7> buffer{};
  edit_text_field(ROW, COL, 6, IT_TEXT | IT_UPPER, buffer.data(), nullptr, kExitKeys, EDIT_ATTR);
  EXPECT_STREQ(buffer.data(), "HI");
  EXPECT_EQ(headless::screen_attr(ROW, COL), 0x1E);
  EXPECT_EQ(headless::screen_attr(ROW, COL + 5), 0x1E);
}

// In this one-character field y is stored as Y, x is dropped, n overwrites it with N, and q is
// dropped. Enter adds nothing to the count.
TEST_F(FieldEditorTest, AllowedCharactersDropOthersSilentlyAndUncounted) {
  begin(headless::Script().text("yxnq").key("Enter"));
  std::array<char, 2> buffer{};
  const KeyCode key = edit_text_field(ROW, COL, 1, IT_ALPHA | IT_UPPER, buffer.data(), "YyNn", kExitKeys, EDIT_ATTR);
  EXPECT_EQ(key, KEY_ENTER);
  EXPECT_STREQ(buffer.data(), "N");
  EXPECT_EQ(count_tones(45), 0);
  EXPECT_EQ(tk.pick.edit_key_count, 2);  // y and n; x and q were dropped
}

// Returning 0 makes the editor discard the key; any other value goes on as the key to handle.
KeyCode drop_x_hook(FieldSpec*, KeyCode key) { return key == 'x' ? 0 : key; }

// The x is missing from the count as well as from the text, so a key the hook drops is never
// counted.
TEST_F(FieldEditorTest, KeyHookDropsKeysAndExitKeysAreNotCounted) {
  begin(headless::Script().text("axb").keys("Left Esc"));
  std::array<char, 6> buffer{};
  FieldSpec spec;
  spec.length = 5;
  spec.buffer = buffer.data();
  spec.key_hook = drop_x_hook;
  EXPECT_EQ(run_field_editor(ROW, COL, EDIT_ATTR, EXIT_ATTR, 5, kExitKeys, &spec), KEY_ESC);
  EXPECT_STREQ(buffer.data(), "ab");
  EXPECT_EQ(tk.pick.edit_key_count, 3);  // a, b, Left
}

// The spec's length is left at its default, and the one-byte buffer has room for the terminator
// alone, so storing even one character would overrun it. The three tones are for a, b and the
// Backspace at position 0.
TEST_F(FieldEditorTest, ZeroLengthFieldRefusesEveryCharacter) {
  begin(headless::Script().text("ab").keys("Backspace Enter"));
  std::array<char, 1> buffer{};
  FieldSpec spec;
  spec.buffer = buffer.data();
  EXPECT_EQ(run_field_editor(ROW, COL, EDIT_ATTR, EXIT_ATTR, 1, kExitKeys, &spec), KEY_ENTER);
  EXPECT_STREQ(buffer.data(), "");
  EXPECT_EQ(count_tones(45), 3);
}

TEST_F(FieldEditorTest, TypingAfterHomeInAMaskKeepsTheMaskCharacter) {
  // The cursor starts on the first free position; Home puts it on the '('.
  begin(headless::Script().key("Home").text("5").key("Enter"));
  std::array<char, 11> buffer{};
  // Ten characters and the terminator fill the 11 bytes exactly. The 5 typed on the '(' at
  // position 0 lands at position 1, and the blanks after the ')' are cut at the end.
  std::strcpy(buffer.data(), "(   )     ");
  FieldSpec spec;
  spec.length = 10;
  spec.char_class = CC_ALNUM;
  spec.flags = FS_MASKED;
  spec.buffer = buffer.data();
  run_field_editor(ROW, COL, EDIT_ATTR, EXIT_ATTR, 10, kExitKeys, &spec);
  EXPECT_STREQ(buffer.data(), "(5  )");
}

// Trimming shortens the string in place and returns the new length. Leading and inner blanks count
// as text, so " a b" keeps its length of 4.
TEST(FieldEditorHelpers, TrimTrailingBlanks) {
  char ab[] = "ab  ";
  EXPECT_EQ(trim_trailing_blanks(ab), 2);
  EXPECT_STREQ(ab, "ab");
  char blanks[] = "   ";
  EXPECT_EQ(trim_trailing_blanks(blanks), 0);
  EXPECT_STREQ(blanks, "");
  char inner[] = " a b";
  EXPECT_EQ(trim_trailing_blanks(inner), 4);
}

TEST(FieldEditorHelpers, KeyMapAndClasses) {
  EXPECT_EQ(map_field_key(KEY_CTRL_END), LE_CLEAR_TO_END);
  // Ins and plain characters both map to LE_NONE, so that result alone does not mean a key is
  // ignored: the table above shows Ins switching to insert mode.
  EXPECT_EQ(map_field_key(KEY_INS), LE_NONE);
  EXPECT_EQ(map_field_key('a'), LE_NONE);
  EXPECT_EQ(is_char_allowed(CC_LETTERS, 0, 0, ' '), 1);
  EXPECT_EQ(is_char_allowed(CC_LETTERS, 0, 0, 0x81), 0);  // accented letters are not A-Z
  EXPECT_EQ(is_char_allowed(CC_ANY, 0, 3, 0xE1), 1);
  EXPECT_EQ(is_char_allowed(CC_ANY, 0, 3, 7), 0);
  // Even CC_ANY refuses control codes and extended keys, so an arrow key cannot end up in the text
  // as a character.
  EXPECT_EQ(is_char_allowed(CC_ANY, 0, 3, KEY_UP), 0);
  EXPECT_EQ(is_char_allowed(CC_ALNUM, 0, 3, '_'), 0);
}

}  // namespace
