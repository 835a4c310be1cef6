// Switching the stand-in PC on: every part back to its start state.
#include "platform/machine.h"
#include "platform/pcx_kit.h"

#include "platform/dos_files.h"
#include "platform/kernel.h"
#include "platform/printer_ports.h"
#include "platform/program.h"
#include "platform/task_switcher.h"

namespace {

// Only ever counts up, and reset_machine leaves it alone, so a saved value is good for telling a
// change, not for counting since a reset.
uint64_t activity_count = 0;

}  // namespace

void note_machine_activity() { ++activity_count; }

uint64_t machine_activity_count() { return activity_count; }

void reset_machine() {
  // Zeroes the BIOS data area and video memory, so it runs before resets that may store start
  // values there.
  reset_memory_state();
  reset_interrupt_vectors();
  reset_ports_state();
  reset_clock_state();
  reset_pcx_kit();
  reset_video_state();
  reset_keyboard_state();
  reset_heap_state();
  reset_mouse_state();
  reset_dos_state();
  dos_reset_files();
  reset_kernel();
  reset_task_switcher();
  reset_printer_ports();
}
