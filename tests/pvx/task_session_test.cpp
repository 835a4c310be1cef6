// pvx's task session, run in a child process on a pseudo-terminal with
// stand-in applets: small shell scripts that make the requests a real
// applet makes (a request byte on the notice pipe, then a stop of their
// own), print what happens to them, and end or crash when told. The test
// reads what the session draws and types its keys.
//
// What is caught: a switch to a slot without a task (a free slot's process
// id is 0, so signalling it would reach the whole process group, the
// waiting tasks included); a task that crashes in front, ends with a code
// and a message, or dies while it waits; a number on the kernel's screen
// never bringing another task than the one it names; the session's exit
// code as its last task's.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

#include "platform/kernel_shared_block.h"
#include "pvx/pvx_commands.h"
#include "pvx/task_session.h"

namespace fs = std::filesystem;

namespace {

// The shell's words for the requests (octal bytes for printf).
constexpr const char* RETURN_TO_KERNEL = "printf '\\300' >&3; kill -STOP $$";
constexpr const char* KERNEL_KEY = "printf '\\301' >&3; kill -STOP $$";
std::string switch_to(int slot) {
  const int byte = 0xE0 + slot;
  char octal[8];
  std::snprintf(octal, sizeof octal, "\\%03o", byte);
  return std::string("printf '") + octal + "' >&3; kill -STOP $$";
}

class TaskSession : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pvx-session-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    fs::create_directories(dir_ + "/applets");
    std::string error;
    ASSERT_TRUE(prepare_kernel_directory(dir_ + "/kernel", &error)) << error;
  }
  void TearDown() override {
    if (child_ > 0) {
      ::kill(child_, SIGKILL);
      ::waitpid(child_, nullptr, 0);
    }
    if (master_ >= 0) ::close(master_);
    // Stand-in applets still waiting (the session was killed) go too:
    // those whose process still runs one of this test's scripts.
    for (const char* name : {"scheduler", "calculator", "editor", "grabber"}) {
      const pid_t pid = applet_pid(name);
      std::ifstream cmdline("/proc/" + std::to_string(pid) + "/cmdline");
      std::string words((std::istreambuf_iterator<char>(cmdline)), std::istreambuf_iterator<char>());
      if (pid > 0 && words.find(dir_) != std::string::npos) ::kill(pid, SIGKILL);
    }
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }

  // A stand-in applet: its pid in DIR/NAME.pid, then the body's commands.
  void applet(const std::string& name, const std::string& body) {
    const std::string path = dir_ + "/applets/" + name;
    std::ofstream(path) << "#!/bin/sh\necho $$ >'" << dir_ << "/" << name << ".pid'\n" << body << "\n";
    fs::permissions(path, fs::perms::owner_all);
  }
  // One that gives control back each time it runs, saying so.
  void returning_applet(const std::string& name) {
    applet(name, std::string("while :; do echo '") + name + " runs'; " + RETURN_TO_KERNEL + "; done");
  }

  pid_t applet_pid(const std::string& name) {
    std::ifstream in(dir_ + "/" + name + ".pid");
    pid_t pid = 0;
    in >> pid;
    return pid;
  }

  // The session, in a child on a pseudo-terminal of 25 x 80.
  void start(const std::string& first_applet = "") {
    struct winsize size {};
    size.ws_row = 25;
    size.ws_col = 80;
    child_ = ::forkpty(&master_, nullptr, nullptr, &size);
    ASSERT_GE(child_, 0);
    if (child_ == 0) {
      TaskSessionStart start;
      start.kernel_dir = dir_ + "/kernel";
      start.applet_dir = dir_ + "/applets";
      start.first_applet = first_applet;
      ::_exit(run_task_session(start));
    }
  }

  // Reads what the session wrote until the text shows after the mark (or
  // the time is up).
  bool shows(const std::string& text, int ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    for (;;) {
      if (output_.find(text, mark_) != std::string::npos) return true;
      const auto left =
          std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      struct pollfd p = {master_, POLLIN, 0};
      if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
      char buffer[4096];
      const ssize_t n = ::read(master_, buffer, sizeof buffer);
      if (n <= 0) return output_.find(text, mark_) != std::string::npos;
      output_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  // What comes from now on is what the next checks look at.
  void mark() {
    shows("", 50);
    mark_ = output_.size();
  }
  void type(const std::string& keys) {
    mark();
    ASSERT_EQ(::write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  int exit_code(int ms = 5000) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    int status = 0;
    while (std::chrono::steady_clock::now() < deadline) {
      shows("\x01", 20);  // keeps the terminal drained
      if (::waitpid(child_, &status, WNOHANG) == child_) {
        child_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
    }
    return -1;
  }
  std::string screen() const { return output_.substr(mark_); }

  std::string dir_;
  pid_t child_ = -1;
  int master_ = -1;
  std::string output_;
  std::size_t mark_ = 0;
};

}  // namespace

// A request to switch to a slot that holds no task (5, never used; 0, the
// kernel's own) shows the kernel's screen and wakes no waiting task.
TEST_F(TaskSession, ASwitchToAnEmptySlotShowsTheScreen) {
  returning_applet("scheduler");
  applet("editor", "echo 'editor runs'; " + switch_to(5) + "; echo 'editor woke up'; " + switch_to(0) +
                       "; echo 'editor woke up'; " + KERNEL_KEY);
  start();
  ASSERT_TRUE(shows("Applets"));
  type("s");
  ASSERT_TRUE(shows("scheduler runs"));
  ASSERT_TRUE(shows("Task 1  Scheduler"));
  type("e");
  ASSERT_TRUE(shows("editor runs"));
  ASSERT_TRUE(shows("Task 2  Editor")) << screen();
  mark();
  EXPECT_FALSE(shows("runs", 500)) << "a waiting task was woken: " << screen();
  type("2");
  ASSERT_TRUE(shows("editor woke up"));
  ASSERT_TRUE(shows("Task 2  Editor")) << screen();
  mark();
  EXPECT_FALSE(shows("runs", 500)) << screen();
  type("q");
  EXPECT_EQ(exit_code(), 0);
}

// Ends in front: a crash, a code with a message (what the task left on the
// normal screen stays in the list's place until a key), a code alone.
TEST_F(TaskSession, ATaskThatEndsInFrontIsToldOf) {
  applet("editor", "echo 'editor runs'; kill -SEGV $$");
  applet("calculator", "printf 'Fatal banner\\nNo memory for the stack!\\n' | dd of=\"$" +
                           std::string(KERNEL_SHARED_BLOCK_ENV) + "\" bs=1 seek=" +
                           std::to_string(KERNEL_MAILBOX_EXIT_TEXT) + " conv=notrunc status=none; exit 255");
  applet("grabber", "exit 3");
  start();
  ASSERT_TRUE(shows("Applets"));
  type("e");
  ASSERT_TRUE(shows("Task 1 Editor ended unexpectedly (signal 11).")) << screen();
  type("c");
  ASSERT_TRUE(shows("No memory for the stack!")) << screen();
  ASSERT_TRUE(shows("Task 1 Calculator ended with code 255: No memory for the stack!")) << screen();
  EXPECT_EQ(screen().find("Running tasks"), std::string::npos);
  EXPECT_EQ(screen().find("Applets"), std::string::npos) << "the list came before a key";
  type("x");  // takes the notice away, chooses nothing
  ASSERT_TRUE(shows("Applets"));
  EXPECT_TRUE(shows("Task 1 Calculator ended with code 255"));
  EXPECT_EQ(screen().find("Fatal banner"), std::string::npos);
  type("g");
  ASSERT_TRUE(shows("Task 1 Grabber ended with code 3.")) << screen();
  type("q");
  EXPECT_EQ(exit_code(), 0);
}

// A waiting task that dies is named as ended before the screen lists it,
// whether it was killed outright while the screen was up, or given a crash
// signal while stopped; a number brings the task it names or nothing.
TEST_F(TaskSession, AWaitingTaskThatDiesIsToldOfAndItsNumberBringsNoOther) {
  applet("editor", std::string("echo 'editor runs'; ") + KERNEL_KEY + "; while :; do echo 'editor runs'; " +
                       RETURN_TO_KERNEL + "; done");
  applet("calculator", std::string("while :; do echo 'calculator runs'; ") + KERNEL_KEY + "; done");
  applet("scheduler", "while [ ! -e '" + dir_ + "/go' ]; do sleep 0.05; done; " + RETURN_TO_KERNEL +
                          "; while :; do echo 'scheduler runs'; " + RETURN_TO_KERNEL + "; done");
  returning_applet("grabber");
  start();
  ASSERT_TRUE(shows("Applets"));
  type("e");
  ASSERT_TRUE(shows("Task 1  Editor"));
  type("c");  // called by the editor
  ASSERT_TRUE(shows("Task 2  Calculator  (called from task 1)")) << screen();

  // The called calculator gets a crash signal while it waits; its number:
  // not its caller, the editor, but the screen telling of it.
  ::kill(applet_pid("calculator"), SIGSEGV);
  type("2");
  ASSERT_TRUE(shows("Task 2 Calculator ended unexpectedly (signal 11).")) << screen();
  EXPECT_EQ(screen().find("editor runs"), std::string::npos);
  type("2");
  EXPECT_FALSE(shows("runs", 500)) << screen();

  // Killed outright while the screen is up: told at once.
  type("g");
  ASSERT_TRUE(shows("Task 2  Grabber"));
  ::kill(applet_pid("grabber"), SIGKILL);
  mark();
  ASSERT_TRUE(shows("Task 2 Grabber ended unexpectedly (signal 9).")) << screen();

  // A crash signal to a waiting task while another runs in front: told
  // when the screen comes, not listed any more.
  type("s");
  for (int i = 0; i < 100 && applet_pid("scheduler") == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  ::kill(applet_pid("editor"), SIGSEGV);
  mark();
  std::ofstream(dir_ + "/go") << "";
  ASSERT_TRUE(shows("Task 1 Editor ended unexpectedly (signal 11).")) << screen();
  EXPECT_EQ(screen().find("Task 1  Editor"), std::string::npos) << screen();
  EXPECT_NE(screen().find("Task 2  Scheduler"), std::string::npos) << screen();
  type("2");
  ASSERT_TRUE(shows("scheduler runs"));
  type("q");
  EXPECT_EQ(exit_code(), 0);
}

// pvx APPLET ends as its last task does; what the screen would have told
// goes to the terminal before pvx ends.
TEST_F(TaskSession, TheFirstAppletsEndIsTheSessions) {
  const struct {
    const char* body;
    int code;
    const char* told;
  } cases[] = {
      {"exit 0", 0, nullptr},
      {"exit 7", 7, "pvx: Task 1 Scheduler ended with code 7."},
      {"kill -SEGV $$", 128 + SIGSEGV, "pvx: Task 1 Scheduler ended unexpectedly (signal 11)."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    applet("scheduler", c.body);
    output_.clear();
    mark_ = 0;
    start("scheduler");
    EXPECT_EQ(exit_code(), c.code);
    if (c.told != nullptr) {
      EXPECT_NE(output_.find(c.told), std::string::npos) << output_;
    }
    EXPECT_EQ(output_.find("Applets"), std::string::npos) << "the kernel's screen was shown";
    ::close(master_);
    master_ = -1;
  }
}
