// The terminal back end (terminfo capabilities, its own tty modes, the frame
// writer), and the process signals around it.
#include "platform/terminal_backend.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/bios_keyboard.h"
#include "platform/bios_video.h"
#include "platform/cp437.h"
#include "platform/dos.h"
#include "platform/frame_writer.h"
#include "platform/host_process.h"
#include "platform/mouse_driver.h"
#include "platform/pc_memory.h"
#include "platform/rgb_picture.h"
#include "platform/kernel.h"
#include "platform/screen_capture.h"
#include "platform/task_switcher.h"
#include "platform/terminal_caps.h"


// ---- Signals -------------------------------------------------------------------
//
// Handlers only set flags and wake the key poll through a pipe, except on
// the ways out that never come back to the program (a fatal signal, a
// second request to end): those restore the terminal with async-signal-safe
// calls from the strings prepared at start-up.

namespace {

volatile sig_atomic_t g_end_signal = 0;
volatile sig_atomic_t g_resized = 0;
volatile sig_atomic_t g_resumed = 0;
volatile sig_atomic_t g_capture = 0;  // pvx capture asked for the screen
volatile sig_atomic_t g_terminal_owned = 0;  // program mode is on: restore on a hard way out
volatile sig_atomic_t g_kernel_lost = 0;  // the kernel that ran this task is gone
int g_wake_pipe[2] = {-1, -1};
bool g_tstp_ignored = false;
bool g_signals_installed = false;

char g_restore[512];
std::size_t g_restore_length = 0;
struct termios g_shell_termios;
bool g_have_shell_termios = false;

constexpr int END_SIGNALS[] = {SIGTERM, SIGHUP, SIGINT};
constexpr int FATAL_SIGNALS[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT, SIGTRAP, SIGSYS};
constexpr int OTHER_SIGNALS[] = {SIGWINCH, SIGCONT, SIGTSTP, SIGXFSZ, SIGALRM, SIGUSR1};
struct sigaction g_old_actions[NSIG];

void write_all(int fd, const char* data, std::size_t length) {
  while (length > 0) {
    const ssize_t n = write(fd, data, length);
    if (n < 0) {
      if (errno == EINTR) continue;
      return;
    }
    data += n;
    length -= static_cast<std::size_t>(n);
  }
}

void wake_poll() {
  if (g_wake_pipe[1] >= 0) {
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = write(g_wake_pipe[1], &byte, 1);
  }
}

// Async-signal-safe: mouse reports off, keypad mode off, attributes and
// cursor back, the normal screen, the shell's tty modes.
void restore_terminal_now() {
  if (!g_terminal_owned) return;
  g_terminal_owned = 0;
  write_all(STDOUT_FILENO, g_restore, g_restore_length);
  if (g_have_shell_termios) tcsetattr(STDOUT_FILENO, TCSANOW, &g_shell_termios);
}

// The program is asked to end (a hang-up, SIGTERM, SIGINT): the first
// request saves at the next key poll, as a suspend would. A hang-up or a
// logout often arrives twice (to the process group, and again from the
// shell), so a second one changes nothing; a third, or the save not done
// within END_TIMEOUT_SECONDS, ends the program at once.
constexpr unsigned END_TIMEOUT_SECONDS = 10;
constexpr int END_REQUESTS_TO_END_AT_ONCE = 3;
volatile sig_atomic_t g_end_requests = 0;
int g_notice_fd = -1;  // the parent's notice pipe (parent_notice_fd), or -1

void end_at_once() {
  restore_terminal_now();
  _exit(128 + (g_end_signal != 0 ? g_end_signal : SIGHUP));
}

void ask_to_end(int sig) {
  if (g_end_signal == 0) {
    g_end_signal = sig;
    alarm(END_TIMEOUT_SECONDS);
  }
}

// A task whose kernel (pvx) is gone: its notice pipe has no reader. It
// ends as at a hang-up (saving first), and the terminal is not its own any
// more: the shell has it back, so nothing more is written to it, not even
// the terminal's defaults. Async-signal-safe.
bool check_kernel_lost() {
  if (g_kernel_lost) return true;
  if (g_notice_fd < 0 || !parent_gone()) return false;
  g_kernel_lost = 1;
  g_terminal_owned = 0;
  ask_to_end(SIGHUP);
  wake_poll();
  return true;
}

void on_end_signal(int sig) {
  if (g_notice_fd >= 0) write_parent_notice(static_cast<uint8_t>(sig));
  g_end_requests = g_end_requests + 1;
  ask_to_end(sig);
  check_kernel_lost();
  if (g_end_requests >= END_REQUESTS_TO_END_AT_ONCE) end_at_once();
  wake_poll();
}

void on_end_timeout(int) { end_at_once(); }

// True when the terminal on standard input has gone: poll reports a
// hang-up, or its settings can no longer be read.
bool terminal_hung_up() {
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  if (poll(&p, 1, 0) > 0 && (p.revents & (POLLHUP | POLLNVAL))) return true;
  struct termios t;
  return tcgetattr(STDIN_FILENO, &t) != 0 && (errno == EIO || errno == ENOTTY || errno == EBADF);
}

void on_resize(int) {
  g_resized = 1;
  wake_poll();
}

void on_capture(int) {
  g_capture = 1;
  wake_poll();
}

// Also the parent-death signal of a task (see install_terminal_signals):
// a continued task first looks whether its kernel is still there.
void on_continue(int) {
  check_kernel_lost();
  g_resumed = 1;
  wake_poll();
}

void install_handler(int sig, void (*handler)(int), int flags);

// A stop asked from outside (kill -TSTP): give the terminal back first,
// then stop as the default action would; repaint once continued.
void on_stop(int sig) {
  const int saved_errno = errno;
  restore_terminal_now();
  signal(sig, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, sig);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);
  raise(sig);
  // Continued (or the stop was discarded: no job control).
  install_handler(sig, on_stop, SA_RESTART);
  g_resumed = 1;
  wake_poll();
  errno = saved_errno;
}

