// The printer ports, the DOS print spooler and NetWare print services of the
// stand-in PC. Each port keeps its host side for the length of one job: a
// file (or host device) opened for appending, or a print command whose
// standard input is a socket, so that a command that ends early gives a
// failed write instead of SIGPIPE. The bytes of both the BIOS and the DOS
// road meet there and are handed on in blocks.
#include "platform/printer_ports.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>

#include "platform/dos_files.h"
#include "platform/dos_files_internal.h"
#include "platform/host_process.h"
#include "platform/little_endian.h"
#include "platform/machine.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// Bytes are handed to the host a block at a time.
constexpr std::size_t BLOCK = 4096;
// What a print command's input holds before the port is busy: about what a
// printer's own buffer takes (the kernel doubles the figure).
constexpr int COMMAND_INPUT_BUFFER = 16 * 1024;
// A command that is only behind gets this long to make room before the
// port counts as busy.
constexpr int ROOM_WAIT_MS = 20;
// At the end of a job: how long the held bytes may take to go without any
// of them being taken, and how long the command has to finish.
constexpr auto DRAIN_LIMIT = std::chrono::seconds(3);
constexpr auto FINISH_LIMIT = std::chrono::seconds(5);
// An ended process group gets this long to go after SIGTERM before SIGKILL.
constexpr auto TERM_GRACE = std::chrono::milliseconds(200);
// A port that took a job's bytes this recently is still printing.
constexpr auto PRINTING_MOMENT = std::chrono::seconds(1);
// How long DOS waits for a busy printer before it raises the critical error.
constexpr auto DOS_BUSY_LIMIT = std::chrono::seconds(2);
constexpr int DOS_BUSY_STEP_MS = 10;

constexpr std::size_t ERROR_OUTPUT_KEPT = 512;
constexpr std::size_t ERROR_LINE_KEPT = 200;  // with the driver's words, within its message

// The DOS road's answer to the critical error, kept for the rest of the job.
enum class JobAnswer : uint8_t { none, ignore, fail };

struct HostPort {
  std::string device;          // "LPT1", "COM2", ...
  int fd = -1;                 // file, host device, or the command's input
  bool command = false;        // fd is a socket to a print command
  pid_t child = -1;            // the command, leader of its own process group
  int error_fd = -1;           // the command's error output (non-blocking read end)
  std::string error_output;    // what it wrote there so far (the first line counts)
  std::string error;           // why the job failed: kept until the next job starts
  std::string held;            // bytes not handed to the host yet
  bool failed = false;         // the destination refused; off line until the job ends
  bool ready = false;          // the port's latest own status took bytes
  SteadyClock::time_point last_taken{};
  JobAnswer answer = JobAnswer::none;
  std::deque<uint8_t> script;  // statuses a test has arranged
  uint8_t parameters = 0;      // serial: the latest initialisation byte
};

std::array<HostPort, BIOS_PRINTERS> printers;
std::array<HostPort, BIOS_SERIAL_PORTS> serial_ports;
std::vector<pid_t> stragglers;  // commands that were still printing when their job ended
bool exit_handler_set = false;

struct TestSpooler {
  bool installed = false;
  bool accept = true;
  std::vector<std::string> files;
};
TestSpooler spooler;

struct TestNetware {
  uint8_t connection = 0;
  int fail_at = 0;
  std::vector<std::vector<uint8_t>> requests;
};
TestNetware netware;

HostPort* printer_port(uint8_t printer) {
  if (printer >= BIOS_PRINTERS) return nullptr;
  HostPort& p = printers[printer];
  if (p.device.empty()) p.device = "LPT" + std::to_string(printer + 1);
  return &p;
}

HostPort* serial_port(uint8_t port) {
  if (port >= BIOS_SERIAL_PORTS) return nullptr;
  HostPort& p = serial_ports[port];
  if (p.device.empty()) p.device = "COM" + std::to_string(port + 1);
  return &p;
}

