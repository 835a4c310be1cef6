// Host programs the stand-in starts: the help viewer (spawn.h), a printer
// port's print command, an applet under pvx and an alarm's program.
//
// A program is always started from an argument list, never through a
// command interpreter, so every argument reaches it exactly as given. The
// plan says where its standard streams go, which signals it starts with at
// their default action (none is blocked), its folder, what it finds in its
// environment besides this process's, and which other descriptors it
// keeps. Waiting retries an interrupted wait, reports stops of the child to
// the caller, and reads how it ended.
#pragma once
#include <signal.h>
#include <sys/types.h>

#include <array>
#include <functional>
#include <string>
#include <utility>
#include <vector>

// Where one standard stream of the child goes.
struct HostStream {
  enum class Kind : uint8_t { Inherit, Null, Descriptor };
  Kind kind = Kind::Inherit;
  int fd = -1;  // for Descriptor: this process's descriptor the stream is a copy of
  static HostStream inherit() { return {}; }
  static HostStream null() { return {Kind::Null, -1}; }
  static HostStream descriptor(int fd) { return {Kind::Descriptor, fd}; }
};

struct HostProcessPlan {
  // The executable's path; a name without '/' is looked up in PATH when
  // search_path is set.
  std::string program;
  bool search_path = false;
  std::vector<std::string> args;  // args[0]: the name the program sees
  std::string directory;          // empty: this process's current folder
  std::vector<std::pair<std::string, std::string>> environment;  // added or replaced
  std::array<HostStream, 3> streams{};  // standard input, output, error
  // Signals the child starts with at their default action; empty: every
  // signal. Any other keeps what this process ignores (a shell without job
  // control ignores SIGTSTP, and so should its jobs).
  std::vector<int> default_signals;
  // Descriptors the child keeps: (this process's descriptor, the number
  // the child has it under).
  std::vector<std::pair<int, int>> pass_descriptors;
  // run_host_process: the child gets a process group of its own and, when
  // this process has the terminal on standard input, the terminal (its
  // Ctrl-C and Ctrl-Z are then its own), until it ends.
  bool own_terminal = false;
};

// How a child ended.
struct HostExit {
  enum class Kind : uint8_t { NotStarted, Exited, Signalled };
  Kind kind = Kind::NotStarted;
  int code = 0;    // the exit code when Exited
  int signal = 0;  // the signal when Signalled
  std::string error;  // why it did not start
  // The shell's way of putting it: the code, 128 + the signal, or 127.
  int status() const { return kind == Kind::Exited ? code : kind == Kind::Signalled ? 128 + signal : 127; }
};

// A command line as its words: split at blanks and tabs, a double-quoted
// part kept as one word (without its quotes). No other character means
// anything: no shell ever reads it.
std::vector<std::string> host_command_words(const std::string& text);

// Starts the plan: the child's process id, or -1 with the reason in
// *error ("cannot start PROGRAM: REASON").
pid_t start_host_process(const HostProcessPlan& plan, std::string* error);

// While waiting: called when the wait was interrupted by a signal this
// process caught, and when the child stopped (job control); the wait then
// goes on.
struct HostWaitHooks {
  std::function<void()> interrupted;
  std::function<void(pid_t child)> stopped;
};
// Waits until the child has ended and reads how.
HostExit wait_host_process(pid_t child, const HostWaitHooks& hooks = {});
// Without waiting: true (with *how) once the child has ended.
bool host_process_ended(pid_t child, HostExit* how);

// Starts and waits.
HostExit run_host_process(const HostProcessPlan& plan, const HostWaitHooks& hooks = {});

// True while the child is stopped by job control.
bool host_process_stopped(pid_t child);

// The signals of a process whose children run on its terminal, for as long
// as the guard lives: Ctrl-C and Ctrl-\ are ignored (the terminal sends them
// to the children too), SIGTERM and SIGHUP call on_end without restarting
// what was interrupted (a wait or read returns, so the end is seen). The
// old dispositions are put back afterwards.
class JobSignalGuard {
 public:
  explicit JobSignalGuard(void (*on_end)(int));
  ~JobSignalGuard();
  JobSignalGuard(const JobSignalGuard&) = delete;
  JobSignalGuard& operator=(const JobSignalGuard&) = delete;

