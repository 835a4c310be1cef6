// Host programs from an argument list: posix_spawn with the plan's streams,
// signals, folder, environment and descriptors, and the wait for them.
#include "platform/host_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

extern char** environ;

namespace {

// The environment of this process with the plan's entries added or
// replacing those of the same name.
std::vector<std::string> child_environment(const HostProcessPlan& plan) {
  std::vector<std::string> out;
  for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
    const std::string entry = *e;
    const std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (const auto& [key, value] : plan.environment) replaced = replaced || key == name;
    if (!replaced) out.push_back(entry);
  }
  for (const auto& [key, value] : plan.environment) out.push_back(key + "=" + value);
  return out;
}

HostExit exit_of(int status) {
  HostExit how;
  if (WIFEXITED(status)) {
    how.kind = HostExit::Kind::Exited;
    how.code = WEXITSTATUS(status);
  } else if (WIFSIGNALED(status)) {
    how.kind = HostExit::Kind::Signalled;
    how.signal = WTERMSIG(status);
  }
  return how;
}

// posix_spawn's attributes and file actions, given back when done.
class SpawnSetup {
 public:
  SpawnSetup() {
    posix_spawnattr_init(&attributes);
    posix_spawn_file_actions_init(&actions);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    for (int fd : temporaries) ::close(fd);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;

  posix_spawnattr_t attributes;
  posix_spawn_file_actions_t actions;
  std::vector<int> temporaries;  // descriptors made for the child only
};

}  // namespace

std::vector<std::string> host_command_words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  bool in_word = false, quoted = false;
  for (char c : text) {
    if (c == '"') {
      quoted = !quoted;
      in_word = true;
    } else if (!quoted && (c == ' ' || c == '\t')) {
      if (in_word) words.push_back(word);
      word.clear();
      in_word = false;
    } else {
      word.push_back(c);
      in_word = true;
    }
  }
  if (in_word) words.push_back(word);
  return words;
}

pid_t start_host_process(const HostProcessPlan& plan, std::string* error) {
  auto fail = [&](int code) {
    if (error != nullptr) *error = "cannot start " + plan.program + ": " + std::strerror(code);
    return pid_t{-1};
  };
  if (plan.program.empty() || plan.args.empty()) return fail(ENOENT);

  SpawnSetup setup;
  sigset_t defaults, none;
  sigemptyset(&defaults);
  sigemptyset(&none);
  if (plan.default_signals.empty()) {
    sigfillset(&defaults);
  } else {
    for (int s : plan.default_signals) sigaddset(&defaults, s);
  }
  posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
  posix_spawnattr_setsigmask(&setup.attributes, &none);
  short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
  if (plan.own_terminal) {
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    flags |= POSIX_SPAWN_SETPGROUP;
  }
  posix_spawnattr_setflags(&setup.attributes, flags);

  for (int stream = 0; stream < 3; ++stream) {
    const HostStream& s = plan.streams[static_cast<std::size_t>(stream)];
    if (s.kind == HostStream::Kind::Null) {
      posix_spawn_file_actions_addopen(&setup.actions, stream, "/dev/null", stream == 0 ? O_RDONLY : O_WRONLY, 0);
    } else if (s.kind == HostStream::Kind::Descriptor) {
      posix_spawn_file_actions_adddup2(&setup.actions, s.fd, stream);
    }
  }
  for (const auto& [from, to] : plan.pass_descriptors) {
    // A copy to its own number would keep the close-on-exec flag: the
    // child gets it from a fresh copy instead.
    int source = from;
    if (from == to) {
      source = ::fcntl(from, F_DUPFD_CLOEXEC, 10);
      if (source < 0) return fail(errno);
      setup.temporaries.push_back(source);
    }
    posix_spawn_file_actions_adddup2(&setup.actions, source, to);
  }
  if (!plan.directory.empty()) posix_spawn_file_actions_addchdir_np(&setup.actions, plan.directory.c_str());

  std::vector<char*> argv;
  for (const std::string& a : plan.args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<std::string> env_text = child_environment(plan);
  std::vector<char*> envp;
  for (std::string& e : env_text) envp.push_back(e.data());
  envp.push_back(nullptr);

  pid_t pid = -1;
  const int rc = plan.search_path
                     ? ::posix_spawnp(&pid, plan.program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                                      envp.data())
                     : ::posix_spawn(&pid, plan.program.c_str(), &setup.actions, &setup.attributes, argv.data(),
                                     envp.data());
  if (rc != 0) return fail(rc);
  return pid;
}

HostExit wait_host_process(pid_t child, const HostWaitHooks& hooks) {
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(child, &status, WUNTRACED);
    if (r < 0) {
      if (errno == EINTR) {
        if (hooks.interrupted) hooks.interrupted();
        continue;
      }
      HostExit how;
      how.error = std::string("waiting for the program failed: ") + std::strerror(errno);
      return how;
    }
    if (WIFSTOPPED(status)) {
      if (hooks.stopped) hooks.stopped(child);
      continue;
    }
    return exit_of(status);
  }
}

