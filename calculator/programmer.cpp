// The programmer's calculator's keys and key labels.
#include "calculator/programmer.h"

#include <cmath>

#include "calculator/calc_state.h"
#include "calculator/rpn_stack.h"
#include "toolkit/keyboard.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

uint8_t normal_colour() { return tk.current_window != nullptr ? tk.current_window->normal : tk.attr_normal; }

// X := f(Y, X) on their 32-bit patterns, then the stack drops.
void binary_bits(int32_t (*f)(int32_t, int32_t)) {
  RpnStack& s = calc.stack;
  // The result goes into X first, because the drop then overwrites Y with Z. Y is the first
  // argument, which matters for the shifts.
  s.x = f(to_int32(s.y), to_int32(s.x));
  stack_drop();
}

void set_base(int16_t base) { calc.base = base; }

}  // namespace

int32_t to_int32(double value) {
  if (!std::isfinite(value)) return 0;
  // The remainder by 2^32 brings the value into the range of uint32_t, as converting a larger
  // double would be undefined. Adding 2^32 to a negative remainder gives its two's complement: -1
  // becomes 4294967295, which reads as -1 again when signed.
  double low = std::fmod(std::trunc(value), 4294967296.0);
  if (low < 0) low += 4294967296.0;
  return static_cast<int32_t>(static_cast<uint32_t>(low));
}

int32_t shift_left(int32_t value, int n) {
  // C++ leaves shifts by 32 or more bits, or by a negative count, undefined, so they are answered
  // here.
  if (n < 0 || n >= 32) return 0;
  // Shifting the unsigned pattern lets bits run into the sign position without signed overflow.
  return static_cast<int32_t>(static_cast<uint32_t>(value) << n);
}

int32_t shift_right(int32_t value, int n) {
  if (n < 0 || n >= 32) return value < 0 ? -1 : 0;
  return value >> n;
}

int16_t programmer_key(KeyCode key) {
  RpnStack& s = calc.stack;
  s.last_x = s.x;
  switch (key) {
    case key_alt_f(1): set_base(10); break;
    case key_alt_f(2): set_base(16); break;
    case key_alt_f(3): set_base(8); break;
    case key_alt_f(4): binary_bits([](int32_t y, int32_t x) { return y & x; }); break;
    case key_alt_f(5): binary_bits([](int32_t y, int32_t x) { return y | x; }); break;
    case key_alt_f(6): binary_bits([](int32_t y, int32_t x) { return y ^ x; }); break;
    case key_alt_f(7): s.x = ~to_int32(s.x); break;
    case key_alt_f(8): s.x = -s.x; break;
    // Only the low 8 bits of X count: 257 shifts by 1, and -1 becomes 255, which leaves 0.
    case key_alt_f(9): binary_bits([](int32_t y, int32_t x) { return shift_left(y, x & 0xFF); }); break;
    case key_alt_f(10): binary_bits([](int32_t y, int32_t x) { return shift_right(y, x & 0xFF); }); break;
    default:
      flush_keys_beep();
      return 0;
  }
  calc.entry_active = 0;
  show_stack_panel();
  show_x();
  return 1;
}

void show_programmer_key_labels() {
  if (!calc.screen_ready) return;
  static const char* const alt_labels[10] = {"DEC", "HEX", "OCT",  "AND",    "OR",
                                             "XOR", "NOT", "2CMP", "SHIFTL", "SHIFTR"};
  for (int i = 0; i < 10; ++i) {
    // Six blanks cover the Ctrl labels that the financial calculator draws in the same cells.
    print_at(static_cast<int16_t>(12 + i), 5, normal_colour(), "%-6s", "");
    print_at(static_cast<int16_t>(12 + i), 15, normal_colour(), "%-6s", alt_labels[i]);
  }
}