void on_fatal(int sig, siginfo_t* info, void*) {
  restore_terminal_now();
  sigaction(sig, &g_old_actions[sig], nullptr);
  // A fault returns to the faulting instruction, which now meets the
  // previous action; a signal that was sent is raised again.
  if (info == nullptr || info->si_code <= 0 || sig == SIGABRT || sig == SIGQUIT) raise(sig);
}

void install_handler(int sig, void (*handler)(int), int flags) {
  struct sigaction action;
  std::memset(&action, 0, sizeof action);
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  action.sa_flags = flags;
  sigaction(sig, &action, nullptr);
}

void restore_at_exit() { restore_terminal_now(); }

int64_t monotonic_ms() {
  struct timespec ts;
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void drain_wake_pipe() {
  char buffer[64];
  while (g_wake_pipe[0] >= 0 && read(g_wake_pipe[0], buffer, sizeof buffer) > 0) {
  }
}

// Waits on the wake pipe alone (no input is read): for the grace period of
// a program that was told to end.
void sleep_on_wake_pipe(int timeout_ms) {
  if (timeout_ms <= 0) return;
  struct pollfd fd = {g_wake_pipe[0], POLLIN, 0};
  if (poll(&fd, 1, timeout_ms) > 0) drain_wake_pipe();
}

}  // namespace

