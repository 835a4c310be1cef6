#include "pvx/task_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/host_process.h"
#include "platform/kernel_directory.h"
#include "platform/kernel_shared_block.h"
#include "platform/little_endian.h"
#include "platform/terminal_caps.h"
#include "pvx/applet_runner.h"
#include "pvx/job_control.h"
#include "pvx/kernel_config_writer.h"
#include "pvx/kernel_screen.h"
#include "pvx/task_table.h"

namespace fs = std::filesystem;

namespace {

volatile std::sig_atomic_t g_end_signal = 0;  // SIGTERM or SIGHUP, not yet handled

void note_end_signal(int sig) { g_end_signal = sig; }

// The shared block's file, removed when the session ends.
class SharedBlockFile {
 public:
  explicit SharedBlockFile(std::string path) : path_(std::move(path)) {}
  ~SharedBlockFile() {
    std::error_code ec;
    fs::remove(path_, ec);
  }
  SharedBlockFile(const SharedBlockFile&) = delete;
  SharedBlockFile& operator=(const SharedBlockFile&) = delete;
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

// How long a task has to say it received an end signal itself, and to end
// once told to.
constexpr int NOTICE_WAIT_MS = 1000;
constexpr int END_WAIT_MS = 15000;
// How long a waiting task with a fatal signal pending has to end once
// continued (it ends before it runs a single instruction of its own).
constexpr int DYING_WAIT_MS = 1000;
constexpr int CHILD_NOTICE_FD = 3;

struct TaskEvent {
  enum class Kind : uint8_t { Ended, Returned, Called, Switch };
  Kind kind = Kind::Ended;
  int slot = 0;    // Switch: the target
  int status = 0;  // Ended: as waitpid gives it
};

// The lowest signal pending for the stopped process that will end it the
// moment it is continued, or 0: not blocked or ignored, and either one of a
// crash (the applets catch those only to tidy the terminal, then end by
// them) or one they do not catch whose default action ends a process. Read
// from /proc/PID/status.
int fatal_signal_pending(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  uint64_t pending = 0, blocked = 0, ignored = 0, caught = 0;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    const std::string name = line.substr(0, colon);
    uint64_t* field = name == "SigPnd" || name == "ShdPnd" ? &pending
                      : name == "SigBlk"                   ? &blocked
                      : name == "SigIgn"                   ? &ignored
                      : name == "SigCgt"                   ? &caught
                                                           : nullptr;
    if (field != nullptr) *field |= std::strtoull(line.c_str() + colon + 1, nullptr, 16);
  }
  auto bit = [](int sig) { return uint64_t{1} << (sig - 1); };
  // Default action: ignore (SIGCHLD, SIGURG, SIGWINCH) or stop/continue.
  const uint64_t harmless = bit(SIGCHLD) | bit(SIGCONT) | bit(SIGSTOP) | bit(SIGTSTP) | bit(SIGTTIN) | bit(SIGTTOU) |
                            bit(SIGURG) | bit(SIGWINCH);
  const uint64_t crash = bit(SIGSEGV) | bit(SIGBUS) | bit(SIGFPE) | bit(SIGILL) | bit(SIGABRT) | bit(SIGQUIT) |
                         bit(SIGTRAP) | bit(SIGSYS);
  const uint64_t fatal = pending & ~blocked & ~ignored & (crash | (~caught & ~harmless));
  for (int sig = 1; sig <= 64; ++sig)
    if (fatal & bit(sig)) return sig;
  return 0;
}

class Session {
 public:
  Session(const TaskSessionStart& start, KernelSharedBlock& shared, const std::string& shared_path)
      : start_(start), shared_(shared), shared_path_(shared_path), table_(new_task_table()) {
    have_modes_ = ::tcgetattr(STDIN_FILENO, &modes_) == 0;
  }

  int run();

 private:
  int start_task(const std::string& name, const std::vector<std::string>& args, uint32_t caller);
  TaskEvent run_current();
  bool noticed_end(PvxTask& task, int wait_ms);
  void end_all_tasks();
  void wait_for_end(int slot);
  void forget(int slot);
  void close_notices(int slot);
  void account_for_end(int slot, int status, const std::string& exit_text);
  void reap_waiting_tasks();
  void give_terminal_back();
  void show_screen_and_choose();