// The port of a DOS device name (LPT1-LPT4, COM1-COM4), or null.
HostPort* port_of_device(const std::string& device) {
  if (device.size() != 4 || device[3] < '1' || device[3] > '4') return nullptr;
  const auto number = static_cast<uint8_t>(device[3] - '1');
  if (device.compare(0, 3, "LPT") == 0) return printer_port(number);
  if (device.compare(0, 3, "COM") == 0) return serial_port(number);
  return nullptr;
}

bool is_serial(const HostPort& p) { return p.device.compare(0, 3, "COM") == 0; }

void pause_ms(long ms) {
  struct timespec pause {0, ms * 1000 * 1000};
  ::nanosleep(&pause, nullptr);
}

// Ends a command's process group: SIGTERM, a moment's grace, then SIGKILL;
// the command is reaped.
void end_process_group(pid_t leader) {
  if (leader <= 0) return;
  ::killpg(leader, SIGTERM);
  const auto deadline = SteadyClock::now() + TERM_GRACE;
  while (!host_process_ended(leader, nullptr)) {
    if (SteadyClock::now() >= deadline) {
      ::killpg(leader, SIGKILL);
      wait_host_process(leader);
      break;
    }
    pause_ms(5);
  }
  ::killpg(leader, SIGKILL);  // what the leader left behind in its group
}

void reap_stragglers() {
  for (auto it = stragglers.begin(); it != stragglers.end();) {
    if (host_process_ended(*it, nullptr))
      it = stragglers.erase(it);
    else
      ++it;
  }
}

// Reads what the command has written to its error output so far (a few
// hundred bytes are kept: only the first line is shown).
void collect_error_output(HostPort& p) {
  if (p.error_fd < 0) return;
  char buffer[256];
  for (;;) {
    ssize_t n = ::read(p.error_fd, buffer, sizeof buffer);
    if (n > 0) {
      if (p.error_output.size() < ERROR_OUTPUT_KEPT) p.error_output.append(buffer, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) {
      ::close(p.error_fd);
      p.error_fd = -1;
    }
    return;
  }
}

std::string first_line(const std::string& text) {
  std::size_t start = text.find_first_not_of(" \t\r\n");
  if (start == std::string::npos) return {};
  std::size_t end = text.find_first_of("\r\n", start);
  std::string line = text.substr(start, end == std::string::npos ? std::string::npos : end - start);
  for (char& c : line)
    if (static_cast<unsigned char>(c) < 32) c = ' ';
  return line.substr(0, ERROR_LINE_KEPT);
}

// The command has ended so: a failure is noted with the first line of its
// error output (or its exit status).
void note_command_status(HostPort& p, const HostExit& how) {
  collect_error_output(p);
  if (how.kind == HostExit::Kind::Exited && how.code == 0) return;
  std::string line = first_line(p.error_output);
  if (line.empty()) {
    line = how.kind == HostExit::Kind::Exited ? "exit status " + std::to_string(how.code)
                                              : "ended by signal " + std::to_string(how.signal);
  }
  p.error = line;
}

// Whether the command has ended (its status noted).
bool command_ended(HostPort& p) {
  if (p.child <= 0) return true;
  HostExit how;
  if (!host_process_ended(p.child, &how)) return false;
  note_command_status(p, how);
  p.child = -1;
  return true;
}

void end_host_sides_at_exit();

bool start_command(HostPort& p, const std::vector<std::string>& words) {
  if (words.empty()) return false;
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
  int errors[2];
  if (::pipe2(errors, O_CLOEXEC) != 0) {
    ::close(sv[0]);
    ::close(sv[1]);
    return false;
  }
  // The command reads the port's bytes; its output goes nowhere and its
  // error output is kept for the message. It starts with every signal at
  // its default and none blocked, whatever this program set up for itself,
  // in a process group of its own (start_host_process hands it no
  // terminal), so that the job can end it with everything it started.
  HostProcessPlan plan;
  plan.program = words[0];
  plan.search_path = true;
  plan.args = words;
  plan.streams = {HostStream::descriptor(sv[1]), HostStream::null(), HostStream::descriptor(errors[1])};
  plan.own_terminal = true;
  const pid_t pid = start_host_process(plan, &p.error);
  ::close(sv[1]);
  ::close(errors[1]);
  if (pid < 0) {
    ::close(sv[0]);
    ::close(errors[0]);
    return false;
  }
  ::shutdown(sv[0], SHUT_RD);
  // Neither side may hold the program up: a command that stops reading
  // makes the port busy instead of blocking the write.
  ::setsockopt(sv[0], SOL_SOCKET, SO_SNDBUF, &COMMAND_INPUT_BUFFER, sizeof COMMAND_INPUT_BUFFER);
  ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);
  ::fcntl(errors[0], F_SETFL, ::fcntl(errors[0], F_GETFL) | O_NONBLOCK);
  p.fd = sv[0];
  p.command = true;
  p.child = pid;
  p.error_fd = errors[0];
  p.error_output.clear();
  return true;
}

