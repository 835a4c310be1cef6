// The print formatter through PRN into the kernel directory's LPT1 file:
// the default page as golden output, pages that fill exactly, long lines
// wrapped and truncated, line spacing, line numbers with a tight right
// margin, copies, templates with their fields, and cancelling.
#include <cstring>

#include "editor_print_fixture.h"
#include "platform/bios_keyboard.h"
#include "platform/interrupts.h"

namespace {

TEST_F(EditorPrintTest, DefaultPageIsGolden) {
  ASSERT_EQ(print("first line\r\n\tTabbed\r\nlast\r\n", default_print()), 1);
  const auto lines = printed_lines();
  ASSERT_EQ(lines.size(), 66u);
  std::vector<std::string> expected(66, "");
  expected[1] = padded("D:\\LETTER.TXT");          // header on line 2
  expected[4] = padded("first line");              // body from line 5
  expected[5] = padded("    Tabbed");
  expected[6] = padded("last");
  expected[64] = padded(std::string(36, ' ') + "PAGE 1");  // footer on line 65
  EXPECT_EQ(lines, expected);
}

TEST_F(EditorPrintTest, PageBreaksCountTheBody) {
  struct Case {
    int lines;
    std::size_t printed;
  };
  // 58 body lines per page; a text of exactly 58 lines is one page.
  for (const Case& c : {Case{58, 66}, Case{59, 132}, Case{116, 132}, Case{0, 0}}) {
    SCOPED_TRACE(c.lines);
    start(headless::Script{});
    ASSERT_EQ(print(lines_of(c.lines), default_print()), 1);
    const auto lines = printed_lines();
    ASSERT_EQ(lines.size(), c.printed);
    if (c.lines == 0) continue;
    EXPECT_EQ(lines[4], padded("line1"));
    EXPECT_EQ(lines[61], padded(c.lines >= 58 ? "line58" : ""));
    if (c.printed == 132) {
      EXPECT_EQ(lines[66 + 1], padded("D:\\LETTER.TXT"));
      EXPECT_EQ(lines[66 + 4], padded("line59"));
      EXPECT_EQ(lines[66 + 64], padded(std::string(36, ' ') + "PAGE 2"));
    }
  }
}

TEST_F(EditorPrintTest, LongLinesWrapOrAreCutAndSpacingAddsEmptyLines) {
  PrintSettings s = default_print();
  s.header_offset = s.footer_offset = 0;
  const std::string long_line = std::string(80, 'a') + std::string(20, 'b');
  ASSERT_EQ(print(long_line + "\r\nnext\r\n", s), 1);
  auto lines = printed_lines();
  EXPECT_EQ(lines[4], std::string(80, 'a'));
  EXPECT_EQ(lines[5], padded(std::string(20, 'b')));
  EXPECT_EQ(lines[6], padded("next"));

  start(headless::Script{});
  s.truncate_lines = 1;
  // A line longer than one read (254 characters) is cut as a whole.
  ASSERT_EQ(print(long_line + "\r\n" + std::string(300, 'c') + "\r\nnext\r\n", s), 1);
  lines = printed_lines();
  EXPECT_EQ(lines[4], std::string(80, 'a'));
  EXPECT_EQ(lines[5], std::string(80, 'c'));
  EXPECT_EQ(lines[6], padded("next"));

  start(headless::Script{});
  s.truncate_lines = 0;
  s.line_spacing = 2;
  ASSERT_EQ(print(lines_of(30), s), 1);
  lines = printed_lines();
  ASSERT_EQ(lines.size(), 132u);  // 29 printed lines a page
  EXPECT_EQ(lines[4], padded("line1"));
  EXPECT_EQ(lines[5], "");
  EXPECT_EQ(lines[6], padded("line2"));
  EXPECT_EQ(lines[60], padded("line29"));
  EXPECT_EQ(lines[66 + 4], padded("line30"));
}

TEST_F(EditorPrintTest, ALineOfExactlyOneReadGetsNoEmptyLineAfterIt) {
  PrintSettings s = default_print();
  s.header_offset = s.footer_offset = 0;
  s.right_margin = 300;
  ASSERT_EQ(print(std::string(254, 'x') + "\r\nnext\r\n", s), 1);
  const auto lines = printed_lines();
  EXPECT_EQ(lines[4], padded(std::string(254, 'x'), 300));
  EXPECT_EQ(lines[5], padded("next", 300));
}

TEST_F(EditorPrintTest, LineNumbersCountPrintedPiecesAndFitATightMargin) {
  PrintSettings s = default_print();
  s.header_offset = s.footer_offset = 0;
  s.line_numbers = 1;
  s.left_margin = 3;
  s.right_margin = 20;
  ASSERT_EQ(print("abcdefghijklmnopqrstuvwxyz\r\n\tx\r\n", s), 1);
  auto lines = printed_lines();
  EXPECT_EQ(lines[4], "       1  abcdefghij");
  EXPECT_EQ(lines[5], "       2  klmnopqrst");
  EXPECT_EQ(lines[6], "       3  uvwxyz    ");
  EXPECT_EQ(lines[7], "       4    x       ");  // the tab counts the margin and the number

  // Right margins that leave the number too little room: never past the
  // line, always one column of text, so every line ends.
  for (int16_t right : {int16_t{4}, int16_t{9}, int16_t{10}}) {
    SCOPED_TRACE(right);
    start(headless::Script{});
    s.right_margin = right;
    ASSERT_EQ(print("abc\r\n", s), 1);
    lines = printed_lines();
    ASSERT_EQ(lines.size(), 66u);
    for (const std::string& line : lines) EXPECT_TRUE(line.empty() || line.size() == static_cast<std::size_t>(right));
  }
  s.right_margin = 4;
  char output[5];
  char input[] = "abc";
  PrintSettings tight = s;
  print_run.settings = &tight;
  format_print_line(7, input, output);
  EXPECT_STREQ(output, "  7a");
  EXPECT_STREQ(input, "bc");
  print_run.settings = nullptr;
}

TEST_F(EditorPrintTest, TemplatesPlaceTheirPartsAndFields) {
  PrintSettings s = default_print();
  std::strcpy(s.header.data(), "Report|^PN|^CD");
  std::strcpy(s.subheader.data(), "^FN at ^^PN ^XY^CT");
  s.subheader_offset = 3;
  std::strcpy(s.footer.data(), "||^FT^FD");
  s.first_page = 7;
  // The clock of the headless machine: 2026-01-05 09:00:00; the file's
  // stamp is 1999-03-04 13:05.
  put("LETTER.TXT", "x");
  uint16_t handle = 0;
  ASSERT_EQ(dos_open("D:\\LETTER.TXT", DOS_OPEN_READ_WRITE, handle), DOS_OK);
  dos_set_file_time(handle, static_cast<uint16_t>(13 << 11 | 5 << 5), static_cast<uint16_t>(19 << 9 | 3 << 5 | 4));
  dos_close(handle);
  ASSERT_EQ(print("x\r\n", s), 1);
  const auto lines = printed_lines();
  EXPECT_EQ(lines[1], "Report" + std::string(32, ' ') + "7" + std::string(31, ' ') + " 1-05-2026");
  EXPECT_EQ(lines[2], padded("LETTER.TXT at ^7  9:00am"));
  EXPECT_EQ(lines[64].substr(63), " 1:05pm 3-04-1999");
}

TEST_F(EditorPrintTest, CopiesRestartThePagesAndAPromptOrEscCancels) {
  PrintSettings s = default_print();
  s.copies = 2;
  s.first_page = 3;
  ASSERT_EQ(print(lines_of(3), s), 1);
  auto lines = printed_lines();
  ASSERT_EQ(lines.size(), 132u);
  EXPECT_EQ(lines[64], padded(std::string(36, ' ') + "PAGE 3"));
  EXPECT_EQ(lines[66 + 64], padded(std::string(36, ' ') + "PAGE 3"));

  // With pauses: the first sheet printed, the second cancelled at its prompt.
  start(headless::Script{}.keys("Enter Esc"));
  s = default_print();
  s.pause_pages = 1;
  ASSERT_EQ(print(lines_of(200), s), -1);
  EXPECT_EQ(printed_lines().size(), 66u);

  // Esc waiting before the run: nothing reaches the printer.
  start(headless::Script{});
  keyboard_buffer_push(0x011B);
  ASSERT_EQ(print(lines_of(200), default_print()), -1);
  EXPECT_TRUE(printed().empty());
}

// A printer that cannot print (PRN has nowhere to go) raises the critical
// error once per printout: Fail ends it, Ignore lets it run to its end
// without asking again.
int critical_errors_asked = 0;
uint8_t critical_error_answer = 3;
void count_critical_error(Registers& regs) {
  ++critical_errors_asked;
  regs.ax = static_cast<uint16_t>((regs.ax & 0xFF00) | critical_error_answer);
}

TEST_F(EditorPrintTest, APrinterThatCannotPrintIsAskedAboutOncePerPrintout) {
  struct Case {
    uint8_t answer;
    int16_t result;
  };
  const Case cases[] = {{3, -1}, {0, 1}};  // Fail, Ignore
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answer);
    unsetenv("PVX_KERNEL_DIR");
    critical_errors_asked = 0;
    critical_error_answer = c.answer;
    set_vector(INT_CRITICAL_ERROR, count_critical_error);
    EXPECT_EQ(print(lines_of(200), default_print()), c.result);
    EXPECT_EQ(critical_errors_asked, 1);
    set_vector(INT_CRITICAL_ERROR, nullptr);
  }
}

