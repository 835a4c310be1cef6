#include "pvx/kernel_screen.h"

#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>

#include "platform/cp437.h"

namespace {

// Raw keys, the alternate screen and a hidden cursor while the screen is
// up; the terminal as it was afterwards.
class RawTerminal {
 public:
  RawTerminal() {
    have_modes_ = ::tcgetattr(STDIN_FILENO, &saved_) == 0;
    enter();
  }
  ~RawTerminal() { leave(); }
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

  // Raw keys, the alternate screen and no cursor; leave() puts the
  // terminal back as it was found (for good, or while pvx is stopped).
  void enter() {
    if (have_modes_) {
      struct termios raw = saved_;
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
      raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    put("\x1b[?1049h\x1b[?25l");
  }
  void leave() {
    put("\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?1049l");
    if (have_modes_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }

  // A write may take just part of the text, so the rest is sent in further rounds. An interrupted
  // write is repeated; any other failure drops the remaining text without a report.
  static void put(const std::string& text) {
    const char* p = text.data();
    std::size_t left = text.size();
    while (left > 0) {
      const ssize_t n = ::write(STDOUT_FILENO, p, left);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;
      p += n;
      left -= static_cast<std::size_t>(n);
    }
  }

 private:
  struct termios saved_ {};
  bool have_modes_ = false;
};

// Program names come from PVX.CFG in code page 437.
std::string shown_text(const std::string& text) {
  std::string out;
  for (unsigned char c : text) {
    // Control bytes become '?', so an escape byte in a program name cannot start a terminal
    // sequence. Bytes from 0x80 go through the code page table and then into UTF-8: 0x81 is U+00FC
    // and comes out as C3 BC.
    char32_t u = c < 0x20 ? U'?' : c < 0x80 ? char32_t(c) : cp437_to_unicode(c);
    if (u < 0x80) {
      out.push_back(static_cast<char>(u));
    } else if (u < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (u >> 6)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    } else {
      // Three bytes are enough, as code page 437 has no character above U+FFFF: 0xB0 is U+2591 and
      // becomes E2 96 91.
      out.push_back(static_cast<char>(0xE0 | (u >> 12)));
      out.push_back(static_cast<char>(0x80 | ((u >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (u & 0x3F)));
    }
  }
  return out;
}

// A text of UTF-8 characters (each one terminal cell) cut to at most
// width cells; control characters show as '?'.
std::string cut_to_width(const std::string& text, int width) {
  std::string out;
  int cells = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const bool continuation = (c & 0xC0) == 0x80;
    if (!continuation) {
      if (cells >= width) break;
      ++cells;
    }
    out.push_back(c < 0x20 || c == 0x7F ? '?' : static_cast<char>(c));
  }
  return out;
}

struct ListLine {
  std::string text;
  int item = -1;  // the item it shows, -1 for a heading or a blank
};

std::vector<ListLine> list_lines(const std::vector<KernelScreenItem>& items) {
  std::vector<ListLine> lines;
  KernelScreenItem::Kind section = KernelScreenItem::Kind::Quit;
  bool first = true;
  for (std::size_t i = 0; i < items.size(); ++i) {
    const KernelScreenItem& item = items[i];
    if (first || item.kind != section) {
      if (!first) lines.push_back({"", -1});
      switch (item.kind) {
        case KernelScreenItem::Kind::Applet: lines.push_back({"Applets", -1}); break;
        case KernelScreenItem::Kind::Program: lines.push_back({"Programs", -1}); break;
        case KernelScreenItem::Kind::Task: lines.push_back({"Running tasks", -1}); break;
        case KernelScreenItem::Kind::Quit: break;
      }
      section = item.kind;
      first = false;
    }
    std::string key = item.key != 0 ? std::string(1, item.key) : std::string(" ");
    lines.push_back({"  " + key + "  " + shown_text(item.label), static_cast<int>(i)});
  }
  return lines;
}

// Splits UTF-8 text into its lines (a last line end adds no empty line).
std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
    start = end + 1;
  }
  return lines;
}

constexpr const char* TITLE = " Pivora Professional";
constexpr const char* LIST_HINT = " Up, Down and Enter choose, or press an item's key.";
constexpr const char* NOTICE_HINT = " Press a key for the list.";

// The window of room rows onto n list lines that keeps line at in view:
// its first line, how many it shows, and whether marks stand above and
// below it (each taking a row).
struct ListWindow {
  int top = 0, shown = 0;
  bool above = false, below = false;
};
ListWindow list_window(int n, int room, int at) {
  ListWindow w;
  if (n <= room) {
    w.shown = n;
    return w;
  }
  if (room < 3) {  // no room for marks: the selected line and its neighbours
    w.top = std::clamp(at - room + 1, 0, n - room);
    w.shown = room;
    return w;
  }
  // Settles in a few rounds: each moves the window towards the line.
  for (int round = 0; round < 4; ++round) {
    w.above = w.top > 0;
    w.shown = room - (w.above ? 1 : 0);
    w.below = w.top + w.shown < n;
    if (w.below) --w.shown;
    w.shown = std::max(w.shown, 1);
    if (at < w.top) {
      w.top = at;
    } else if (at >= w.top + w.shown) {
      w.top = at - w.shown + 1;
    } else {
      break;
    }
  }
  return w;
}

void draw(const std::vector<KernelScreenItem>& items, int selected, const KernelScreenNews& news, bool notice) {
  struct winsize ws {};
  int rows = 25, columns = 80;
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0 && ws.ws_col > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  }
  std::string out = "\x1b[0m\x1b[2J\x1b[H";
  bool first = true;
  for (const KernelScreenLine& line : kernel_screen_lines(items, selected, news, notice, rows, columns)) {
    if (!first) out += "\r\n";
    first = false;
    switch (line.style) {
      case KernelScreenLine::Style::Plain: out += line.text; break;
      case KernelScreenLine::Style::Bold: out += "\x1b[1m" + line.text + "\x1b[0m"; break;
      case KernelScreenLine::Style::Selected:  // the bar from the second cell
        out += line.text.substr(0, 1) + "\x1b[7m" + line.text.substr(std::min<std::size_t>(1, line.text.size())) +
               "\x1b[0m";
        break;
    }
  }
  RawTerminal::put(out);
}

// Set while the screen waits: the terminal's size changed, a child ended,
// or pvx was asked to stop (kill -TSTP from outside: the screen reads raw
// keys, so no key of the terminal stops it).
volatile std::sig_atomic_t g_resized = 0;
volatile std::sig_atomic_t g_child_ended = 0;
volatile std::sig_atomic_t g_stop_asked = 0;
void note_resize(int) { g_resized = 1; }
void note_child(int) { g_child_ended = 1; }
void note_stop(int) { g_stop_asked = 1; }

// These signals interrupt the screen's read while it is up; the old
// dispositions come back afterwards. A SIGTSTP that pvx was started with
// ignored (no job control) stays ignored.
class ScreenSignals {
 public:
  ScreenSignals() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;  // no restart: the read returns
    action.sa_handler = note_resize;
    ::sigaction(SIGWINCH, &action, &old_winch_);
    ::sigaction(SIGTSTP, nullptr, &old_tstp_);
    if (old_tstp_.sa_handler != SIG_IGN) {
      action.sa_handler = note_stop;
      ::sigaction(SIGTSTP, &action, nullptr);
    }
    action.sa_handler = note_child;
    action.sa_flags = SA_NOCLDSTOP;
    ::sigaction(SIGCHLD, &action, &old_chld_);
  }
  ~ScreenSignals() {
    ::sigaction(SIGWINCH, &old_winch_, nullptr);
    ::sigaction(SIGTSTP, &old_tstp_, nullptr);
    ::sigaction(SIGCHLD, &old_chld_, nullptr);
  }
  ScreenSignals(const ScreenSignals&) = delete;
  ScreenSignals& operator=(const ScreenSignals&) = delete;

