// The editor run whole: start-up failures, opening a file through the
// prompt, typing and saving, the exit question and clipboard mode.
#include <gtest/gtest.h>

#include "editor/editor_config.h"
#include "editor_test_support.h"
#include <cerrno>

#include "platform/dos_files.h"
#include "platform/memory.h"
#include "platform/kernel.h"

namespace {

TEST_F(EditorRun, StartUpFailuresEndWithTheirMessages) {
  struct Case {
    const char* name;
    bool with_kernel;
    std::function<void()> before;
    const char* message;
    uint8_t code;
  };
  const std::string config = (kernel_dir() / KERNEL_CONFIG_NAME).string();
  const Case cases[] = {
      {"no kernel", false, {}, "Must be run from within PVX kernel!", 0},
      {"wrong version", true, [] { kernel_settings().version = 199; }, "Wrong version of PVX Pro!", 255},
      {"configuration deleted", true, [&] { std::filesystem::remove(config); },
       "Unable to open PXVARS file (has it been deleted?).", 255},
      // Too little memory for the configuration's 24,187-byte body.
      {"no memory to read the configuration", true, [] { set_far_heap_free(20000); },
       "Unable to allocate buffer for PWVARS!", 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_test_kernel_config(config);
    auto result = run(headless::Script{}, {"editor"}, c.with_kernel, c.before);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(result.exit_code, c.code);
    EXPECT_EQ(headless::stdout_text(), std::string(c.message) + "\r\n");
    EXPECT_TRUE(headless::screen_contains("Pivora Professional Version 2.00"));
    headless::uninstall();
  }
}

TEST_F(EditorRun, CancellingTheFirstPromptEndsWithTheThankYou) {
  auto result = run(headless::Script{}.key("Esc"));
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  EXPECT_EQ(headless::stdout_text(), std::string(EDITOR_THANK_YOU) + "\r\n");
}

TEST_F(EditorRun, TypedTextIsSavedOnTheExitQuestion) {
  headless::Script s;
  open_file(s, "NEW.TXT").text("hello   ").key("Enter").text("\tworld").key("F10").text("Y");
  auto result = run(s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(result.exit_code, 0);
  // Trailing blanks are cut; the tab stays a tab; CR LF line ends.
  EXPECT_EQ(read_host_file(docs() / "NEW.TXT"), "hello\r\n\tworld\r\n");
}

TEST_F(EditorRun, ExitQuestionPaths) {
  write_host_file(docs() / "A.TXT", "one\r\n");
  {
    // Unchanged: F10 leaves at once.
    headless::Script s;
    open_file(s, "A.TXT").key("F10");
    auto result = run(s);
    EXPECT_TRUE(result.exited);
    headless::uninstall();
  }
  {
    // Changed, then No: nothing is written.
    headless::Script s;
    open_file(s, "A.TXT").text("x").key("F10").text("N");
    auto result = run(s);
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(read_host_file(docs() / "A.TXT"), "one\r\n");
    headless::uninstall();
  }
  {
    // Changed, then Esc: back in the text, nothing written.
    headless::Script s;
    open_file(s, "A.TXT").text("x").key("F10").key("Esc");
    auto result = run(s);
    EXPECT_FALSE(result.exited);
    EXPECT_TRUE(result.script_ended);
    EXPECT_TRUE(headless::screen_contains("xone"));
    EXPECT_EQ(read_host_file(docs() / "A.TXT"), "one\r\n");
  }
}

TEST_F(EditorRun, AFailedSaveKeepsTheUserInTheEditor) {
  write_host_file(docs() / "A.TXT", "one\r\n");
  headless::Script s;
  // The save fails (disk full); the question's Yes does not leave.
  open_file(s, "A.TXT").text("x").key("F10").text("Y").key("Enter");
  auto result = run(s, {"editor"}, true, [] { dos_inject_write_failure(0, ENOSPC); });
  EXPECT_FALSE(result.exited);
  EXPECT_EQ(read_host_file(docs() / "A.TXT"), "one\r\n");
  EXPECT_TRUE(headless::screen_contains("xone"));
  EXPECT_EQ(ed.modified, 1);
}

TEST_F(EditorRun, ClipboardModeEditsTheKernelsClipboardFile) {
  write_host_file(kernel_dir() / KERNEL_CLIPBOARD_NAME, "cut text\r\n");
  for (const char* argument : {"-clipboard", "-CLIPBOARD", "-ClipBoard"}) {
    SCOPED_TRACE(argument);
    write_host_file(kernel_dir() / KERNEL_CLIPBOARD_NAME, "cut text\r\n");
    // F9 in clipboard mode asks the exit question at once.
    auto result = run(headless::Script{}.key("End").text("!").key("F9").advance_ms(100).text("Y"),
                      {"editor", "x", argument});
    EXPECT_TRUE(result.exited);
    EXPECT_EQ(read_host_file(kernel_dir() / KERNEL_CLIPBOARD_NAME), "cut text!\r\n");
    headless::uninstall();
  }
  // The word without its dash is no clipboard argument: the prompt comes.
  auto result = run(headless::Script{}.key("Esc"), {"editor", "clipboard"});
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(read_host_file(kernel_dir() / KERNEL_CLIPBOARD_NAME), "cut text!\r\n");
}

TEST_F(EditorRun, TypingPastTheRightMarginWrapsAtTheLastBlank) {
  EditorConfig config = default_editor_config();
  config.wrap = 1;
  config.right_margin = 19;
  const auto image = editor_config_file_image(config);
  write_host_file(home() / "EDITCFG.001", std::string(image.begin(), image.end()));
  headless::Script s;
  open_file(s, "W.TXT").text("the quick brown fox jumps over the lazy dog").key("F3").key("F10");
  auto result = run(s);
  EXPECT_TRUE(result.exited);
  // A line ends before the right margin's column (19, shown as 20).
  EXPECT_EQ(read_host_file(docs() / "W.TXT"), "the quick brown\r\nfox jumps over the\r\nlazy dog\r\n");
}

TEST_F(EditorRun, ReformatJoinsAndBreaksTheParagraph) {
  EditorConfig config = default_editor_config();
  config.right_margin = 14;
  const auto image = editor_config_file_image(config);
  write_host_file(home() / "EDITCFG.001", std::string(image.begin(), image.end()));
  write_host_file(docs() / "P.TXT", "aa bb\r\ncc   dd ee ff gg hh\r\nii\r\n\r\nnext\r\n");
  headless::Script s;
  open_file(s, "P.TXT").key("Ctrl-B").key("F3").key("F10");
  auto result = run(s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(read_host_file(docs() / "P.TXT"), "aa bb cc dd ee\r\nff gg hh ii\r\n\r\nnext\r\n");
}

TEST_F(EditorRun, ReformatOnAnEmptyLineChangesNothing) {
  write_host_file(docs() / "P.TXT", "aa\r\n\r\nbb\r\n");
  headless::Script s;
  // Unchanged, F10 leaves without the exit question.
  open_file(s, "P.TXT").key("Down").key("Ctrl-B").key("F10");
  auto result = run(s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(read_host_file(docs() / "P.TXT"), "aa\r\n\r\nbb\r\n");
}

TEST_F(EditorRun, AnInsertedFileMovesTheMarkersAndTheBlockBelowIt) {
  write_host_file(docs() / "M.TXT", "1\r\n2\r\n3\r\n4\r\n5\r\n6\r\n");
  write_host_file(docs() / "I.TXT", "x\r\ny\r\n");
  struct Case {
    const char* name;
    const char* before_insert;  // from line 1
    const char* then;           // after the insert
    const char* document;
    uint16_t line;
  };
  const Case cases[] = {
      // Marker 5 on line 5, block 4-5, file inserted before line 3: the
      // marker leads back to "5", the block deletes "4" and "5".
      {"below", "Down Down Down Down Ctrl-K 5 Up Ctrl-K b Down Ctrl-K k Up Up", "Ctrl-Q 5",
       "1|2|x|y|3|4|5|6", 7},
      {"below, then the block", "Down Down Down Down Ctrl-K 5 Up Ctrl-K b Down Ctrl-K k Up Up", "Ctrl-K y",
       "1|2|x|y|3|6", 3},
      // On the first line the file goes in after it; a marker on line 1 stays.
      {"on line 1", "Ctrl-K 1 Down Ctrl-K 2 Up", "Ctrl-Q 2", "1|x|y|2|3|4|5|6", 4},
      {"on line 1, its own marker", "Ctrl-K 1 Down Ctrl-K 2 Up", "Ctrl-Q 1", "1|x|y|2|3|4|5|6", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    headless::Script s;
    open_file(s, "M.TXT").keys(c.before_insert);
    s.key("Ctrl-K").text("R");
    // The Down the insert queues for the loop comes first.
    open_file(s, "I.TXT").advance_ms(100).keys(c.then);
    auto result = run(s);
    ASSERT_TRUE(result.script_ended);
    EXPECT_EQ(shown_document(), c.document);
    EXPECT_EQ(ed.current_line_number, c.line);
    headless::uninstall();
  }
}

TEST_F(EditorRun, InsertModeRefusesThe513thCharacter) {
  write_host_file(docs() / "L.TXT", std::string(511, 'a') + "\r\n");
  headless::Script s;
  open_file(s, "L.TXT").key("End").text("bc").key("F3").key("F10");
  auto result = run(s);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(read_host_file(docs() / "L.TXT"), std::string(511, 'a') + "b\r\n");
  EXPECT_FALSE(headless::tones().empty());
}

}  // namespace

// Told to end from outside (a closed terminal, SIGTERM, the kernel ending
// its tasks), the editor keeps text not yet saved as NAME.SAV beside the
// file and leaves the file as it was; a suspension writes nothing.
TEST_F(EditorRun, AnEndFromOutsideKeepsUnsavedTextBesideTheFile) {
  write_host_file(docs() / "NOTES.TXT", "old text\r\n");
  headless::Script s;
  open_file(s, "NOTES.TXT").text("new ").suspend();
  auto result = run(s);
  EXPECT_FALSE(std::filesystem::exists(docs() / "NOTES.SAV"));

  headless::Script end;
  open_file(end, "NOTES.TXT").text("new ").terminate();
  result = run(end);
  EXPECT_TRUE(result.exited);
  EXPECT_EQ(read_host_file(docs() / "NOTES.TXT"), "old text\r\n");
  EXPECT_EQ(read_host_file(docs() / "NOTES.SAV"), "new old text\r\n");

  // Nothing typed: nothing to keep.
  std::filesystem::remove(docs() / "NOTES.SAV");
  headless::Script quiet;
  open_file(quiet, "NOTES.TXT").terminate();
  run(quiet);
  EXPECT_FALSE(std::filesystem::exists(docs() / "NOTES.SAV"));
}