void install_terminal_signals() {
  if (g_signals_installed) return;
  g_signals_installed = true;
  g_end_signal = 0;
  g_end_requests = 0;
  g_notice_fd = parent_notice_fd();
  g_resized = 0;
  g_resumed = 0;
  if (g_wake_pipe[0] < 0 && pipe2(g_wake_pipe, O_NONBLOCK | O_CLOEXEC) != 0) {
    g_wake_pipe[0] = g_wake_pipe[1] = -1;
  }
  for (int sig : END_SIGNALS) {
    sigaction(sig, nullptr, &g_old_actions[sig]);
    install_handler(sig, on_end_signal, 0);
  }
  for (int sig : OTHER_SIGNALS) sigaction(sig, nullptr, &g_old_actions[sig]);
  install_handler(SIGALRM, on_end_timeout, 0);
  install_handler(SIGWINCH, on_resize, SA_RESTART);
  install_handler(SIGCONT, on_continue, SA_RESTART);
  install_handler(SIGUSR1, on_capture, SA_RESTART);  // pvx capture
  announce_capture_target();
  // A write past the file size limit fails (and the save with it) instead
  // of ending the program.
  install_handler(SIGXFSZ, SIG_IGN, 0);
  // A shell without job control starts its commands with SIGTSTP ignored;
  // then the program never stops itself.
  g_tstp_ignored = g_old_actions[SIGTSTP].sa_handler == SIG_IGN;
  if (!g_tstp_ignored) install_handler(SIGTSTP, on_stop, SA_RESTART);
  for (int sig : FATAL_SIGNALS) {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_sigaction = on_fatal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_SIGINFO;
    sigaction(sig, &action, &g_old_actions[sig]);
  }
  // A task of pvx is continued when pvx ends, however it ends (a stopped
  // task could not save otherwise); the handler then finds the kernel gone.
  // One that started after pvx had gone already is told at once.
  if (g_notice_fd >= 0 && watch_parent_death(SIGCONT)) check_kernel_lost();
  static bool at_exit_registered = false;
  if (!at_exit_registered) {
    at_exit_registered = true;
    std::atexit(restore_at_exit);
  }
}

void remove_terminal_signals() {
  if (!g_signals_installed) return;
  g_signals_installed = false;
  withdraw_capture_target();
  alarm(0);
  for (int sig : END_SIGNALS) sigaction(sig, &g_old_actions[sig], nullptr);
  for (int sig : OTHER_SIGNALS) sigaction(sig, &g_old_actions[sig], nullptr);
  for (int sig : FATAL_SIGNALS) sigaction(sig, &g_old_actions[sig], nullptr);
}

int terminal_end_signal() { return g_end_signal; }

// ---- The terminal ---------------------------------------------------------------

namespace {

constexpr const char* MOUSE_ON = "\x1b[?1000h\x1b[?1006h";
constexpr const char* MOUSE_OFF = "\x1b[?1006l\x1b[?1000l";
// The beep for a typed character no key of the PC gives.
constexpr uint32_t REFUSED_KEY_TONE_HZ = 880;
constexpr uint32_t HIGHEST_AUDIBLE_HZ = 20000;

// The program's tty modes: bytes as typed (no echo, no line editing, no
// signal keys, no flow control, CR not turned into LF), output as written.
struct termios raw_modes(const struct termios& shell) {
  struct termios t = shell;
  t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  t.c_cflag |= CS8;
  t.c_cc[VMIN] = 1;
  t.c_cc[VTIME] = 0;
  return t;
}

}  // namespace

struct TerminalBackend::Terminal {
  TerminalCaps caps;
  FrameWriter writer{caps};
  ScreenRenderer renderer{writer};
  int rows = 24, columns = 80;

  explicit Terminal(const TerminalCaps& c) : caps(c), writer(c) {}

  // Straight to the terminal; whatever the writer holds goes first.
  // Nothing reaches a terminal the task lost with its kernel.
  void send(std::string_view text) {
    flush();
    if (!g_kernel_lost) write_all(STDOUT_FILENO, text.data(), text.size());
  }
  void flush() {
    const std::string out = writer.take_output();
    if (!g_kernel_lost) write_all(STDOUT_FILENO, out.data(), out.size());
  }

  // The terminal's size may have changed while the program did not look;
  // what it shows is redrawn.
  void take_terminal_size() {
    struct winsize size;
    if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
      rows = size.ws_row;
      columns = size.ws_col;
    }
    writer.set_size(rows, columns);
    renderer.invalidate();
  }
};