 private:
  struct sigaction old_winch_ {}, old_tstp_ {}, old_chld_ {};
};

}  // namespace

std::vector<KernelScreenItem> kernel_screen_items(const std::vector<std::string>& programs,
                                                  const std::vector<std::pair<int, std::string>>& tasks) {
  using Kind = KernelScreenItem::Kind;
  std::vector<KernelScreenItem> items = {
      {Kind::Applet, 0, "scheduler", "", "Scheduler", 'S'},
      {Kind::Applet, 0, "calculator", "", "Calculator", 'C'},
      {Kind::Applet, 0, "editor", "", "Editor", 'E'},
      {Kind::Applet, 0, "editor", "-clipboard", "Editor on the clipboard", 'B'},
      {Kind::Applet, 0, "grabber", "", "Grabber", 'G'},
  };
  for (std::size_t i = 0; i < programs.size(); ++i)
    items.push_back({Kind::Program, static_cast<int>(i), "", "", programs[i], 0});
  for (const auto& [slot, label] : tasks) {
    const char key = slot >= 1 && slot <= 9 ? static_cast<char>('0' + slot) : 0;
    items.push_back({Kind::Task, slot, "", "", "Task " + std::to_string(slot) + "  " + label, key});
  }
  items.push_back({Kind::Quit, 0, "", "", "Quit", 'Q'});
  return items;
}

