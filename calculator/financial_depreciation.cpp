// Depreciation of the cost PV to the salvage FV over N years: straight
// line, sum of the years' digits and declining balance. Y holds the year
// and X the months of the first year; the results go to X and Y.
#include <cmath>

#include "calculator/calc_state.h"
#include "calculator/financial.h"
#include "calculator/financial_math.h"

namespace {

using namespace financial_math;

// A year count that a loop runs to: beyond 32767 years there is nothing to
// compute, and the loop would not end in useful time.
double bounded_year(double year) {
  if (std::fabs(year) > 32767) give_up();
  return year;
}

}  // namespace

double straight_line_depreciation() {
  RpnStack& s = calc.stack;
  double year = s.y, months = s.x;
  double cost = reg(REG_PV), life = reg(REG_N);
  double yearly = divide(sub(cost, reg(REG_FV)), life);
  double first_part = divide(mul(yearly, months), 12);
  if (year == 1) {
    s.y = sub(cost, first_part);
    return first_part;
  }
  if (year > 1 && year <= life) {
    s.y = sub(sub(cost, mul(sub(year, 1), yearly)), first_part);
    return yearly;
  }
  // The last, partial year ends the life at the salvage value.
  if (year == std::floor(add(life, 1))) {
    s.y = reg(REG_FV);
    return divide(mul(yearly, sub(12, months)), 12);
  }
  return s.x;
}

double sum_of_years_depreciation() {
  RpnStack& s = calc.stack;
  double year = bounded_year(std::trunc(s.y));
  double months = s.x;
  double life = reg(REG_N), salvage = reg(REG_FV);
  double fraction = divide(months, 12);
  double base = sub(reg(REG_PV), salvage);
  double x = s.x;
  double y = base;
  if (fraction > 0) {
    // A partial first year: the years shift by the fraction, and the last
    // year takes what is left.
    double first = divide(mul(mul(base, fraction), 2), add(life, 1));
    x = first;
    y = sub(base, first);
    double last_year = std::floor(add(life, 1));
    double balance = y;
    double t = sub(life, fraction);
    double q = std::floor(t);
    double e = sub(t, q);
    double digits = divide(mul(add(q, mul(2, e)), add(q, 1)), 2);
    if (year > 1 && year <= last_year) {
      for (double k = 2; k <= year; k += 1) {
        x = divide(mul(balance, add(sub(t, k), 2)), digits);
        y = sub(y, x);
      }
    }
    if (year == last_year) {
      // The last year's part is whatever the years before left over.
      x = add(x, y);
      y = salvage;
    } else if (year > last_year) {
      x = 0;
      y = salvage;
    }
  } else {
    double digits = divide(mul(life, add(life, 1)), 2);
    for (double k = 1; k <= year; k += 1) {
      x = divide(mul(base, add(sub(life, k), 1)), digits);
      y = sub(y, x);
    }
  }
  s.y = y;
  return x;
}

double declining_balance_depreciation() {
  RpnStack& s = calc.stack;
  double year = bounded_year(std::floor(s.y));
  double months = std::floor(s.x);
  if (months < 1) months = 12;
  double cost = reg(REG_PV);
  double yearly_rate = divide(reg(REG_I), mul(100, reg(REG_N)));
  double x = divide(mul(mul(cost, yearly_rate), months), 12);
  double book = sub(cost, x);
  for (double k = 2; k <= year; k += 1) {
    x = mul(book, yearly_rate);
    book = sub(book, x);
  }
  s.y = sub(book, reg(REG_FV));
  return x;
}
