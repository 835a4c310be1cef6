// The swap-spawn kit on the host: a host process from an argument list.
#include "platform/spawn.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <vector>

#include "platform/backend.h"
#include "platform/dos_drives.h"
#include "platform/host_process.h"
#include "platform/kernel_directory.h"

namespace {

std::string swap_directory;
int16_t mode_value = 0;

bool is_executable_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string upper(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

// The names a DOS program name may have on the host, most usual first.
std::vector<std::string> host_names(std::string_view dos_name) {
  std::vector<std::string> names;
  const std::size_t dot = dos_name.rfind('.');
  if (dot != std::string_view::npos && dot > 0) {
    names.push_back(lower(dos_name.substr(0, dot)));
    names.push_back(upper(dos_name.substr(0, dot)));
  }
  names.push_back(lower(dos_name));
  names.push_back(upper(dos_name));
  return names;
}

std::vector<std::string> search_directories() {
  std::vector<std::string> dirs;
  const std::string kernel = kernel_directory();
  if (!kernel.empty()) dirs.push_back(kernel);
  // Only absolute PATH entries: an empty or relative one would depend on
  // whatever the host's working directory happens to be.
  if (const char* path = std::getenv("PATH")) {
    std::string_view rest(path);
    while (true) {
      const std::size_t colon = rest.find(':');
      const std::string_view entry = rest.substr(0, colon);
      if (!entry.empty() && entry[0] == '/') dirs.emplace_back(entry);
      if (colon == std::string_view::npos) break;
      rest.remove_prefix(colon + 1);
    }
  }
  return dirs;
}

// While the child runs, a Ctrl-C or Ctrl-\ typed at it is its own: the
// applet ignores them, as a program waiting for a child does.
class ParentSignals {
 public:
  ParentSignals() {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &saved_int_);
    sigaction(SIGQUIT, &ignore, &saved_quit_);
  }
  ~ParentSignals() {
    sigaction(SIGINT, &saved_int_, nullptr);
    sigaction(SIGQUIT, &saved_quit_, nullptr);
  }
  ParentSignals(const ParentSignals&) = delete;
  ParentSignals& operator=(const ParentSignals&) = delete;

 private:
  struct sigaction saved_int_ {};
  struct sigaction saved_quit_ {};
};

// The terminal is the child's until this ends.
class TerminalHandOver {
 public:
  TerminalHandOver() { active_backend().release_terminal(); }
  ~TerminalHandOver() { active_backend().reclaim_terminal(); }
  TerminalHandOver(const TerminalHandOver&) = delete;
  TerminalHandOver& operator=(const TerminalHandOver&) = delete;
};

}  // namespace

void spawn_set_up(const char* directory, int16_t mode) {
  swap_directory.clear();
  if (directory != nullptr && directory[0] != 0) {
    swap_directory = directory;
  } else {
    for (const char* name : {"SWAPDIR", "TEMP", "TMP"}) {
      const char* value = std::getenv(name);
      if (value != nullptr && value[0] != 0) {
        swap_directory = value;
        break;
      }
    }
  }
  mode_value = mode;
}

const std::string& spawn_swap_directory() { return swap_directory; }

int16_t spawn_mode() { return mode_value; }

std::string spawn_find_program(std::string_view dos_name) {
  if (dos_name.empty() || dos_name.find('/') != std::string_view::npos) return {};
  const std::vector<std::string> names = host_names(dos_name);
  for (const std::string& dir : search_directories()) {
    for (const std::string& name : names) {
      std::string path = dir;
      if (path.back() != '/') path += '/';
      path += name;
      if (is_executable_file(path)) return path;
    }
  }
  return {};
}

int16_t spawn_run(const std::string& program, std::span<const char* const> arguments) {
  if (program.empty()) return 1;
  HostProcessPlan plan;
  plan.program = program;
  plan.args.push_back(program);
  for (const char* argument : arguments) plan.args.emplace_back(argument != nullptr ? argument : "");
  // The child starts with these at their default action and nothing blocked.
  plan.default_signals = {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE, SIGTSTP, SIGTTIN, SIGTTOU, SIGCHLD};
  // A DOS child starts in the current directory of its parent.
  const DosResolvedPath current = dos_resolve_path(".");
  if (current.error == 0 && current.exists && !current.host_path.empty()) plan.directory = current.host_path;

  HostExit how;
  {
    TerminalHandOver hand_over;
    ParentSignals parent_signals;
    how = run_host_process(plan);
  }
  return how.kind == HostExit::Kind::NotStarted ? 1 : 0;
}