std::vector<KernelScreenLine> kernel_screen_lines(const std::vector<KernelScreenItem>& items, int selected,
                                                  const KernelScreenNews& news, bool notice_shown, int rows,
                                                  int columns) {
  using Style = KernelScreenLine::Style;
  rows = std::max(rows, 1);
  const int width = std::max(columns - 1, 0);  // the last column stays empty
  std::vector<KernelScreenLine> out;
  auto add = [&](const std::string& text, Style style) { out.push_back({cut_to_width(text, width), style}); };

  std::vector<std::string> messages;
  for (const std::string& m : news.messages)
    for (const std::string& line : split_lines(m)) messages.push_back(" " + line);
  // Title, a blank line, the list, a blank line, the messages, the hint;
  // the messages give way to at least three rows of list.
  const int fixed = 4;
  const int message_rows = std::clamp(rows - fixed - 3, 0, static_cast<int>(messages.size()));
  const int room = std::max(rows - fixed - message_rows, 1);

  add(TITLE, Style::Bold);
  add("", Style::Plain);
  if (notice_shown) {
    // The end of what the task left: its last lines matter most.
    const std::vector<std::string> notice = split_lines(news.notice);
    const int first = std::max(0, static_cast<int>(notice.size()) - room);
    for (int i = first; i < static_cast<int>(notice.size()); ++i)
      add(" " + notice[static_cast<std::size_t>(i)], Style::Plain);
  } else {
    const std::vector<ListLine> lines = list_lines(items);
    int at = 0;
    for (std::size_t i = 0; i < lines.size(); ++i)
      if (lines[i].item == selected) at = static_cast<int>(i);
    const ListWindow w = list_window(static_cast<int>(lines.size()), room, at);
    const int n = static_cast<int>(lines.size());
    // The marks count the items they stand for, not headings or blanks.
    auto items_in = [&](int from, int to) {
      int count = 0;
      for (int i = std::max(from, 0); i < std::min(to, n); ++i) count += lines[static_cast<std::size_t>(i)].item >= 0;
      return count;
    };
    if (w.above) add("   \u2191 " + std::to_string(items_in(0, w.top)) + " more", Style::Plain);
    for (int i = w.top; i < w.top + w.shown && i < n; ++i) {
      const ListLine& line = lines[static_cast<std::size_t>(i)];
      if (line.item < 0) {
        add(" " + line.text, Style::Bold);
      } else if (line.item == selected) {
        add(" " + line.text + "  ", Style::Selected);  // the bar runs two cells past the text
      } else {
        add(" " + line.text, Style::Plain);
      }
    }
    if (w.below) add("   \u2193 " + std::to_string(items_in(w.top + w.shown, n)) + " more", Style::Plain);
  }
  add("", Style::Plain);
  for (int i = 0; i < message_rows; ++i) add(messages[static_cast<std::size_t>(i)], Style::Plain);
  add(notice_shown ? NOTICE_HINT : LIST_HINT, Style::Plain);
  if (static_cast<int>(out.size()) > rows) out.resize(static_cast<std::size_t>(rows));
  return out;
}