  const TaskSessionStart& start_;
  KernelSharedBlock& shared_;
  std::string shared_path_;
  TaskTable table_;
  int exit_code_ = 0;
  int end_signal_ = 0;
  bool quit_ = false;
  KernelScreenNews news_;
  int selected_ = 0;  // the kernel screen's selected item, kept while it is drawn again
  struct termios modes_ {};  // the terminal's modes as pvx found them
  bool have_modes_ = false;
};

int Session::start_task(const std::string& name, const std::vector<std::string>& args, uint32_t caller) {
  const int slot = add_task(table_, name, caller);
  if (slot < 0) {
    news_.messages.push_back("All " + std::to_string(KERNEL_TASK_SLOTS - 1) + " tasks are in use: end one first.");
    return -1;
  }
  PvxTask& task = table_.slots[static_cast<std::size_t>(slot)];
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    remove_task(table_, slot);
    news_.messages.push_back("Cannot start " + name + ": no pipe.");
    return -1;
  }
  HostProcessPlan plan;
  plan.program = (fs::path(start_.applet_dir) / name).string();
  plan.args = {name};
  plan.args.insert(plan.args.end(), args.begin(), args.end());
  plan.environment = {{"PVX_KERNEL_DIR", start_.kernel_dir},
                      {KERNEL_SHARED_BLOCK_ENV, shared_path_},
                      {HOST_END_NOTICE_ENV, std::to_string(CHILD_NOTICE_FD)}};
  plan.pass_descriptors.emplace_back(fds[1], CHILD_NOTICE_FD);
  plan.default_signals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP};
  // The task reads the table at its start; what the slot's task before it
  // held is not this one's.
  table_.current = slot;
  shared_.set_task_label(slot, "");
  write_kernel_task_table(shared_.block(), task_table_image(table_));
  std::string error;
  task.pid = start_host_process(plan, &error);
  ::close(fds[1]);
  if (task.pid < 0) {
    ::close(fds[0]);
    remove_task(table_, slot);
    news_.messages.push_back(error);
    return -1;
  }
  task.notices = fds[0];
  return slot;
}

bool Session::noticed_end(PvxTask& task, int wait_ms) {
  struct pollfd p = {task.notices, POLLIN, 0};
  int ready;
  do {
    ready = ::poll(&p, 1, wait_ms);
  } while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  uint8_t buffer[64];
  bool noticed = false;
  ssize_t n;
  while ((n = ::read(task.notices, buffer, sizeof buffer)) > 0)
    for (ssize_t i = 0; i < n; ++i) noticed = noticed || decode_parent_request(buffer[i]).kind == ParentRequest::Kind::EndNotice;
  return noticed;
}

void Session::close_notices(int slot) {
  PvxTask& task = table_.slots[static_cast<std::size_t>(slot)];
  if (task.notices >= 0) ::close(task.notices);
  task.notices = -1;
}

void Session::forget(int slot) {
  close_notices(slot);
  remove_task(table_, slot);
}

