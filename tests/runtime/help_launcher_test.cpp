// The help launcher: the viewer found on PATH or in the kernel directory,
// run with the help file and topic as two arguments exactly as they are,
// the applet's screen, window and task-switcher hook as they were, and the
// error box of each failure.
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "kernel_test_support.h"
#include "platform/dos_drives.h"
#include "platform/spawn.h"
#include "runtime/help_launcher.h"
#include "runtime/task_switcher_client.h"
#include "screen_setup_fixture.h"

namespace {

namespace fs = std::filesystem;

// Sets an environment variable for the test's duration (null: unsets it).
class ScopedEnv {
 public:
  // The old value is copied into a string before setenv runs, because the pointer from getenv may
  // stop being valid once the environment changes.
  ScopedEnv(const char* name, const char* value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = std::string(old);
    if (value != nullptr) setenv(name, value, 1);
    else unsetenv(name);
  }
  // Puts back the value seen at construction, whatever plain setenv or unsetenv calls came in
  // between. The tests lean on this: they change the guarded variables directly and leave the
  // clean-up to this destructor.
  ~ScopedEnv() {
    if (old_) setenv(name_.c_str(), old_->c_str(), 1);
    else unsetenv(name_.c_str());
  }
  // A copy would restore the variable a second time, at a moment nobody chose.
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  // No value means the variable was not set at all, which is kept apart from set but empty: the
  // first is unset again, the second is set to "".
  std::optional<std::string> old_;
};

// A viewer that writes each argument, NUL-ended, to $HELP_RECORD and its
// working directory to $HELP_RECORD.cwd.
constexpr const char* FAKE_VIEWER =
    "#!/bin/sh\n"
    ": > \"$HELP_RECORD\"\n"
    "for a in \"$@\"; do printf '%s\\000' \"$a\" >> \"$HELP_RECORD\"; done\n"
    "pwd -P > \"$HELP_RECORD.cwd\"\n";

// The stream is a temporary, so the file is complete and closed at the end of that statement. That
// matters on Linux, which refuses to execute a file still open for writing.
void write_program(const fs::path& path, const std::string& text) {
  std::ofstream(path, std::ios::binary) << text;
  ::chmod(path.c_str(), 0755);
}

// A file that cannot be opened gives an empty string rather than an error, so callers that care
// must check that the file exists.
std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The launcher is given the addresses of these two pointers, not the texts. A test can therefore
// change the topic by plain assignment, without calling point_launcher again.
const char* help_file_text = nullptr;
const char* help_topic_text = nullptr;

class HelpLauncherTest : public RuntimeScreenTest {
 protected:
  TempKernelDir bin_;    // the PATH directory
  TempKernelDir other_;  // a kernel directory, or the DOS current directory
  // The three guards unset their variables while the fixture is built, before SetUp gives PATH and
  // HELP_RECORD test values. PVX_KERNEL_DIR stays unset unless a test sets it, so a developer's
  // own kernel directory cannot supply a viewer.
  ScopedEnv path_{"PATH", nullptr};
  ScopedEnv kernel_{"PVX_KERNEL_DIR", nullptr};
  ScopedEnv record_env_{"HELP_RECORD", nullptr};

  void SetUp() override {
    RuntimeScreenTest::SetUp();
    // The search has to get past a missing directory, an empty entry and a relative one before it
    // reaches bin_. No system directory is listed; the fake viewer copes because it names /bin/sh
    // in full and uses only commands that common shells build in.
    setenv("PATH", ("/nonexistent::relative:" + bin_.path()).c_str(), 1);
    setenv("HELP_RECORD", record().c_str(), 1);
    help_file_text = "chronel.hlp";
    help_topic_text = "Appointment Book";
    point_launcher();
  }
  // A fresh program's launcher knows no help file: point it at the test's.
  void begin(const headless::Script& script, MachineAdapter adapter = MachineAdapter::VGA) {
    RuntimeScreenTest::begin(script, adapter);
    point_launcher();
  }
  static void point_launcher() {
    help_launcher.help_file = &help_file_text;
    help_launcher.help_topic = &help_topic_text;
  }
  // Undoes SetUp in reverse: the switcher client and the launcher are reset first, the base
  // fixture last.
  void TearDown() override {
    reset_switcher_client();
    reset_help_launcher();
    RuntimeScreenTest::TearDown();
  }