 private:
  struct sigaction old_int_ {}, old_quit_ {}, old_term_ {}, old_hup_ {};
};

// ---- A child that runs on this terminal in this job (an applet under pvx) ----
// While it runs this process ignores Ctrl-C and Ctrl-\ (the terminal sends
// them to the child too), stops and resumes together with it when it hands
// the terminal back to the shell, and passes SIGTERM and SIGHUP on to it
// only when the child has not received them itself: a hang-up of the
// terminal or a signal to the whole process group reaches both, and the
// child must see it once. The child says it received one by writing a byte
// to the descriptor named in its environment (HOST_END_NOTICE_ENV), which
// the terminal back end does; a signal without that notice within a moment
// is passed on. The dispositions are put back afterwards. The child starts
// with SIGINT, SIGQUIT, SIGTERM and SIGHUP at their default action; other
// signals this process ignores stay ignored (plan.default_signals is not
// used).
//
// The same descriptor carries the child's requests to run a program of the
// kernel's program list (an alarm's program): the child writes the request
// (HOST_RUN_REQUEST + the list index), gives up the terminal and stops
// itself; run_program is then called with the index while the child stays
// stopped, and the child is continued afterwards.
constexpr const char* HOST_END_NOTICE_ENV = "PVX_END_NOTICE_FD";
// Each notice or request is one byte. Bytes below HOST_RUN_REQUEST are end
// notices (the signal's number).
constexpr uint8_t HOST_RUN_REQUEST = 0x80;     // + program index 0-63
constexpr uint8_t HOST_RETURN_REQUEST = 0xC0;  // the child gives control back to the kernel
constexpr uint8_t HOST_CALL_REQUEST = 0xC1;    // the same with the kernel key: it calls another task
constexpr uint8_t HOST_SWITCH_REQUEST = 0xE0;  // + task slot 0-31: switch to that task
struct ParentRequest {
  enum class Kind : uint8_t { EndNotice, RunProgram, ReturnToKernel, CallFromKernel, SwitchTask, Unknown };
  Kind kind = Kind::Unknown;
  int value = 0;  // the signal, program index or task slot
};
ParentRequest decode_parent_request(uint8_t byte);
struct JobChildHooks {
  std::function<void(int index)> run_program;
};
HostExit run_job_child(HostProcessPlan plan, const JobChildHooks& hooks = {});

// In the child: asks the parent that started it with run_job_child to run
// program index of the kernel's program list, and waits stopped until it
// has. False (nothing done) when no such parent is there.
bool ask_parent_to_run_program(int index);
// In the child: sends one request byte to the parent and waits stopped
// until the parent continues it. False (nothing done) without a parent.
bool send_parent_request(uint8_t request);
// In the child: the descriptor for notices and requests from the
// environment (taken once, kept from programs this one starts), or -1.
int parent_notice_fd();
// Tests that play both sides in one process: the descriptor taken is
// forgotten, and the next parent_notice_fd() reads the environment again.
void forget_parent_notice_fd();
// In the child: writes one notice or request byte to the parent; false
// when it could not. A parent that is gone (the pipe has no reader any
// more) is noted, and the SIGPIPE that write raises is taken back unseen:
// the child never dies of it, and its own SIGPIPE disposition for every
// other pipe (a print program's) stays as it was. Async-signal-safe, for
// a signal handler; parent_notice_fd() must have been called before.
bool write_parent_notice(uint8_t byte);
// In the child: true once the parent is known to be gone: a notice found
// no reader, or the pipe shows none now. Async-signal-safe.
bool parent_gone();
// In the child: asks the host for `signal` when the parent ends (the
// parent-death signal). True when the parent is gone already, before the
// request could count (it then never comes).
bool watch_parent_death(int signal);