// Opens (or starts) the port's destination when it is not open yet: the
// start of a job.
bool destination_open(HostPort& p) {
  if (p.failed) return false;
  if (p.fd >= 0) return true;
  if (!exit_handler_set) {
    exit_handler_set = true;
    std::atexit(end_host_sides_at_exit);
  }
  reap_stragglers();
  p.error.clear();
  std::string command_name = "PVX_" + p.device + "_COMMAND";
  if (const char* command = std::getenv(command_name.c_str()); command && *command) {
    if (!start_command(p, host_command_words(command))) p.failed = true;
    return !p.failed;
  }
  std::string dest = dos_device_destination(p.device);
  if (!dest.empty()) p.fd = ::open(dest.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
  if (p.fd < 0) p.failed = true;
  return !p.failed;
}

enum class Written { yes, busy, failed };

// The command stopped taking its input: it has ended, or soon will.
void command_refused(HostPort& p) {
  for (int i = 0; i < 100 && !command_ended(p); ++i) pause_ms(10);
  if (p.error.empty()) p.error = "the print program stopped reading its input";
  p.failed = true;
  p.held.clear();
}

// Sends what the command's input takes now; false when it refused.
bool send_held(HostPort& p) {
  while (!p.held.empty()) {
    ssize_t n = ::send(p.fd, p.held.data(), p.held.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      p.held.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      collect_error_output(p);
      return true;
    }
    command_refused(p);
    return false;
  }
  return true;
}

// Writes the held bytes to the file; false (and off line) when it refused.
bool write_held(HostPort& p, int* failure = nullptr) {
  std::size_t put = 0;
  while (put < p.held.size()) {
    ssize_t n = ::write(p.fd, p.held.data() + put, p.held.size() - put);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (failure) *failure = n < 0 ? errno : ENOSPC;
      p.held.clear();
      p.failed = true;
      return false;
    }
    put += static_cast<std::size_t>(n);
  }
  p.held.clear();
  return true;
}

Written host_write(HostPort& p, uint8_t byte) {
  if (!destination_open(p)) return Written::failed;
  if (p.held.size() >= BLOCK) {
    if (p.command ? !send_held(p) : !write_held(p)) return Written::failed;
    if (p.held.size() >= BLOCK) {
      p.ready = false;
      return Written::busy;
    }
  }
  p.held.push_back(static_cast<char>(byte));
  p.last_taken = SteadyClock::now();
  return Written::yes;
}

// A print command that cannot take a byte now: a block is held and its
// input stays full for a moment.
bool command_busy(HostPort& p) {
  if (!p.command || p.fd < 0 || p.held.size() < BLOCK) return false;
  if (!send_held(p)) return false;  // failed: the status says so
  if (p.held.size() < BLOCK) return false;
  struct pollfd w {p.fd, POLLOUT, 0};
  ::poll(&w, 1, ROOM_WAIT_MS);
  if (!send_held(p)) return false;
  return p.held.size() >= BLOCK;
}