TEST_F(EditorPrintTest, MissingTemporaryFileIsReported) {
  PrintSettings s = default_print();
  start(headless::Script{}.key("Enter"));
  EXPECT_EQ(print_text("D:\\LETTER.TXT", "D:\\NOFILE.TMP", &s), -1);
  EXPECT_TRUE(printed().empty());
}

}  // namespace

// ---- The print command: the text in memory, or only its block ----

#include "editor/blocks.h"
#include "editor/editor_screen.h"
#include "editor/editor_state.h"
#include "editor/line_list.h"
#include "platform/machine.h"

namespace {

class EditorPrintCommandTest : public EditorPrintTest {
 protected:
  void TearDown() override {
    free_document();
    reset_editor_state();
    EditorPrintTest::TearDown();
    reset_heap_state();
  }
  // An editor screen with the lines (not saved anywhere) under a name.
  void open_text(const headless::Script& script, std::initializer_list<const char*> lines) {
    start(script);
    free_document();
    reset_editor_state();
    ed.config = default_editor_config();
    open_line_windows();
    build_editor_screen();
    std::snprintf(ed.file_name.data(), ed.file_name.size(), "%s", "D:\\LETTER.TXT");
    LineNode* last = &ed.sentinel;
    for (const char* line : lines) {
      std::string text = line;
      ASSERT_EQ(link_line_after(last, text.data()), 1);
      last = last->next;
    }
    ed.current_line = ed.sentinel.next;
    ed.current_line_number = 1;
    load_line();
  }
};

TEST_F(EditorPrintCommandTest, PrintsTheUnsavedTextOrOnlyTheBlock) {
  open_text(headless::Script{}.key("F9"), {"one", "two", "three"});
  ed.line_buffer[3] = '!';  // typed, not yet stored
  ed.line_dirty = 1;
  print_command(0);
  auto lines = printed_lines();
  ASSERT_EQ(lines.size(), 66u);
  EXPECT_EQ(lines[4], padded("one!"));
  EXPECT_EQ(lines[6], padded("three"));

  open_text(headless::Script{}.key("F9"), {"one", "two", "three"});
  ed.block_start = ed.block_end = 2;
  check_block();
  print_command(1);
  lines = printed_lines();
  ASSERT_EQ(lines.size(), 66u);
  EXPECT_EQ(lines[4], padded("two"));
  EXPECT_EQ(lines[5], "");
  // The temporary file is gone again.
  for (const auto& entry : std::filesystem::directory_iterator(root_)) {
    EXPECT_NE(entry.path().extension(), ".TMP") << entry.path();
  }
}

TEST_F(EditorPrintCommandTest, EveryLineReachesThePrinterWhateverTheTextsLayout) {
  // The text goes to the printer through a temporary file in the text's
  // own layout: a Ctrl-Z inside the text is printed as a character, and
  // neither the line ends nor the end mark cut or add lines.
  struct Case {
    const char* name;
    TextLayout layout;
  };
  const Case cases[] = {
      {"CR LF", TextLayout{}},
      {"LF alone", TextLayout{true, true, false}},
      {"end mark, no last line end", TextLayout{false, false, true}},
      {"LF alone, end mark", TextLayout{true, true, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    open_text(headless::Script{}.key("F9"), {"one\x1a", "\x1a", "two\rthree", "last"});
    ed.layout = c.layout;
    print_command(0);
    const auto lines = printed_lines();
    ASSERT_EQ(lines.size(), 66u);
    EXPECT_EQ(lines[4], padded("one\x1a"));
    EXPECT_EQ(lines[5], padded("\x1a"));
    EXPECT_EQ(lines[6], padded("two\rthree"));
    EXPECT_EQ(lines[7], padded("last"));
    EXPECT_EQ(lines[8], "");
  }
}

TEST_F(EditorPrintCommandTest, CancelledSetupPrintsNothing) {
  open_text(headless::Script{}.key("F10"), {"one"});
  print_command(0);
  EXPECT_TRUE(printed().empty());
}

}  // namespace
