#include "pvx/task_session.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <thread>

#include "platform/host_process.h"
#include "platform/kernel_directory.h"
#include "platform/kernel_shared_block.h"
#include "platform/little_endian.h"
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
constexpr int CHILD_NOTICE_FD = 3;

struct TaskEvent {
  enum class Kind : uint8_t { Ended, Returned, Called, Switch };
  Kind kind = Kind::Ended;
  int slot = 0;   // Switch: the target
  int code = 0;   // Ended: its exit status
};

class Session {
 public:
  Session(const TaskSessionStart& start, KernelSharedBlock& shared, const std::string& shared_path)
      : start_(start), shared_(shared), shared_path_(shared_path), table_(new_task_table()) {}

  int run();

 private:
  int start_task(const std::string& name, const std::vector<std::string>& args, uint32_t caller);
  TaskEvent run_current();
  bool noticed_end(PvxTask& task, int wait_ms);
  void end_all_tasks();
  void wait_for_end(int slot);
  void forget(int slot);
  int show_screen_and_choose();

  const TaskSessionStart& start_;
  KernelSharedBlock& shared_;
  std::string shared_path_;
  TaskTable table_;
  int previous_ = 0;  // the task that called up the kernel's screen (kernel key), 0 when none
  int exit_code_ = 0;
  int end_signal_ = 0;
  bool quit_ = false;
  std::string message_;
};

int Session::start_task(const std::string& name, const std::vector<std::string>& args, uint32_t caller) {
  const int slot = add_task(table_, name, caller);
  if (slot < 0) {
    message_ = "All " + std::to_string(KERNEL_TASK_SLOTS - 1) + " tasks are in use: end one first.";
    return -1;
  }
  PvxTask& task = table_.slots[static_cast<std::size_t>(slot)];
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
    remove_task(table_, slot);
    message_ = "Cannot start " + name + ": no pipe.";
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
  // The task reads the table at its start.
  table_.current = slot;
  write_kernel_task_table(shared_.block(), task_table_image(table_));
  std::string error;
  task.pid = start_host_process(plan, &error);
  ::close(fds[1]);
  if (task.pid < 0) {
    ::close(fds[0]);
    remove_task(table_, slot);
    message_ = error;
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

void Session::forget(int slot) {
  PvxTask& task = table_.slots[static_cast<std::size_t>(slot)];
  if (task.notices >= 0) ::close(task.notices);
  remove_task(table_, slot);
}

// Runs the current task until it gives control back or ends.
TaskEvent Session::run_current() {
  const int slot = table_.current;
  PvxTask& task = table_.slots[static_cast<std::size_t>(slot)];
  uint8_t* block = shared_.block();
  write_kernel_task_table(block, task_table_image(table_));
  write_le16(block + KERNEL_BLOCK_SWITCH_BUSY, 0);
  shared_.set_returned_text("");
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
    TaskEvent event;
    if (r < 0) {  // not our child any more: take it as ended
      event.code = 127;
      return event;
    }
    if (WIFEXITED(status) || WIFSIGNALED(status)) {
      event.code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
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
    if (task.id == 0) continue;
    ::kill(task.pid, SIGTERM);
    ::kill(task.pid, SIGCONT);
    wait_for_end(slot);
  }
}

int Session::show_screen_and_choose() {
  std::vector<std::string> programs;
  KernelConfigOptions options;
  std::string error;
  if (read_kernel_config_options((fs::path(start_.kernel_dir) / KERNEL_CONFIG_NAME).string(), options, &error))
    for (const KernelProgram& p : options.programs) programs.push_back(p.name);
  std::vector<std::pair<int, std::string>> tasks;
  for (int slot = 1; slot < KERNEL_TASK_SLOTS; ++slot) {
    const PvxTask& t = table_.slots[static_cast<std::size_t>(slot)];
    if (t.id == 0) continue;
    std::string label = t.name;
    if (!label.empty()) label[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(label[0])));
    const int caller = slot_of_task(table_, t.caller);
    if (caller > 0) label += "  (called from task " + std::to_string(caller) + ")";
    tasks.emplace_back(slot, label);
  }
  table_.current = 0;
  write_kernel_task_table(shared_.block(), task_table_image(table_));
  const KernelScreenChoice choice = show_kernel_screen(kernel_screen_items(programs, tasks), message_, &g_end_signal);
  message_.clear();
  if (choice.kind == KernelScreenChoice::Kind::Ended) {
    end_signal_ = g_end_signal != 0 ? g_end_signal : SIGHUP;
    return -1;
  }
  const uint32_t caller = previous_ > 0 ? table_.slots[static_cast<std::size_t>(previous_)].id : 0;
  switch (choice.item.kind) {
    case KernelScreenItem::Kind::Applet:
      return start_task(choice.item.name, {}, caller);
    case KernelScreenItem::Kind::Task: {
      const int slot = choice.item.value;
      if (slot != previous_ && caller != 0) table_.slots[static_cast<std::size_t>(slot)].caller = caller;
      return slot;
    }
    case KernelScreenItem::Kind::Program: {
      const std::string failure = run_listed_program(start_.kernel_dir, choice.item.value);
      if (!failure.empty()) message_ = failure;
      return 0;
    }
    case KernelScreenItem::Kind::Quit:
      quit_ = true;
      return -1;
  }
  return 0;
}

int Session::run() {
  if (!start_.first_applet.empty()) {
    table_.current = start_task(start_.first_applet, start_.first_args, 0);
    if (table_.current < 0) {
      std::fprintf(stderr, "pvx: %s\n", message_.c_str());
      return 127;
    }
  }
  for (;;) {
    if (end_signal_ != 0 || quit_) {
      end_all_tasks();
      return end_signal_ != 0 ? 128 + end_signal_ : 0;
    }
    if (table_.current <= 0) {
      if (!start_.first_applet.empty() && running_task_count(table_) == 0) return exit_code_;
      const int chosen = show_screen_and_choose();
      if (chosen > 0) {
        table_.current = chosen;
        previous_ = 0;
      }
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
        exit_code_ = event.code;
        const int caller = slot_of_task(table_, table_.slots[static_cast<std::size_t>(slot)].caller);
        forget(slot);
        table_.current = caller > 0 ? caller : 0;
        previous_ = 0;
        break;
      }
      case TaskEvent::Kind::Returned:  // given up: what starts next has no caller
        previous_ = 0;
        table_.current = 0;
        break;
      case TaskEvent::Kind::Called:  // the kernel key: what starts next is called by it
        previous_ = slot;
        table_.current = 0;
        break;
      case TaskEvent::Kind::Switch: {
        const int target = event.slot;
        const bool ok = target >= 1 && target < KERNEL_TASK_SLOTS && target != slot &&
                        table_.slots[static_cast<std::size_t>(target)].id != 0;
        previous_ = 0;
        table_.current = ok ? target : 0;
        break;
      }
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