// The rest of a job's bytes, while the command keeps taking them.
void drain_held(HostPort& p) {
  auto progress = SteadyClock::now();
  while (!p.held.empty() && !p.failed) {
    const std::size_t before = p.held.size();
    if (!send_held(p) || p.held.empty()) return;
    const auto now = SteadyClock::now();
    if (p.held.size() < before) progress = now;
    if (now - progress > DRAIN_LIMIT) {
      p.error = "the print program stopped reading its input";
      p.held.clear();
      return;
    }
    struct pollfd w {p.fd, POLLOUT, 0};
    ::poll(&w, 1, 50);
  }
}

void close_host_side(HostPort& p) {
  if (p.fd >= 0) {
    if (p.command) ::shutdown(p.fd, SHUT_WR);
    ::close(p.fd);
  }
  if (p.error_fd >= 0) ::close(p.error_fd);
  p.error_fd = -1;
  p.fd = -1;
  p.command = false;
  p.child = -1;
  p.failed = false;
  p.ready = false;
  p.last_taken = {};
  p.held.clear();
  p.answer = JobAnswer::none;
}

// The end of the job; `wait` gives the command time to take the rest and
// to finish.
bool end_output(HostPort& p, bool wait = true) {
  if (p.fd >= 0 && p.command) {
    if (wait)
      drain_held(p);
    else if (send_held(p))
      p.held.clear();
  } else if (p.fd >= 0 && !p.held.empty()) {
    int failure = 0;
    if (!write_held(p, &failure)) p.error = "cannot write " + dos_device_destination(p.device) + ": " + std::strerror(failure);
  }
  const pid_t child = p.child;
  if (p.fd >= 0 && p.command) {
    ::shutdown(p.fd, SHUT_WR);
    ::close(p.fd);
    p.fd = -1;
  }
  if (child > 0 && !wait) {
    if (!command_ended(p)) stragglers.push_back(child);
  } else if (child > 0) {
    // Give the command a few seconds to print what it got; one that takes
    // longer goes on by itself and is ended when this program ends.
    const auto deadline = SteadyClock::now() + FINISH_LIMIT;
    bool ended = false;
    while (!(ended = command_ended(p)) && SteadyClock::now() < deadline) {
      collect_error_output(p);
      pause_ms(10);
    }
    if (!ended) stragglers.push_back(child);
  }
  close_host_side(p);
  return p.error.empty();
}

void abort_output(HostPort& p) {
  const pid_t child = p.child;
  p.held.clear();
  close_host_side(p);
  end_process_group(child);
}

// At the program's end: files get what they hold, print commands that are
// still running (their jobs unfinished or finishing) are ended.
void end_host_sides_at_exit() {
  auto end_one = [](HostPort& p) {
    if (p.command)
      abort_output(p);
    else if (p.fd >= 0)
      end_output(p);
  };
  for (HostPort& p : printers) end_one(p);
  for (HostPort& p : serial_ports) end_one(p);
  for (pid_t leader : stragglers) end_process_group(leader);
  stragglers.clear();
}

// The next status a test arranged, if any.
bool scripted(HostPort& p, uint8_t& status) {
  if (p.script.empty()) return false;
  status = p.script.front();
  p.script.pop_front();
  return true;
}

uint8_t printer_own_status(HostPort& p) {
  uint8_t status = PRINTER_READY;
  if (!destination_open(p))
    status = PRINTER_OFF_LINE;
  else if (command_busy(p))
    status = PRINTER_SELECTED;
  if (p.failed) status = PRINTER_OFF_LINE;  // the command refused on the way
  p.ready = status == PRINTER_READY;
  return status;
}

uint8_t serial_own_status(HostPort& p) {
  uint8_t line = SERIAL_READY;
  if (!destination_open(p))
    line = SERIAL_TIME_OUT;
  else if (command_busy(p))
    line = 0;
  if (p.failed) line = SERIAL_TIME_OUT;
  p.ready = line == SERIAL_READY;
  return line;
}