// ---- The back end ------------------------------------------------------------------

TerminalBackend::TerminalBackend(Mode mode) : mode_(mode) {}

TerminalBackend::~TerminalBackend() {
  if (started_) shut_down();
}

bool TerminalBackend::start() {
  if (started_) return true;
  if (const char* delay = std::getenv("ESCDELAY")) {
    const int ms = std::atoi(delay);
    if (ms >= 0 && ms <= 10000) escape_delay_ms_ = ms;
  }
  TerminalInputOptions options;
  options.lf_is_ctrl_enter = mode_ == Mode::Screen && isatty(STDIN_FILENO);
  const char* term = std::getenv("TERM");
  options.shifted_function_keys_as_f11_f20 =
      term != nullptr && (std::strncmp(term, "linux", 5) == 0 || std::strncmp(term, "rxvt", 4) == 0);
  decoder_ = TerminalInputDecoder(options);

  if (mode_ == Mode::Screen) {
    if (!isatty(STDOUT_FILENO)) return false;
    g_have_shell_termios = tcgetattr(STDOUT_FILENO, &g_shell_termios) == 0;
    if (!g_have_shell_termios) return false;
    TerminalCaps caps;
    if (!load_terminal_caps(nullptr, caps)) return false;  // cannot place the cursor: no screen to draw
    mouse_ = caps.mouse;

    // What a hard way out writes to give the terminal back.
    std::string restore;
    if (mouse_) restore += MOUSE_OFF;
    restore += caps.rmkx + caps.sgr0 + caps.cnorm + caps.rmcup;
    g_restore_length = std::min(restore.size(), sizeof g_restore);
    std::memcpy(g_restore, restore.data(), g_restore_length);

    job_control_ = isatty(STDIN_FILENO) && !g_tstp_ignored && tcgetpgrp(STDOUT_FILENO) == getpgrp();
    terminal_ = std::make_unique<Terminal>(caps);
    enter_program_mode();
  }
  started_ = true;
  return true;
}

// The terminal becomes the program's: its tty modes, the alternate screen,
// keypad mode and mouse reports. What it shows and its state are unknown
// until the next frame repaints everything.
void TerminalBackend::enter_program_mode() {
  if (!terminal_ || in_program_mode_ || g_kernel_lost) return;
  const struct termios modes = raw_modes(g_shell_termios);
  tcsetattr(STDOUT_FILENO, TCSADRAIN, &modes);
  terminal_->take_terminal_size();
  std::string text = terminal_->caps.smcup + terminal_->caps.smkx;
  if (mouse_) text += MOUSE_ON;
  terminal_->send(text);
  in_program_mode_ = true;
  g_terminal_owned = 1;
}

// The terminal's defaults come back: attributes, the cursor, the normal
// screen (or, without one, the cursor on the last row), the shell's tty
// modes.
void TerminalBackend::leave_program_mode() {
  if (!terminal_ || !in_program_mode_) return;
  if (g_kernel_lost) {
    drop_terminal();
    return;
  }
  const TerminalCaps& caps = terminal_->caps;
  std::string text;
  if (mouse_) text += MOUSE_OFF;
  text += caps.rmkx + caps.sgr0 + caps.cnorm;
  if (caps.rmcup.empty()) {
    text += expand_capability(caps.cup, terminal_->rows - 1, 0);
  } else {
    text += caps.rmcup;
  }
  terminal_->send(text);
  terminal_->writer.forget();
  if (g_have_shell_termios) tcsetattr(STDOUT_FILENO, TCSADRAIN, &g_shell_termios);
  in_program_mode_ = false;
  g_terminal_owned = 0;
}

// Keys are waiting to be read: decoded, or still in the terminal's queue.
bool TerminalBackend::input_waiting() const {
  if (!backlog_.empty()) return true;
  if (input_ended_) return false;
  struct pollfd p = {STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, 0) > 0 && (p.revents & POLLIN);
}