bool host_process_ended(pid_t child, HostExit* how) {
  int status = 0;
  pid_t r;
  do {
    r = ::waitpid(child, &status, WNOHANG);
  } while (r < 0 && errno == EINTR);
  if (r == 0) return false;
  if (how != nullptr) *how = r > 0 ? exit_of(status) : HostExit{};
  return true;
}

namespace {

// Gives the terminal's foreground to a process group; from the background
// the SIGTTOU that would stop this process is held back.
void set_foreground(pid_t group) {
  sigset_t ttou, old;
  sigemptyset(&ttou);
  sigaddset(&ttou, SIGTTOU);
  sigprocmask(SIG_BLOCK, &ttou, &old);
  ::tcsetpgrp(STDIN_FILENO, group);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

}  // namespace

HostExit run_host_process(const HostProcessPlan& plan, const HostWaitHooks& hooks) {
  HostExit how;
  const bool hand_over = plan.own_terminal && ::isatty(STDIN_FILENO) && ::tcgetpgrp(STDIN_FILENO) == ::getpgrp();
  const pid_t pid = start_host_process(plan, &how.error);
  if (pid < 0) return how;
  if (!hand_over) return wait_host_process(pid, hooks);
  set_foreground(pid);
  HostWaitHooks own = hooks;
  // Stopped from its terminal (Ctrl-Z): nobody else can continue it.
  own.stopped = [&](pid_t child) {
    if (hooks.stopped) hooks.stopped(child);
    ::kill(child, SIGCONT);
  };
  how = wait_host_process(pid, own);
  set_foreground(::getpgrp());
  return how;
}

bool host_process_stopped(pid_t child) {
  std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
  const std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  const std::size_t paren = text.rfind(')');
  if (paren == std::string::npos || paren + 2 >= text.size()) return false;
  const char state = text[paren + 2];
  return state == 'T' || state == 't';
}

JobSignalGuard::JobSignalGuard(void (*on_end)(int)) {
  struct sigaction ignore {};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &old_int_);
  sigaction(SIGQUIT, &ignore, &old_quit_);
  struct sigaction note {};
  note.sa_handler = on_end;
  sigemptyset(&note.sa_mask);
  note.sa_flags = 0;  // no restart: the wait is interrupted
  sigaction(SIGTERM, &note, &old_term_);
  sigaction(SIGHUP, &note, &old_hup_);
}

JobSignalGuard::~JobSignalGuard() {
  sigaction(SIGINT, &old_int_, nullptr);
  sigaction(SIGQUIT, &old_quit_, nullptr);
  sigaction(SIGTERM, &old_term_, nullptr);
  sigaction(SIGHUP, &old_hup_, nullptr);
}

// ---- A child in this job ----