uint8_t printer_status_of(HostPort& p) {
  uint8_t status = 0;
  if (!scripted(p, status)) return printer_own_status(p);
  p.ready = (status & PRINTER_NOT_BUSY) && !(status & (PRINTER_OUT_OF_PAPER | PRINTER_IO_ERROR));
  return status;
}

uint8_t serial_line_of(HostPort& p) {
  uint8_t line = 0;
  if (!scripted(p, line)) return serial_own_status(p);
  p.ready = (line & SERIAL_THR_EMPTY) && !(line & SERIAL_TIME_OUT);
  return line;
}

uint8_t serial_modem_status(uint8_t line) { return (line & SERIAL_TIME_OUT) ? 0x00 : 0xB0; }  // CTS, DSR, DCD

constexpr uint8_t INVALID_PRINTER = PRINTER_OFF_LINE | PRINTER_TIME_OUT;

// ---- The DOS road ----
constexpr uint8_t CE_OUT_OF_PAPER = 0x09;
enum class DosPortState { ready, busy, out_of_paper, off_line };

DosPortState dos_port_state(HostPort& p) {
  if (is_serial(p)) {
    const uint8_t line = serial_line_of(p);
    if (line & SERIAL_TIME_OUT) return DosPortState::off_line;
    return (line & SERIAL_THR_EMPTY) ? DosPortState::ready : DosPortState::busy;
  }
  const uint8_t status = printer_status_of(p);
  if (!(status & PRINTER_SELECTED) || (status & PRINTER_IO_ERROR)) return DosPortState::off_line;
  if (status & PRINTER_OUT_OF_PAPER) return DosPortState::out_of_paper;
  return (status & PRINTER_NOT_BUSY) ? DosPortState::ready : DosPortState::busy;
}

// Writes bytes from done on; 0 when all are written, else the critical
// error code of what stopped them.
uint8_t dos_port_write(HostPort& p, const uint8_t* data, uint16_t count, uint16_t& done) {
  SteadyClock::time_point busy_since{};
  bool busy = false;
  while (done < count) {
    DosPortState state = dos_port_state(p);
    if (state == DosPortState::ready) {
      const Written w = host_write(p, data[done]);
      if (w == Written::yes) {
        ++done;
        busy = false;
        continue;
      }
      state = w == Written::busy ? DosPortState::busy : DosPortState::off_line;
    }
    switch (state) {
      case DosPortState::out_of_paper: return CE_OUT_OF_PAPER;
      case DosPortState::off_line:
        // A destination that was never opened is not ready; one that
        // failed on the way (its program ended) is a write fault.
        return p.fd >= 0 ? dos_detail::CE_WRITE_FAULT : dos_detail::CE_NOT_READY;
      default: break;
    }
    const auto now = SteadyClock::now();
    if (!busy) {
      busy = true;
      busy_since = now;
    } else if (now - busy_since >= DOS_BUSY_LIMIT) {
      return dos_detail::CE_NOT_READY;
    }
    if (p.command && p.fd >= 0) {
      struct pollfd w {p.fd, POLLOUT, 0};
      ::poll(&w, 1, DOS_BUSY_STEP_MS);
    } else {
      pause_ms(DOS_BUSY_STEP_MS);
    }
  }
  return 0;
}

}  // namespace

// ---------------------------------------------------------------- INT 17h

uint8_t bios_printer_write(uint8_t printer, uint8_t character) {
  HostPort* p = printer_port(printer);
  if (!p) return INVALID_PRINTER;
  const uint8_t status = printer_status_of(*p);
  if (status & (PRINTER_TIME_OUT | PRINTER_IO_ERROR)) return status;
  switch (host_write(*p, character)) {
    case Written::yes: note_machine_activity(); return status;
    case Written::busy: return PRINTER_SELECTED | PRINTER_TIME_OUT;
    default: return PRINTER_OFF_LINE | PRINTER_TIME_OUT;
  }
}

uint8_t bios_printer_init(uint8_t printer) { return bios_printer_status(printer); }

