// The RPN stack: lift and drop, the patterns through which each function
// changes X (with LAST X), the stack keys, register store and recall with
// arithmetic, the factorial, and the stack, LAST X and register panels.
#include "calculator/rpn_stack.h"

#include <cmath>

#include "calculator/calc_errors.h"
#include "calculator/entry_line.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

// The copies run from the top level down, so that each level is read before it is overwritten; the
// old T is lost. X keeps its value and equals Y until the caller stores a new X: X 4, Y 3, Z 2, T
// 1 becomes X 4, Y 4, Z 3, T 2.
void stack_lift() {
  if (calc.calculator_type != CALC_TYPE_RPN) return;
  RpnStack& s = calc.stack;
  s.t = s.z;
  s.z = s.y;
  s.y = s.x;
  show_stack_panel();
}

// Closes the gap once an operation has used up Y, so the result must already be in X. T is copied,
// not cleared: X 7, Y 3, Z 2, T 1 becomes X 7, Y 2, Z 1, T 1.
void stack_drop() {
  if (calc.calculator_type != CALC_TYPE_RPN) return;
  RpnStack& s = calc.stack;
  s.y = s.z;
  s.z = s.t;
  show_stack_panel();
}

void apply_unary(UnaryFunction f) {
  calc.stack.last_x = calc.stack.x;
  calc.stack.x = f(calc.stack.x);
  calc.entry_active = 0;
  show_x();
}

// In degree mode a plain function has its argument converted before the call (30 becomes
// 0.52359879) and an ARC function its result afterwards (1.5707963 becomes about 90). Indices 2
// and 3, the hyperbolic ones, work on unconverted values.
void apply_trig(const UnaryFunction functions[4]) {
  int index = calc.arc + calc.hyp;
  // A sum outside 0 to 3 falls back to the plain function, which keeps the subscript inside the
  // four entries.
  if (index < 0 || index > 3) index = 0;
  if (calc.angle_mode == 'D' && index == 0) calc.stack.x = calc_multiply(calc.stack.x, DEG_TO_RAD);
  apply_unary(functions[index]);
  if (calc.angle_mode == 'D' && index == 1) {
    calc.stack.x = calc_multiply(calc.stack.x, RAD_TO_DEG);
    // apply_unary has already shown the result in radians, so X is drawn again in degrees.
    show_x();
  }
}

// a and b arrive as copies, so callers may pass stack levels although X is overwritten here. The
// result is stored before the drop, which leaves X alone; with drop 0, Y, Z and T stay as they
// are.
void apply_binary(BinaryFunction f, double a, double b, int16_t drop) {
  calc.pending_error = 0;
  calc.stack.last_x = calc.stack.x;
  calc.stack.x = f(a, b);
  if (drop) stack_drop();
  calc.entry_active = 0;
  show_x();
}

void apply_nullary(NullaryFunction f) {
  calc.pending_error = 0;
  calc.stack.last_x = calc.stack.x;
  calc.stack.x = f();
  calc.entry_active = 0;
  show_x();
  show_stack_panel();
  show_register_panel();
}

// p is both the divisor and the place of the quotient: *p 4 and d 12 leave 3 in *p. LAST X and the
// drop are left to the caller.
void divide_value(double* p, double d) {
  *p = calc_divide(d, *p);
  calc.entry_active = 0;
  show_x();
}

// Lifts once, or twice when a lift was still pending, and leaves X for the caller to fill. From X
// 5, Y 4 a single lift gives Y 5, Z 4; a double one gives Y 5, Z 5, T 4.
void push_result() {
  stack_lift();
  if (calc.lift_pending) stack_lift();
  calc.lift_pending = 1;
}

// A refused argument comes back unchanged with the reason in calc.pending_error. The sign is
// tested first, so -1.5 is reported as negative, not as a noninteger. For 0 and 1 the loop does
// not run and the result is 1; 5 gives 120.
double factorial(double n) {
  if (n < 0) {
    calc.pending_error = CALC_ERR_NEGATIVE_FACTORIAL;
    return n;
  }
  if (std::floor(n) != n) {
    calc.pending_error = CALC_ERR_NONINTEGER_FACTORIAL;
    return n;
  }
  calc.stack.last_x = n;
  double r = 1;
  // From 171 on the product leaves the double range and traps as an overflow.
  for (double i = 2; i <= n; i += 1) r = calc_multiply(r, i);
  return r;
}

