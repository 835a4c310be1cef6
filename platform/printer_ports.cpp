// The printer ports, the DOS print spooler and NetWare print services of the
// stand-in PC. Each port keeps its host side: a file (or host device) opened
// for appending, or a print command whose standard input is a socket, so
// that a command that ends early gives a failed write instead of SIGPIPE.
#include "platform/printer_ports.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <ctime>

#include "platform/dos_files.h"
#include "platform/host_process.h"
#include "platform/little_endian.h"
#include "platform/machine.h"

namespace {

struct HostPort {
  std::string device;          // "LPT1", "COM2", ...
  int fd = -1;                 // file, host device, or the command's input
  bool command = false;        // fd is a socket to a print command
  pid_t child = -1;
  int error_fd = -1;           // the command's error output (non-blocking read end)
  std::string error_output;    // what it wrote there so far (the first line counts)
  std::string error;           // why the command failed: kept until the next job starts
  std::string pending;         // bytes for the command not sent yet
  bool failed = false;         // the destination refused; off line until the job ends
  std::deque<uint8_t> script;  // statuses a test has arranged
  uint8_t parameters = 0;      // serial: the latest initialisation byte
};

std::array<HostPort, BIOS_PRINTERS> printers;
std::array<HostPort, BIOS_SERIAL_PORTS> serial_ports;
std::vector<pid_t> stragglers;  // commands that were still printing when their job ended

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
      if (p.error_output.size() < 512) p.error_output.append(buffer, static_cast<std::size_t>(n));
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
  return line.substr(0, 160);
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
  // its default and none blocked, whatever this program set up for itself.
  HostProcessPlan plan;
  plan.program = words[0];
  plan.search_path = true;
  plan.args = words;
  plan.streams = {HostStream::descriptor(sv[1]), HostStream::null(), HostStream::descriptor(errors[1])};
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
  ::fcntl(sv[0], F_SETFL, ::fcntl(sv[0], F_GETFL) | O_NONBLOCK);
  ::fcntl(errors[0], F_SETFL, ::fcntl(errors[0], F_GETFL) | O_NONBLOCK);
  p.fd = sv[0];
  p.command = true;
  p.child = pid;
  p.error_fd = errors[0];
  p.error_output.clear();
  return true;
}