uint8_t bios_printer_status(uint8_t printer) {
  HostPort* p = printer_port(printer);
  if (!p) return INVALID_PRINTER;
  const uint8_t status = printer_status_of(*p);
  // Only a printer that takes bytes counts as something happening: a
  // program that waits for a busy one (or for its user's answer) polls the
  // keyboard as an idle program does.
  if (status & PRINTER_NOT_BUSY) note_machine_activity();
  return status;
}

// ---------------------------------------------------------------- INT 14h

uint16_t bios_serial_init(uint8_t port, uint8_t parameters) {
  HostPort* p = serial_port(port);
  if (p) p->parameters = parameters;
  return bios_serial_status(port);
}

uint16_t bios_serial_send(uint8_t port, uint8_t character) {
  HostPort* p = serial_port(port);
  if (!p) return static_cast<uint16_t>(SERIAL_TIME_OUT << 8 | character);
  uint8_t line = serial_line_of(*p);
  if (!(line & SERIAL_TIME_OUT)) {
    if (host_write(*p, character) == Written::yes)
      note_machine_activity();
    else
      line = SERIAL_TIME_OUT;
  }
  return static_cast<uint16_t>(line << 8 | character);
}

uint16_t bios_serial_status(uint8_t port) {
  HostPort* p = serial_port(port);
  if (!p) return SERIAL_TIME_OUT << 8;
  const uint8_t line = serial_line_of(*p);
  if (line & SERIAL_THR_EMPTY) note_machine_activity();  // as for the printer status
  return static_cast<uint16_t>(line << 8 | serial_modem_status(line));
}

// ---------------------------------------------------------------- the end of a job

bool end_printer_port_output(uint8_t printer) {
  HostPort* p = printer_port(printer);
  return p ? end_output(*p) : true;
}

bool end_serial_port_output(uint8_t port) {
  HostPort* p = serial_port(port);
  return p ? end_output(*p) : true;
}

void release_printer_port_output(uint8_t printer) {
  if (HostPort* p = printer_port(printer)) end_output(*p, false);
}

void release_serial_port_output(uint8_t port) {
  if (HostPort* p = serial_port(port)) end_output(*p, false);
}

void abort_printer_port_output(uint8_t printer) {
  if (HostPort* p = printer_port(printer)) abort_output(*p);
}

void abort_serial_port_output(uint8_t port) {
  if (HostPort* p = serial_port(port)) abort_output(*p);
}

std::string printer_port_error(uint8_t printer) {
  HostPort* p = printer_port(printer);
  return p ? p->error : std::string{};
}

std::string serial_port_error(uint8_t port) {
  HostPort* p = serial_port(port);
  return p ? p->error : std::string{};
}

// ---------------------------------------------------------------- DOS devices

bool is_port_device(const std::string& device) { return port_of_device(device) != nullptr; }

uint16_t port_device_write(const std::string& device, const uint8_t* data, uint16_t count, uint16_t& done) {
  done = 0;
  HostPort* p = port_of_device(device);
  if (!p) return DOS_ERR_INVALID_HANDLE;
  for (;;) {
    if (p->answer == JobAnswer::ignore) {
      done = count;
      return DOS_OK;
    }
    if (p->answer == JobAnswer::fail) return DOS_ERR_FAIL_ON_INT24;
    const uint8_t code = dos_port_write(*p, data, count, done);
    if (code == 0) return DOS_OK;
    const uint8_t answer = dos_detail::raise_critical_error(0, p->device, true, code);
    if (answer == dos_detail::ANSWER_RETRY) {
      if (p->fd < 0) p->failed = false;  // the destination is opened (or started) again
      continue;
    }
    if (answer == dos_detail::ANSWER_IGNORE) {
      p->answer = JobAnswer::ignore;
      done = count;
      return DOS_OK;
    }
    p->answer = JobAnswer::fail;
    return DOS_ERR_FAIL_ON_INT24;
  }
}

