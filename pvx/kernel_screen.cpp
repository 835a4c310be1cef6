/*
 * Shows a list of choices over the whole terminal and returns the one the user picks.
 * kernel_screen_items builds the flat list, and show_kernel_screen then loops: it draws the list,
 * blocks in a read and hands the bytes to kernel_screen_key, which moves the selection or names an
 * item. The selection is an index into that flat list; headings and blank lines exist only in the
 * lines made for drawing. A RawTerminal held for the length of the loop puts the terminal back on
 * each way out.
 */
#include "pvx/kernel_screen.h"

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
    // Fails when standard input is no terminal; the modes are then neither changed here nor
    // restored by the destructor.
    have_modes_ = ::tcgetattr(STDIN_FILENO, &saved_) == 0;
    if (have_modes_) {
      struct termios raw = saved_;
      // Without ICANON keys arrive at once instead of after Enter, and without ISIG Ctrl-C arrives
      // as a byte and raises no signal.
      raw.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO | ISIG | IEXTEN));
      // Without ICRNL Enter arrives as a carriage return, which is why the key handling accepts
      // both '\r' and '\n'.
      raw.c_iflag &= static_cast<tcflag_t>(~(IXON | ICRNL | INLCR));
      // A read waits for at least one byte and has no time limit, so a result of 0 means the input
      // has ended.
      raw.c_cc[VMIN] = 1;
      raw.c_cc[VTIME] = 0;
      ::tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    }
    // Switches to the alternate screen, which keeps the user's earlier output, and hides the
    // cursor.
    put("\x1b[?1049h\x1b[?25l");
  }
  ~RawTerminal() {
    put("\x1b[0m\x1b[2J\x1b[H\x1b[?25h\x1b[?1049l");
    if (have_modes_) ::tcsetattr(STDIN_FILENO, TCSANOW, &saved_);
  }
  // A copy would restore the terminal a second time when it is destroyed.
  RawTerminal(const RawTerminal&) = delete;
  RawTerminal& operator=(const RawTerminal&) = delete;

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

// Ties a drawn line to its item, since headings and blank lines make line numbers run ahead of
// item numbers.
struct Line {
  std::string text;
  int item = -1;  // the item it shows, -1 for a heading
};

std::vector<Line> screen_lines(const std::vector<KernelScreenItem>& items) {
  std::vector<Line> lines;
  KernelScreenItem::Kind section = KernelScreenItem::Kind::Quit;
  // section needs some starting value, so first makes the first item open a section whatever its
  // kind. Items of one kind must stand together in the list, or their heading would appear again.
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

void draw(const std::vector<KernelScreenItem>& items, int selected, const std::string& message) {
  struct winsize ws {};
  int rows = 25, columns = 80;
  // Keeps 25 by 80 when the size cannot be had or is reported as zero rows.
  if (::ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_row > 0) {
    rows = ws.ws_row;
    columns = ws.ws_col;
  }
  const std::vector<Line> lines = screen_lines(items);
  // Title, a blank line, the list, a blank line, the message, the hint.
  const int room = std::max(1, rows - 6);
  // Finds the line of the selected item, because scrolling counts lines and not items.
  int at = 0;
  for (std::size_t i = 0; i < lines.size(); ++i)
    if (lines[i].item == selected) at = static_cast<int>(i);
  int top = 0;
  if (at >= room) top = at - room + 1;
  std::string out = "\x1b[0m\x1b[2J\x1b[H";
  out += "\x1b[1m Pivora Professional\x1b[0m\r\n\r\n";
  for (int i = top; i < static_cast<int>(lines.size()) && i < top + room; ++i) {
    const Line& line = lines[static_cast<std::size_t>(i)];
    std::string text = line.text;
    if (static_cast<int>(text.size()) > columns - 2) text.resize(static_cast<std::size_t>(std::max(0, columns - 2)));
    if (line.item < 0) {
      out += " \x1b[1m" + text + "\x1b[0m\r\n";
    } else if (line.item == selected) {
      out += " \x1b[7m" + text + "  \x1b[0m\r\n";
    } else {
      out += " " + text + "\r\n";
    }
  }
  out += "\r\n";
  if (!message.empty()) out += " " + message;
  out += "\r\n Up, Down and Enter choose, or press an item's key.";
  RawTerminal::put(out);
}

}  // namespace

std::vector<KernelScreenItem> kernel_screen_items(const std::vector<std::string>& programs,
                                                  const std::vector<std::pair<int, std::string>>& tasks) {
  using Kind = KernelScreenItem::Kind;
  // The order groups the items by kind, as screen_lines needs. Keys are capitals because
  // kernel_screen_key raises typed letters before comparing.
  std::vector<KernelScreenItem> items = {
      {Kind::Applet, 0, "scheduler", "Scheduler", 'S'},
      {Kind::Applet, 0, "calculator", "Calculator", 'C'},
      {Kind::Applet, 0, "editor", "Editor", 'E'},
      {Kind::Applet, 0, "grabber", "Grabber", 'G'},
  };
  for (std::size_t i = 0; i < programs.size(); ++i)
    items.push_back({Kind::Program, static_cast<int>(i), "", programs[i], 0});
  for (const auto& [slot, label] : tasks) {
    // A slot above 9 has no single digit; its task is reached with Up, Down and Enter, like the
    // programs.
    const char key = slot <= 9 ? static_cast<char>('0' + slot) : 0;
    items.push_back({Kind::Task, slot, "", "Task " + std::to_string(slot) + "  " + label, key});
  }
  items.push_back({Kind::Quit, 0, "", "Quit", 'Q'});
  return items;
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

KernelScreenChoice show_kernel_screen(const std::vector<KernelScreenItem>& items, const std::string& message,
                                      const volatile std::sig_atomic_t* stop) {
  KernelScreenChoice choice;
  RawTerminal terminal;
  int selected = 0;
  for (;;) {
    // Tested before each draw and so again after an interrupted read. choice still says Ended
    // here, its default.
    if (stop != nullptr && *stop != 0) return choice;
    draw(items, selected, message);
    char buffer[32];
    const ssize_t n = ::read(STDIN_FILENO, buffer, sizeof buffer);
    // The signal handler must be installed without SA_RESTART, or the read would carry on and
    // *stop would go unseen until the next key.
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return choice;
    const int chosen = kernel_screen_key(items, std::string(buffer, static_cast<std::size_t>(n)), &selected);
    if (chosen >= 0) {
      choice.kind = KernelScreenChoice::Kind::Item;
      choice.item = items[static_cast<std::size_t>(chosen)];
      return choice;
    }
  }
}
