// Date, time and program field checks with their messages, the digit rules
// of the date and time editors, the field-error prompt, redraw_text_field,
// set_form_labels and the number dialog.
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/dos_drives.h"
#include "platform/dos_files.h"
#include "runtime/field_checks.h"
#include "runtime/hint_lines.h"
#include "screen_setup_fixture.h"
#include "toolkit/dialogs.h"
#include "toolkit/form.h"

namespace {

class FieldChecksTest : public RuntimeScreenTest {
 protected:
  void SetUp() override { start(headless::Script{}); }
  void TearDown() override {
    // The field-check hooks are put back before the base fixture takes down the screen.
    reset_field_check_hooks();
    RuntimeScreenTest::TearDown();
  }
  // Tests call this again for each case. It gives a fresh screen and script and resets the form
  // options and hooks, so anything a case sets in those must be set after this call.
  void start(const headless::Script& script) {
    begin(script);
    reset_form_options();
    reset_field_check_hooks();
    open_line_windows();
    install_idle_hook(-1, 0, -1, 0, 0x07, 0x07);  // the KeyQueue reaches the key reader
  }
  // The text of the last screen row with the trailing blanks cut.
  static std::string last_row_text() {
    std::string line = headless::screen_line(tk.last_row);
    // On a blank row find_last_not_of gives npos, and npos + 1 wraps to 0, so the result is an
    // empty string.
    return line.substr(0, line.find_last_not_of(' ') + 1);
  }
  static bool mentions(const std::string& line, const std::string& text) {
    return line.find(text) != std::string::npos;
  }
};

// --- Checks and their messages -------------------------------------------------------

TEST_F(FieldChecksTest, DateAndTimeChecksGiveTheirMessages) {
  struct Case {
    // Both checks have this signature, so one table can serve dates and times.
    int16_t (*check)(const char*);
    const char* text;
    const char* message;  // null: valid
  };
  const Case cases[] = {
      {check_date_text, "00/00/0000", nullptr},
      {check_date_text, "01/31/1980", nullptr},
      {check_date_text, "02/29/2024", nullptr},
      {check_date_text, "12/01/2099", nullptr},
      {check_date_text, "13/01/2000", "The month must have a value between 1-12"},
      {check_date_text, "00/05/2000", "The month must have a value between 1-12"},
      {check_date_text, "04/00/2000", "The day value entered is invalid! Please try again"},
      {check_date_text, "04/32/2000", "The day value entered is invalid! Please try again"},
      {check_date_text, "02/30/2000", "The day value entered is invalid! Please try again"},
      {check_date_text, "05/10/1979", "The year must have a value between 1980-2099"},
      {check_date_text, "05/10/2100", "The year must have a value between 1980-2099"},
      {check_date_text, "05/10", "The year must have a value between 1980-2099"},  // short text: year 0
      {check_time_text, "00:00", nullptr},
      {check_time_text, "23:59", nullptr},
      {check_time_text, " 9:30a", nullptr},
      {check_time_text, "24:00", "The hour must have a value between 0-24"},
      {check_time_text, "12:60", "The minutes must have a value between 0-59"},
  };
  // A valid text must pass without any key. A refused one runs twice, once with no key to leave
  // its message standing and once with keys to get the return value.
  for (const Case& c : cases) {
    start(headless::Script{});
    if (c.message == nullptr) {
      EXPECT_EQ(c.check(c.text), 1) << c.text;
      continue;
    }
    run_until_script_ends([&] { c.check(c.text); });
    // The message does not start at column 0, so the leading blanks are cut before the comparison.
    EXPECT_EQ(last_row_text().substr(last_row_text().find_first_not_of(' ')), std::string(c.message) + ". Press Esc.")
        << c.text;
    // Only Esc answers; the check then fails.
    start(headless::Script{}.keys("Enter y Esc"));
    EXPECT_EQ(c.check(c.text), 0) << c.text;
    // Nothing is left in the queue, so no key typed at the prompt can reach the field editor
    // later.
    EXPECT_EQ(idle.key_queue[0], 0) << c.text;
  }
}

TEST_F(FieldChecksTest, FieldErrorShowsItsTextUnformattedAndCutTo127) {
  // The argument itself contains %s. If the finished text were used as a format a second time,
  // that %s would be expanded again; it has to appear as it stands.
  run_until_script_ends([] { show_field_error("%s", "50%s off"); });
  EXPECT_TRUE(mentions(last_row_text(), "50%s off. Press Esc.")) << last_row_text();
  EXPECT_EQ(attr_at(tk.last_row, 0), 0x24);  // colour class 4, normal

  start(headless::Script{});
  // Three characters over the limit of 127, to reach the cut. The row can only show that the start
  // of the text survives.
  std::string longer(130, 'x');
  run_until_script_ends([&] { show_field_error("%s", longer.c_str()); });
  EXPECT_EQ(last_row_text(), std::string(80, 'x')) << "the row shows the first 80 of the 127 characters";

  start(headless::Script{}.key("Esc"));
  // Taken before the prompt, so the comparison proves that the row under the message is put back
  // after Esc.
  std::vector<uint8_t> before = video();
  EXPECT_EQ(show_field_error("short %d", 7), KEY_ESC);
  EXPECT_EQ(video(), before);
  // Guards the next line, since back() on an empty list is undefined.
  ASSERT_FALSE(headless::tones().empty());
  EXPECT_EQ(headless::tones().back().frequency, 400);  // flush_keys_beep
}

TEST_F(FieldChecksTest, PromptCoversTheLastInnerRowOfAFramedWindow) {
  // x is not among the allowed letters and is passed over; n matches in lower case and comes back
  // as N.
  start(headless::Script{}.keys("x n"));
  // The frame covers rows 5 to 12 and columns 10 to 50, so the last inner row is 11 and the inner
  // columns are 11 to 49.
  open_popup(5, 10, 12, 50, " Box ", COLOUR_SET_DIALOG);
  int16_t box = static_cast<int16_t>(tk.current_window_id);
  set_cursor_in_window(2, 3);
  // The hardware cursor is read as four raw bytes and compared as a whole, so a change in any of
  // them is noticed.
  uint8_t before_cursor[4];
  read_bios_cursor(before_cursor);
  std::vector<uint8_t> before = video();
  EXPECT_EQ(prompt_on_last_row("YN", "%s", "Go?"), 'N');
  // The prompt has to make the box current again; otherwise the caller would go on writing into
  // another window.
  EXPECT_EQ(tk.current_window_id, box);
  uint8_t after_cursor[4];
  read_bios_cursor(after_cursor);
  EXPECT_EQ(std::memcmp(before_cursor, after_cursor, 4), 0);
  EXPECT_EQ(video(), before);

  start(headless::Script{});
  open_popup(5, 10, 12, 50, " Box ", COLOUR_SET_DIALOG);
  run_until_script_ends([] { prompt_on_last_row("YN", "%s", "Go?"); });
  // Row 11 between the side borders; the borders stay.
  EXPECT_EQ(char_at(11, 10), 0xB3);
  EXPECT_EQ(char_at(11, 50), 0xB3);
  EXPECT_EQ(attr_at(11, 11), 0x24);
  // With column 11 above, this checks both ends of the 39 inner columns, so the prompt's colour
  // fills the row between the borders.
  EXPECT_EQ(attr_at(11, 49), 0x24);
  EXPECT_NE(row_text(11, 11, 39).find("Go?"), std::string::npos);
}

// A directory of programs on drive D:.
class ProgramFieldsTest : public FieldChecksTest {
 protected:
  void SetUp() override {
    FieldChecksTest::SetUp();
    std::string pattern = (std::filesystem::temp_directory_path() / "pvx-programs-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    std::filesystem::create_directories(root_ + "/BIN");
    // EDIT exists as .EXE and as .BAT but not as .COM, which shows the order in which extensions
    // are tried. RUN.BTM has an extension that the message for refused names does not list.
    for (const char* name : {"EDIT.EXE", "EDIT.BAT", "TOOL.BAT", "RUN.BTM", "CALC.COM"})
      std::ofstream(root_ + "/BIN/" + name) << "x";
    // A directory with a program's name: looking for the name alone would find it, yet it must not
    // count as a program.
    std::filesystem::create_directories(root_ + "/BIN/DIR.EXE");
  }
  void TearDown() override {
    FieldChecksTest::TearDown();
    std::error_code ec;
    std::filesystem::remove_all(root_, ec);
  }
  // Kept out of SetUp because start() sets the program up anew; the tests map the drive after each
  // start().
  void map_drive() { dos_map_drive(3, root_); }

  std::string root_;
};

TEST_F(ProgramFieldsTest, ProgramNamesAreCompletedOrRefused) {
  struct Case {
    const char* path;
    const char* name;
    const char* message;  // null: valid
    const char* path_after;
    const char* name_after;
  };
  const Case cases[] = {
      {"D:\\BIN", "edit", nullptr, "D:\\BIN", "EDIT.EXE"},  // .COM missing, .EXE before .BAT
      {" D:\\ BIN ", " to ol", nullptr, "D:\\BIN", "TOOL.BAT"},
      {"D:\\BIN\\", "calc", nullptr, "D:\\BIN\\", "CALC.COM"},
      {"D:\\BIN", "run.btm", nullptr, "D:\\BIN", "RUN.BTM"},
      {"D:\\BIN", "Edit.Bat", nullptr, "D:\\BIN", "EDIT.BAT"},
      {"   ", "edit", "A program path must be entered", "", "edit"},
      {"D:\\BIN", "  ", "A program name must be entered", "D:\\BIN", ""},
      {"D:\\BIN", "edit.txt", "The program name must end with COM, EXE, or BAT", "D:\\BIN", "EDIT.TXT"},
      {"D:\\BIN", "edit.exe.bak", "The program name must end with COM, EXE, or BAT", "D:\\BIN", "EDIT.EXE.BAK"},
      {"D:\\BIN", "calc.exe", "'CALC.EXE' cannot be found in the program directory", "D:\\BIN", "CALC.EXE"},
      {"D:\\BIN", "dir.exe", "'DIR.EXE' cannot be found in the program directory", "D:\\BIN", "DIR.EXE"},
      {"D:\\BIN", "nothing", "No executable file exists for the specified program name", "D:\\BIN", "NOTHING"},
      {"D:\\BIN", "dir", "No executable file exists for the specified program name", "D:\\BIN", "DIR"},
  };
  for (const Case& c : cases) {
    // A refused case runs once to look at its message and once with Esc to get the result. A valid
    // case runs only the first way, where the empty script shows that it asks for no key.
    for (bool look : {true, false}) {
      start(look ? headless::Script{} : headless::Script{}.key("Esc"));
      map_drive();
      // The check edits both texts in place, so each pass gets fresh copies. 13 bytes hold eight
      // letters, a dot, three letters and the terminator.
      char path[40], name[13];
      std::snprintf(path, sizeof path, "%s", c.path);
      std::snprintf(name, sizeof name, "%s", c.name);
      // The empty record at the end closes the form; the check gets the indexes 0 and 1 for the
      // path and the name.
      FormField fields[] = {{2, 10, FT_PROGRAM_PATH_TEXT, 30, "Path", path},
                            {4, 10, FT_PROGRAM_NAME_TEXT, 12, "Name", name},
                            {}};
      if (c.message != nullptr && look) {
        run_until_script_ends([&] { check_program_fields(fields, 0, 1); });
        EXPECT_TRUE(mentions(last_row_text(), std::string(c.message) + ". Press Esc.")) << c.name << ": " << last_row_text();
        continue;
      }
      if (c.message == nullptr && !look) continue;
      EXPECT_EQ(check_program_fields(fields, 0, 1), c.message == nullptr ? 1 : 0) << c.name;
      // The texts are compared after a refusal too. Blanks are taken out and the name is put in
      // upper case, but with an empty path the check stops before it reaches the name, so edit
      // stays in lower case.
      EXPECT_STREQ(path, c.path_after) << c.name;
      EXPECT_STREQ(name, c.name_after) << c.name;
      if (c.message == nullptr) {
        // Both fields drawn again in the reverse attribute.
        EXPECT_EQ(row_text(4, 11, 12), (std::string(c.name_after) + std::string(12, ' ')).substr(0, 12)) << c.name;
        // Column 11 is the first cell of the value, one to the right of the field's own column 10.
        EXPECT_EQ(attr_at(2, 11), tk.attr_reverse) << c.name;
      }
    }
  }
}

TEST_F(ProgramFieldsTest, AnExtensionThatDoesNotFitTheNameFieldIsNotAppended) {
  start(headless::Script{}.key("Esc"));
  map_drive();
  // The field takes 5 characters and its buffer 6 bytes. EDIT.EXE exists but needs 8 characters,
  // so appending would run past the buffer; the check refuses and leaves only the upper-cased
  // name.
  char path[40] = "D:\\BIN", name[6] = "edit";
  FormField fields[] = {{2, 10, FT_PROGRAM_PATH_TEXT, 30, "Path", path},
                        {4, 10, FT_PROGRAM_NAME_TEXT, 5, "Name", name},
                        {}};
  EXPECT_EQ(check_program_fields(fields, 0, 1), 0);
  EXPECT_STREQ(name, "EDIT");
}

// --- Drawing and labels --------------------------------------------------------------

TEST_F(FieldChecksTest, RedrawTextFieldDrawsOnlyTheCallerDrawnTextTypes) {
  char text[11] = "06/01";
  // Each of these types is tried with value_reverse on and off, since that option picks the
  // attribute.
  for (uint16_t type : {FT_DATE_TEXT, FT_TIME_TEXT, FT_PROGRAM_PATH_TEXT, FT_PROGRAM_NAME_TEXT, FT_DRAWN_TEXT}) {
    for (int16_t reverse : {1, 0}) {
      start(headless::Script{});
      // Set after start(), which resets the form options.
      form_options.value_reverse = reverse;
      FormField f{3, 10, type, 8, "Date", text};
      redraw_text_field(&f);
      EXPECT_EQ(row_text(3, 11, 8), "06/01   ") << type;
      // Column 18 is the last of the 8 cells, beyond the five characters of the text, so the
      // padding blanks must carry the attribute too.
      EXPECT_EQ(attr_at(3, 18), reverse == 1 ? tk.attr_reverse : tk.attr_bright) << type;
    }
  }
  // For other types the call must leave the whole screen as it was, even though the field has a
  // text to show.
  for (uint16_t type : {FT_TEXT, static_cast<uint16_t>(152), static_cast<uint16_t>(148), FT_CUSTOM}) {
    start(headless::Script{});
    std::vector<uint8_t> before = video();
    FormField f{3, 10, type, 8, "Date", text};
    redraw_text_field(&f);
    EXPECT_EQ(video(), before) << type;
  }
}

TEST_F(FieldChecksTest, FormLabelsAreSetUpToTheListOrTheFormsEnd) {
  // Two fields and the end record, three elements in all; the labels may touch only the first two.
  FormField fields[3] = {{1, 5, FT_TEXT, 4, "a", nullptr}, {2, 5, FT_TEXT, 4, "b", nullptr}, {}};
  const char* two[] = {"One", nullptr};
  // The list ends after one label, so the second field keeps the one it had.
  set_form_labels(fields, two);
  EXPECT_STREQ(fields[0].label, "One");
  EXPECT_STREQ(fields[1].label, "b");
  // Longer than the form. Without the stop at the end record, Z would go into that record and the
  // next label past the end of the array.
  const char* many[] = {"X", "Y", "Z", "beyond", nullptr};
  set_form_labels(fields, many);
  EXPECT_STREQ(fields[0].label, "X");
  EXPECT_STREQ(fields[1].label, "Y");
  EXPECT_EQ(fields[2].label, nullptr);  // the end record keeps its (null) label
}

// --- The editors ---------------------------------------------------------------------

enum class Editor { Date, Military, Standard };

// One run of an editor. A position of 0 or more means that the script runs out while the editor is
// still waiting, and returned is then not looked at.
struct EditCase {
  Editor editor;
  const char* initial;
  const char* keys;    // separated by blanks
  const char* text;    // the field afterwards
  int position;        // where the cursor stands when the script ends (-1: the editor returned)
  KeyCode returned;    // when it returned
};

KeyCode run_editor(Editor editor, FormField* fields) {
  switch (editor) {
    case Editor::Date: return edit_date_field(fields, 0);
    case Editor::Military: return edit_military_time_field(fields, 0);
    // Leaves the switch for the return below it, so the function returns a value on all paths.
    case Editor::Standard: break;
  }
  return edit_time_field(fields, 0);
}

TEST_F(FieldChecksTest, EditorsKeepTheirDigitRules) {
  using E = Editor;
  // Positions are indexes into the text, so in a date 3 is the first day digit and 6 the first
  // year digit. A first digit that can only be units is completed at once: 4 as a month gives 04
  // and jumps the slash to 3, while 1 could still become 10, 11 or 12 and stops at 1. In the same
  // way 9 as the first minute digit gives 09. A refused digit leaves both text and position alone:
  // after 3 in April, 1 would make 31, so 30 stays at position 4.
  const EditCase cases[] = {
      // Month.
      {E::Date, "00/00/0000", "4", "04/00/0000", 3, 0},
      {E::Date, "00/00/0000", "1", "10/00/0000", 1, 0},
      {E::Date, "00/00/0000", "1 5", "10/00/0000", 1, 0},   // month 15 refused
      {E::Date, "00/00/0000", "1 2", "12/00/0000", 3, 0},
      {E::Date, "00/00/0000", "0 0", "00/00/0000", 1, 0},   // month 00 refused
      // Day.
      {E::Date, "02/00/0000", "Right Right 3", "02/03/0000", 6, 0},  // February: 3 is the units
      {E::Date, "04/00/0000", "Right Right 3 0", "04/30/0000", 6, 0},
      {E::Date, "04/00/0000", "Right Right 3 1", "04/30/0000", 4, 0},  // 31 not in April
      {E::Date, "01/00/0000", "Right Right 3 1", "01/31/0000", 6, 0},
      {E::Date, "01/00/0000", "Right Right 7", "01/07/0000", 6, 0},
      {E::Date, "00/00/0000", "Right Right 1 5", "00/00/0000", 0, 0},  // the month comes first
      // Year.
      {E::Date, "05/00/0000", "Right Right Right Right 1", "05/00/0000", 3, 0},  // the day comes first
      {E::Date, "00/00/0000", "1 2 2 5 1 9 9 9", "12/25/1999", 10, 0},
      {E::Date, "00/00/0000", "1 2 2 5 1 9 9 9 Enter", "12/25/1999", -1, KEY_ENTER},
      {E::Date, "00/00/0000", "Enter", "00/00/0000", -1, KEY_ENTER},  // no date is a valid date
      {E::Date, "00/00/0000", "1 2 2 5 Enter", "12/25/0000", 0, 0},   // refused: p back to 0
      {E::Date, "00/00/0000", "1 2 2 5 F10", "12/25/0000", -1, KEY_F10},
      {E::Date, "12/25/1999", "Tab", "12/25/1999", -1, KEY_TAB},
      {E::Date, "12/25/1999", "F7", "12/25/1999", -1, KEY_F7},
      {E::Date, "12/25/1999", "x Esc F1 Down", "12/25/1999", -1, KEY_DOWN},
      // Movement: separators are skipped, nothing is deleted.
      {E::Date, "12/25/1999", "Right Right Right", "12/25/1999", 4, 0},
      {E::Date, "12/25/1999", "Right Right Right Right", "12/25/1999", 6, 0},
      {E::Date, "12/25/1999", "Right Right Right Right Right Right Right Right Right", "12/25/1999", 9, 0},
      {E::Date, "12/25/1999", "Right Right Right Right Left", "12/25/1999", 4, 0},
      {E::Date, "12/25/1999", "Right Right Backspace", "12/25/1999", 1, 0},
      {E::Date, "12/25/1999", "Left Backspace", "12/25/1999", 0, 0},
      // Military time.
      {E::Military, "00:00", "7", "07:00", 3, 0},
      {E::Military, "00:00", "2 5", "20:00", 1, 0},  // 25 refused
      {E::Military, "00:00", "2 3 5 9", "23:59", 5, 0},
      {E::Military, "00:00", "1 2 9", "12:09", 5, 0},
      {E::Military, "00:00", "1 2 5 9 9", "12:59", 5, 0},  // digits stop at 5
      {E::Military, " 8:00 ", "Right Right 4 5 Tab", " 8:45", -1, KEY_TAB},
      {E::Military, "24:00", "Enter", "24:00", 0, 0},  // refused
      {E::Military, "24:00", "2 3 Enter", "23:00", -1, KEY_ENTER},
      {E::Military, "00:00", "Right Right Right Right Right", "00:00", 5, 0},
      // 12-hour time.
      {E::Standard, "00:00a", "3", "03:00a", 3, 0},
      {E::Standard, "05:00a", "1", "10:00a", 1, 0},  // 15 would be no 12-hour hour
      {E::Standard, "02:00a", "1", "12:00a", 1, 0},
      {E::Standard, "10:00a", "1 3", "10:00a", 1, 0},  // 13 refused
      {E::Standard, "09:00a", "Right Right Right Right Right p", "09:00p", 6, 0},
      {E::Standard, "09:00a", "p", "09:00a", 0, 0},  // 'p' only at the suffix
      {E::Standard, "09:00p", "a", "09:00a", 1, 0},  // 'a' anywhere
      {E::Standard, "09:00p", "Right Right Right Right Right a", "09:00a", 6, 0},
      {E::Standard, "09:00a", "Right Right Right Right Right P", "09:00p", 6, 0},  // lower-cased
      {E::Standard, "12:30a", "Enter", "12:30a", -1, KEY_ENTER},  // 00:30
      {E::Standard, "12:30p", "Enter", "12:30p", -1, KEY_ENTER},
      {E::Standard, "11:59p", "Enter", "11:59p", -1, KEY_ENTER},
      {E::Standard, "13:00p", "Enter", "13:00p", 0, 0},  // 25:00
      {E::Standard, " 8:00a", "0 9 3 0 Tab", "09:30a", -1, KEY_TAB},
  };
  for (const EditCase& c : cases) {
    start(headless::Script{}.keys(c.keys));
    // Room for the ten characters of a date and the terminator. The editor changes the text in
    // place, so each case gets its own copy.
    char text[11];
    std::snprintf(text, sizeof text, "%s", c.initial);
    // The field is as wide as its starting text, so 00:00 has five cells and 00:00a six, the last
    // for the a or p.
    FormField fields[] = {{3, 10, c.editor == Editor::Date ? FT_DATE_TEXT : FT_TIME_TEXT,
                           static_cast<uint16_t>(std::strlen(c.initial)), "T", text},
                          {}};
    std::string label = std::string(c.initial) + " [" + c.keys + "]";
    if (c.position >= 0) {
      // The return value is never reached here; the script's end unwinds the editor and leaves the
      // cursor where it stood.
      run_until_script_ends([&] { run_editor(c.editor, fields); });
      uint8_t cursor[4];
      read_bios_cursor(cursor);
      EXPECT_EQ(cursor[0], 3) << label;
      // The value starts at column 11, one past the field's column 10, so position 3 is screen
      // column 14.
      EXPECT_EQ(cursor[1], 11 + c.position) << label;
    } else {
      EXPECT_EQ(run_editor(c.editor, fields), c.returned) << label;
    }
    EXPECT_STREQ(text, c.text) << label;
    // The screen must agree with the buffer, also after a refused digit.
    EXPECT_EQ(row_text(3, 11, static_cast<int>(std::strlen(c.text))), c.text) << label;
    EXPECT_EQ(attr_at(3, 11), tk.attr_reverse) << label;
  }
}

TEST_F(FieldChecksTest, EditorsShowTheirHintAndBeepOnAnInvalidExit) {
  struct Case {
    Editor editor;
    int16_t military;
    const char* hint;
  };
  for (Case c : {Case{Editor::Date, 0, "Enter date in MM/DD/YYYY"},
                 Case{Editor::Standard, 0, "Enter time in format hh:mm a/p"},
                 Case{Editor::Standard, 1, "Enter time in military (24 hour based)"},
                 Case{Editor::Military, 0, "Enter time in military (24 hour based)"}}) {
    start(headless::Script{}.key("Enter"));
    // Static, because the hook is a plain function pointer: a lambda that captured a local could
    // not be converted to one, while a static can be used without capture. It is assigned on each
    // round since its initialisation happens only once.
    static int16_t format;
    format = c.military;
    // Set after start(), which resets the hooks. The last case leaves it at 0 and still expects
    // the 24-hour hint, as the military editor does not go by it.
    field_check_hooks.time_format = [] { return format; };
    open_popup(2, 5, 10, 60, " Form ", COLOUR_SET_DIALOG);
    // No valid time, and 13/45/0000 is no valid date, so the scripted Enter must be refused with a
    // beep. The editor then waits for more and the script ends.
    char text[11] = "99:99a";
    if (c.editor == Editor::Date) std::snprintf(text, sizeof text, "%s", "13/45/0000");
    FormField fields[] = {{2, 10, c.editor == Editor::Date ? FT_DATE_TEXT : FT_TIME_TEXT,
                           static_cast<uint16_t>(std::strlen(text)), "T", text},
                          {}};
    run_until_script_ends([&] { run_editor(c.editor, fields); });
    // Row h - 2 of the window: screen row 9, the hint centred in the bright attribute.
    std::string row = row_text(9, 6, 54);
    // The search starts at screen column 6, so the hint's own column is 6 + at. The assertion
    // after it stops the test before npos could be used as a column.
    std::size_t at = row.find(c.hint);
    ASSERT_NE(at, std::string::npos) << c.hint << ": " << row;
    EXPECT_EQ(attr_at(9, 6 + static_cast<int>(at)), tk.attr_bright);
    ASSERT_FALSE(headless::tones().empty()) << c.hint;
    EXPECT_EQ(headless::tones().back().frequency, 400) << c.hint;
  }
}

TEST_F(FieldChecksTest, EditorsDrawTheFieldOnItsScrolledRow) {
  start(headless::Script{});
  // Set after start(), which would reset it.
  form_options.form_flags = FORM_SCROLL;
  open_popup(2, 5, 12, 60, " Form ", COLOUR_SET_DIALOG);
  char text[11] = "01/02/2003";
  FormField fields[] = {{12, 10, FT_DATE_TEXT, 10, "T", text}, {}};
  FormState* state = create_form_state(fields);
  // Field row 12 less a scroll of 5 is window row 7, and with the window's top at row 2 that is
  // screen row 9. The editor gets only the fields and an index, so it has to find the scroll by
  // itself.
  state->scroll = 5;
  run_until_script_ends([&] { edit_date_field(fields, 0); });
  EXPECT_EQ(row_text(2 + 7, 5 + 11, 10), "01/02/2003");
  free_form_state(state);
}

// --- The number dialog ---------------------------------------------------------------

TEST_F(FieldChecksTest, AskNumberAcceptsOnlyValuesInRange) {
  struct Case {
    const char* keys;
    int16_t result;
    int32_t value;
  };
  // The value is stored whatever the outcome: 1000 is above the maximum of 999, so the result is 0
  // and yet 1000 is in value. F10 and Esc also give 0 with the typed 42 kept. F9 alone accepts the
  // 7 that was there.
  const Case cases[] = {
      {"4 2 F9", 1, 42}, {"4 2 Enter", 1, 42}, {"1 0 0 0 F9", 0, 1000}, {"- 1 0 0 1 F9", 0, -1001},
      {"0 F9", 1, 0},    {"4 2 F10", 0, 42},   {"4 2 Esc", 0, 42},      {"F9", 1, 7},
  };
  for (const Case& c : cases) {
    start(headless::Script{}.keys(c.keys));
    std::vector<uint8_t> before = video();
    // The first digit typed replaces this 7, so the keys 4 2 give 42 and not 742.
    int32_t value = 7;
    // The field is as wide as "-1000": 1000 and -1001 can be typed.
    EXPECT_EQ(ask_number(-1, -1, " Copies ", "Copies", 1, &value, -1000, 999), c.result) << c.keys;
    EXPECT_EQ(value, c.value) << c.keys;
    // The dialog has hot keys of its own while it is up and must leave none set behind it.
    EXPECT_EQ(tk.hot_keys, nullptr) << c.keys;
    EXPECT_EQ(video(), before) << c.keys;
  }
}

TEST_F(FieldChecksTest, AskNumberShowsTheRangeInItsLabel) {
  // No key is scripted, so the dialog shows this value unchanged, and it is still -5 for the
  // second run.
  int32_t value = -5;
  run_until_script_ends([&] { ask_number(-1, -1, " Offset ", "Offset", 1, &value, -1000, 99); });
  EXPECT_TRUE(headless::screen_contains("Offset (-1000..99): -5"));
  EXPECT_TRUE(headless::screen_contains(" Offset "));
  EXPECT_TRUE(mentions(last_row_text(), "F9-Accept"));  // the field hint line

  start(headless::Script{});
  // The fifth argument is now 0, which leaves the range out of the label; with 1 it was shown. A
  // null title is accepted as well.
  run_until_script_ends([&] { ask_number(-1, -1, nullptr, "Offset", 0, &value, -1000, 99); });
  EXPECT_TRUE(headless::screen_contains("Offset: -5"));
  EXPECT_FALSE(headless::screen_contains("(-1000"));
}

}  // namespace