uint16_t port_device_close(const std::string& device) {
  HostPort* p = port_of_device(device);
  if (!p) return DOS_OK;
  const JobAnswer answered = p->answer;
  if (p->fd < 0 && !p->failed && answered == JobAnswer::none) return DOS_OK;  // nothing of a job
  // A job the user has answered for is not waited for: after Fail it is
  // dropped (its program ended), after Ignore it goes as far as it got.
  if (answered == JobAnswer::fail) {
    abort_output(*p);
    return DOS_OK;
  }
  if (answered == JobAnswer::ignore) {
    end_output(*p, false);
    return DOS_OK;
  }
  if (end_output(*p)) return DOS_OK;
  const uint8_t answer = dos_detail::raise_critical_error(
      0, p->device, true, dos_detail::CE_WRITE_FAULT, dos_detail::ALLOW_IGNORE | dos_detail::ALLOW_FAIL);
  return answer == dos_detail::ANSWER_IGNORE ? DOS_OK : DOS_ERR_WRITE_FAULT;
}

// ---------------------------------------------------------------- the key poll

bool printer_port_job_running() {
  const auto now = SteadyClock::now();
  auto running = [&](const HostPort& p) { return p.fd >= 0 && p.ready && now - p.last_taken < PRINTING_MOMENT; };
  for (const HostPort& p : printers)
    if (running(p)) return true;
  for (const HostPort& p : serial_ports)
    if (running(p)) return true;
  return false;
}

// ---------------------------------------------------------------- spooler

uint8_t print_spooler_install_check() {
  note_machine_activity();
  return spooler.installed ? 0xFF : 0x00;
}

uint16_t print_spooler_submit(const SpoolSubmitPacket& packet) {
  note_machine_activity();
  if (!spooler.installed) return DOS_ERR_INVALID_FUNCTION;
  if (!spooler.accept || packet.level != 0 || !packet.path) return DOS_ERR_ACCESS_DENIED;
  spooler.files.emplace_back(packet.path);
  return DOS_OK;
}

// ---------------------------------------------------------------- NetWare

uint8_t netware_connection_number() {
  note_machine_activity();
  return netware.connection;
}

uint8_t netware_print_request(const uint8_t* request, uint8_t* reply) {
  note_machine_activity();
  (void)reply;  // every request this program makes asks for an empty reply
  if (netware.connection == 0 || !request) return 0xFF;
  const std::size_t length = 2 + read_le16(request);
  netware.requests.emplace_back(request, request + length);
  const int number = static_cast<int>(netware.requests.size());
  return (netware.fail_at > 0 && number >= netware.fail_at) ? 0xFF : 0x00;
}

// ---------------------------------------------------------------- tests

void script_printer_status(uint8_t printer, std::vector<uint8_t> statuses) {
  if (HostPort* p = printer_port(printer)) p->script.assign(statuses.begin(), statuses.end());
}

void script_serial_status(uint8_t port, std::vector<uint8_t> line_statuses) {
  if (HostPort* p = serial_port(port)) p->script.assign(line_statuses.begin(), line_statuses.end());
}

uint8_t serial_port_parameters(uint8_t port) {
  HostPort* p = serial_port(port);
  return p ? p->parameters : 0;
}

int printer_port_command(uint8_t printer) {
  HostPort* p = printer_port(printer);
  return p && p->child > 0 ? p->child : -1;
}

void install_test_print_spooler(bool accept) {
  spooler = TestSpooler{};
  spooler.installed = true;
  spooler.accept = accept;
}

const std::vector<std::string>& spooled_files() { return spooler.files; }

void install_test_netware(uint8_t connection, int fail_at) {
  netware = TestNetware{};
  netware.connection = connection;
  netware.fail_at = fail_at;
}

const std::vector<std::vector<uint8_t>>& netware_requests() { return netware.requests; }

void reset_printer_ports() {
  end_host_sides_at_exit();
  for (HostPort& p : printers) p = HostPort{};
  for (HostPort& p : serial_ports) p = HostPort{};
  spooler = TestSpooler{};
  netware = TestNetware{};
}
