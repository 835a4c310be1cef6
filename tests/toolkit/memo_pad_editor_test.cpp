// The memo pad editor on the headless machine: what it does differently
// from the widget (line width, layout, "End of Data", line and column
// displays, the key callback around the key read, its own key list with
// help on F1, no-wrap typing, blanks at the line's end), memo text files,
// and a Memo Pad page edited the way the scheduler edits it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dos_drives.h"
#include "platform/memory.h"
#include "text_editor_fixture.h"
#include "toolkit/memo_pad_editor.h"

namespace {

// Drives the memo pad editor with scripted keys and compares the stored text with the cells on
// screen. begin_memo starts the machine and the editor, open_plain_window makes the window at row
// 5, column 10, and set_memo fills the buffer; then show_memo_text just draws, while
// run_memo_editor also reads keys until an exit key. The window has to exist before either call,
// since the line width is fitted to it. The file tests add a temporary directory as drive D:. This
// mark is 19 cells long, the count the screen checks read.
const std::string END_OF_DATA = "\x04\x04\x04 End of Data \x04\x04\x04";

struct CallbackCall {
  KeyCode key, last_key;
  int16_t redraw_request;
};
// Kept outside the tests because the recording callback captures nothing; begin_memo empties it so
// that calls from an earlier test are not counted.
std::vector<CallbackCall> memo_calls;

class MemoPadEditorTest : public TextEditorTest {
 protected:
  void begin_memo(const headless::Script& script) {
    begin(script);
    init_memo_editor();
    memo_calls.clear();
  }
  // A line_width of 0 asks for the window's own width, which is filled in when the text is shown.
  void set_memo(std::string_view text, uint16_t flags = 0, int16_t line_width = 0, int16_t max_lines = 100,
                uint16_t capacity = BUFFER_SIZE) {
    set_text(text, flags, line_width, max_lines, capacity);
    eb.key_callback = nullptr;
  }
};

TEST_F(MemoPadEditorTest, EndOfDataUnderTheLastLine) {
  begin_memo(headless::Script{});
  memo_colours = ColourSet{0x1E, 0x71, 0x1F, 0x1B};
  open_plain_window(6, 30);
  set_memo("one\r\ntwo");
  show_memo_text(&eb);
  EXPECT_EQ(screen_text(5, 10, 30), "one                           ");
  // The two lines take rows 5 and 6, so the mark goes on row 7; it is screen decoration and does
  // not enter the text.
  EXPECT_EQ(screen_text(7, 10, 19), END_OF_DATA);
  EXPECT_EQ(attr_at(7, 10), 0x1E);
  EXPECT_EQ(text(), "one\r\ntwo\r\n");
}

TEST_F(MemoPadEditorTest, NoEndOfDataWhenTheLinesFillTheWindow) {
  begin_memo(headless::Script{});
  open_plain_window(2, 30);
  set_memo("one\r\ntwo\r\nthree");
  show_memo_text(&eb);
  // The window's two rows hold the first two lines; the mark is nowhere.
  EXPECT_EQ(screen_text(5, 10, 30), "one" + std::string(27, ' '));
  EXPECT_EQ(screen_text(6, 10, 30), "two" + std::string(27, ' '));
  EXPECT_FALSE(headless::screen_contains("End of Data"));
}

TEST_F(MemoPadEditorTest, LineWidthIsHeldToTheWindowAnd1000) {
  struct WidthCase {
    int16_t asked, kept;
  };
  // The default window is 20 columns wide: 0 and 5 are raised to 20, 50 stays although it is wider
  // than the window, and 2000 is cut to 1000.
  for (const WidthCase& c : {WidthCase{0, 20}, WidthCase{5, 20}, WidthCase{50, 50}, WidthCase{2000, 1000}}) {
    SCOPED_TRACE(c.asked);
    begin_memo(headless::Script{});
    open_plain_window();
    set_memo("abc", 0, c.asked, 10);
    show_memo_text(&eb);
    EXPECT_EQ(eb.line_width, c.kept);
    // A laid-out line takes two bytes more than its width, for example 22 for a width of 20.
    EXPECT_EQ(eb.stride, c.kept + 2);
  }
}

TEST_F(MemoPadEditorTest, LayoutTakesOneCharacterLessPerLine) {
  begin_memo(headless::Script{});
  open_plain_window();
  set_memo(std::string(20, 'x'), EB_PARAGRAPH);
  show_memo_text(&eb);
  EXPECT_EQ(eb.line_count, 2);
  // A line of width 20 holds 19 characters, so the twentieth x goes to a second line. In paragraph
  // mode that break is stored as a blank, not as a line end.
  EXPECT_EQ(text(), std::string(19, 'x') + " x\r\n");
}

TEST_F(MemoPadEditorTest, ZeroMaxLinesBecomesTheTextsLineCount) {
  begin_memo(headless::Script{});
  open_plain_window();
  set_memo("a\r\nb\r\nc", 0, 0, 0);
  show_memo_text(&eb);
  EXPECT_EQ(eb.max_lines, 3);
  EXPECT_EQ(text(), "a\r\nb\r\nc\r\n");
}

TEST_F(MemoPadEditorTest, LineAndColumnDisplaysGoWhereTheirBitsSay) {
  begin_memo(headless::Script{}.keys("Down Right Right F3"));
  memo_colours = ColourSet{0x07, 0x70, 0x0F, 0x4E};
  open_plain_window(4, 30);  // columns 10..39: the line display at 39 - 19 = 20
  set_memo("abc\r\ndef", MP_LINE_BELOW | MP_COL_ABOVE);
  run_memo_editor(&eb);
  EXPECT_EQ(screen_text(9, 20, 10), " line 2   ");
  EXPECT_EQ(screen_text(4, 31, 7), "col 3  ");
  EXPECT_EQ(attr_at(9, 20), 0x4E);
  EXPECT_EQ(screen_text(4, 20, 10), std::string(10, ' '));
  EXPECT_EQ(screen_text(9, 31, 7), std::string(7, ' '));
}

TEST_F(MemoPadEditorTest, NarrowWindowShowsNoNumbers) {
  begin_memo(headless::Script{}.key("F3"));
  // Columns 10 to 28: the line display would start at 28 - 19 = 9, left of the window, so nothing
  // is shown.
  open_plain_window(4, 19);
  set_memo("abc", MP_LINE_BELOW | MP_COL_BELOW);
  run_memo_editor(&eb);
  EXPECT_EQ(screen_text(9, 0, 40), std::string(40, ' '));
}

TEST_F(MemoPadEditorTest, HelpIsOnF1AndAltHIsRefused) {
  begin_memo(headless::Script{}.keys("Alt-H x F3"));
  open_plain_window();
  set_memo("");
  run_memo_editor(&eb);
  EXPECT_EQ(text(), "x\r\n");
  // Alt-H is dropped without a beep and without reaching the text.
  EXPECT_EQ(tone_count(), 0);

  begin_memo(headless::Script{}.key("F1"));
  open_plain_window();
  // Lines of 40 in a window of 20 can be shifted sideways, which is what brings the shift keys
  // into the help.
  set_memo("", 0, 40);
  EXPECT_THROW(run_memo_editor(&eb), headless::ScriptEnded);
  EXPECT_TRUE(headless::screen_contains(" Help "));
  EXPECT_TRUE(headless::screen_contains("Shift Left    F5        Shift Right     F6"));
}

TEST_F(MemoPadEditorTest, HelpLeavesOutTheShiftLineWhenTheTextFits) {
  begin_memo(headless::Script{}.key("F1"));
  open_plain_window();
  set_memo("");
  EXPECT_THROW(run_memo_editor(&eb), headless::ScriptEnded);
  // The literal is split because E is a hex digit: written together, the escape would be read as
  // \x04E.
  EXPECT_TRUE(headless::screen_contains("Delete Char   Del       Delete to EOL   Ctrl\x04" "End"));
  EXPECT_FALSE(headless::screen_contains("Shift Left"));
}

TEST_F(MemoPadEditorTest, ItsKeyListIsItsOwn) {
  begin_memo(headless::Script{}.text("a").key("F3"));
  init_text_editor();
  // With F3 gone from the widget's list, the memo editor can leave on F3 just through memo_keys,
  // its own list.
  KeyBinding* f3 = unlink_binding(&editor_keys, KEY_F3);
  ASSERT_NE(f3, nullptr);
  open_plain_window();
  set_memo("");
  EXPECT_EQ(run_memo_editor(&eb), KEY_F3);
  EXPECT_EQ(text(), "a\r\n");
  EXPECT_EQ(get_binding_command(&memo_keys, KEY_F1), EC_HELP);
  EXPECT_EQ(get_binding_command(&memo_keys, KEY_ALT_H), EC_NONE);
  // Sets the widget's key list up again after F3 was taken out of it.
  init_text_editor();
}

TEST_F(MemoPadEditorTest, NoWrapRefusesTypingAtTheLineEnd) {
  for (uint16_t insert : {uint16_t{0}, EB_INSERT}) {
    SCOPED_TRACE(insert);
    begin_memo(headless::Script{}.text(std::string(25, 'n')).key("F3"));
    open_plain_window();
    set_memo("", EB_NO_WRAP | insert);
    run_memo_editor(&eb);
    // The line takes 19 of the 25 typed characters, one less than its width of 20; the other six
    // are refused silently, in overwrite and insert mode alike.
    EXPECT_EQ(text(), std::string(19, 'n') + "\r\n");
    EXPECT_EQ(eb.line_count, 1);
    EXPECT_EQ(tone_count(), 0);
  }
}

TEST_F(MemoPadEditorTest, NoWrapRefusesInsertingIntoAFullLine) {
  begin_memo(headless::Script{}.keys("Home a F3"));
  open_plain_window();
  set_memo(std::string(19, 'n'), EB_NO_WRAP | EB_INSERT);
  run_memo_editor(&eb);
  // The line already holds its 19 characters, so the a is refused instead of pushing the last n
  // out.
  EXPECT_EQ(text(), std::string(19, 'n') + "\r\n");
}

TEST_F(MemoPadEditorTest, BlankAtTheLineEndWrapsAtTheCursor) {
  begin_memo(headless::Script{}.text(std::string(19, 'w') + " y").key("F3"));
  open_plain_window();
  set_memo("");
  run_memo_editor(&eb);
  EXPECT_EQ(eb.line_count, 2);
  EXPECT_EQ(screen_text(5, 10, 20), std::string(19, 'w') + " ");
  EXPECT_EQ(screen_text(6, 10, 20), "y                   ");
  // The blank sits in the twentieth column and y starts the next row, yet the stored text is one
  // paragraph with a single blank between them.
  EXPECT_EQ(text(), std::string(19, 'w') + " y\r\n");
}

TEST_F(MemoPadEditorTest, InsertWrapWithoutABlankCutsAfterLMinus3) {
  begin_memo(headless::Script{}.text(std::string(20, 'w')).key("F3"));
  open_plain_window();
  set_memo("", EB_INSERT);
  run_memo_editor(&eb);
  // With a width of 20 the cut comes after position 17, counted from 0, so 18 characters stay and
  // the last two start the next row.
  EXPECT_EQ(screen_text(5, 10, 20), std::string(18, 'w') + "  ");
  EXPECT_EQ(screen_text(6, 10, 20), "ww                  ");
}

TEST_F(MemoPadEditorTest, CallbackRunsBeforeAndAfterEveryKey) {
  begin_memo(headless::Script{}.keys("a Tab"));
  open_plain_window();
  set_memo("");
  // The callback runs twice per key: before the read with key 0, and after it with the key, whose
  // returned value is what the editor then acts on. Turning Tab into F3 therefore ends the edit.
  eb.key_callback = [](EditBuffer* b, KeyCode key, int16_t*, int16_t*) -> KeyCode {
    memo_calls.push_back({key, b->last_key, b->redraw_request});
    return key == KEY_TAB ? KEY_F3 : key;
  };
  EXPECT_EQ(run_memo_editor(&eb), KEY_F3);
  ASSERT_EQ(memo_calls.size(), 4u);
  EXPECT_EQ(memo_calls[0].key, 0);
  EXPECT_EQ(memo_calls[0].last_key, 0);
  EXPECT_EQ(memo_calls[1].key, 'a');
  EXPECT_EQ(memo_calls[1].last_key, 'a');
  EXPECT_EQ(memo_calls[2].last_key, 0);
  // The callback still sees Tab here; last_key becomes F3 after it has returned.
  EXPECT_EQ(memo_calls[3].last_key, KEY_TAB);
  EXPECT_EQ(eb.last_key, KEY_F3);
  EXPECT_EQ(text(), "a\r\n");
}

TEST_F(MemoPadEditorTest, CallbackMayMoveTheCursorAndAskForARedraw) {
  begin_memo(headless::Script{}.keys("J x F3"));
  open_plain_window();
  set_memo(std::string(30, '.'), 0, 40);
  eb.key_callback = [](EditBuffer* b, KeyCode key, int16_t*, int16_t* column) -> KeyCode {
    if (key != 'J') return key;
    *column = 25;  // a line position
    b->redraw_request = 1;
    // Returning 0 uses the key up, so J moves the cursor but is not typed.
    return 0;
  };
  run_memo_editor(&eb);
  // Position 25 in the last column (first column 6); typing "x" there
  // scrolls one more.
  EXPECT_EQ(eb.first_column, 7);
  // Insert is off, so x replaces the dot at position 25 and the length stays 25 + 1 + 4 = 30.
  EXPECT_EQ(text(), std::string(25, '.') + "x" + std::string(4, '.') + "\r\n");
}

TEST_F(MemoPadEditorTest, CursorBelowTheLastLineAddsLines) {
  begin_memo(headless::Script{}.keys("J x F3"));
  open_plain_window();
  set_memo("a");
  eb.key_callback = [](EditBuffer*, KeyCode key, int16_t* row, int16_t*) -> KeyCode {
    if (key != 'J') return key;
    *row = 2;
    return 0;
  };
  run_memo_editor(&eb);
  // Rows count from 0: row 2 is the third line, so an empty second line is added on the way to it.
  EXPECT_EQ(text(), "a\r\n\r\nx\r\n");
}

class MemoPadFileTest : public MemoPadEditorTest {
 protected:
  void SetUp() override {
    MemoPadEditorTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-memo-XXXXXX").string();
    // mkdtemp writes the real name over the X's in place, so root is copied from the pattern after
    // the call.
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root = pattern;
    // Drive numbers count from A as 0, which makes 3 the D: of the paths below.
    dos_map_drive(3, root);
  }
  void TearDown() override {
    // With an error code remove_all reports a failure without throwing, so the base TearDown still
    // runs.
    std::error_code ec;
    std::filesystem::remove_all(root, ec);
    MemoPadEditorTest::TearDown();
  }
  std::string root;
};

TEST_F(MemoPadFileTest, LoadWithoutABufferTakes60000Bytes) {
  // The unnamed stream is destroyed at the end of this statement, which writes and closes the file
  // before it is loaded.
  std::ofstream(root + "/NOTE0001.N01", std::ios::binary) << "memo\r\n\x1a";
  EditBuffer b{};
  EXPECT_EQ(load_memo_file("D:\\NOTE0001.N01", &b), TEXT_FILE_OK);
  ASSERT_NE(b.text, nullptr);
  EXPECT_EQ(b.capacity, 60000);
  // The end mark \x1a counts as text: 4 letters, a line end of 2 and the mark make 7 bytes, and
  // saving writes them back unchanged.
  EXPECT_EQ(std::string(b.text, b.length), "memo\r\n\x1a");
  EXPECT_EQ(save_memo_file("D:\\COPY.N01", &b), TEXT_FILE_OK);
  std::ifstream in(root + "/COPY.N01", std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), "memo\r\n\x1a");
  free_memo_buffer(&b);
  EXPECT_EQ(b.text, nullptr);
  EXPECT_EQ(load_memo_file("D:\\NONE", &b), TEXT_FILE_CANNOT_OPEN);
}