// Runs the current task until it gives control back or ends.
TaskEvent Session::run_current() {
  const int slot = table_.current;
  PvxTask& task = table_.slots[static_cast<std::size_t>(slot)];
  TaskEvent event;
  // Only a task of the table is ever signalled: a free slot's process id
  // is 0, which would be this whole process group.
  if (!slot_in_use(table_, slot) || task.pid <= 0) {
    event.kind = TaskEvent::Kind::Returned;
    return event;
  }
  uint8_t* block = shared_.block();
  write_kernel_task_table(block, task_table_image(table_));
  write_le16(block + KERNEL_BLOCK_SWITCH_BUSY, 0);
  shared_.set_returned_text("");
  shared_.set_exit_text("");
  const std::size_t room = KERNEL_MAILBOX_TEXT_SIZE - 1;
  shared_.set_typed_text(task.pending_keys.substr(0, room));
  task.pending_keys.erase(0, std::min(room, task.pending_keys.size()));
  const TaskStopForwarding stops(task.pid);
  ::kill(task.pid, SIGCONT);

  for (;;) {
    // An end signal (also one that came while a listed program ran): the
    // task is told unless it received the signal itself (a hang-up, a
    // signal to the whole group); it saves and ends.
    while (g_end_signal != 0) {
      const int sig = g_end_signal;
      g_end_signal = 0;
      if (end_signal_ == 0) end_signal_ = sig;
      if (!noticed_end(task, NOTICE_WAIT_MS)) ::kill(task.pid, sig);
    }
    int status = 0;
    const pid_t r = ::waitpid(task.pid, &status, WUNTRACED);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0) {  // not our child any more: take it as ended
      event.status = 127 << 8;
      return event;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      event.status = status;
      return event;
    }
    if (!WIFSTOPPED(status)) continue;
    // It stopped: for a request, or a stop from outside.
    bool requested = false;
    uint8_t buffer[64];
    ssize_t n;
    while ((n = ::read(task.notices, buffer, sizeof buffer)) > 0) {
      for (ssize_t i = 0; i < n; ++i) {
        const ParentRequest request = decode_parent_request(buffer[i]);
        switch (request.kind) {
          case ParentRequest::Kind::RunProgram: {
            requested = true;
            const std::string failure = run_listed_program(start_.kernel_dir, request.value);
            if (!failure.empty()) report_and_wait(failure);
            ::kill(task.pid, SIGCONT);
            break;
          }
          case ParentRequest::Kind::ReturnToKernel:
            event.kind = TaskEvent::Kind::Returned;
            return event;
          case ParentRequest::Kind::CallFromKernel:
            event.kind = TaskEvent::Kind::Called;
            return event;
          case ParentRequest::Kind::SwitchTask:
            event.kind = TaskEvent::Kind::Switch;
            event.slot = request.value;
            return event;
          default:
            break;
        }
      }
    }
    if (!requested && host_process_stopped(task.pid)) {
      // Stopped from outside (job control): stop with it, wake it when resumed.
      ::kill(::getpid(), SIGSTOP);
      ::kill(task.pid, SIGCONT);
    }
  }
}