// The terminal is the shell's again (the task lost its kernel): what it
// shows and its modes are left to the shell.
void TerminalBackend::drop_terminal() {
  if (terminal_) terminal_->writer.forget();
  in_program_mode_ = false;
  released_ = true;
  g_terminal_owned = 0;
}

// Standard input is a terminal this process may read and draw on now: its
// process group is the terminal's foreground. A job the shell put in the
// background (or whose kernel was stopped alone) neither reads nor draws,
// so it never stops on the terminal's access signals and never paints
// over the shell.
bool TerminalBackend::in_foreground() const {
  if (!isatty(STDIN_FILENO)) return true;
  const pid_t group = tcgetpgrp(STDIN_FILENO);
  return group < 0 || group == getpgrp();
}

void TerminalBackend::flush_screen() {
  if (!terminal_ || !in_program_mode_ || released_) return;
  if (!in_foreground()) {
    modes_in_doubt_ = true;
    return;
  }
  // A burst of keys (a paste, a held key, a key script) is drawn a few
  // dozen times a second, not once a key: the frame after the last key
  // shows everything.
  const int64_t now = monotonic_ms();
  if (now - last_flush_ms_ < BURST_FLUSH_INTERVAL_MS && input_waiting()) return;
  last_flush_ms_ = now;
  if (g_resized) {
    g_resized = 0;
    terminal_->take_terminal_size();
    if (picture_ != nullptr) draw_picture();
  }
  if (picture_ != nullptr) return;  // the picture stands until a text mode is set
  const uint16_t segment = video_active_segment();
  const uint8_t* video = segment_base(segment);
  if (video == nullptr) return;
  RowDamage damage[MAX_TEXT_ROWS];
  take_video_damage(segment, damage);
  ScreenSnapshot snapshot;
  snapshot.video = video;
  snapshot.rows = video_rows();
  snapshot.columns = video_columns();
  snapshot.monochrome = segment == SEG_VIDEO_MONO;
  snapshot.damage = damage;
  snapshot.cursor = bios_read_cursor();
  snapshot.pointer_visible = mouse_ && mouse_pointer_visible();
  if (snapshot.pointer_visible) mouse_pointer_cell(snapshot.pointer_row, snapshot.pointer_column);
  terminal_->renderer.render(snapshot, terminal_->rows, terminal_->columns);
  terminal_->flush();
}

void TerminalBackend::handle_signals() {
  if (check_kernel_lost() && in_program_mode_) drop_terminal();
  if (g_resumed) {
    g_resumed = 0;
    modes_in_doubt_ = true;
  }
  // Stopped from outside (the stop handler gave the terminal back) or the
  // terminal was the shell's for a while: the modes and the screen are the
  // program's again as soon as it has the terminal.
  if (modes_in_doubt_ && terminal_ && !released_ && in_foreground()) {
    modes_in_doubt_ = false;
    leave_program_mode();
    enter_program_mode();
    if (picture_ != nullptr) draw_picture();
    flush_screen();
  }
  if (g_resized) flush_screen();
  if (g_capture) {
    g_capture = 0;
    capture_screen_now();
  }
  if (g_end_signal != 0 && !ending_) end_program();
}

// The program is asked to end: the task switcher's query lets the applet
// save its data as for a suspension, then the program terminates.
void TerminalBackend::end_program() {
  if (ending_) return;
  ending_ = true;
  const int sig = g_end_signal != 0 ? g_end_signal : SIGHUP;
  end_code_ = 128 + sig;
  ending_since_ms_ = monotonic_ms();
  switcher_query_end();
  dos_terminate(static_cast<uint8_t>(end_code_));
}

// The kernel captures the applet's screen; a failed capture rings the bell.
void TerminalBackend::capture_screen_now() {
  captured_ = true;
  flush_screen();
  const CaptureOutcome outcome = capture_applet_screen();
  if (!outcome.ok && terminal_ && in_program_mode_) terminal_->send(terminal_->caps.bel);
}

