// Host programs: the argument list reaches the program as given, the plan's
// streams, folder and environment, the exit status, a program that cannot
// start, and a job child's signals passed on only when it did not get them.
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "platform/host_process.h"

namespace {

namespace fs = std::filesystem;

class HostProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "pvx-host-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
  }
  void TearDown() override {
    std::error_code ec;
    fs::remove_all(dir_, ec);
  }
  std::string read(const std::string& name) const {
    std::ifstream in(dir_ + "/" + name);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // A plan that runs the shell script text with the given arguments; the
  // script is the program under test here, the plan starts it directly.
  HostProcessPlan script(const std::string& text, std::vector<std::string> args = {}) const {
    HostProcessPlan plan;
    plan.program = "/bin/sh";
    plan.args = {"sh", "-c", text, "script"};
    plan.args.insert(plan.args.end(), args.begin(), args.end());
    return plan;
  }
  std::string dir_;
};

TEST_F(HostProcess, ArgumentsReachTheProgramExactlyAsGiven) {
  const std::vector<std::string> args = {"two words", "$HOME", "; rm -rf x", "'quoted'", "*", ""};
  HostProcessPlan plan = script("for a in \"$@\"; do printf '[%s]' \"$a\"; done > out", args);
  plan.directory = dir_;
  const HostExit how = run_host_process(plan);
  ASSERT_EQ(how.kind, HostExit::Kind::Exited) << how.error;
  EXPECT_EQ(read("out"), "[two words][$HOME][; rm -rf x]['quoted'][*][]");
}

TEST_F(HostProcess, StreamsEnvironmentAndExitStatus) {
  int out[2];
  ASSERT_EQ(pipe2(out, O_CLOEXEC), 0);
  HostProcessPlan plan = script("read line; echo \"got $line $PVX_TEST_VALUE\"; echo err >&2; exit 3");
  plan.streams = {HostStream::null(), HostStream::descriptor(out[1]), HostStream::null()};
  plan.environment = {{"PVX_TEST_VALUE", "set"}};
  const HostExit how = run_host_process(plan);
  close(out[1]);
  char buffer[64] = {};
  const ssize_t n = ::read(out[0], buffer, sizeof buffer - 1);
  close(out[0]);
  EXPECT_EQ(std::string(buffer, n > 0 ? static_cast<std::size_t>(n) : 0), "got  set\n")
      << "standard input is empty, standard error goes nowhere";
  EXPECT_EQ(how.kind, HostExit::Kind::Exited);
  EXPECT_EQ(how.status(), 3);
  EXPECT_EQ(std::getenv("PVX_TEST_VALUE"), nullptr) << "only the child gets it";

  const HostExit killed = run_host_process(script("kill -TERM $$"));
  EXPECT_EQ(killed.kind, HostExit::Kind::Signalled);
  EXPECT_EQ(killed.status(), 128 + SIGTERM);
}

TEST_F(HostProcess, AProgramThatCannotStartIsReported) {
  HostProcessPlan plan;
  plan.program = dir_ + "/missing";
  plan.args = {"missing"};
  const HostExit how = run_host_process(plan);
  EXPECT_EQ(how.kind, HostExit::Kind::NotStarted);
  EXPECT_EQ(how.status(), 127);
  EXPECT_NE(how.error.find("cannot start " + dir_ + "/missing"), std::string::npos) << how.error;
  plan.program = "no-such-program-anywhere";
  plan.search_path = true;
  EXPECT_EQ(run_host_process(plan).kind, HostExit::Kind::NotStarted);
}

TEST(HostCommandWords, BlanksSplitAndQuotesGroup) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"lpr -P office", {"lpr", "-P", "office"}},
      {"  edit\t\"my notes.txt\"  ", {"edit", "my notes.txt"}},
      {"a;b $(x) `y` | z", {"a;b", "$(x)", "`y`", "|", "z"}},
      {"say \"\"", {"say", ""}},
      {"", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(host_command_words(c.line), c.words) << c.line;
}