namespace {

volatile sig_atomic_t g_job_signal = 0;  // SIGTERM or SIGHUP, not yet handled

void note_job_signal(int sig) { g_job_signal = sig; }

// The notice pipe: the child writes to it, this process reads.
class NoticePipe {
 public:
  NoticePipe() {
    if (::pipe2(fds_, O_CLOEXEC | O_NONBLOCK) != 0) fds_[0] = fds_[1] = -1;
  }
  ~NoticePipe() {
    for (int fd : fds_)
      if (fd >= 0) ::close(fd);
  }
  NoticePipe(const NoticePipe&) = delete;
  NoticePipe& operator=(const NoticePipe&) = delete;
  bool ok() const { return fds_[0] >= 0; }
  int write_end() const { return fds_[1]; }
  void close_write_end() {
    if (fds_[1] >= 0) ::close(fds_[1]);
    fds_[1] = -1;
  }
  // True when the child wrote an end notice, waiting up to wait_ms for
  // one; what is there is read (requests are kept for take_request).
  bool notice(int wait_ms) {
    if (fds_[0] < 0) return false;
    struct pollfd p = {fds_[0], POLLIN, 0};
    int ready;
    do {
      ready = ::poll(&p, 1, wait_ms);
    } while (ready < 0 && errno == EINTR);
    const bool any = ended_notices_ > 0;
    if (ready > 0) read_all();
    const bool noticed = ended_notices_ > 0 || any;
    ended_notices_ = 0;
    return noticed;
  }
  // A run request the child made, or -1.
  int take_request() {
    read_all();
    if (requests_.empty()) return -1;
    const int index = requests_.front();
    requests_.erase(requests_.begin());
    return index;
  }

 private:
  void read_all() {
    uint8_t buffer[64];
    ssize_t n;
    while (fds_[0] >= 0 && (n = ::read(fds_[0], buffer, sizeof buffer)) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        const ParentRequest r = decode_parent_request(buffer[i]);
        if (r.kind == ParentRequest::Kind::RunProgram) {
          requests_.push_back(r.value);
        } else if (r.kind == ParentRequest::Kind::EndNotice) {
          ++ended_notices_;
        }
      }
    }
  }

  int fds_[2] = {-1, -1};
  int ended_notices_ = 0;
  std::vector<int> requests_;
};

// How long the child has to say it received an end signal itself.
constexpr int NOTICE_WAIT_MS = 1000;
// The number the child has the notice pipe under.
constexpr int CHILD_NOTICE_FD = 3;

}  // namespace

HostExit run_job_child(HostProcessPlan plan, const JobChildHooks& job_hooks) {
  plan.default_signals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
  NoticePipe notices;
  if (notices.ok()) {
    plan.pass_descriptors.emplace_back(notices.write_end(), CHILD_NOTICE_FD);
    plan.environment.emplace_back(HOST_END_NOTICE_ENV, std::to_string(CHILD_NOTICE_FD));
  }
  JobSignalGuard signals(&note_job_signal);
  g_job_signal = 0;
  HostExit how;
  const pid_t pid = start_host_process(plan, &how.error);
  if (pid < 0) return how;
  notices.close_write_end();

  HostWaitHooks hooks;
  hooks.interrupted = [&] {
    while (g_job_signal != 0) {
      const int sig = g_job_signal;
      g_job_signal = 0;
      if (!notices.notice(NOTICE_WAIT_MS)) ::kill(pid, sig);
    }
  };
  hooks.stopped = [&](pid_t child) {
    // The child stopped to have a program run: run it, then wake the child.
    const int request = notices.take_request();
    if (request >= 0) {
      if (job_hooks.run_program) job_hooks.run_program(request);
      ::kill(child, SIGCONT);
      // An end signal that came while the program ran is seen to now.
      hooks.interrupted();
      return;
    }
    // The child handed the terminal back to the shell: stop with it so that
    // the shell sees the whole job stopped, and wake it when resumed. When
    // the stop reached this process as well (a stop of the process group),
    // the child may already run again by the time this is seen.
    if (host_process_stopped(child)) {
      ::kill(::getpid(), SIGSTOP);
      ::kill(child, SIGCONT);
    }
  };
  return wait_host_process(pid, hooks);
}

// ---- The child's side ----

namespace {
int g_parent_fd = -2;  // -2: not looked at yet
volatile sig_atomic_t g_parent_gone = 0;
}  // namespace