void enter_key() {
  stack_lift();
  calc.entry_active = 0;
  // With this at 0 the next push_result lifts once instead of twice.
  calc.lift_pending = 0;
  show_x();  // the number ended: shown in the display format
}

namespace {
// Y is the left operand: Y 10 and X 3 give 7 for a subtraction. LAST X must be taken before X is
// overwritten, and the drop must come last because it replaces Y.
void arithmetic_key(double (*op)(double, double)) {
  RpnStack& s = calc.stack;
  s.last_x = s.x;
  s.x = op(s.y, s.x);
  stack_drop();
  calc.entry_active = 0;
}
}  // namespace

void add_key() { arithmetic_key(calc_add); }
void subtract_key() { arithmetic_key(calc_subtract); }
void multiply_key() { arithmetic_key(calc_multiply); }

// divide_value overwrites the divisor with the quotient, so LAST X is saved first; Y is the
// dividend and may be dropped only afterwards. Y 12 and X 4 leave 3 in X.
void divide_key() {
  RpnStack& s = calc.stack;
  s.last_x = s.x;
  divide_value(&s.x, s.y);
  stack_drop();
}

namespace {
// After a key that rearranged the stack: the entry line is closed and the
// stack and X are shown again.
void show_rearranged_stack() {
  calc.entry_active = 0;
  show_stack_panel();
  show_x();
}
}  // namespace

// X 1, Y 2, Z 3, T 4 becomes X 2, Y 3, Z 4, T 1, so four rolls restore the stack. LAST X takes no
// part.
void roll_down() {
  RpnStack& s = calc.stack;
  double old_x = s.x;
  s.x = s.y;
  s.y = s.z;
  s.z = s.t;
  s.t = old_x;
  show_rearranged_stack();
}

// The inverse of roll_down, copying from the top level down: X 1, Y 2, Z 3, T 4 becomes X 4, Y 1,
// Z 2, T 3.
void roll_up() {
  RpnStack& s = calc.stack;
  double old_x = s.x;
  s.x = s.t;
  s.t = s.z;
  s.z = s.y;
  s.y = old_x;
  show_rearranged_stack();
}

void swap_x_y() {
  RpnStack& s = calc.stack;
  double old_x = s.x;
  s.x = s.y;
  s.y = old_x;
  show_rearranged_stack();
}

void recall_last_x() {
  // The lift must come first to keep the old X in Y. Outside the RPN family it does nothing and X
  // is simply replaced.
  stack_lift();
  calc.stack.x = calc.stack.last_x;
  show_rearranged_stack();
}

void clear_x() {
  calc.stack.x = 0;
  calc.entry_active = 0;
  show_x();
}

namespace {
// Tested before the casts to size_t below, where a negative index would turn into a huge one.
bool valid_register(int16_t index) { return index >= 0 && index < REGISTER_COUNT; }
}  // namespace

// The register is the left operand: register 10, X 4 and '-' leave 6 in the register. X and the
// stack do not change, and a refused index still closes the entry line.
void store_into_register(int16_t index, int16_t op) {
  calc.entry_active = 0;
  if (!valid_register(index)) return;
  double& r = calc.regs.registers[static_cast<std::size_t>(index)];
  double x = calc.stack.x;
  // The register keeps its old value when the operation traps.
  switch (op) {
    case '+': r = calc_add(r, x); break;
    case '-': r = calc_subtract(r, x); break;
    case '*': r = calc_multiply(r, x); break;
    case '/': r = calc_divide(r, x); break;
    default: r = x; break;
  }
}

// Here X is the left operand: X 10, register 4 and '-' leave 6 in X. The lift copies the old X to
// Y and leaves it in X as well, so the arithmetic can still use it.
void recall_from_register(int16_t index, int16_t op) {
  calc.entry_active = 0;
  if (!valid_register(index)) return;
  stack_lift();
  double r = calc.regs.registers[static_cast<std::size_t>(index)];
  double& x = calc.stack.x;
  switch (op) {
    case '+': x = calc_add(r, x); break;
    case '-': x = calc_subtract(x, r); break;
    case '*': x = calc_multiply(r, x); break;
    case '/': x = calc_divide(x, r); break;
    default: x = r; break;
  }
}

