// The four-level RPN stack with LAST X and the 30 registers: lift and drop,
// the operation patterns through which every function changes X, the stack
// keys, store and recall with register arithmetic, clearing register sets,
// the factorial, and the stack, display and register panels.
#pragma once
#include <cstdint>

#include "calculator/calc_state.h"

// Both do nothing unless the RPN family runs; both redraw the stack panel.
void stack_lift();   // T := Z, Z := Y, Y := X
void stack_drop();   // Y := Z, Z := T; T and X unchanged

using UnaryFunction = double (*)(double);
using BinaryFunction = double (*)(double, double);
using NullaryFunction = double (*)();

void apply_unary(UnaryFunction f);
// functions[0] plain, [1] ARC, [2] HYP, [3] ARC + HYP; chosen by calc.arc + calc.hyp.
void apply_trig(const UnaryFunction functions[4]);
void apply_binary(BinaryFunction f, double a, double b, int16_t drop);
void apply_nullary(NullaryFunction f);
void divide_value(double* p, double d);   // *p := d / *p
void push_result();
double factorial(double n);

// Degree/radian factors, exactly these decimal values.
constexpr double DEG_TO_RAD = 0.017453293;
constexpr double RAD_TO_DEG = 57.29577951;

// The keys of the stack.
void enter_key();
void add_key();
void subtract_key();
void multiply_key();
void divide_key();
void roll_down();
void roll_up();
void swap_x_y();
void recall_last_x();
void clear_x();

// Register arithmetic after the register and operator have been chosen:
// op is 0 (none) or one of '+', '-', '*', '/'.
void store_into_register(int16_t index, int16_t op);
void recall_from_register(int16_t index, int16_t op);
// 'A' all, 'S' statistical, 'F' financial, 'U' user: those registers and
// the whole stack with LAST X become 0; any other letter changes nothing.
void clear_register_letter(int16_t letter);

// The base index of a register set from the first letter of its menu item.
int16_t register_base_for_letter(int16_t letter);

// Panels; each draws only once the calculator screen is up.
void show_x();              // the X line of the stack panel, then the main display
void show_stack_panel();    // T, Z, Y, X, LAST X
void show_register_panel();
void show_last_x_line();
