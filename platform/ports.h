// I/O ports the toolkit touches: CGA status (3DAh) and mode control (3D8h),
// the interval timer's channel 2 (42h, 43h) and the speaker gate (61h).
#pragma once
#include <cstdint>

uint8_t port_in(uint16_t port);
void port_out(uint16_t port, uint8_t value);

// Interrupt flag. Single-threaded stand-in: these only keep a nesting count.
void disable_interrupts();
void enable_interrupts();

// What the stand-in hardware recorded, for tests.
struct ToneRecord {
  uint32_t frequency;  // Hz, from the timer divisor (1193180 / divisor)
  uint32_t ticks;      // timer ticks the speaker gate stayed open
};
// The CGA display: false while the mode control port has the video signal off.
bool cga_display_enabled();
uint32_t cga_blank_count();  // times the display was switched off