// Returns at the first key that chooses and ignores the bytes after it. With "\x1b[B\r" and
// *selected at 0, Down moves it to 1 and Enter then returns 1. The early return for an empty list
// also guards the remainders by count below.
int kernel_screen_key(const std::vector<KernelScreenItem>& items, const std::string& bytes, int* selected) {
  const int count = static_cast<int>(items.size());
  if (count == 0) return -1;
  // One read may hold several keys: each is taken in turn.
  for (std::size_t i = 0; i < bytes.size();) {
    if (bytes[i] == '\x1b') {
      // CSI or SS3: ESC [ or ESC O, parameters, a final letter.
      std::size_t end = i + 1;
      if (end < bytes.size() && (bytes[end] == '[' || bytes[end] == 'O')) {
        ++end;
        while (end < bytes.size() && !std::isalpha(static_cast<unsigned char>(bytes[end])) && bytes[end] != '~') ++end;
      }
      // The byte after a lone ESC is consumed with it, so Alt-S, sent as ESC s, does not start the
      // scheduler. Sequences other than Up and Down are skipped whole.
      const char final = end < bytes.size() ? bytes[end] : 0;
      // Adding count - 1 steps back without going negative: with 5 items, 0 becomes 4 and the
      // selection wraps to the last.
      if (final == 'A') *selected = (*selected + count - 1) % count;
      if (final == 'B') *selected = (*selected + 1) % count;
      i = end + 1;
      continue;
    }
    const char c = static_cast<char>(std::toupper(static_cast<unsigned char>(bytes[i])));
    ++i;
    if (c == '\r' || c == '\n') return std::clamp(*selected, 0, count - 1);
    for (int n = 0; n < count; ++n)
      if (items[static_cast<std::size_t>(n)].key == c) return n;
  }
  return -1;
}

KernelScreenChoice show_kernel_screen(const std::vector<KernelScreenItem>& items, KernelScreenNews& news,
                                      int* selected, const volatile std::sig_atomic_t* stop) {
  KernelScreenChoice choice;
  RawTerminal terminal;
  ScreenSignals signals;
  // The signals that end the wait are held but while it blocks, so that
  // none slips in between the look at the flags and the wait.
  sigset_t held, old_mask;
  sigemptyset(&held);
  for (int sig : {SIGWINCH, SIGCHLD, SIGTERM, SIGHUP, SIGTSTP}) sigaddset(&held, sig);
  ::sigprocmask(SIG_BLOCK, &held, &old_mask);
  g_resized = 0;
  g_child_ended = 0;
  g_stop_asked = 0;
  *selected = std::clamp(*selected, 0, std::max(static_cast<int>(items.size()) - 1, 0));
  bool notice = !news.notice.empty();
  bool redraw = true;
  for (;;) {
    if (stop != nullptr && *stop != 0) break;
    if (g_child_ended != 0) {
      choice.kind = KernelScreenChoice::Kind::Changed;
      break;
    }
    if (g_stop_asked != 0) {
      // The shell gets its terminal back as it was while pvx is stopped;
      // at SIGCONT (fg) the screen comes back at once.
      g_stop_asked = 0;
      terminal.leave();
      ::kill(::getpid(), SIGSTOP);
      terminal.enter();
      redraw = true;
      continue;
    }
    if (redraw || g_resized != 0) {
      g_resized = 0;
      redraw = false;
      draw(items, *selected, news, notice);
    }
    struct pollfd input = {STDIN_FILENO, POLLIN, 0};
    const int ready = ::ppoll(&input, 1, nullptr, &old_mask);
    if (ready < 0 && errno == EINTR) continue;
    if (ready <= 0) break;
    char buffer[32];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) break;
    redraw = true;
    if (notice) {  // the key only takes the notice away
      notice = false;
      news.notice.clear();
      continue;
    }
    const int chosen = kernel_screen_key(items, std::string(buffer, static_cast<std::size_t>(n)), selected);
    if (chosen >= 0) {
      choice.kind = KernelScreenChoice::Kind::Item;
      choice.item = items[static_cast<std::size_t>(chosen)];
      break;
    }
  }
  ::sigprocmask(SIG_SETMASK, &old_mask, nullptr);
  return choice;
}
