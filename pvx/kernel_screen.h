// The kernel's own screen, drawn by pvx in the terminal while no task owns
// it: the applets to start, the programs of the PVX.CFG list, the tasks
// running, and Quit. Up, Down and Enter choose, or an item's key.
#pragma once
#include <csignal>
#include <string>
#include <vector>

struct KernelScreenItem {
  enum class Kind : uint8_t { Applet, Program, Task, Quit };
  Kind kind = Kind::Quit;
  int value = 0;      // program index or task slot
  std::string name;   // the applet's name for Applet
  std::string label;  // as shown
  char key = 0;       // its key (0: none)
};

struct KernelScreenChoice {
  enum class Kind : uint8_t { Item, Ended };  // Ended: the terminal went or a signal came
  Kind kind = Kind::Ended;
  KernelScreenItem item;
};

// Items: the four applets, the programs, the running tasks, Quit. The
// section headings are added when drawn.
std::vector<KernelScreenItem> kernel_screen_items(const std::vector<std::string>& programs,
                                                  const std::vector<std::pair<int, std::string>>& tasks);

// Shows the screen until an item is chosen. message (may be empty) is shown
// under the list. Returns Ended when reading the terminal fails or *stop
// becomes nonzero (set by a signal handler; the read is interrupted).
KernelScreenChoice show_kernel_screen(const std::vector<KernelScreenItem>& items, const std::string& message,
                                      const volatile std::sig_atomic_t* stop);

// What the keys of one read do on the screen: the item the first choosing
// key picks (>= 0; Enter, or an item's key), or -1 with *selected moved by
// every Up and Down.
int kernel_screen_key(const std::vector<KernelScreenItem>& items, const std::string& bytes, int* selected);