// The job child's SIGTERM: passed on when only this process got it, not
// when the child got it too (and said so on its notice descriptor).
TEST_F(HostProcess, AJobChildGetsEachEndSignalOnce) {
  for (bool child_gets_it_too : {false, true}) {
    SCOPED_TRACE(child_gets_it_too ? "sent to both" : "sent to this process alone");
    const std::string log = dir_ + "/terms";
    std::filesystem::remove(log);
    // The child says it got the signal the way the terminal back end does.
    // It stays a while after the first, so that a second would be seen.
    HostProcessPlan plan = script(
        "n=0; trap 'printf x >&$PVX_END_NOTICE_FD; echo TERM >> \"$0\"; n=1' TERM; "
        "echo $$ > \"$0.pid\"; while [ $n = 0 ]; do sleep 0.01; done; sleep 1.5; exit 7");
    plan.args[3] = log;
    const pid_t self = getpid();
    std::thread sender([&] {
      // The signal must interrupt the waiting thread, not this one.
      sigset_t term;
      sigemptyset(&term);
      sigaddset(&term, SIGTERM);
      pthread_sigmask(SIG_BLOCK, &term, nullptr);
      std::string pid_text;
      for (int i = 0; i < 200 && pid_text.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        pid_text = read("terms.pid");
      }
      if (child_gets_it_too && !pid_text.empty()) kill(static_cast<pid_t>(std::atol(pid_text.c_str())), SIGTERM);
      kill(self, SIGTERM);
    });
    const HostExit how = run_job_child(plan);
    sender.join();
    std::filesystem::remove(log + ".pid");
    EXPECT_EQ(how.status(), 7);
    EXPECT_EQ(read("terms"), "TERM\n");
  }
}

// A child whose parent is gone: its notice finds the pipe without a reader.
// The child does not die of it, knows its parent is gone, and keeps its own
// SIGPIPE as it was: a write to another pipe without a reader still ends it
// by SIGPIPE (a print program it runs would get its own errors too). Each
// step is run in a process of its own, so that a SIGPIPE ends only that.
TEST(ParentNotices, APipeWithoutReaderIsTheParentGoneNotADeath) {
  int reached[2];
  ASSERT_EQ(::pipe(reached), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::close(reached[0]);
    int notices[2], other[2];
    if (::pipe(notices) != 0 || ::pipe(other) != 0) ::_exit(10);
    const int fd = ::fcntl(notices[1], F_DUPFD, 10);
    ::close(notices[0]);  // the parent is gone
    ::close(other[0]);
    ::setenv(HOST_END_NOTICE_ENV, std::to_string(fd).c_str(), 1);
    if (parent_notice_fd() != fd) ::_exit(11);
    if (!parent_gone()) ::_exit(12);  // the pipe shows it before anything is written
    if (write_parent_notice(SIGHUP)) ::_exit(13);
    if (!parent_gone()) ::_exit(14);
    sigset_t pending, blocked;
    sigpending(&pending);
    sigprocmask(SIG_BLOCK, nullptr, &blocked);
    if (sigismember(&pending, SIGPIPE) || sigismember(&blocked, SIGPIPE)) ::_exit(15);
    struct sigaction now {};
    sigaction(SIGPIPE, nullptr, &now);
    if (now.sa_handler != SIG_DFL) ::_exit(16);
    if (send_parent_request(HOST_RETURN_REQUEST)) ::_exit(17);  // no stop with nobody to continue it
    const char byte = 'x';
    if (::write(reached[1], &byte, 1) != 1) ::_exit(18);
    [[maybe_unused]] const ssize_t n = ::write(other[1], &byte, 1);
    ::_exit(19);  // SIGPIPE should have ended it
  }
  ::close(reached[1]);
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  char byte = 0;
  EXPECT_EQ(::read(reached[0], &byte, 1), 1) << "the child died before its last write";
  ::close(reached[0]);
  ASSERT_FALSE(WIFEXITED(status)) << "step " << WEXITSTATUS(status) << " failed";
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGPIPE);
}

// A reader there: the notice goes through and nobody is taken for gone.
TEST(ParentNotices, AParentThatReadsIsThere) {
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int notices[2];
    if (::pipe(notices) != 0) ::_exit(10);
    const int fd = ::fcntl(notices[1], F_DUPFD, 10);
    ::setenv(HOST_END_NOTICE_ENV, std::to_string(fd).c_str(), 1);
    if (parent_notice_fd() != fd) ::_exit(11);
    if (!write_parent_notice(SIGTERM) || parent_gone()) ::_exit(12);
    char byte = 0;
    if (::read(notices[0], &byte, 1) != 1 || byte != SIGTERM) ::_exit(13);
    ::_exit(0);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