int parent_notice_fd() {
  if (g_parent_fd != -2) return g_parent_fd;
  g_parent_fd = -1;
  const char* text = std::getenv(HOST_END_NOTICE_ENV);
  if (text == nullptr) return g_parent_fd;
  char* end = nullptr;
  const long fd = std::strtol(text, &end, 10);
  struct stat st;
  if (end != text && *end == 0 && fd > 2 && fd < 1024 && ::fstat(static_cast<int>(fd), &st) == 0 &&
      S_ISFIFO(st.st_mode)) {
    g_parent_fd = static_cast<int>(fd);
    ::fcntl(g_parent_fd, F_SETFD, FD_CLOEXEC);
    ::fcntl(g_parent_fd, F_SETFL, O_NONBLOCK);
  }
  ::unsetenv(HOST_END_NOTICE_ENV);
  return g_parent_fd;
}

void forget_parent_notice_fd() { g_parent_fd = -2; }

ParentRequest decode_parent_request(uint8_t byte) {
  ParentRequest r;
  if (byte < HOST_RUN_REQUEST) {
    r.kind = ParentRequest::Kind::EndNotice;
    r.value = byte;
  } else if (byte < HOST_RETURN_REQUEST) {
    r.kind = ParentRequest::Kind::RunProgram;
    r.value = byte - HOST_RUN_REQUEST;
  } else if (byte == HOST_RETURN_REQUEST) {
    r.kind = ParentRequest::Kind::ReturnToKernel;
  } else if (byte == HOST_CALL_REQUEST) {
    r.kind = ParentRequest::Kind::CallFromKernel;
  } else if (byte >= HOST_SWITCH_REQUEST) {
    r.kind = ParentRequest::Kind::SwitchTask;
    r.value = byte - HOST_SWITCH_REQUEST;
  }
  return r;
}

bool ask_parent_to_run_program(int index) {
  if (index < 0 || index >= HOST_RETURN_REQUEST - HOST_RUN_REQUEST) return false;
  return send_parent_request(static_cast<uint8_t>(HOST_RUN_REQUEST + index));
}

bool write_parent_notice(uint8_t byte) {
  const int fd = g_parent_fd;
  if (fd < 0) return false;
  const int saved_errno = errno;
  // SIGPIPE is held back for this one write; one it raises is taken from
  // the pending signals before the mask goes back. One that was pending
  // before stays pending.
  sigset_t pipe_only, old, pending;
  sigemptyset(&pipe_only);
  sigaddset(&pipe_only, SIGPIPE);
  sigprocmask(SIG_BLOCK, &pipe_only, &old);
  sigpending(&pending);
  const bool was_pending = sigismember(&pending, SIGPIPE) == 1;
  ssize_t n;
  do {
    n = ::write(fd, &byte, 1);
  } while (n < 0 && errno == EINTR);
  if (n < 0 && errno == EPIPE) {
    g_parent_gone = 1;
    if (!was_pending) {
      const struct timespec now = {0, 0};
      while (sigtimedwait(&pipe_only, nullptr, &now) < 0 && errno == EINTR) {
      }
    }
  }
  sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = saved_errno;
  return n == 1;
}

bool parent_gone() {
  if (g_parent_gone) return true;
  const int fd = g_parent_fd;
  if (fd < 0) return false;
  // The write end of a pipe whose reader is gone polls as an error.
  const int saved_errno = errno;
  struct pollfd p = {fd, POLLOUT, 0};
  if (::poll(&p, 1, 0) > 0 && (p.revents & (POLLERR | POLLHUP | POLLNVAL))) g_parent_gone = 1;
  errno = saved_errno;
  return g_parent_gone != 0;
}

bool watch_parent_death(int signal) {
  if (parent_notice_fd() < 0) return false;
  ::prctl(PR_SET_PDEATHSIG, signal);
  // A parent that ended before the request was made sends nothing.
  return parent_gone();
}

bool send_parent_request(uint8_t byte) {
  if (parent_notice_fd() < 0 || !write_parent_notice(byte)) return false;
  ::raise(SIGSTOP);  // the parent does what was asked, then continues us
  return true;
}
