// Input boxes, message boxes, the text viewer, boxes left on screen and the
// button dialog.
#include <cstdio>

#include "dialogs_fixture.h"

namespace {

using BoxesTest = DialogsTest;

// Reads the text expected in the middle of the bottom border straight from video memory, at two
// bytes a cell with 80 cells a row. For a window from column 19 to 58 and a length of 10, reading
// starts at 19 + (40 - 10) / 2 = 34.
std::string bottom_border_text(const Window* w, std::size_t length) {
  int column = w->left + ((w->right - w->left + 1) - static_cast<int>(length)) / 2;
  std::string text;
  for (std::size_t i = 0; i < length; ++i)
    text += static_cast<char>(peek_byte(tk.screen_segment, static_cast<uint16_t>((w->bottom * 80 + column + i) * 2)));
  return text;
}

// --- Input boxes -------------------------------------------------------------------

TEST_F(BoxesTest, InputBoxOneLineLayout) {
  const char* prompts[] = {"Name:", nullptr};
  char buffer[40] = "abc";
  // SetUp installed an empty script, so the box is drawn and the first wait for a key throws,
  // which leaves it open for the checks below.
  run_until_script_ends([&] { run_input_box_titled(-1, -1, prompts, buffer, 30, nullptr); });
  // w = 30 + 5 + 5 = 40 <= 60, height 5, centred.
  Window* w = current();
  // Row 24 / 2 - 5 / 2 = 10 and column 79 / 2 - 40 / 2 = 19, in integer division.
  EXPECT_EQ(w->top, 10);
  EXPECT_EQ(w->bottom, 14);
  EXPECT_EQ(w->left, 19);
  EXPECT_EQ(w->right, 58);
  EXPECT_EQ(row_text(12, 21, 5), "Name:");
  EXPECT_EQ(row_text(12, 19 + 8, 3), "abc");  // field at prompt length + 3
  EXPECT_EQ(attr_at(12, 27), DLG_REVERSE);
  // Last cell of the 30-cell field, which runs from column 27 to 56.
  EXPECT_EQ(attr_at(12, 27 + 29), DLG_REVERSE);
  EXPECT_EQ(bottom_border_text(w, std::strlen(KEY_HELP_INPUT)), KEY_HELP_INPUT);
}

TEST_F(BoxesTest, InputBoxMultiLineLayout) {
  const char* prompts[] = {"Name:", nullptr};
  char buffer[60] = "";
  run_until_script_ends([&] { run_input_box_titled(-1, -1, prompts, buffer, 52, nullptr); });
  // 52 + 5 + 5 > 60: w = 52 + 4, height 1 + 6.
  Window* w = current();
  EXPECT_EQ(w->right - w->left + 1, 56);
  EXPECT_EQ(w->bottom - w->top + 1, 7);
  // Centred as above: 24 / 2 - 7 / 2 = 9 and 79 / 2 - 56 / 2 = 11.
  EXPECT_EQ(w->top, 9);
  EXPECT_EQ(w->left, 11);
  EXPECT_EQ(row_text(11, 13, 5), "Name:");
  EXPECT_EQ(attr_at(13, 13), DLG_REVERSE);  // row height - 3, column (56 - 52) / 2
  EXPECT_EQ(attr_at(13, 13 + 51), DLG_REVERSE);
  // The cell just left of the field, showing that the reverse colour starts no earlier than column
  // 13.
  EXPECT_EQ(attr_at(13, 12), DLG_NORMAL);
}

TEST_F(BoxesTest, InputBoxEditsAndReturnsTheEndingKey) {
  const char* prompts[] = {"Name:", nullptr};
  begin(headless::Script{}.text("xy").key("Enter"));
  // Taken after begin, which sets the screen up anew; the box has to put back exactly this picture
  // when it closes.
  std::vector<uint8_t> before = video();
  char buffer[31] = "";
  EXPECT_EQ(run_input_box_titled(-1, -1, prompts, buffer, 30, nullptr), KEY_ENTER);
  // Only the typed characters are compared, so the test does not depend on what the editor leaves
  // after them.
  EXPECT_EQ(std::string(buffer).substr(0, 2), "xy");
  EXPECT_EQ(video(), before);

  begin(headless::Script{}.key("Esc"));
  EXPECT_EQ(run_input_box_titled(-1, -1, prompts, buffer, 30, nullptr), KEY_ESC);
}

// The script is empty, so a box that waited for a key would throw ScriptEnded; returning KEY_ESC
// proves that no key was read.
TEST_F(BoxesTest, InputBoxWithoutPromptsReturnsEscAtOnce) {
  const char* none[] = {nullptr};
  std::vector<uint8_t> before = video();
  char buffer[8] = "";
  EXPECT_EQ(run_input_box_titled(-1, -1, none, buffer, 5, nullptr), KEY_ESC);
  EXPECT_EQ(video(), before);
  EXPECT_EQ(tk.current_window_id, 0);
}

// --- Message boxes and the viewer --------------------------------------------------------

TEST_F(BoxesTest, ShortMessageBoxShowsContinueHelpAndRefusesScrolling) {
  const char* lines[] = {"one", "two", "three", nullptr};
  begin(headless::Script{}.key("Up"));
  run_until_script_ends([&] { run_message_box(-1, -1, 0, lines, nullptr); });
  EXPECT_EQ(bottom_border_text(current(), std::strlen(KEY_HELP_CONTINUE)), KEY_HELP_CONTINUE);
  ASSERT_EQ(headless::tones().size(), 1u);  // Up refused with the beep
  EXPECT_EQ(headless::tones()[0].frequency, 400u);

  // Down does not end the box; the key returned is the Enter after it.
  begin(headless::Script{}.key("Down").key("Enter"));
  EXPECT_EQ(run_message_box(-1, -1, 0, lines, nullptr), KEY_ENTER);
}

TEST_F(BoxesTest, LongMessageBoxScrollsAndShowsScrollHelp) {
  // The strings live in texts and lines holds only pointers into them. All strings are added
  // before the first c_str call, because growing the vector could move them and leave the pointers
  // dangling.
  std::vector<std::string> texts;
  for (int i = 0; i < 40; ++i) texts.push_back("Line " + std::to_string(i));
  std::vector<const char*> lines;
  for (const std::string& t : texts) lines.push_back(t.c_str());
  lines.push_back(nullptr);
  EXPECT_EQ(choose_key_help(0, lines.data()), KEY_HELP_SCROLL);
  begin(headless::Script{}.key("Down"));
  run_until_script_ends([&] { run_message_box(-1, -1, 0, lines.data(), nullptr); });
  Window* w = current();
  EXPECT_EQ(w->top, 0);  // 40 lines: cut to the screen
  EXPECT_EQ(w->bottom, 24);
  EXPECT_EQ(bottom_border_text(w, std::strlen(KEY_HELP_SCROLL)), KEY_HELP_SCROLL);
  EXPECT_EQ(row_text(2, w->left + 2, 6), "Line 1");  // scrolled by one
  EXPECT_EQ(char_at(w->top + 1, w->right), 24);      // the scroll bar on the right border
  EXPECT_EQ(char_at(w->bottom - 1, w->right), 25);
  EXPECT_TRUE(headless::tones().empty());
}

// With 30 lines and 10 rows the top line ranges from 0 to 20. Four PgDn keys go 9, 18, 20, 20, and
// PgUp from the end goes back to 20 - 9 = 11.
TEST_F(BoxesTest, ViewerPagesKeepOneLineAndStopAtTheEnds) {
  std::vector<std::string> texts;
  char text[16];
  for (int i = 0; i < 30; ++i) {
    std::snprintf(text, sizeof text, "Line %02d", i);
    texts.push_back(text);
  }
  std::vector<const char*> lines;
  for (const std::string& t : texts) lines.push_back(t.c_str());
  lines.push_back(nullptr);
  const KeyCode exits[] = {KEY_ESC, 0};
  struct Case {
    const char* keys;
    const char* top_line;
    const char* bottom_line;
  };
  const Case cases[] = {
      {"PgDn", "Line 09", "Line 18"},       // a 10-row page moves 9 lines
      {"PgDn PgDn PgDn PgDn", "Line 20", "Line 29"},
      {"End PgUp", "Line 11", "Line 20"},
      {"End Home", "Line 00", "Line 09"},
      {"Up Down Down Up", "Line 01", "Line 10"},
  };
  for (const Case& c : cases) {
    begin(headless::Script{}.keys(c.keys));
    run_until_script_ends([&] { run_text_viewer(-1, -1, 10, lines.data(), nullptr, exits, nullptr); });
    Window* w = current();
    ASSERT_EQ(w->bottom - w->top + 1, 14);  // 10 rows, margins and frame
    // The text rows run from top + 2 to top + 11, so these two checks cover the first and the last
    // visible line.
    EXPECT_EQ(row_text(w->top + 2, w->left + 2, 7), c.top_line) << c.keys;
    EXPECT_EQ(row_text(w->top + 11, w->left + 2, 7), c.bottom_line) << c.keys;
    // Keys that reach an end, such as the Up at the top in the last case, stay silent here, unlike
    // Up in the short message box.
    EXPECT_TRUE(headless::tones().empty()) << c.keys;
  }
  begin(headless::Script{}.keys("x Esc"));
  EXPECT_EQ(run_text_viewer(-1, -1, 10, lines.data(), nullptr, exits, nullptr), KEY_ESC);
  EXPECT_EQ(headless::tones().size(), 1u);  // 'x' is not an exit key
}

TEST_F(BoxesTest, MarkedLinesToggleBrightAtBackspaces) {
  int16_t id = open_popup(5, 10, 10, 50, nullptr, COLOUR_SET_DIALOG);
  ASSERT_GT(id, 0);
  // The backspaces switch the colour and take no cell: "CD" lands on columns 14 and 15, directly
  // after "ab".
  draw_marked_line(2, "ab\bCD\bef");
  EXPECT_EQ(row_text(7, 12, 6), "abCDef");
  EXPECT_EQ(attr_at(7, 13), DLG_NORMAL);
  EXPECT_EQ(attr_at(7, 14), DLG_BRIGHT);
  EXPECT_EQ(attr_at(7, 15), DLG_BRIGHT);
  EXPECT_EQ(attr_at(7, 16), DLG_NORMAL);
  tk.centre_box_lines = 1;
  // Counting visible cells only gives column 10 + 39 / 2 = 29; counting the markers as well would
  // give 28.
  draw_marked_line(3, "\bXY\b");  // two visible cells in a 41-wide window
  EXPECT_EQ(row_text(8, 10 + (41 - 2) / 2, 2), "XY");
}

// --- Boxes left on screen ---------------------------------------------------------

TEST_F(BoxesTest, TextBoxStaysUpAndTheCallersWindowStaysCurrent) {
  int16_t caller = create_window(0, 0, 3, 20);
  select_window(caller);
  std::vector<uint8_t> before = video();
  // The box does not become the current window, so the id returned here is what the caller needs
  // to close it.
  int16_t box = show_message_titled(-1, -1, "Working", " Wait ");
  ASSERT_GT(box, 0);
  EXPECT_NE(box, caller);
  EXPECT_EQ(tk.current_window_id, caller);
  EXPECT_TRUE(headless::screen_contains("Working"));
  close_text_box(box);
  EXPECT_EQ(tk.current_window_id, caller);
  EXPECT_EQ(video(), before);
  close_text_box(0);  // nothing for an id <= 0
  close_text_box(-1);
  EXPECT_EQ(tk.current_window_id, caller);
}

TEST_F(BoxesTest, StatusBoxCutsALongLineAt72) {
  std::string long_text(100, 'x');
  // Index 71 is the 72nd character, the last one that survives the cut, so the mark shows exactly
  // where the text ends.
  long_text.replace(71, 1, "!");
  int16_t caller = create_window(0, 0, 3, 20);
  select_window(caller);
  int16_t box = open_status_box(-1, -1, 0x4E, "%s", long_text.c_str());
  ASSERT_GT(box, 0);
  EXPECT_EQ(tk.current_window_id, caller);
  Window* w = find_window(box);
  // 78 columns in all: 72 of text and three on each side for the border and two blanks.
  EXPECT_EQ(w->right - w->left, 72 + 5);
  EXPECT_EQ(w->bottom - w->top, 2);
  EXPECT_EQ(char_at(w->top + 1, w->left + 3 + 71), '!');
  EXPECT_EQ(attr_at(w->top + 1, w->left + 3), 0x4E);
  EXPECT_EQ(char_at(w->top + 1, w->left + 3 + 72), ' ');
  close_status_box(box);
  EXPECT_EQ(find_window(box), nullptr);
  EXPECT_EQ(tk.current_window_id, caller);
}

// --- The button dialog ----------------------------------------------------------------

const char* const YES_NO[] = {"Yes", "No", nullptr};
// Exit keys are listed up to a closing 0, and a key's place in the list decides the dialog's
// result.
const KeyCode ESC_ONLY[] = {KEY_ESC, 0};

TEST_F(BoxesTest, ButtonDialogGeometryAndHotLetters) {
  std::string line(30, '-');
  const char* lines[] = {line.c_str(), nullptr};
  run_until_script_ends([&] { run_button_dialog(-1, -1, lines, YES_NO, 1, ESC_ONLY, nullptr, nullptr); });
  Window* w = current();
  // s = 9, w = 34, gap (34 - 9) / 3 = 8; height 1 + 7.
  EXPECT_EQ(w->right - w->left + 1, 34);
  EXPECT_EQ(w->bottom - w->top + 1, 8);
  int top = w->top, left = w->left;
  EXPECT_EQ(row_text(top + 2, left + 2, 30), line);
  // The boxes are as wide as their label plus two, 5 and 4 cells, which sum to 9. The second
  // therefore starts at 8 + 5 + 8 = 21.
  EXPECT_EQ(char_at(top + 4, left + 8), 218);   // "Yes" box: columns 8..12
  EXPECT_EQ(char_at(top + 6, left + 12), 217);
  EXPECT_EQ(char_at(top + 4, left + 21), 218);  // "No" box: columns 21..24
  EXPECT_EQ(char_at(top + 6, left + 24), 217);
  EXPECT_EQ(row_text(top + 5, left + 9, 3), "Yes");
  EXPECT_EQ(row_text(top + 5, left + 22, 2), "No");
  EXPECT_EQ(attr_at(top + 5, left + 9), DLG_REVERSE);  // the default button, hot letter too
  EXPECT_EQ(attr_at(top + 5, left + 10), DLG_REVERSE);
  EXPECT_EQ(attr_at(top + 5, left + 22), DLG_BRIGHT);  // 'N' of the other one
  EXPECT_EQ(attr_at(top + 5, left + 23), DLG_NORMAL);
}

TEST_F(BoxesTest, ButtonDialogKeys) {
  const char* lines[] = {"Question?", nullptr};
  const char* three[] = {"One", "Two", "3rd", nullptr};
  // One run of the dialog: expected is the button's number counted from 1, or 0 for Esc, the first
  // exit key; beeps counts the refused keys.
  struct Case {
    const char* keys;
    int16_t hot_letters;
    LineList buttons;
    int16_t default_button;
    int16_t expected;
    std::size_t beeps;
  };
  const Case cases[] = {
      {"n", 1, YES_NO, 1, 2, 0},
      {"Y", 1, YES_NO, 2, 1, 0},
      {"Esc", 1, YES_NO, 1, 0, 0},
      {"Enter", 1, YES_NO, 2, 2, 0},
      {"Right Enter", 1, YES_NO, 1, 2, 0},
      {"Right Right Enter", 1, YES_NO, 1, 1, 0},     // after the last: the first
      {"Left Enter", 1, three, 1, 3, 0},             // before the first: the last
      {"Tab Space Backspace Shift-Tab Enter", 1, three, 1, 1, 0},
      {"3", 1, three, 1, 3, 0},                      // a digit as hot letter
      {"n Enter", 0, YES_NO, 1, 2, 0},               // without hot letters: only moves
      {"q F2 Enter", 1, YES_NO, 1, 1, 2},            // no match, not an exit key
  };
  for (const Case& c : cases) {
    begin(headless::Script{}.keys(c.keys));
    tk.button_hot_letters = static_cast<uint16_t>(c.hot_letters);
    std::vector<uint8_t> before = video();
    EXPECT_EQ(run_button_dialog(-1, -1, lines, c.buttons, c.default_button, ESC_ONLY, nullptr, nullptr), c.expected)
        << c.keys;
    EXPECT_EQ(headless::tones().size(), c.beeps) << c.keys;
    // Whichever way the dialog ends, the screen under it must come back unchanged.
    EXPECT_EQ(video(), before) << c.keys;
  }
}

TEST_F(BoxesTest, ButtonDialogExitKeysAndClicks) {
  const char* lines[] = {"Question?", nullptr};
  const KeyCode exits[] = {KEY_ESC, KEY_F2, KEY_F3, 0};
  begin(headless::Script{}.key("F3"));
  // F3 is the third exit key, and exit keys give 0, -1, -2 in list order, which keeps them apart
  // from button numbers.
  EXPECT_EQ(run_button_dialog(-1, -1, lines, YES_NO, 1, exits, nullptr, nullptr), -2);

  // A click on the "No" box gives its hot letter.
  begin(headless::Script{});
  // This first run only draws the dialog so that the button can be located; the second uses the
  // same arguments and therefore opens at the same place.
  run_until_script_ends([&] { run_button_dialog(-1, -1, lines, YES_NO, 1, exits, " Pick one ", nullptr); });
  Window* w = current();
  int no_row = w->top + 5, no_col = -1;
  // Searches only the label row and stops at the first 'N'; no_col stays -1 if there is none,
  // which the assertion below catches.
  for (int c = w->left; c <= w->right && no_col < 0; ++c)
    if (char_at(no_row, c) == 'N') no_col = c;
  ASSERT_GT(no_col, 0);
  EXPECT_EQ(bottom_border_text(w, 10), " Pick one ");
  // One row above the label is the top edge of the button's box, so the click shows that the frame
  // counts as part of the button.
  begin(headless::Script{}.click(no_row - 1, no_col));
  EXPECT_EQ(run_button_dialog(-1, -1, lines, YES_NO, 1, exits, " Pick one ", nullptr), 2);
}

}  // namespace