void clear_register_letter(int16_t letter) {
  calc.entry_active = 0;
  int first = 0, last = -1;
  switch (letter) {
    case 'A': first = 0; last = 29; break;
    case 'S': first = 0; last = 9; break;
    case 'F': first = 10; last = 19; break;
    case 'U': first = 20; last = 29; break;
    default: return;
  }
  for (int i = first; i <= last; ++i) calc.regs.registers[static_cast<std::size_t>(i)] = 0;
  calc.stack = RpnStack{};
  show_stack_panel();
  show_register_panel();
  show_x();
}

int16_t register_base_for_letter(int16_t letter) {
  if (letter == 'F') return 10;
  if (letter == 'U') return 20;
  return 0;
}

// Panels. The calculator window is the current window while they draw.
namespace {
uint8_t normal_colour() { return tk.current_window != nullptr ? tk.current_window->normal : tk.attr_normal; }
uint8_t bright_colour() { return tk.current_window != nullptr ? tk.current_window->bright : tk.attr_bright; }
bool rpn_screen() { return calc.screen_ready && calc.calculator_type == CALC_TYPE_RPN; }
}  // namespace

// Rows 3 to 7 follow the order of the array, which puts X on row 6 and LAST X on row 7; show_x and
// show_last_x_line redraw those rows on their own and must keep to the same places.
void show_stack_panel() {
  if (!rpn_screen()) return;
  const RpnStack& s = calc.stack;
  const double values[5] = {s.t, s.z, s.y, s.x, s.last_x};
  for (int i = 0; i < 5; ++i) print_at(static_cast<int16_t>(3 + i), 59, normal_colour(), "%19s", format_number(values[i]));
}

void show_last_x_line() {
  if (!rpn_screen()) return;
  print_at(7, 59, normal_colour(), "%19s", format_number(calc.stack.last_x));
}

void show_x() {
  if (!calc.screen_ready) return;
  if (calc.calculator_type == CALC_TYPE_RPN) print_at(6, 59, normal_colour(), "%19s", format_number(calc.stack.x));
  print_at(3, 28, normal_colour(), "%21s", display_text());
}

void show_register_panel() {
  if (!calc.screen_ready) return;
  static const char* const stat_labels[] = {"  N:", " \xe4x:", "\xe4x\xfd:", " \xe4y:", "\xe4y\xfd:", "\xe4xy:"};
  static const char* const fin_labels[] = {"  N:", "  I:", " PV:", " FV:", "PMT:"};
  static const char* const user_labels[] = {"R0: ", "R1: ", "R2: ", "R3: ", "R4: ",
                                            "R5: ", "R6: ", "R7: ", "R8: ", "R9: "};
  if (calc.calculator_type == CALC_TYPE_TAPE) {
    print_at(10, 6, bright_colour(), "%s", "User Registers");
    for (int i = 0; i < 10; ++i) {
      print_at(static_cast<int16_t>(12 + i), 2, bright_colour(), "%s", user_labels[i]);
      print_at(static_cast<int16_t>(12 + i), 5, normal_colour(), "%17s",
               format_number(calc.regs.registers[static_cast<std::size_t>(20 + i)]));
    }
    return;
  }
  const char* title = "User Registers";
  const char* const* labels = user_labels;
  int count = 10, base = 20;
  if (calc.shown_register_set == REGISTER_SET_STATISTICAL) {
    title = "Stat Registers";
    labels = stat_labels;
    count = 6;
    base = 0;
  } else if (calc.shown_register_set == REGISTER_SET_FINANCIAL) {
    // The trailing blank brings this title to the 14 characters of the other two, so it covers
    // either of them.
    title = "Business Regs ";
    labels = fin_labels;
    count = 5;
    base = 10;
  }
  print_at(10, 61, bright_colour(), "%s", title);
  for (int i = 0; i < count; ++i) {
    print_at(static_cast<int16_t>(12 + i), 56, bright_colour(), "%s", labels[i]);
    print_at(static_cast<int16_t>(12 + i), 60, normal_colour(), "%18s",
             format_number(calc.regs.registers[static_cast<std::size_t>(base + i)]));
  }
  // Blanks the rows a longer set may have left behind: after the five financial registers rows 17
  // to 21 are cleared, after the ten user registers none.
  for (int row = 12 + count; row <= 21; ++row) print_at(static_cast<int16_t>(row), 56, normal_colour(), "%22s", "");
}
