// The time value of money: the five solves of PV w + k PMT (1 - v) / i +
// FV v = 0, the stepped interest-rate search, simple interest and
// amortisation.
#include <cmath>

#include "calculator/calc_errors.h"
#include "calculator/calc_state.h"
#include "calculator/financial.h"
#include "calculator/financial_math.h"

namespace {

using namespace financial_math;

// k, v and w of the formulas at the rate i (a fraction) and the current N.
struct TvmFactors {
  double k = 1;   // 1 + i when payments fall at the beginning of each period
  double v = 1;   // (1 + i)^-n for the whole periods n
  double w = 1;   // the odd period's factor
};

TvmFactors tvm_factors(double i) {
  double periods = reg(REG_N);
  double whole = std::floor(periods);
  double odd = sub(periods, whole);
  TvmFactors t;
  t.k = calc.payment_mode == 1 ? add(1, i) : 1;
  t.v = power(add(1, i), -whole);
  if (odd > 0) t.w = calc.interest_mode == 1 ? add(1, mul(i, odd)) : power(add(1, i), odd);
  return t;
}

// k PMT (1 - v) / i: the payments' part of the equation.
double annuity_part(const TvmFactors& t, double i) { return divide(mul(mul(t.k, reg(REG_PMT)), sub(1, t.v)), i); }

double rate() { return divide(reg(REG_I), 100); }

// The payments' factor (1 - v) / r of the rate search: its limit, the
// number of whole periods, at r = 0, and near 0 computed without the
// cancellation of 1 - v.
double payments_factor(const TvmFactors& t, double r) {
  const double whole = std::floor(reg(REG_N));
  if (r == 0) return whole;
  if (std::fabs(r) < 1e-4) return -std::expm1(-whole * std::log1p(r)) / r;
  return divide(sub(1, t.v), r);
}

// The present value of FV and PMT at the rate r, for the rate search.
double present_value_at(double r) {
  TvmFactors t = tvm_factors(r);
  return divide(add(mul(reg(REG_FV), t.v), mul(mul(t.k, reg(REG_PMT)), payments_factor(t, r))), t.w);
}

// How far the present value at a rate of `thousandths` thousandths of a
// percent is from the target.
double miss_at(double thousandths, double target) {
  return std::fabs(std::fabs(present_value_at(thousandths / 100000)) - target);
}

// A whole number of periods when N' is one but for the last bits of the
// arithmetic, else N' rounded up.
double round_up_periods(double periods) {
  double nearest = std::round(periods);
  if (std::fabs(periods - nearest) <= 1e-9 * std::fmax(1.0, std::fabs(nearest))) return nearest;
  return std::ceil(periods);
}

}  // namespace

double compute_pv() {
  double i = rate();
  TvmFactors t = tvm_factors(i);
  double pv = divide(sub(-annuity_part(t, i), mul(reg(REG_FV), t.v)), t.w);
  reg(REG_PV) = pv;
  return pv;
}

double compute_fv() {
  double i = rate();
  TvmFactors t = tvm_factors(i);
  double fv = -divide(add(mul(reg(REG_PV), t.w), annuity_part(t, i)), t.v);
  calc.stack.y = calc.stack.x;
  reg(REG_FV) = fv;
  return fv;
}

double compute_pmt() {
  double i = rate();
  TvmFactors t = tvm_factors(i);
  double pmt = divide(sub(-mul(reg(REG_PV), t.w), mul(reg(REG_FV), t.v)), divide(mul(t.k, sub(1, t.v)), i));
  reg(REG_PMT) = pmt;
  return pmt;
}

double compute_n() {
  double i = rate();
  double k = calc.payment_mode == 1 ? add(1, i) : 1;
  double a = divide(mul(k, reg(REG_PMT)), i);
  double ratio = divide(sub(-reg(REG_PV), a), sub(reg(REG_FV), a));
  double periods = -divide(log_10(ratio), log_10(add(1, i)));
  double n = round_up_periods(periods);
  reg(REG_N) = n;
  return n;
}

double compute_i() {
  const double target = std::fabs(reg(REG_PV));
  int steps = 0;
  // No rate reaches the target (PV 0, or values no rate solves): the search
  // gives up instead of running on.
  auto count_step = [&steps] {
    if (++steps > RATE_SEARCH_MAX_STEPS) give_up();
  };
  double r = 0.001, g = target;
  while (std::fabs(g) >= target) {
    count_step();
    g = present_value_at(r);
    r = add(r, 0.001);
  }
  r = sub(r, 0.0011);
  while (std::fabs(g) <= target) {
    count_step();
    g = present_value_at(r);
    r = sub(r, 0.0001);
  }
  r = add(r, 0.00011);
  while (std::fabs(g) >= target) {
    count_step();
    g = present_value_at(r);
    r = add(r, 0.00001);
  }
  r = sub(r, 0.00002);
  r = sub(r, divide(mul(sub(target, std::fabs(g)), 0.000001), std::fabs(g)));
  // Percent with three decimals, halves rounded up. The search ends just
  // below the rate, so the grid point above may be the nearer one: of the
  // rounded rate and its two neighbours the one whose present value comes
  // closest to the target is taken.
  double scaled = mul(r, 100000);
  double whole = std::floor(scaled);
  if (scaled - whole >= 0.5) whole += 1;
  double best = whole, best_miss = miss_at(whole, target);
  for (double neighbour : {whole - 1, whole + 1}) {
    const double miss = miss_at(neighbour, target);
    if (miss < best_miss) {
      best = neighbour;
      best_miss = miss;
    }
  }
  double percent = best / 1000 + 0.0;  // never -0
  reg(REG_I) = percent;
  return percent;
}

double simple_interest() {
  double interest = divide(mul(reg(REG_PV), reg(REG_I)), 100);
  double days = reg(REG_N);
  RpnStack& s = calc.stack;
  s.y = reg(REG_PV);
  s.z = divide(mul(interest, days), 365);
  s.t = reg(REG_PV);
  return divide(mul(interest, days), 360);
}

double amortise() {
  double payments = calc.stack.x;
  if (payments > AMORTISE_MAX_PAYMENTS) give_up();
  reg(REG_N) = add(reg(REG_N), payments);
  double i = rate();
  double interest = 0, principal = 0;
  int count = payments >= 1 ? static_cast<int>(std::floor(payments)) : 0;
  for (int p = 0; p < count; ++p) {
    double part = -std::fabs(mul(reg(REG_PV), i));
    interest = add(interest, part);
    double repaid = sub(reg(REG_PMT), part);
    principal = add(principal, repaid);
    reg(REG_PV) = add(reg(REG_PV), repaid);
  }
  calc.stack.y = principal;
  return interest;
}