void Session::wait_for_end(int slot) {
  PvxTask& task = table_.slots[static_cast<std::size_t>(slot)];
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(END_WAIT_MS);
  for (;;) {
    int status = 0;
    const pid_t r = ::waitpid(task.pid, &status, WNOHANG | WUNTRACED);
    if (r < 0 && errno == EINTR) continue;
    if (r < 0 || (r > 0 && (WIFEXITED(status) || WIFSIGNALED(status)))) break;
    if (r > 0 && WIFSTOPPED(status)) ::kill(task.pid, SIGCONT);  // a request made while ending
    if (std::chrono::steady_clock::now() > deadline) {
      ::kill(task.pid, SIGKILL);
      ::waitpid(task.pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  forget(slot);
}

// Every task is told to end: each saves as at any suspension, then ends.
// One at a time, so that no two write to the terminal together.
void Session::end_all_tasks() {
  for (int slot = 1; slot < KERNEL_TASK_SLOTS; ++slot) {
    PvxTask& task = table_.slots[static_cast<std::size_t>(slot)];
    if (task.id == 0 || task.pid <= 0) continue;
    ::kill(task.pid, SIGTERM);
    ::kill(task.pid, SIGCONT);
    wait_for_end(slot);
  }
}

// The terminal as pvx found it: its modes, and the defaults a task that
// ended without tidying up (a crash) left changed: mouse reports, keypad
// mode, attributes, the cursor, the alternate screen.
void Session::give_terminal_back() {
  if (have_modes_) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes_);
  if (!::isatty(STDOUT_FILENO)) return;
  TerminalCaps caps;
  std::string text = "\x1b[?1006l\x1b[?1000l";
  if (load_terminal_caps(nullptr, caps)) text += caps.rmkx + caps.sgr0 + caps.cnorm + caps.rmcup;
  [[maybe_unused]] const ssize_t n = ::write(STDOUT_FILENO, text.data(), text.size());
}

// A task that ended by a signal or with a code other than 0 is told of on
// the kernel's screen, with what it left on the normal screen as it ended.
void Session::account_for_end(int slot, int status, const std::string& exit_text) {
  const PvxTask& task = table_.slots[static_cast<std::size_t>(slot)];
  const std::string report = ended_task_report(slot, task.name, status, exit_text);
  if (report.empty()) return;
  if (WIFSIGNALED(status)) give_terminal_back();
  news_.messages.push_back(report);
  if (!exit_text.empty()) news_.notice = exit_text;
}

// Tasks that ended while they waited (killed), or that are bound to end the
// moment they run again (a fatal signal pending while stopped), are taken
// out of the table and told of, so that the screen lists only live tasks
// and a number never brings another task than the one it names.
void Session::reap_waiting_tasks() {
  for (int slot = 1; slot < KERNEL_TASK_SLOTS; ++slot) {
    PvxTask& task = table_.slots[static_cast<std::size_t>(slot)];
    if (!slot_in_use(table_, slot) || slot == table_.current || task.pid <= 0) continue;
    int status = 0;
    pid_t r = ::waitpid(task.pid, &status, WNOHANG);
    if (r == 0 && fatal_signal_pending(task.pid) != 0) {
      ::kill(task.pid, SIGCONT);
      const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(DYING_WAIT_MS);
      while ((r = ::waitpid(task.pid, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      if (r == 0) {  // it lives on after all: it must not run without the terminal
        ::kill(task.pid, SIGKILL);
        r = ::waitpid(task.pid, &status, 0);
      }
    }
    if (r == 0 || (r > 0 && !WIFEXITED(status) && !WIFSIGNALED(status))) continue;
    if (r < 0) status = 127 << 8;  // not our child any more
    account_for_end(slot, status, "");
    forget(slot);
  }
}

void Session::show_screen_and_choose() {
  std::vector<std::string> programs;
  KernelConfigOptions options;
  std::string error;
  if (read_kernel_config_options((fs::path(start_.kernel_dir) / KERNEL_CONFIG_NAME).string(), options, &error))
    for (const KernelProgram& p : options.programs) programs.push_back(p.name);
  std::vector<std::pair<int, std::string>> tasks;
  for (int slot = 1; slot < KERNEL_TASK_SLOTS; ++slot) {
    const PvxTask& t = table_.slots[static_cast<std::size_t>(slot)];
    if (t.id == 0) continue;
    std::string label = task_title(t.name);
    const std::string holds = shared_.task_label(slot);
    if (!holds.empty()) label += "  " + holds;
    const int caller = slot_of_task(table_, t.caller);
    if (caller > 0) label += "  (called from task " + std::to_string(caller) + ")";
    tasks.emplace_back(slot, label);
  }
  table_.current = 0;
  write_kernel_task_table(shared_.block(), task_table_image(table_));
  const KernelScreenChoice choice =
      show_kernel_screen(kernel_screen_items(programs, tasks), news_, &selected_, &g_end_signal);
  if (choice.kind == KernelScreenChoice::Kind::Changed) return;  // a task ended: told on the next showing
  news_ = KernelScreenNews{};
  selected_ = 0;  // the next showing starts at the top again
  if (choice.kind == KernelScreenChoice::Kind::Ended) {
    end_signal_ = g_end_signal != 0 ? g_end_signal : SIGHUP;
    return;
  }
  switch (choice.item.kind) {
    case KernelScreenItem::Kind::Applet: {
      std::vector<std::string> args;
      if (!choice.item.argument.empty()) args.push_back(choice.item.argument);
      const int slot = start_task(choice.item.name, args, caller_for_new_task(table_));
      if (slot > 0) resume_task(table_, slot);
      break;
    }
    case KernelScreenItem::Kind::Task:
      resume_task(table_, choice.item.value);
      break;
    case KernelScreenItem::Kind::Program: {
      // Its output stays on the screen until the user has read it; one that
      // could not start is told of on the kernel's screen.
      const std::string failure = run_listed_program(start_.kernel_dir, choice.item.value);
      if (!failure.empty()) {
        news_.messages.push_back(failure);
        break;
      }
      if (have_modes_) ::tcsetattr(STDIN_FILENO, TCSADRAIN, &modes_);
      report_and_wait("");
      break;
    }
    case KernelScreenItem::Kind::Quit:
      quit_ = true;
      break;
  }
}

int Session::run() {
  if (!start_.first_applet.empty()) {
    const int slot = start_task(start_.first_applet, start_.first_args, 0);
    if (slot < 0) {
      std::fprintf(stderr, "pvx: %s\n", news_.messages.empty() ? "cannot start" : news_.messages.back().c_str());
      return 127;
    }
  }
  for (;;) {
    if (end_signal_ != 0 || quit_) {
      end_all_tasks();
      return end_signal_ != 0 ? 128 + end_signal_ : 0;
    }
    if (table_.current <= 0) {
      reap_waiting_tasks();
      if (!start_.first_applet.empty() && running_task_count(table_) == 0) {
        // The session ends as its last task did; what the screen would
        // have told goes to the shell.
        for (const std::string& m : news_.messages) std::fprintf(stderr, "pvx: %s\n", m.c_str());
        return exit_code_;
      }
      show_screen_and_choose();
      continue;
    }
    const int slot = table_.current;
    const TaskEvent event = run_current();
    // The switch is done as far as the task that asked for it can see: it
    // stays stopped until the table says it runs again.
    write_le16(shared_.block() + KERNEL_BLOCK_SWITCH_BUSY, 0);
    // Text the task returned (call 15) waits for its caller.
    pass_returned_text(table_, slot, shared_.returned_text());
    shared_.set_returned_text("");
    switch (event.kind) {
      case TaskEvent::Kind::Ended: {
        const bool ok = WIFEXITED(event.status) && WEXITSTATUS(event.status) == 0;
        exit_code_ = WIFEXITED(event.status) ? WEXITSTATUS(event.status) : 128 + WTERMSIG(event.status);
        account_for_end(slot, event.status, shared_.exit_text());
        close_notices(slot);
        hand_over(table_, ok ? TaskHandOver::Ended : TaskHandOver::Failed);
        break;
      }
      case TaskEvent::Kind::Returned:
        hand_over(table_, TaskHandOver::Returned);
        break;
      case TaskEvent::Kind::Called:
        hand_over(table_, TaskHandOver::Called);
        break;
      case TaskEvent::Kind::Switch:
        hand_over(table_, TaskHandOver::Switch, event.slot);
        break;
    }
  }
}

// Shared block files are named TASKS.<pvx's process id>; one whose pvx is
// gone (killed outright) is removed.
void remove_stale_shared_blocks(const std::string& dir) {
  std::error_code ec;
  for (const fs::directory_entry& entry : fs::directory_iterator(dir, ec)) {
    const std::string name = entry.path().filename().string();
    if (!name.starts_with("TASKS.")) continue;
    char* end = nullptr;
    const long pid = std::strtol(name.c_str() + 6, &end, 10);
    if (end == name.c_str() + 6 || *end != 0 || pid <= 0) continue;
    if (::kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) fs::remove(entry.path(), ec);
  }
}

}  // namespace

int run_task_session(const TaskSessionStart& start) {
  KernelIni ini;
  read_kernel_ini(start.kernel_dir, ini);
  remove_stale_shared_blocks(start.kernel_dir);
  const std::string path = (fs::path(start.kernel_dir) / ("TASKS." + std::to_string(::getpid()))).string();
  std::string error;
  std::unique_ptr<KernelSharedBlock> shared = KernelSharedBlock::create(path, &error);
  if (!shared) {
    std::fprintf(stderr, "pvx: %s\n", error.c_str());
    return 1;
  }
  SharedBlockFile file(path);
  prepare_shared_kernel_block(shared->bytes(), ini);
  // Ctrl-C and Ctrl-\ are the tasks' own; SIGTERM and SIGHUP interrupt
  // what pvx waits for.
  JobSignalGuard signals(&note_end_signal);
  g_end_signal = 0;
  Session session(start, *shared, path);
  return session.run();
}
