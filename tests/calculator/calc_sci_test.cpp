// Scientific and statistical functions: one-argument functions, powers,
// trigonometry in both angle modes, the statistics accumulators and their
// results, combinations and permutations, and the domain errors each
// reports.
#include <cmath>
#include <string>

#include "calc_fixture.h"

namespace {

// Presses the scientific and statistical keys and checks what they leave in the shared global
// calc: the stack, LAST X, the error text, the registers and the mode flags. Most tests walk a
// table of cases, and since calc carries over from one case to the next, each loop first sets the
// fields its key depends on. run_key does this where only X, Y and the error text matter; other
// tests fill the stack themselves. CalcStatsTest builds on this fixture by adding three data
// points with the accumulate key, so its tests begin with filled sums.
class CalcSciTest : public CalcTest {
 protected:
  // X (and Y) set, one key through the loop; the key's error text or "".
  static std::string run_key(KeyCode k, double x, double y = 0) {
    // The fields are x, y, z, t, last_x, so LAST X starts at 0 and a key that does not save its
    // argument leaves that 0 behind.
    calc.stack = RpnStack{x, y, 0, 0, 0};
    calc.error_text[0] = 0;
    key(k);
    return error_text();
  }
};

TEST_F(CalcSciTest, OneArgumentFunctions) {
  struct Case {
    const char* name;
    KeyCode key;
    // Only percent reads y: 15 percent of 200 gives 30, and the 200 stays in Y.
    double x, y, result;
  };
  // Integer rounds down, not toward zero, so -2.5 gives -3. Fraction is the distance above that
  // floor: -2.25 - (-3) = 0.75.
  const Case cases[] = {
      {"sqrt", KEY_F2, 16, 0, 4},
      {"x squared", KEY_F3, -3, 0, 9},
      {"1/x", 'R', 4, 0, 0.25},
      {"log", KEY_F5, 1000, 0, 3},
      {"10^x", KEY_F6, 2, 0, 100},
      {"ln", KEY_F7, std::exp(2.0), 0, 2},
      {"e^x", KEY_F8, 1, 0, std::exp(1.0)},
      {"abs", 'A', -2.5, 0, 2.5},
      {"integer", 'I', -2.5, 0, -3},
      {"integer of positive", 'I', 2.5, 0, 2},
      {"fraction", 'F', -2.25, 0, 0.75},
      {"factorial", '!', 6, 0, 720},
      {"percent", '%', 15, 200, 30},
      {"change sign", 'C', 3, 0, -3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_key(c.key, c.x, c.y), "");
    EXPECT_NEAR(calc.stack.x, c.result, 1e-12);
    // Every function but the sign change keeps the argument as LAST X.
    EXPECT_DOUBLE_EQ(calc.stack.last_x, c.key == 'C' ? 0 : c.x);
    EXPECT_DOUBLE_EQ(calc.stack.y, c.y);  // one-argument functions leave Y
  }
}

TEST_F(CalcSciTest, PowerDropsTheStack) {
  // Y is the base and X the exponent, 2 to the power 3. Two operands become one result, so the 7
  // in Z moves to Y and the 8 in T to Z.
  calc.stack = RpnStack{3, 2, 7, 8, 0};
  key(KEY_F4);
  EXPECT_DOUBLE_EQ(calc.stack.x, 8);
  EXPECT_DOUBLE_EQ(calc.stack.y, 7);
  EXPECT_DOUBLE_EQ(calc.stack.z, 8);
  EXPECT_DOUBLE_EQ(calc.stack.last_x, 3);
}

TEST_F(CalcSciTest, DomainAndRangeErrors) {
  struct Case {
    const char* name;
    KeyCode key;
    double x, y;
    const char* message;
  };
  // In the power rows x is the exponent and y the base, so 0.5 with -8 asks for the root of -8.
  // The overflow rows pass the largest double, about 1.8e308: 1e200 squared would be 1e400, and
  // 171! is about 1.2e309.
  const Case cases[] = {
      {"sqrt of negative", KEY_F2, -4, 0, "Invalid argument!"},
      {"log of 0", KEY_F5, 0, 0, "Invalid argument!"},
      {"ln of 0", KEY_F7, 0, 0, "Invalid argument!"},
      {"ln of negative", KEY_F7, -1, 0, "Invalid argument!"},
      {"e^1000", KEY_F8, 1000, 0, "Overflow!"},
      {"e^-1000", KEY_F8, -1000, 0, "Underflow / Overflow!"},
      {"10^400", KEY_F6, 400, 0, "Overflow!"},
      {"1/0", 'R', 0, 0, "Attempt to divide by zero!"},
      {"negative base, fraction exponent", KEY_F4, 0.5, -8, "Invalid argument!"},
      {"0 to a negative power", KEY_F4, -1, 0, "Invalid argument!"},
      {"square overflows", KEY_F3, 1e200, 0, "Overflow!"},
      {"171!", '!', 171, 0, "Overflow!"},
      {"-1!", '!', -1, 0, "Attempt negative factorial!"},
      {"2.5!", '!', 2.5, 0, "Attempt noninteger factorial!"},
      {"percent overflows", '%', 1e200, 1e200, "Overflow!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(run_key(c.key, c.x, c.y), c.message);
    EXPECT_DOUBLE_EQ(calc.stack.x, 0);  // the error sets X to 0
  }
}

TEST_F(CalcSciTest, TrigonometryInDegreesAndRadians) {
  struct Case {
    const char* name;
    // These are the values the modifier keys store: arc is 1 and hyp is 2 when on, 0 when off.
    int16_t angle_mode, arc, hyp;
    KeyCode key;
    // In degree mode sin, cos and tan leave the converted argument here, so after sin 30 it is
    // about 0.5236. The inverse functions convert the result instead, and LAST X keeps the number
    // entered.
    double x, result, last_x;
  };
  // The large negative asinh rows guard against cancellation: in ln(x + sqrt(x² + 1)) with x =
  // -1e8 the sum rounds to exactly 0 in a double.
  const Case cases[] = {
      {"sin 30 deg", 'D', 0, 0, key_ctrl_f(3), 30, 0.5, 30 * DEG_TO_RAD},
      {"cos 60 deg", 'D', 0, 0, key_ctrl_f(4), 60, 0.5, 60 * DEG_TO_RAD},
      {"tan 45 deg", 'D', 0, 0, key_ctrl_f(5), 45, 1, 45 * DEG_TO_RAD},
      {"arcsin 0.5 deg", 'D', 1, 0, key_ctrl_f(3), 0.5, 30, 0.5},
      {"arccos 0.5 deg", 'D', 1, 0, key_ctrl_f(4), 0.5, 60, 0.5},
      {"arctan 1 rad", 'R', 1, 0, key_ctrl_f(5), 1, std::atan(1.0), 1},
      {"sin 1 rad", 'R', 0, 0, key_ctrl_f(3), 1, std::sin(1.0), 1},
      // Hyperbolic functions never convert angles.
      {"sinh 1 deg", 'D', 0, 2, key_ctrl_f(3), 1, std::sinh(1.0), 1},
      {"cosh 1 deg", 'D', 0, 2, key_ctrl_f(4), 1, std::cosh(1.0), 1},
      {"tanh 1 deg", 'D', 0, 2, key_ctrl_f(5), 1, std::tanh(1.0), 1},
      {"asinh 1", 'D', 1, 2, key_ctrl_f(3), 1, std::asinh(1.0), 1},
      {"asinh -1000", 'R', 1, 2, key_ctrl_f(3), -1000, std::asinh(-1000.0), -1000},
      {"asinh -1e8", 'R', 1, 2, key_ctrl_f(3), -1e8, std::asinh(-1e8), -1e8},
      {"acosh 2", 'D', 1, 2, key_ctrl_f(4), 2, std::acosh(2.0), 2},
      {"atanh 0.5", 'D', 1, 2, key_ctrl_f(5), 0.5, 0.5493061443340549, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calc.angle_mode = c.angle_mode;
    calc.stack = RpnStack{c.x, 0, 0, 0, 0};
    calc.arc = c.arc;
    calc.hyp = c.hyp;
    EXPECT_EQ(key(c.key), 0);
    // The tolerance is relative above 1 and absolute below it: 6e-6 for 60 degrees, 1e-7 for 0.5.
    // It cannot be much tighter, because the degree conversion is good to only about seven digits,
    // as AngleKeys shows.
    EXPECT_NEAR(calc.stack.x, c.result, 1e-7 * std::max(1.0, std::fabs(c.result)));
    EXPECT_DOUBLE_EQ(calc.stack.last_x, c.last_x);
  }
}

TEST_F(CalcSciTest, TrigonometryErrors) {
  struct Case {
    const char* name;
    int16_t arc, hyp;
    KeyCode key;
    double x;
    const char* message;
  };
  // No angle mode is set because none of these arguments is an angle to convert. The atanh rows
  // differ as ½ ln((1 + x) / (1 - x)) does: at 1 the divisor is 0, at 2 the quotient is -3, which
  // has no logarithm.
  const Case cases[] = {
      {"arcsin 2", 1, 0, key_ctrl_f(3), 2, "Invalid argument!"},
      {"arccos -1.5", 1, 0, key_ctrl_f(4), -1.5, "Invalid argument!"},
      {"acosh 0.5", 1, 2, key_ctrl_f(4), 0.5, "Invalid argument!"},
      {"atanh 1", 1, 2, key_ctrl_f(5), 1, "Attempt to divide by zero!"},
      {"atanh 2", 1, 2, key_ctrl_f(5), 2, "Invalid argument!"},
      {"cosh 1000", 0, 2, key_ctrl_f(4), 1000, "Overflow!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calc.arc = c.arc;
    calc.hyp = c.hyp;
    EXPECT_EQ(run_key(c.key, c.x), c.message);
  }
}

TEST_F(CalcSciTest, ModifiersActOnTheNextKeyOnly) {
  key(key_ctrl_f(1));
  key(key_ctrl_f(2));
  EXPECT_EQ(calc.arc, 1);
  EXPECT_EQ(calc.hyp, 2);
  key(key_ctrl_f(1));  // a second press turns ARC off again
  EXPECT_EQ(calc.arc, 0);
  key(key_ctrl_f(1));
  // A digit is enough to end both modifiers: HYP, still 2 from its earlier press, goes off
  // together with the new ARC.
  type("5");
  EXPECT_EQ(calc.arc, 0);
  EXPECT_EQ(calc.hyp, 0);
}

TEST_F(CalcSciTest, AngleKeys) {
  calc.stack = RpnStack{180, 1, 0, 0, 0};
  key(key_ctrl_f(7));
  // The expected value is the one the program's conversion factor yields. Pi itself, 3.14159265,
  // is about 9e-8 away and would fail the 1e-8 tolerance.
  EXPECT_NEAR(calc.stack.x, 3.14159274, 1e-8);
  EXPECT_DOUBLE_EQ(calc.stack.last_x, 180);
  key(key_ctrl_f(8));
  EXPECT_NEAR(calc.stack.x, 180, 1e-5);
  key(key_ctrl_f(10));
  EXPECT_EQ(calc.angle_mode, 'R');
  key(key_ctrl_f(9));
  EXPECT_EQ(calc.angle_mode, 'D');
  calc.stack = RpnStack{5, 6, 7, 8, 0};
  key(key_ctrl_f(6));
  // The key lifts before it writes its constant: 5, 6 and 7 move up to Y, Z and T, and the 8 in T
  // is lost.
  EXPECT_DOUBLE_EQ(calc.stack.x, 3.141592654);
  EXPECT_DOUBLE_EQ(calc.stack.y, 5);
  EXPECT_DOUBLE_EQ(calc.stack.t, 7);
}

TEST_F(CalcSciTest, UnknownKeyIsRefusedAndChangesNothing) {
  calc.stack = RpnStack{5, 6, 7, 8, 9};
  calc.entry_active = 1;
  // The handler is called directly because its return value matters: 0 means it did not take the
  // key. An entry in progress must survive that, which is why entry_active starts at 1.
  EXPECT_EQ(scientific_key('Q'), 0);
  EXPECT_DOUBLE_EQ(calc.stack.x, 5);
  EXPECT_EQ(calc.entry_active, 1);
}

// Statistics over the pairs (x, y) = (1, 2), (2, 4), (3, 6).
class CalcStatsTest : public CalcSciTest {
 protected:
  void SetUp() override {
    CalcSciTest::SetUp();
    for (int x = 1; x <= 3; ++x) {
      // Each press leaves the number of points in X, so the pair is written afresh every time.
      calc.stack = RpnStack{static_cast<double>(x), 2.0 * x, 0, 0, 0};
      EXPECT_EQ(key(key_alt_f(1)), 0);
    }
  }
  static double r(int i) { return calc.regs.registers[static_cast<std::size_t>(i)]; }
};

TEST_F(CalcStatsTest, AccumulateFillsTheSums) {
  // Registers 0 to 5 hold n = 3, Σx = 6, Σx² = 1 + 4 + 9 = 14, Σy = 12, Σy² = 4 + 16 + 36 = 56 and
  // Σxy = 2 + 8 + 18 = 28. Tests that write the registers directly rely on this order.
  const double expected[6] = {3, 6, 14, 12, 56, 28};
  for (int i = 0; i < 6; ++i) EXPECT_DOUBLE_EQ(r(i), expected[i]) << i;
  // X and LAST X are both 3 for different reasons: X shows the count, LAST X keeps the x of the
  // last pair.
  EXPECT_DOUBLE_EQ(calc.stack.x, 3);
  EXPECT_DOUBLE_EQ(calc.stack.y, 6);  // Y is left alone
  EXPECT_DOUBLE_EQ(calc.stack.last_x, 3);
  EXPECT_EQ(calc.lift_pending, 0);
}

TEST_F(CalcStatsTest, Results) {
  struct Case {
    const char* name;
    KeyCode key;
    double x_in, x, y;
  };
  // The weighted mean is Σxy / Σy. The deviations divide by n - 1: for x, (1 + 0 + 1) / 2 = 1.
  // Regression puts the intercept 0 in X and the slope 2 in Y; the estimates use that line, 0 + 2
  // * 10 = 20 and 10 / 2 = 5, with the correlation 1 in Y.
  const Case cases[] = {
      {"mean", key_alt_f(3), 0, 2, 4},
      {"weighted mean", key_alt_f(4), 0, 28.0 / 12.0, 0},
      {"standard deviation", key_alt_f(5), 0, 1, 2},
      {"regression", key_alt_f(6), 0, 0, 2},
      {"estimate y for x = 10", key_alt_f(8), 10, 20, 1},
      {"estimate x for y = 10", key_alt_f(7), 10, 5, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // No case expects 99, so a key that fails to write Y is caught; the weighted mean has to put 0
    // there.
    calc.stack = RpnStack{c.x_in, 99, 0, 0, 0};
    calc.lift_pending = 0;
    EXPECT_EQ(key(c.key), 0);
    EXPECT_NEAR(calc.stack.x, c.x, 1e-12);
    EXPECT_NEAR(calc.stack.y, c.y, 1e-12);
  }
}

// Equal values leave a spread of 0 that rounding can push just below 0:
// the deviation is 0 and the estimate the plain one, with no error.
TEST_F(CalcSciTest, EqualDataPointsGiveZeroSpreadNotAnError) {
  for (double x : {1.0, 2.0, 3.0}) {
    calc.stack = RpnStack{x, 1.7, 0, 0, 0};
    ASSERT_EQ(key(key_alt_f(1)), 0);
  }
  calc.stack = RpnStack{0, 0, 0, 0, 0};
  EXPECT_EQ(key(key_alt_f(5)), 0) << error_text();
  // The x values 1, 2, 3 still have their deviation of 1; only the y side is held at 0.
  EXPECT_NEAR(calc.stack.x, 1, 1e-12);
  EXPECT_DOUBLE_EQ(calc.stack.y, 0);  // the y values are all 1.7 (their spread rounds below 0)
  calc.stack = RpnStack{10, 0, 0, 0, 0};
  calc.lift_pending = 0;
  EXPECT_EQ(key(key_alt_f(8)), 0) << error_text();
  EXPECT_NEAR(calc.stack.x, 1.7, 1e-12);
  EXPECT_DOUBLE_EQ(calc.stack.y, 0);  // no correlation to measure
}

TEST_F(CalcStatsTest, MeanAfterAccumulateLiftsOnce) {
  // Σ+ left lift_pending 0: the count in X is overwritten, the old Y moves
  // to Z.
  key(key_alt_f(3));
  EXPECT_DOUBLE_EQ(calc.stack.x, 2);
  EXPECT_DOUBLE_EQ(calc.stack.y, 4);
  // Two results cost one lift. A second lift would have left 3 in Z and 6 in T.
  EXPECT_DOUBLE_EQ(calc.stack.z, 6);
  EXPECT_DOUBLE_EQ(calc.stack.t, 0);
}

TEST_F(CalcStatsTest, RemoveDownToZeroClearsTheStatisticalSet) {
  // Register 8 holds none of the sums but lies in the range 0 to 9 that is cleared as a whole.
  calc.regs.registers[8] = 42;
  calc.stack = RpnStack{100, 200, 0, 0, 0};  // not a pair that was added
  key(key_alt_f(2));
  EXPECT_DOUBLE_EQ(calc.stack.x, 2);
  EXPECT_DOUBLE_EQ(r(1), 6 - 100);
  // These presses remove whatever X now shows, the counts 2 and 1, so Σx would end at 6 - 100 - 2
  // - 1 = -97. Reaching n = 0 wipes such leftovers.
  key(key_alt_f(2));
  key(key_alt_f(2));
  EXPECT_DOUBLE_EQ(calc.stack.x, 0);
  for (int i = 0; i < 10; ++i) EXPECT_DOUBLE_EQ(r(i), 0) << i;
  key(key_alt_f(2));  // nothing left to remove
  EXPECT_DOUBLE_EQ(r(0), 0);
}

TEST_F(CalcSciTest, TooFewDataPoints) {
  struct Case {
    KeyCode key;
    double n;
  };
  // Both means need one point; deviation, regression and the estimates need two. Each row gives
  // one fewer than its key requires.
  const Case cases[] = {{key_alt_f(3), 0}, {key_alt_f(4), 0}, {key_alt_f(5), 1}, {key_alt_f(6), 1},
                        {key_alt_f(7), 1}, {key_alt_f(8), 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    calc.regs.registers[0] = c.n;
    EXPECT_EQ(run_key(c.key, 7, 8), "Not enough data points!");
    EXPECT_DOUBLE_EQ(calc.stack.y, 8);  // not lifted
  }
}

TEST_F(CalcSciTest, WeightedMeanAndRegressionDivideByZero) {
  // n = 2, Σx = 2, Σx² = 2 (so Sxx = 0), Σy = 0, Σxy = 3.
  calc.regs.registers[0] = 2;
  calc.regs.registers[1] = 2;
  calc.regs.registers[2] = 2;
  calc.regs.registers[5] = 3;
  // Two points pass the count check, so the divisors are reached: Σy = 0 here, and n Σx² - (Σx)² =
  // 2 * 2 - 2² = 0 for the regression below.
  EXPECT_EQ(run_key(key_alt_f(4), 1), "Attempt to divide by zero!");
  EXPECT_EQ(run_key(key_alt_f(6), 1), "Attempt to divide by zero!");
}

TEST_F(CalcSciTest, CombinationsAndPermutations) {
  struct Case {
    const char* name;
    KeyCode key;
    double y, x, result, last_x;
    const char* message;
  };
  // The factorial routine sets LAST X itself, so a successful key leaves one of its factorial
  // arguments there: P(5,2) is 5! / 3! = 120 / 6 and leaves 3, while C(5,2) leaves 5.
  const Case cases[] = {
      {"C(5,2)", key_alt_f(9), 5, 2, 10, 5, ""},
      {"P(5,2)", key_alt_f(10), 5, 2, 20, 3, ""},
      {"C(4,4)", key_alt_f(9), 4, 4, 1, 4, ""},
      {"C(2,5)", key_alt_f(9), 2, 5, 0, 5, "Attempt negative factorial!"},
      // A factorial refusing its argument leaves LAST X as the key set it.
      {"P(5.5,2)", key_alt_f(10), 5.5, 2, 0, 2, "Attempt noninteger factorial!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calc.stack = RpnStack{c.x, c.y, 7, 8, 0};
    calc.error_text[0] = 0;
    key(c.key);
    EXPECT_EQ(error_text(), c.message);
    EXPECT_DOUBLE_EQ(calc.stack.x, c.result);
    EXPECT_DOUBLE_EQ(calc.stack.last_x, c.last_x);
  }
  // A successful one drops the stack.
  calc.stack = RpnStack{2, 5, 7, 8, 0};
  key(key_alt_f(9));
  EXPECT_DOUBLE_EQ(calc.stack.y, 7);
  EXPECT_DOUBLE_EQ(calc.stack.z, 8);
}

}  // namespace
