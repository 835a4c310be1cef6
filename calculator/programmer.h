// The programmer's calculator: bases 8, 10 and 16 and the bitwise
// operations on 32-bit two's-complement integers. Values stay doubles on
// the stack; an operation takes each operand truncated toward zero and
// keeps its low 32 bits, and stores the 32-bit result read as signed.
#pragma once
#include <cstdint>

#include "toolkit/key_codes.h"

// Handles one Alt-function key; LAST X := X first, for every key. 1 when
// handled, 0 when refused with the toolkit's beep.
int16_t programmer_key(KeyCode key);
// The key panel's labels: the Ctrl rows empty, the Alt rows the base and
// bit keys.
void show_programmer_key_labels();

// The low 32 bits of the value truncated toward zero, read as signed
// (0 for values that are not finite).
int32_t to_int32(double value);
// Shifts by n bits: left brings in zeros, right copies the sign bit; 32
// or more bits leave 0 (left) or the sign (right).
int32_t shift_left(int32_t value, int n);
int32_t shift_right(int32_t value, int n);
