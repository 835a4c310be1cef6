// The tape calculator's screen in the calculator window: the commands
// frame with its mouse zones, the user-register frame, and the paper.
#include "calculator/calc_state.h"
#include "calculator/rpn_stack.h"
#include "calculator/tape.h"
#include "runtime/common_boxes.h"
#include "toolkit/mouse.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Draws the fixed parts of the tape calculator's screen in window coordinates, taking colours from
// the current window or, when there is none, from the toolkit's defaults. draw_tape_screen does
// nothing until the screen is ready; then it draws the commands frame with its clickable keys, the
// empty frame below it and the paper's edges.
uint8_t normal_colour() { return tk.current_window != nullptr ? tk.current_window->normal : tk.attr_normal; }
uint8_t bright_colour() { return tk.current_window != nullptr ? tk.current_window->bright : tk.attr_bright; }

void draw_commands_frame() {
  static const char* const labels[10] = {"Help",  "\xfbx",   "x\xfd",   "Reset",  "Store",
                                         "Recall", "ClrReg", "SavTap", nullptr, "Return"};
  static const char* const names[10] = {"F1", "F2", "F3", "F4", "F5", "F6", "F7", "F8", "F9", "F10"};
  draw_single_frame(0, 0, 8, 22);
  print_at(1, 8, bright_colour(), "%s", "Commands");
  draw_hline(2, 0, 23, 1, tk.current_window != nullptr ? tk.current_window->border : tk.attr_normal, 1);
  for (int i = 0; i < 5; ++i) {
    auto row = static_cast<int16_t>(3 + i);
    for (int half = 0; half < 2; ++half) {
      // Keys run across, then down: row 3 has F1 and F2, row 4 has F3 and F4.
      int k = 2 * i + half;
      print_at(row, half == 0 ? 1 : 12, bright_colour(), "%s", names[k]);
      if (labels[k] != nullptr) print_at(row, half == 0 ? 5 : 16, normal_colour(), "%s", labels[k]);
      // A click in the zone stands for the function key, also where the label is null.
      add_zone(row, half == 0 ? 1 : 12, row, half == 0 ? 11 : 21, key_f(k + 1), nullptr);
    }
  }
}

}  // namespace

void draw_tape_screen() {
  if (!calc.screen_ready) return;
  draw_commands_frame();
  draw_single_frame(9, 0, 22, 22);
  draw_tape_paper_edges();
}