// Opens (or starts) the port's destination when it is not open yet.
bool destination_open(HostPort& p) {
  if (p.failed) return false;
  if (p.fd >= 0) return true;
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

// Bytes for a print command are kept and sent in blocks: a socket holds
// far fewer one-byte sends than its buffer has room for.
constexpr std::size_t COMMAND_BLOCK = 1024;
constexpr std::size_t COMMAND_HELD = 8 * COMMAND_BLOCK;  // more held: the port is busy

// The command stopped taking its input: it has ended, or soon will.
void command_refused(HostPort& p) {
  for (int i = 0; i < 100 && !command_ended(p); ++i) {
    struct timespec pause {0, 10 * 1000 * 1000};
    ::nanosleep(&pause, nullptr);
  }
  if (p.error.empty()) p.error = "the print program stopped reading its input";
  p.failed = true;
  p.pending.clear();
}

// Sends what the command's input takes now; false when it refused.
bool send_pending(HostPort& p) {
  while (!p.pending.empty()) {
    ssize_t n = ::send(p.fd, p.pending.data(), p.pending.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n > 0) {
      p.pending.erase(0, static_cast<std::size_t>(n));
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

Written host_write(HostPort& p, uint8_t byte) {
  if (!destination_open(p)) return Written::failed;
  if (p.command) {
    if (p.pending.size() >= COMMAND_BLOCK && !send_pending(p)) return Written::failed;
    if (p.pending.size() >= COMMAND_HELD) return Written::busy;
    p.pending.push_back(static_cast<char>(byte));
    return Written::yes;
  }
  for (;;) {
    ssize_t n = ::write(p.fd, &byte, 1);
    if (n == 1) return Written::yes;
    if (n < 0 && errno == EINTR) continue;
    p.failed = true;
    return Written::failed;
  }
}

// A print command that cannot take a byte now (its input is full).
bool command_busy(HostPort& p) {
  if (!p.command || p.fd < 0) return false;
  if (p.pending.size() >= COMMAND_BLOCK && !send_pending(p)) return false;  // failed: the status says so
  return p.pending.size() >= COMMAND_HELD;
}

// The rest of a job's bytes, while the command takes them (a few seconds at most).
void drain_pending(HostPort& p) {
  for (int i = 0; i < 500 && !p.pending.empty() && !p.failed; ++i) {
    if (!send_pending(p)) return;
    if (p.pending.empty()) return;
    struct pollfd w {p.fd, POLLOUT, 0};
    ::poll(&w, 1, 10);
  }
}

bool end_output(HostPort& p) {
  if (p.fd >= 0 && p.command) drain_pending(p);
  p.pending.clear();
  if (p.fd >= 0) {
    if (p.command) ::shutdown(p.fd, SHUT_WR);
    ::close(p.fd);
  }
  if (p.child > 0) {
    // Give the command a few seconds to print what it got.
    bool ended = false;
    for (int i = 0; i < 500 && !(ended = command_ended(p)); ++i) {
      collect_error_output(p);
      struct timespec pause {0, 10 * 1000 * 1000};
      ::nanosleep(&pause, nullptr);
    }
    if (!ended) stragglers.push_back(p.child);
  }
  if (p.error_fd >= 0) ::close(p.error_fd);
  p.error_fd = -1;
  p.fd = -1;
  p.command = false;
  p.child = -1;
  p.failed = false;
  return p.error.empty();
}

// The next status a test arranged, if any.
bool scripted(HostPort& p, uint8_t& status) {
  if (p.script.empty()) return false;
  status = p.script.front();
  p.script.pop_front();
  return true;
}

uint8_t printer_own_status(HostPort& p) {
  if (!destination_open(p)) return PRINTER_OFF_LINE;
  if (command_busy(p)) return PRINTER_SELECTED;
  return p.failed ? PRINTER_OFF_LINE : PRINTER_READY;
}

uint8_t serial_own_status(HostPort& p) {
  if (!destination_open(p)) return SERIAL_TIME_OUT;
  if (command_busy(p)) return 0;
  return p.failed ? SERIAL_TIME_OUT : SERIAL_READY;
}

uint8_t serial_modem_status(uint8_t line) { return (line & SERIAL_TIME_OUT) ? 0x00 : 0xB0; }  // CTS, DSR, DCD

constexpr uint8_t INVALID_PRINTER = PRINTER_OFF_LINE | PRINTER_TIME_OUT;

}  // namespace

// ---------------------------------------------------------------- INT 17h

uint8_t bios_printer_write(uint8_t printer, uint8_t character) {
  HostPort* p = printer_port(printer);
  if (!p) return INVALID_PRINTER;
  uint8_t status = 0;
  if (!scripted(*p, status)) status = printer_own_status(*p);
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
  uint8_t status = 0;
  if (!scripted(*p, status)) status = printer_own_status(*p);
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
  uint8_t line = 0;
  if (!scripted(*p, line)) line = serial_own_status(*p);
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
  uint8_t line = 0;
  if (!scripted(*p, line)) line = serial_own_status(*p);
  if (line & SERIAL_THR_EMPTY) note_machine_activity();  // as for the printer status
  return static_cast<uint16_t>(line << 8 | serial_modem_status(line));
}

// ---------------------------------------------------------------- host side

bool end_printer_port_output(uint8_t printer) {
  HostPort* p = printer_port(printer);
  return p ? end_output(*p) : true;
}

bool end_serial_port_output(uint8_t port) {
  HostPort* p = serial_port(port);
  return p ? end_output(*p) : true;
}

std::string printer_port_error(uint8_t printer) {
  HostPort* p = printer_port(printer);
  return p ? p->error : std::string{};
}

std::string serial_port_error(uint8_t port) {
  HostPort* p = serial_port(port);
  return p ? p->error : std::string{};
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
  for (HostPort& p : printers) {
    end_output(p);
    p = HostPort{};
  }
  for (HostPort& p : serial_ports) {
    end_output(p);
    p = HostPort{};
  }
  spooler = TestSpooler{};
  netware = TestNetware{};
}
