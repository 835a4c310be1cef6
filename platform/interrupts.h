// Interrupt vectors as registrations. A handler is a plain function that
// receives the registers of the call; far pointers travel in `pointer`.
#pragma once
#include <cstdint>

struct Registers {
  uint16_t ax = 0, bx = 0, cx = 0, dx = 0, si = 0, di = 0, bp = 0;
  uint16_t flags = 0;
  void* pointer = nullptr;  // ES:BX or ES:DI, where a call passes a far pointer
};

using InterruptHandler = void (*)(Registers&);

InterruptHandler get_vector(uint8_t number);
void set_vector(uint8_t number, InterruptHandler handler);

// Raises a software interrupt: calls the registered handler, if any.
// Returns false when no handler is registered.
bool raise_interrupt(uint8_t number, Registers& regs);

constexpr uint8_t INT_CTRL_BREAK = 0x1B;
constexpr uint8_t INT_TERMINATE = 0x22;
constexpr uint8_t INT_CTRL_C = 0x23;
constexpr uint8_t INT_CRITICAL_ERROR = 0x24;
constexpr uint8_t INT_MULTIPLEX = 0x2F;
constexpr uint8_t INT_MOUSE = 0x33;