namespace {

// --- The form pop-up -------------------------------------------------------------

TEST_F(BoxesTest, FormPopupIsSizedToItsFields) {
  char name[11] = "";
  const char* items[] = {"Short", "A much longer item", nullptr};
  // The widest counted field is the choice: its longest item has 18 characters, so it ends at 20 +
  // 18 = 38, past the name field's 30. The hidden field would have stretched the box to row 12 and
  // column 70. The empty entry closes the list.
  FormField fields[] = {
      {2, 2, FT_TEXT, 0, "Please enter", nullptr},        // a text line
      {4, 20, FT_TEXT, 10, "Name", name},
      {6, 20, FT_CHOICE, 0, "Kind", items},               // reaches column 20 + 18
      {12, 20, FT_TEXT | FF_HIDDEN, 50, "Hidden", name},  // not counted
      {},
  };
  const KeyCode exits[] = {KEY_ESC, 0};
  begin(headless::Script{}.key("Esc"));
  std::vector<uint8_t> before = video();
  // Esc is the first exit key, hence 0.
  EXPECT_EQ(run_form_popup(-1, -1, fields, exits, nullptr, nullptr, nullptr, nullptr, " Form "), 0);
  EXPECT_EQ(video(), before);

  begin(headless::Script{});
  run_until_script_ends([&] { run_form_popup(-1, -1, fields, exits, nullptr, nullptr, nullptr, nullptr, " Form "); });
  Window* w = current();
  // Rows 2..6: height 9; width 38 + 3; centred.
  EXPECT_EQ(w->top, 8);
  // Bottom minus top is 9 and right minus left is 41, which centre to 24 / 2 - 9 / 2 = 8 and 79 /
  // 2 - 41 / 2 = 19.
  EXPECT_EQ(w->bottom, 17);
  EXPECT_EQ(w->left, 19);
  EXPECT_EQ(w->right, 19 + 41);
  EXPECT_TRUE(headless::screen_contains("Please enter"));
}

}  // namespace
