// The scientific/statistical calculator's keys: powers and logarithms, the
// trigonometric and hyperbolic families in the current angle mode, the
// statistics registers (sums, mean, deviation, regression, estimates),
// combinations and permutations.
#include "calculator/sci_functions.h"

#include <cmath>

#include "calculator/calc_errors.h"
#include "calculator/calc_state.h"
#include "calculator/entry_line.h"
#include "calculator/rpn_stack.h"
#include "toolkit/keyboard.h"
#include "toolkit/toolkit_state.h"
#include "toolkit/windows.h"

namespace {

// Checked arithmetic, short names for the formulas below.
double add(double a, double b) { return calc_add(a, b); }
double sub(double a, double b) { return calc_subtract(a, b); }
double mul(double a, double b) { return calc_multiply(a, b); }
double dvd(double a, double b) { return calc_divide(a, b); }
// The std math functions are overloaded, so each is wrapped in a lambda that picks the double
// version before it goes to the checked caller.
double root(double v) { return calc_math([](double a) { return std::sqrt(a); }, v); }
double ln(double v) { return calc_math([](double a) { return std::log(a); }, v); }
double power(double a, double b) { return calc_math2([](double p, double q) { return std::pow(p, q); }, a, b); }

// Registers 0 to 5 hold the running sums in this order: n, Σx, Σx², Σy, Σy², Σxy. The result is a
// reference into calc.regs, so assigning to it changes the calculator's own register.
double& reg(int i) { return calc.regs.registers[static_cast<std::size_t>(i)]; }

double sine(double v) { return calc_math([](double a) { return std::sin(a); }, v); }
double cosine(double v) { return calc_math([](double a) { return std::cos(a); }, v); }
double tangent(double v) { return calc_math([](double a) { return std::tan(a); }, v); }
double arc_sine(double v) { return calc_math([](double a) { return std::asin(a); }, v); }
double arc_cosine(double v) { return calc_math([](double a) { return std::acos(a); }, v); }
double arc_tangent(double v) { return calc_math([](double a) { return std::atan(a); }, v); }
double hyp_sine(double v) { return calc_math([](double a) { return std::sinh(a); }, v); }
double hyp_cosine(double v) { return calc_math([](double a) { return std::cosh(a); }, v); }
double hyp_tangent(double v) { return calc_math([](double a) { return std::tanh(a); }, v); }

const UnaryFunction sine_family[4] = {sine, arc_sine, hyp_sine, inverse_sinh};
const UnaryFunction cosine_family[4] = {cosine, arc_cosine, hyp_cosine, inverse_cosh};
const UnaryFunction tangent_family[4] = {tangent, arc_tangent, hyp_tangent, inverse_tanh};

// floor rounds towards minus infinity, as the 'I' key does, so integer and fraction add up to x:
// -2.3 gives -3 and 0.7.
double fraction_of_x() { return sub(calc.stack.x, std::floor(calc.stack.x)); }
double percent_of_y() { return dvd(mul(calc.stack.x, calc.stack.y), 100); }

// Register 0 is the point count. The result keys call this before they touch the stack, so a
// refusal only sets pending_error.
bool enough_points(double needed) {
  if (reg(0) >= needed) return true;
  calc.pending_error = CALC_ERR_DATA_POINTS;
  return false;
}

// Sxx = n Σx² - (Σx)², Sxy = n Σxy - Σx Σy, Syy = n Σy² - (Σy)². Sxx and
// Syy are never negative; rounding can make them come out a little below 0
// on equal data points, so they are clamped at 0 (the square roots below
// then give 0 instead of "Invalid argument!").
double variance_term(double s) { return s < 0 ? 0 : s; }
// For x = 1, 2, 3 the sums are n = 3, Σx = 6, Σx² = 14, so Sxx = 42 - 36 = 6.
double s_xx() { return variance_term(sub(mul(reg(0), reg(2)), mul(reg(1), reg(1)))); }
// Not clamped like the other two: its sign gives the direction of the slope and of the
// correlation.
double s_xy() { return sub(mul(reg(0), reg(5)), mul(reg(1), reg(3))); }
double s_yy() { return variance_term(sub(mul(reg(0), reg(4)), mul(reg(3), reg(3)))); }
// r = Sxy / sqrt(Sxx Syy); 0 when either spread is 0 (all x or all y
// equal), where no correlation can be measured.
double correlation() {
  double spread = mul(s_xx(), s_yy());
  if (spread <= 0) return 0;
  return dvd(s_xy(), root(spread));
}

uint8_t bright_colour() { return tk.current_window != nullptr ? tk.current_window->bright : tk.attr_bright; }

}  // namespace

// Uses ln(x + sqrt(x² + 1)). At x = -1e9 the 1 is lost in rounding, so the direct sum would be 0,
// which has no logarithm.
double inverse_sinh(double x) {
  // Odd function: the formula is taken for |x| so that a negative argument
  // does not cancel x against the root.
  if (x < 0) return -inverse_sinh(-x);
  return ln(add(x, root(add(mul(x, x), 1))));
}