void TerminalBackend::deliver_backlog() {
  std::size_t used = 0;
  for (; used < backlog_.size(); ++used) {
    const TerminalEvent& e = backlog_[used];
    if (e.kind == TerminalEvent::Kind::Key && e.word == CAPTURE_KEY_WORD) {
      capture_screen_now();  // the kernel's key: never reaches the applet
      ++used;
      break;  // the applet runs on (its idle hook) before anything else
    } else if (e.kind == TerminalEvent::Kind::Key && e.word == KERNEL_KEY_WORD) {
      // The kernel's other key, which never reaches the applet either:
      // under pvx the kernel's screen comes up, and the applet then runs on
      // (its idle hook picks up the suspension) before anything else.
      if (kernel_key_pressed()) {
        captured_ = true;
        ++used;
        break;
      }
    } else if (e.kind == TerminalEvent::Kind::Key) {
      if (keyboard_buffer_count() >= KEYBOARD_BUFFER_WORDS) break;  // the rest waits
      keyboard_key_typed(e.word);
    } else if (e.kind == TerminalEvent::Kind::MousePress) {
      mouse_set_position(static_cast<int16_t>(e.column * 8), static_cast<int16_t>(e.row * 8));
    } else {
      mouse_driver_click(e.row, e.column, e.button);
    }
  }
  backlog_.erase(backlog_.begin(), backlog_.begin() + static_cast<std::ptrdiff_t>(used));
}

// Reads what standard input has; false at its end: the end of a file or
// pipe, or a terminal that hung up. A terminal read that gives nothing or
// fails while the terminal is still there (a read that lost a race, a
// moment in the background) is not an end: the read is tried again.
bool TerminalBackend::read_input() {
  char bytes[256];
  // A read the shell's taking the terminal overtook (between the look at
  // the foreground and the read) fails with EIO instead of stopping the
  // program in it, and is tried again once the terminal is back.
  sigset_t ttin, old;
  sigemptyset(&ttin);
  sigaddset(&ttin, SIGTTIN);
  sigprocmask(SIG_BLOCK, &ttin, &old);
  const ssize_t n = read(STDIN_FILENO, bytes, sizeof bytes);
  const int read_errno = errno;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  errno = read_errno;
  if (n < 0 && errno == EIO && isatty(STDIN_FILENO) && !in_foreground()) return true;
  if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) return true;
  if (n <= 0) {
    const int error = n < 0 ? errno : 0;
    if (!isatty(STDIN_FILENO)) return error == EINTR;
    if (terminal_hung_up()) return false;
    // Nothing to read after all: do not spin on a terminal that keeps
    // saying it has input.
    struct timespec pause {0, 10 * 1000 * 1000};
    nanosleep(&pause, nullptr);
    return true;
  }
  std::vector<TerminalEvent> events;
  decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(n)), events);
  if (decoder_.pending()) pending_since_ms_ = monotonic_ms();
  for (const TerminalEvent& e : events) {
    if (e.kind == TerminalEvent::Kind::Refused) {
      // As a PC's keyboard beeps at a key it cannot take.
      tone(REFUSED_KEY_TONE_HZ, 1);
      continue;
    }
    if (e.kind != TerminalEvent::Kind::Key && !mouse_) continue;
    backlog_.push_back(e);
  }
  return true;
}