// A Memo Pad page: 4096 characters, insert and word wrap, at most 2000
// lines, the line width one less than the window (held to the window), and
// a callback that leaves the editor on Tab.
TEST_F(MemoPadEditorTest, MemoPadPageIsEditedAndStored) {
  static std::array<char, 4097> page{};
  // The array is static and keeps its contents if the test is repeated in one process, and the
  // last check needs zeros behind the text.
  page.fill('\0');
  const std::string typed = "Call the dentist about the appointment on Friday";
  begin_memo(headless::Script{}.keys("Down End Enter").text(typed).key("Tab"));
  const std::string before = "Shopping\r\nmilk";
  std::memcpy(page.data(), before.data(), before.size());
  open_plain_window(6, 24);
  EditBuffer memo{};
  memo.text = page.data();
  memo.capacity = 4096;
  memo.length = static_cast<uint16_t>(before.size());
  memo.flags = EB_INSERT | EB_PARAGRAPH;
  memo.max_lines = 2000;
  memo.line_width = 23;
  memo.key_callback = [](EditBuffer*, KeyCode key, int16_t*, int16_t*) -> KeyCode {
    return key == KEY_TAB ? KEY_F3 : key;
  };
  show_memo_text(&memo);
  EXPECT_EQ(screen_text(7, 10, 19), END_OF_DATA);
  EXPECT_EQ(run_memo_editor(&memo), KEY_F3);
  // The 23 asked for is below the window's 24 columns, so it is raised; a line then holds 23
  // characters.
  EXPECT_EQ(memo.line_width, 24);
  // Breaks made by word wrap are stored as blanks, so the three screen rows come back as one line,
  // while the typed Enter stays a line end.
  EXPECT_EQ(std::string(memo.text, memo.length), "Shopping\r\nmilk\r\n" + typed + "\r\n");
  // 22 characters; adding " the" would make 26, more than the 23 that fit, so the next word starts
  // a new row.
  EXPECT_EQ(screen_text(7, 10, 24), "Call the dentist about  ");
  EXPECT_EQ(screen_text(8, 10, 24), "the appointment on      ");
  EXPECT_EQ(screen_text(9, 10, 24), "Friday                  ");
  EXPECT_EQ(screen_text(10, 10, 19), END_OF_DATA);
  // Nothing of the laid-out lines is left behind the text.
  for (std::size_t i = memo.length; i < page.size(); ++i) ASSERT_EQ(page[i], '\0') << i;
}

}  // namespace
