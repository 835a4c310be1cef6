#include "pvx/applet_runner.h"

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "platform/screen_capture.h"

extern char** environ;

namespace {

volatile sig_atomic_t child_pid = 0;

void pass_signal_on(int signal_number) {
  if (child_pid > 0) kill(child_pid, signal_number);
}

// True while the child is stopped (job-control stop), from /proc.
bool child_still_stopped(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  size_t paren = text.rfind(')');
  if (paren == std::string::npos || paren + 2 >= text.size()) return false;
  char state = text[paren + 2];
  return state == 'T' || state == 't';
}

// Signal dispositions for the time the child runs, put back afterwards.
class SignalGuard {
 public:
  SignalGuard() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &old_int_);
    sigaction(SIGQUIT, &ignore, &old_quit_);
    struct sigaction forward {};
    forward.sa_handler = &pass_signal_on;
    sigemptyset(&forward.sa_mask);
    sigaction(SIGTERM, &forward, &old_term_);
    sigaction(SIGHUP, &forward, &old_hup_);
  }
  ~SignalGuard() {
    sigaction(SIGINT, &old_int_, nullptr);
    sigaction(SIGQUIT, &old_quit_, nullptr);
    sigaction(SIGTERM, &old_term_, nullptr);
    sigaction(SIGHUP, &old_hup_, nullptr);
  }
  SignalGuard(const SignalGuard&) = delete;
  SignalGuard& operator=(const SignalGuard&) = delete;

 private:
  struct sigaction old_int_ {}, old_quit_ {}, old_term_ {}, old_hup_ {};
};

}  // namespace

std::string own_executable_directory() {
  std::error_code ec;
  std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec) return ".";
  return self.parent_path().string();
}

int run_applet(const std::string& program, const std::vector<std::string>& args,
               const std::string& kernel_dir, std::string* error) {
  if (setenv("PVX_KERNEL_DIR", kernel_dir.c_str(), 1) != 0) {
    if (error != nullptr) *error = std::string("cannot set PVX_KERNEL_DIR: ") + std::strerror(errno);
    return 127;
  }
  std::vector<char*> argv;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);

  // The child starts with the default dispositions pvx changes below.
  posix_spawnattr_t attr;
  posix_spawnattr_init(&attr);
  sigset_t defaults;
  sigemptyset(&defaults);
  for (int s : {SIGINT, SIGQUIT, SIGTERM, SIGHUP}) sigaddset(&defaults, s);
  posix_spawnattr_setsigdefault(&attr, &defaults);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF);

  SignalGuard guard;
  pid_t pid = 0;
  int rc = posix_spawn(&pid, program.c_str(), nullptr, &attr, argv.data(), environ);
  posix_spawnattr_destroy(&attr);
  if (rc != 0) {
    if (error != nullptr) *error = "cannot start " + program + ": " + std::strerror(rc);
    return 127;
  }
  child_pid = pid;
  // `pvx capture` finds the running applet through this file.
  const std::filesystem::path pid_file = std::filesystem::path(kernel_dir) / APPLET_PID_NAME;
  std::ofstream(pid_file) << pid << "\n";

  int status = 0;
  for (;;) {
    pid_t r = waitpid(pid, &status, WUNTRACED);
    if (r < 0) {
      if (errno == EINTR) continue;
      child_pid = 0;
      if (error != nullptr) *error = std::string("waiting for the program failed: ") + std::strerror(errno);
      return 127;
    }
    if (WIFSTOPPED(status)) {
      // The applet handed the terminal back to the shell: stop with it so
      // that the shell sees the whole job stopped, and wake it when resumed.
      // When the stop reached pvx as well (a stop of the process group),
      // the child may already run again by the time this is seen.
      if (child_still_stopped(pid)) {
        kill(getpid(), SIGSTOP);
        kill(pid, SIGCONT);
      }
      continue;
    }
    break;
  }
  child_pid = 0;
  std::error_code ec;
  std::filesystem::remove(pid_file, ec);
  if (WIFEXITED(status)) return WEXITSTATUS(status);
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return 127;
}