void TerminalBackend::pump_input(int timeout_ms) {
  if (!started_) return;
  if (ending_) {
    // Saving before the end: no more keys. A program that waits for one
    // anyway is ended after a grace period.
    sleep_on_wake_pipe(timeout_ms);
    if (monotonic_ms() - ending_since_ms_ > 5000) dos_terminate(static_cast<uint8_t>(end_code_));
    return;
  }
  handle_signals();
  deliver_backlog();
  if (captured_) {
    captured_ = false;
    return;
  }
  if (!backlog_.empty()) return;
  if (input_ended_ && !decoder_.pending() && keyboard_buffer_count() == 0) end_program();

  const int64_t deadline = monotonic_ms() + (timeout_ms > 0 ? timeout_ms : 0);
  for (;;) {
    const int64_t now = monotonic_ms();
    int64_t wait = deadline - now;
    if (decoder_.pending()) wait = std::min(wait, pending_since_ms_ + escape_delay_ms_ - now);
    // In the background nothing is read (the shell reads the keys); the
    // program looks now and then whether it has the terminal again.
    const bool foreground = in_foreground();
    if (!foreground) {
      modes_in_doubt_ = true;
      wait = std::min<int64_t>(wait, BACKGROUND_LOOK_MS);
    }
    if (wait < 0) wait = 0;
    // Once input has ended only the escape delay and signals are waited for.
    const bool read_keys = !input_ended_ && foreground;
    struct pollfd fds[2] = {{read_keys ? STDIN_FILENO : -1, POLLIN, 0}, {g_wake_pipe[0], POLLIN, 0}};
    const int ready = poll(fds, g_wake_pipe[0] >= 0 ? 2 : 1, static_cast<int>(wait));
    if (ready > 0 && (fds[1].revents & POLLIN)) drain_wake_pipe();
    if (ready > 0 && (fds[0].revents & (POLLIN | POLLHUP | POLLERR))) {
      if (!read_input()) input_ended_ = true;
    }
    if (ready > 0 && (fds[0].revents & POLLNVAL)) input_ended_ = true;
    if (decoder_.pending() && monotonic_ms() - pending_since_ms_ >= escape_delay_ms_) {
      std::vector<TerminalEvent> events;
      decoder_.timeout(events);
      backlog_.insert(backlog_.end(), events.begin(), events.end());
    }
    const std::size_t before = backlog_.size();
    deliver_backlog();
    const bool delivered = backlog_.size() != before || !backlog_.empty();
    handle_signals();
    // After a capture the applet picks up what its suspension changed (the
    // grabber reloads its database) before it sees the next key.
    if (captured_) {
      captured_ = false;
      return;
    }
    if (delivered) return;
    // Input has ended and every key it gave has been read.
    if (input_ended_ && !decoder_.pending() && keyboard_buffer_count() == 0) end_program();
    if (monotonic_ms() >= deadline) return;
  }
}

void TerminalBackend::tone(uint32_t frequency, uint32_t) {
  // A tone above hearing is a pause (a button's press, any tone with the
  // sound switched off): no bell.
  if (!terminal_ || !in_program_mode_ || frequency == 0 || frequency > HIGHEST_AUDIBLE_HZ) return;
  if (!in_foreground()) return;  // the shell's terminal now
  const int64_t now = monotonic_ms();
  if (now - last_bell_ms_ < 250) return;  // a few rings a second at most
  last_bell_ms_ = now;
  terminal_->send(terminal_->caps.bel);
}