// Real only for x >= 1, where 1 gives ln 1 = 0. Between -1 and 1 the root gets a negative
// argument; from -1 down it is the logarithm that does.
double inverse_cosh(double x) { return ln(add(x, root(sub(mul(x, x), 1)))); }

// Real only for -1 < x < 1: 0.5 gives ln(1.5 / 0.5) / 2, about 0.549. At x = 1 the divisor is 0.
double inverse_tanh(double x) { return mul(0.5, ln(dvd(add(1, x), sub(1, x)))); }

void stat_accumulate() {
  double x = calc.stack.x, y = calc.stack.y;
  calc.stack.last_x = x;
  // All six sums are worked out before the first is stored, so an operation that traps cannot
  // leave the registers half updated. From empty registers, x = 2 and y = 3 give 1, 2, 4, 3, 9, 6.
  double n = add(reg(0), 1), sx = add(reg(1), x), sxx = add(reg(2), mul(x, x)), sy = add(reg(3), y),
         syy = add(reg(4), mul(y, y)), sxy = add(reg(5), mul(x, y));
  reg(0) = n;
  reg(1) = sx;
  reg(2) = sxx;
  reg(3) = sy;
  reg(4) = syy;
  reg(5) = sxy;
  calc.stack.x = n;
  calc.lift_pending = 0;
}

void stat_remove() {
  double x = calc.stack.x, y = calc.stack.y;
  calc.stack.last_x = x;
  if (reg(0) != 0) {
    double n = sub(reg(0), 1);
    // Removing the last point zeroes the whole register set instead of subtracting, because
    // rounding could leave tiny remainders in the sums. With no points at all the registers stay
    // as they are and X becomes 0.
    if (n == 0) {
      for (int i = 0; i < REGISTER_SET_SIZE; ++i) reg(i) = 0;
    } else {
      double sx = sub(reg(1), x), sxx = sub(reg(2), mul(x, x)), sy = sub(reg(3), y), syy = sub(reg(4), mul(y, y)),
             sxy = sub(reg(5), mul(x, y));
      reg(0) = n;
      reg(1) = sx;
      reg(2) = sxx;
      reg(3) = sy;
      reg(4) = syy;
      reg(5) = sxy;
    }
  }
  calc.stack.x = reg(0);
  calc.lift_pending = 0;
}

void stat_mean() {
  if (!enough_points(1)) return;
  push_result();
  calc.stack.x = dvd(reg(1), reg(0));
  calc.stack.y = dvd(reg(3), reg(0));
}

// The y values are the weights: x = 10 with weight 1 and x = 20 with weight 3 give 70 / 4 = 17.5.
void stat_weighted_mean() {
  if (!enough_points(1)) return;
  push_result();
  calc.stack.x = dvd(reg(5), reg(3));
}

// Sample deviation, sqrt(Sxx / (n(n - 1))), with that of x in X and that of y in Y. One point
// would make the divisor 0, hence the minimum of two. For x = 1, 2, 3: sqrt(6 / 6) = 1.
void stat_std_deviation() {
  if (!enough_points(2)) return;
  push_result();
  double n = reg(0);
  calc.stack.x = root(dvd(s_xx(), mul(n, sub(n, 1))));
  calc.stack.y = root(dvd(s_yy(), mul(n, sub(n, 1))));
}

// Leaves the slope in Y and the intercept in X. The points (1, 3) and (2, 5) give Sxx = 1 and Sxy
// = 2, so the slope is 2 and the intercept (1·8 - 2·3) / (2·1) = 1.
void stat_linear_regression() {
  if (!enough_points(2)) return;
  push_result();
  double sxx = s_xx(), sxy = s_xy();
  calc.stack.y = dvd(sxy, sxx);
  calc.stack.x = dvd(sub(mul(sxx, reg(3)), mul(sxy, reg(1))), mul(reg(0), sxx));
}

// Takes the known x from X and puts the estimate there, with r in Y. On the line through (1, 3)
// and (2, 5), x = 3 gives (1·8 + (6 - 3)·2) / 2 = 7.
void stat_estimate_y() {
  if (!enough_points(2)) return;
  double n = reg(0), sxx = s_xx(), sxy = s_xy();
  double est = dvd(add(mul(sxx, reg(3)), mul(sub(mul(n, calc.stack.x), reg(1)), sxy)), mul(n, sxx));
  double r = correlation();
  calc.stack.x = est;
  calc.stack.y = r;
}