  // The record doubles as the sign that the viewer ran. A test that launches more than once must
  // delete it in between, or an old record would pass for a new run.
  std::string record() const { return (fs::path(other_.path()) / "argv.rec").string(); }
  void install_viewer(const std::string& name = "pxphelp") const {
    write_program(fs::path(bin_.path()) / name, FAKE_VIEWER);
  }
  // The arguments the viewer got after its own name; empty when it never ran.
  std::optional<std::vector<std::string>> viewer_arguments() const {
    // The viewer creates the record before it looks at its arguments, so a run with no arguments
    // gives an empty list and only a viewer that never ran gives nullopt.
    if (!fs::exists(record())) return std::nullopt;
    std::vector<std::string> args;
    const std::string text = read_file(record());
    std::size_t at = 0;
    // The NUL ends each argument rather than separating two, so an empty last one survives. The 13
    // bytes "chronel.hlp", NUL, NUL give an end at 11 and then at 12: the file name, followed by
    // an empty topic.
    while (at < text.size()) {
      const std::size_t end = text.find('\0', at);
      args.push_back(text.substr(at, end - at));
      at = end + 1;
    }
    return args;
  }
};

TEST(HelpArguments, FileAndTopicTakeAtMost118CharactersTogether) {
  const std::string long_topic(200, 't'), long_file(130, 'f');
  struct Case {
    const char* file;
    const char* topic;
    std::string want_file, want_topic;
  };
  // The file name is served first and the topic gets what remains. The 11 characters of
  // "chronel.hlp" leave 107 for the topic; a 130-character file name is cut to 118 and leaves
  // nothing, so even "x" is dropped. Null pointers become empty strings.
  const Case cases[] = {
      {"chronel.hlp", "Memo Pad", "chronel.hlp", "Memo Pad"},
      {"chronel.hlp", long_topic.c_str(), "chronel.hlp", std::string(118 - 11, 't')},
      {long_file.c_str(), "x", std::string(118, 'f'), ""},
      {nullptr, nullptr, "", ""},
  };
  for (const Case& c : cases) {
    const HelpArguments args = build_help_arguments(c.file, c.topic);
    EXPECT_EQ(std::string(args.list()[0]), c.want_file);
    EXPECT_EQ(std::string(args.list()[1]), c.want_topic);
  }
}

TEST(SwapSpawn, SetUpTakesTheSwapDirectoryFromTheEnvironment) {
  // The order of preference is SWAPDIR, TEMP, TMP. All three are guarded here, so the bare setenv
  // and unsetenv calls below do not outlive the test.
  ScopedEnv swap("SWAPDIR", nullptr), temp("TEMP", "/temp-dir"), tmp("TMP", "/tmp-dir");
  set_up_swap_spawn();
  EXPECT_EQ(spawn_swap_directory(), "/temp-dir");
  EXPECT_EQ(spawn_mode(), 2);
  setenv("SWAPDIR", "/swap-dir", 1);
  set_up_swap_spawn();
  EXPECT_EQ(spawn_swap_directory(), "/swap-dir");
  unsetenv("SWAPDIR");
  unsetenv("TEMP");
  set_up_swap_spawn();
  EXPECT_EQ(spawn_swap_directory(), "/tmp-dir");
}

TEST_F(HelpLauncherTest, TheViewerOnPathGetsTheHelpFileAndTheTopicAsTwoArguments) {
  install_viewer();
  EXPECT_EQ(spawn_find_program(HELP_VIEWER_NAME), (fs::path(bin_.path()) / "pxphelp").string());
  // Quotes, doubled blanks, shell characters, an empty topic and a leading blank: a command line
  // that was split or read by a shell would change or lose at least one of these.
  const char* topics[] = {"Appointment Book", "Say \"hi\" to  me", "a\\b 'c' $HOME `x` ;|&*?", "", " lead"};
  for (const char* topic : topics) {
    help_topic_text = topic;
    fs::remove(record());
    EXPECT_EQ(launch_help(KEY_F1), 1);
    const auto args = viewer_arguments();
    ASSERT_TRUE(args.has_value()) << topic;
    EXPECT_EQ(*args, (std::vector<std::string>{"chronel.hlp", topic}));
  }
  // No box afterwards: the viewer ran.
  EXPECT_FALSE(headless::screen_contains("Unable to load help system."));
}

TEST_F(HelpLauncherTest, F1InAKeyLoopRunsTheViewerAndTheLoopGoesOn) {
  begin(headless::Script().key("F1").key("x"));
  install_viewer();
  // F1 goes to the launcher instead of the caller, so the single get_key below runs the viewer and
  // then returns the x behind it.
  set_hotkey(KEY_F1, &launch_help);
  help_topic_text = "Calendar";
  EXPECT_EQ(get_key(), 'x');
  const auto args = viewer_arguments();
  ASSERT_TRUE(args.has_value());
  EXPECT_EQ(*args, (std::vector<std::string>{"chronel.hlp", "Calendar"}));
}

TEST_F(HelpLauncherTest, TheViewerIsFoundInTheKernelDirectoryUnderItsDosName) {
  // PATH now leads nowhere, so the viewer can only come from the kernel directory. The upper-case
  // name with its extension is a different file name from pxphelp on a case-sensitive file system.
  setenv("PATH", "/nonexistent", 1);
  write_program(fs::path(other_.path()) / "PXPHELP.EXE", FAKE_VIEWER);
  setenv("PVX_KERNEL_DIR", other_.path().c_str(), 1);
  EXPECT_EQ(launch_help(KEY_F1), 1);
  EXPECT_TRUE(viewer_arguments().has_value());
}

TEST_F(HelpLauncherTest, TheViewerRunsInTheDosCurrentDirectory) {
  install_viewer();
  dos_map_drive(3, other_.path());
  dos_set_current_drive(3);
  launch_help(KEY_F1);
  std::string cwd = read_file(record() + ".cwd");
  while (!cwd.empty() && cwd.back() == '\n') cwd.pop_back();
  // The viewer's pwd -P prints a path with symbolic links resolved, so the expected side must be
  // made canonical too.
  EXPECT_EQ(fs::path(cwd), fs::canonical(other_.path()));
}

TEST_F(HelpLauncherTest, ScreenWindowCursorAndHookComeBackOnEveryLineCount) {
  install_viewer();
  struct Screen {
    MachineAdapter adapter;
    int16_t lines;
  };
  for (const auto& [adapter, lines] : {Screen{MachineAdapter::VGA, 25}, Screen{MachineAdapter::EGA, 43},
                                       Screen{MachineAdapter::VGA, 50}}) {
    begin(headless::Script(), adapter);
    set_screen_lines(lines);
    init_screen();
    // An assertion, not an expectation: the fill loop below takes its bounds from tk and would
    // cover the wrong area if the line count had not taken effect.
    ASSERT_EQ(tk.last_row + 1, lines);
    // Each cell gets a letter in the low byte and a nonzero attribute from 1 to 15 in the high
    // byte, both varying with row and column, so shifted or lost cells show up. Row 1, column 2
    // gets attribute 8 and 'd', at offset 164 when rows are 80 columns wide.
    for (int r = 0; r <= tk.last_row; ++r)
      for (int c = 0; c <= tk.last_col; ++c)
        poke_word(tk.screen_segment, static_cast<uint16_t>((r * (tk.last_col + 1) + c) * 2),
                  static_cast<uint16_t>((r * 5 + c) % 15 + 1) << 8 | ('a' + (r + c) % 26));
    const int16_t pane = create_window(3, 4, 10, 40);
    select_window(pane);
    set_cursor(5, 9);
    show_cursor();
    InterruptHandler saved = nullptr;
    install_task_switcher_hook(&saved);
    // Taken after the window, the cursor and the hook are in place, so the comparison covers the
    // screen as the applet had it at the moment of the launch.
    const std::vector<uint8_t> before = video();

    EXPECT_EQ(launch_help(KEY_F1), 1);
    EXPECT_TRUE(viewer_arguments().has_value());
    EXPECT_EQ(video(), before) << lines;
    EXPECT_EQ(tk.current_window_id, pane);
    EXPECT_EQ(tk.cursor_visible, 1);
    EXPECT_EQ(tk.cursor_row, 5);
    EXPECT_EQ(tk.cursor_col, 9);
    EXPECT_EQ(get_vector(INT_MULTIPLEX), &handle_int2f);
    EXPECT_EQ(task_switch_chain_slot, saved);
    fs::remove(record());
  }
}

TEST_F(HelpLauncherTest, EachFailureShowsItsBoxAndNoViewerRuns) {
  struct Case {
    const char* name;
    void (*prepare)(const fs::path& bin);
    const char* box;
  };
  // Each row breaks one thing only. The file without the execute bit counts as not found, while
  // the false ELF file is found and then fails to start, hence the different box. Its string is
  // written in two pieces because the E would otherwise be read as another hex digit of the
  // escape.
  const Case cases[] = {
      {"no viewer", [](const fs::path&) {}, "Help module not found (PXPHELP.EXE)!"},
      {"not executable",
       [](const fs::path& bin) {
         std::ofstream(bin / "pxphelp") << FAKE_VIEWER;
         ::chmod((bin / "pxphelp").c_str(), 0644);
       },
       "Help module not found (PXPHELP.EXE)!"},
      {"no memory",
       [](const fs::path& bin) {
         write_program(bin / "pxphelp", FAKE_VIEWER);
         fail_allocation_after(1);
       },
       "Not enough memory to load help module!"},
      {"cannot start", [](const fs::path& bin) { write_program(bin / "pxphelp", "\x7f" "ELF not really"); },
       "Unable to load help system."},
  };
  for (const Case& c : cases) {
    begin(headless::Script());
    fs::remove(fs::path(bin_.path()) / "pxphelp");
    fs::remove(record());
    c.prepare(fs::path(bin_.path()));
    // The script holds no keys, so the box's wait for one ends the script and leaves the box on
    // screen for the check below.
    run_until_script_ends([] { launch_help(KEY_F1); });
    // Switched off at once, so that a failure set by this case cannot reach the start of the next
    // one.
    fail_allocation_after(0);
    EXPECT_TRUE(headless::screen_contains(c.box)) << c.name;
    EXPECT_FALSE(viewer_arguments().has_value()) << c.name;
  }
}

}  // namespace
