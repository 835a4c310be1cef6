// Stand-ins for the menu's dialogs that are not built yet (declared in
// views.h): each shows its name until a key.
#include "scheduler/views.h"

#include "runtime/kernel_config.h"
#include "runtime/screen_setup.h"
#include "toolkit/keyboard.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// One placeholder dialog: its name in a box until a key.
void run_placeholder_dialog(const char* name) {
  push_window(static_cast<int16_t>(tk.current_window_id));
  const int16_t handle = open_status_window(-1, -1, COLOUR_CLASS_DIALOG, name, nullptr);
  get_key();
  if (handle > 0) close_window(handle);
  pop_window();
}

}  // namespace

void print_schedule() { run_placeholder_dialog("Print schedule"); }
void run_printer_setup() { run_placeholder_dialog("Printer setup"); }
