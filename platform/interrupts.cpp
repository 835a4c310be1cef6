// Interrupt vectors as a table of registered handlers.
#include "platform/interrupts.h"

#include <array>

#include "platform/machine.h"

namespace {

// Calls handlers through a table indexed by interrupt number; its 256 entries cover every uint8_t,
// so no lookup needs a range check.
std::array<InterruptHandler, 256> vectors{};

}  // namespace

void reset_interrupt_vectors() { vectors.fill(nullptr); }

InterruptHandler get_vector(uint8_t number) { return vectors[number]; }

void set_vector(uint8_t number, InterruptHandler handler) { vectors[number] = handler; }

bool raise_interrupt(uint8_t number, Registers& regs) {
  InterruptHandler handler = vectors[number];
  // With no handler, regs stay as the caller filled them.
  if (!handler) return false;
  handler(regs);
  return true;
}