// The inverse of stat_estimate_y: X holds the known y. On the same line, y = 7 gives (7 - 4)·1 / 2
// + 1.5 = 3. The divisor is Sxy, so a flat line has no answer.
void stat_estimate_x() {
  if (!enough_points(2)) return;
  double n = reg(0), sxx = s_xx(), sxy = s_xy();
  double est = add(dvd(mul(sub(calc.stack.x, dvd(reg(3), n)), sxx), sxy), dvd(reg(1), n));
  double r = correlation();
  calc.stack.x = est;
  calc.stack.y = r;
}

// Chooses X items out of Y: y = 5, x = 2 gives 120 / (2·6) = 10. The result can go into X before
// the drop because stack_drop leaves X alone.
void combinations() {
  RpnStack& s = calc.stack;
  s.last_x = s.x;
  double y = s.y, x = s.x;
  if (sub(y, x) < 0) {
    calc.pending_error = CALC_ERR_NEGATIVE_FACTORIAL;
    return;
  }
  double fx = factorial(x);
  double fyx = factorial(sub(y, x));
  double fy = factorial(y);
  s.x = dvd(fy, mul(fx, fyx));
  stack_drop();
}

void permutations() {
  RpnStack& s = calc.stack;
  s.last_x = s.x;
  double y = s.y, x = s.x;
  if (sub(y, x) < 0) {
    calc.pending_error = CALC_ERR_NEGATIVE_FACTORIAL;
    return;
  }
  double fy = factorial(y);
  double fyx = factorial(sub(y, x));
  s.x = dvd(fy, fyx);
  stack_drop();
}

void show_angle_mode() {
  if (!calc.screen_ready) return;
  print_at(1, 46, bright_colour(), "%s", calc.angle_mode == 'D' ? "DEG" : "RAD");
}

// Handled keys share the tail after the switch, which ends number entry and redraws; the default
// case returns before it, so a refused key leaves a half-typed number open. tape_key also calls
// this and sets entry_active again afterwards where it needs it.
int16_t scientific_key(KeyCode key) {
  RpnStack& s = calc.stack;
  switch (key) {
    case KEY_F2: apply_unary(root); break;
    case KEY_F3: apply_binary(power, s.x, 2, 0); break;
    case 'R':
      s.last_x = s.x;
      divide_value(&s.x, 1);
      break;
    case KEY_F4: apply_binary(power, s.y, s.x, 1); break;
    case KEY_F5: apply_unary([](double v) { return calc_math([](double a) { return std::log10(a); }, v); }); break;
    case KEY_F6: apply_unary([](double v) { return power(10, v); }); break;
    case KEY_F7: apply_unary(ln); break;
    case KEY_F8: apply_unary([](double v) { return calc_math([](double a) { return std::exp(a); }, v); }); break;
    case 'A': apply_unary([](double v) { return std::fabs(v); }); break;
    case 'I': apply_unary([](double v) { return std::floor(v); }); break;
    case 'F': apply_nullary(fraction_of_x); break;
    case '!': apply_unary(factorial); break;
    case '%': apply_nullary(percent_of_y); break;
    case 'C': s.x = mul(s.x, -1); break;
    case key_ctrl_f(1): calc.arc = static_cast<int16_t>(1 - calc.arc); break;
    // ARC toggles between 0 and 1 and HYP between 0 and 2, so their sum is an index from 0 to 3
    // into the family tables: both on gives 3, the inverse hyperbolic function.
    case key_ctrl_f(2): calc.hyp = static_cast<int16_t>(2 - calc.hyp); break;
    case key_ctrl_f(3): apply_trig(sine_family); break;
    case key_ctrl_f(4): apply_trig(cosine_family); break;
    case key_ctrl_f(5): apply_trig(tangent_family); break;
    case key_ctrl_f(6):
      stack_lift();
      s.x = calc.pi_value;
      break;
    case key_ctrl_f(7):
      s.last_x = s.x;
      s.x = mul(DEG_TO_RAD, s.x);
      break;
    case key_ctrl_f(8):
      s.last_x = s.x;
      s.x = mul(RAD_TO_DEG, s.x);
      break;
    case key_ctrl_f(9):
      calc.angle_mode = 'D';
      show_angle_mode();
      break;
    case key_ctrl_f(10):
      calc.angle_mode = 'R';
      show_angle_mode();
      break;
    case key_alt_f(1): stat_accumulate(); break;
    case key_alt_f(2): stat_remove(); break;
    case key_alt_f(3): stat_mean(); break;
    case key_alt_f(4): stat_weighted_mean(); break;
    case key_alt_f(5): stat_std_deviation(); break;
    case key_alt_f(6): stat_linear_regression(); break;
    case key_alt_f(7): stat_estimate_x(); break;
    case key_alt_f(8): stat_estimate_y(); break;
    case key_alt_f(9): combinations(); break;
    case key_alt_f(10): permutations(); break;
    default:
      flush_keys_beep();
      return 0;
  }
  calc.entry_active = 0;
  show_register_panel();
  show_stack_panel();
  show_x();
  return 1;
}