// The picture scaled to fit the terminal, keeping its proportions: each
// cell is two pixels of 24-bit colour (upper half block), each the average
// of the picture's pixels it covers.
void TerminalBackend::draw_picture() {
  if (!terminal_ || !in_program_mode_ || released_ || picture_ == nullptr) return;
  if (!in_foreground()) {
    modes_in_doubt_ = true;  // drawn once the terminal is back
    return;
  }
  const RgbPicture& p = *picture_;
  std::string out = "\x1b[?25l\x1b[0m\x1b[H\x1b[2J";
  const int term_columns = terminal_->columns, term_rows = terminal_->rows;
  if (p.width > 0 && p.height > 0 && term_columns > 0 && term_rows > 0) {
    const double scale = std::min(static_cast<double>(term_columns) / p.width, 2.0 * term_rows / p.height);
    const int out_w = std::max(1, static_cast<int>(p.width * scale));
    const int out_h = std::max(1, static_cast<int>(p.height * scale));  // half rows
    const int left = (term_columns - out_w) / 2;
    const int top = (2 * term_rows - out_h) / 4;
    auto sample = [&](int ox, int oy) {
      const int x0 = static_cast<int>(ox / scale), x1 = std::max(x0 + 1, std::min(p.width, static_cast<int>((ox + 1) / scale)));
      const int y0 = static_cast<int>(oy / scale), y1 = std::max(y0 + 1, std::min(p.height, static_cast<int>((oy + 1) / scale)));
      uint32_t r = 0, g = 0, b = 0, n = 0;
      for (int y = y0; y < y1 && y < p.height; ++y)
        for (int x = x0; x < x1 && x < p.width; ++x) {
          const uint32_t c = p.at(x, y);
          r += c >> 16 & 0xFF, g += c >> 8 & 0xFF, b += c & 0xFF, ++n;
        }
      if (n == 0) return std::array<uint32_t, 3>{0, 0, 0};
      return std::array<uint32_t, 3>{r / n, g / n, b / n};
    };
    char cell[64];
    for (int row = 0; row * 2 < out_h; ++row) {
      std::snprintf(cell, sizeof cell, "\x1b[%d;%dH", top + row + 1, left + 1);
      out += cell;
      for (int column = 0; column < out_w; ++column) {
        const auto up = sample(column, 2 * row);
        const auto down = 2 * row + 1 < out_h ? sample(column, 2 * row + 1) : std::array<uint32_t, 3>{0, 0, 0};
        std::snprintf(cell, sizeof cell, "\x1b[38;2;%u;%u;%um\x1b[48;2;%u;%u;%um\xe2\x96\x80", up[0], up[1], up[2],
                      down[0], down[1], down[2]);
        out += cell;
      }
      out += "\x1b[0m";
    }
  }
  terminal_->send(out);
  terminal_->writer.forget();  // the text screen is drawn whole again after the picture
}

void TerminalBackend::show_picture(const RgbPicture* picture) {
  if (picture == nullptr) {
    if (picture_ == nullptr) return;
    picture_ = nullptr;
    if (terminal_) terminal_->renderer.invalidate();
    flush_screen();
    return;
  }
  picture_ = picture;
  draw_picture();
}

bool TerminalBackend::interactive() const { return terminal_ != nullptr && job_control_; }

void TerminalBackend::suspend() {
  if (!interactive() || !in_program_mode_ || released_) return;
  leave_program_mode();
  released_ = true;
  // The whole job stops (the kernel's command that started us included),
  // so the shell gets the terminal back; returns once continued, or at once
  // when nobody can continue us.
  kill(0, SIGTSTP);
  released_ = false;
  g_resumed = 0;
  // Continued in the background (bg): the terminal is taken back once the
  // job is in the foreground again.
  modes_in_doubt_ = !in_foreground();
  if (modes_in_doubt_) return;
  enter_program_mode();
  flush_screen();
}

void TerminalBackend::release_terminal() {
  if (!terminal_ || released_) return;
  leave_program_mode();
  released_ = true;
}

void TerminalBackend::reclaim_terminal() {
  if (!terminal_ || !released_ || check_kernel_lost()) return;
  released_ = false;
  g_resumed = 0;
  modes_in_doubt_ = false;
  enter_program_mode();
  if (picture_ != nullptr) draw_picture();
  flush_screen();
}

void TerminalBackend::shut_down() {
  if (!started_) return;
  started_ = false;
  std::string text;
  const uint16_t segment = video_active_segment();
  if (const uint8_t* video = segment_base(segment)) text = screen_text_for_exit(video, video_rows(), video_columns());
  bool print = mode_ == Mode::Stream;
  if (terminal_) {
    leave_program_mode();
    // The last screen stays readable after the alternate screen goes (a
    // fatal message), unless the program was told to end from outside (a
    // hang-up, SIGTERM, pvx ending its tasks): then nobody is reading it.
    print = !terminal_->caps.smcup.empty() && !ending_ && !g_kernel_lost;
    terminal_.reset();
  }
  released_ = false;
  if (print && !text.empty()) {
    write_all(STDOUT_FILENO, text.data(), text.size());
    kernel_note_exit_text(text);
  }
}
