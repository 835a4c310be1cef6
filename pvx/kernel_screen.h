// The kernel's own screen, drawn by pvx in the terminal while no task owns
// it: the applets to start, the programs of the PVX.CFG list, the tasks
// running, and Quit. Up, Down and Enter choose, or an item's key. It fits
// the terminal it is drawn on, and is drawn again when that is resized.
#pragma once
#include <csignal>
#include <string>
#include <vector>

struct KernelScreenItem {
  enum class Kind : uint8_t { Applet, Program, Task, Quit };
  Kind kind = Kind::Quit;
  int value = 0;         // program index or task slot
  std::string name;      // the applet's name for Applet
  std::string argument;  // for Applet: its command-line argument, if any
  std::string label;     // as shown (code page 437)
  char key = 0;          // its key (0: none)
};

struct KernelScreenChoice {
  // Ended: the terminal went or a signal came. Changed: a task ended while
  // the screen was up (the screen is to be drawn again with the news).
  enum class Kind : uint8_t { Item, Ended, Changed };
  Kind kind = Kind::Ended;
  KernelScreenItem item;
};

// What the screen tells besides its list.
struct KernelScreenNews {
  std::vector<std::string> messages;  // lines under the list (UTF-8)
  std::string notice;  // shown in the list's place until a key (UTF-8 lines): what an ended task left
};

// Items: the four applets and the editor on the clipboard, the programs,
// the running tasks (slot, label), Quit. The section headings are added
// when drawn.
std::vector<KernelScreenItem> kernel_screen_items(const std::vector<std::string>& programs,
                                                  const std::vector<std::pair<int, std::string>>& tasks);

// The screen as lines of text for a terminal of rows x columns: at most
// rows lines, each narrower than the terminal (the last column is never
// written, so no terminal wraps or scrolls). A list taller than its room
// scrolls to keep the selected item in view, with a mark where items are
// hidden above or below.
struct KernelScreenLine {
  enum class Style : uint8_t { Plain, Bold, Selected };
  std::string text;  // UTF-8
  Style style = Style::Plain;
};
std::vector<KernelScreenLine> kernel_screen_lines(const std::vector<KernelScreenItem>& items, int selected,
                                                  const KernelScreenNews& news, bool notice_shown, int rows,
                                                  int columns);

// Shows the screen until an item is chosen, starting with *selected (which
// follows Up and Down). Returns Ended when reading the terminal fails or
// *stop becomes nonzero (set by a signal handler; the read is interrupted),
// Changed when a child process of pvx ended meanwhile.
// A notice taken away by a key is cleared in news.
KernelScreenChoice show_kernel_screen(const std::vector<KernelScreenItem>& items, KernelScreenNews& news,
                                      int* selected, const volatile std::sig_atomic_t* stop);

// What the keys of one read do on the screen: the item the first choosing
// key picks (>= 0; Enter, or an item's key), or -1 with *selected moved by
// every Up and Down.
int kernel_screen_key(const std::vector<KernelScreenItem>& items, const std::string& bytes, int* selected);
