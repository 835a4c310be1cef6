// The financial calculator's engines through its keys: the time value of
// money and the rate search, cash flows with NPV and IRR, simple interest,
// amortisation, depreciation, dates, rounding and the percentages, with the
// errors each reports.
#include <cmath>
#include <string>

#include "calc_modes_fixture.h"
#include "platform/bios_keyboard.h"
#include "runtime/idle_hook.h"
#include "toolkit/keyboard.h"

namespace {

// Puts the calculator into financial mode for each test. set_rpn_mode also puts the payment mode
// back to END, so a test that wants BEGIN must set calc.payment_mode after SetUp has run.
class CalcFinancialTest : public CalcModeTest {
 protected:
  // The base SetUp resets the calculator's globals, so it has to come before enter_mode; the other
  // way round the reset would wipe out the mode just entered.
  void SetUp() override {
    CalcModeTest::SetUp();
    enter_mode(RPN_MODE_FINANCIAL);
  }
  // Fills the five time value registers at once, so no value from an earlier case survives. FV
  // comes before PMT in the argument list. A test passes 0 or a deliberately wrong figure for the
  // register it is about to solve.
  static void set_tvm(double n, double i, double pv, double fv, double pmt) {
    reg(REG_N) = n;
    reg(REG_I) = i;
    reg(REG_PV) = pv;
    reg(REG_FV) = fv;
    reg(REG_PMT) = pmt;
  }
};

TEST_F(CalcFinancialTest, TimeValueSolves) {
  struct Case {
    const char* name;
    int16_t begin;
    double n, i, pv, fv, pmt;
    KeyCode key;
    int result_register;
    double expected, tolerance;
  };
  // The rate search ends on the nearest rate of three decimals.
  const Case cases[] = {
      {"PMT, END", 0, 12, 1, 1000, 0, 0, KEY_COMPUTE_PMT, REG_PMT, -88.848789, 5e-7},
      {"PMT, BEGIN", 1, 12, 1, 1000, 0, 0, KEY_COMPUTE_PMT, REG_PMT, -87.969098, 5e-7},
      {"N rounded up from 10.59", 0, 0, 1, 1000, 0, -100, KEY_COMPUTE_N, REG_N, 11, 0},
      {"N exactly 12 stays 12", 0, 0, 1, 1000, 0, -88.84878867834166, KEY_COMPUTE_N, REG_N, 12, 0},
      {"I of a rate just above 1 %", 0, 12, 0, 1000, 0, -88.848789, KEY_COMPUTE_I, REG_I, 1.000, 1e-12},
      {"I of a larger loan", 0, 36, 0, 10000, 0, -332.143098, KEY_COMPUTE_I, REG_I, 1.0, 1e-12},
      {"I nearer the grid point above", 0, 23, 0, 1000, 0, -53.445452, KEY_COMPUTE_I, REG_I, 1.794, 1e-12},
      {"I of a loan without interest", 0, 10, 5, 1000, 0, -100, KEY_COMPUTE_I, REG_I, 0, 0},
      {"I without interest, BEGIN", 1, 10, 5, 1000, 0, -100, KEY_COMPUTE_I, REG_I, 0, 0},
      {"I without interest, an odd period", 0, 10.5, 5, 1000, 0, -100, KEY_COMPUTE_I, REG_I, 0, 0},
      {"I of a deposit kept without interest", 0, 5, 5, 1000, -1000, 0, KEY_COMPUTE_I, REG_I, 0, 0},
      {"I of nearly no interest", 0, 12, 5, 1000, 0, -83.3334, KEY_COMPUTE_I, REG_I, 0, 0},
      {"PV from the payment", 0, 12, 1, 0, 0, -88.848789, KEY_COMPUTE_PV, REG_PV, 1000, 1e-5},
      {"FV of a saving plan", 0, 10, 5, 0, 0, -100, KEY_COMPUTE_FV, REG_FV, 1257.789254, 1e-6},
      {"FV of a deposit", 0, 2, 10, -100, 0, 0, KEY_COMPUTE_FV, REG_FV, 121, 1e-9},
  };
  // Worked figures: 1000 over 12 periods at 1 % needs 1000 * 0.01 / (1 - 1.01^-12) = 88.848789 at
  // the end of each period, and that divided by 1.01 = 87.969098 at the beginning. Money received
  // and money paid have opposite signs, so a positive PV gives a negative PMT.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_tvm(c.n, c.i, c.pv, c.fv, c.pmt);
    calc.payment_mode = c.begin;
    // The 7 is a marker: after the solve it must turn up in last_x, which shows that the key saved
    // the old X before overwriting it.
    calc.stack = RpnStack{7, 0, 0, 0, 0};
    EXPECT_EQ(mode_key(c.key), 0) << error_text();
    EXPECT_NEAR(calc.stack.x, c.expected, c.tolerance);
    // The answer goes to two places, X and the register of the solved value, so that the next
    // solve can build on it.
    EXPECT_DOUBLE_EQ(reg(c.result_register), calc.stack.x);
    EXPECT_DOUBLE_EQ(calc.stack.last_x, 7);
  }
}

// Y ends as the old X, 5, and the old Y, 9, is gone from it. The value itself is 100 * 1.1^2 =
// 121, positive because the deposit was entered as -100.
TEST_F(CalcFinancialTest, FutureValueCopiesOldXIntoY) {
  set_tvm(2, 10, -100, 0, 0);
  calc.stack = RpnStack{5, 9, 0, 0, 0};
  mode_key(KEY_COMPUTE_FV);
  EXPECT_DOUBLE_EQ(calc.stack.y, 5);
  EXPECT_NEAR(calc.stack.x, 121, 1e-9);
}

// With N = 12.5 the half period gets a factor w of its own: 1 + 0.01 * 0.5 = 1.005 with simple
// interest, 1.01^0.5 = 1.004988 with compound. The two PVs differ only by that factor, so
// multiplying it back in must give the same number.
TEST_F(CalcFinancialTest, OddPeriodFactorOnlySeparatesSimpleFromCompound) {
  set_tvm(12.5, 1, 0, 0, -100);
  calc.interest_mode = 1;
  mode_key(KEY_COMPUTE_PV);
  double simple = calc.stack.x;
  // Only the interest mode changes between the two solves. PV now holds the first answer, but it
  // is the unknown here and must not influence the second.
  calc.interest_mode = 0;
  mode_key(KEY_COMPUTE_PV);
  double compound = calc.stack.x;
  EXPECT_NE(simple, compound);
  // PV w is the same in both modes.
  EXPECT_NEAR(simple * (1 + 0.01 * 0.5), compound * std::pow(1.01, 0.5), 1e-9);
  // A whole number of periods leaves no fraction, so w is 1 and this PV equals PV * w of the 12.5
  // period case.
  set_tvm(12, 1, 0, 0, -100);
  mode_key(KEY_COMPUTE_PV);
  EXPECT_NEAR(calc.stack.x, simple * (1 + 0.01 * 0.5), 1e-9);
}

TEST_F(CalcFinancialTest, TimeValueErrors) {
  struct Case {
    const char* name;
    double n, i, pv, fv, pmt;
    KeyCode key;
    const char* message;
  };
  const Case cases[] = {
      {"PMT at I = 0", 12, 0, 1000, 0, 0, KEY_COMPUTE_PMT, "Attempt to divide by zero!"},
      {"PV at I = 0", 12, 0, 0, 0, -10, KEY_COMPUTE_PV, "Attempt to divide by zero!"},
      {"N at I = 0", 0, 0, 1000, 0, -10, KEY_COMPUTE_N, "Attempt to divide by zero!"},
      {"N never pays off", 0, 1, 1000, 0, -5, KEY_COMPUTE_N, "Invalid argument!"},
      {"N of a zero ratio", 0, 1, 10000, 0, -100, KEY_COMPUTE_N, "Invalid argument!"},
      {"I with PV 0 ends", 12, 0, 0, 0, -100, KEY_COMPUTE_I, "Invalid argument!"},
      {"I that no rate reaches ends", 12, 0, 1000, 0, 0, KEY_COMPUTE_I, "Invalid argument!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_tvm(c.n, c.i, c.pv, c.fv, c.pmt);
    // X starts at something other than 0, so that the 0 expected below can only come from the
    // error handling.
    calc.stack.x = 3;
    EXPECT_EQ(mode_key(c.key), 1);
    EXPECT_EQ(error_text(), c.message);
    EXPECT_EQ(calc.stack.x, 0);
  }
}

// The two arrays run in parallel, key k storing into register k. The values 10 to 14 differ, so a
// key that stored into the wrong register would be noticed.
TEST_F(CalcFinancialTest, RegisterKeysCopyX) {
  const KeyCode keys[] = {14, 9, 16, 6, 20};
  const int registers[] = {REG_N, REG_I, REG_PV, REG_FV, REG_PMT};
  for (int k = 0; k < 5; ++k) {
    calc.stack.x = 10 + k;
    // financial_key returns 1 for a key it has handled, whereas mode_key returns 1 for a reported
    // error. The two results must not be confused.
    EXPECT_EQ(financial_key(keys[k]), 1);
    EXPECT_EQ(reg(registers[k]), 10 + k);
  }
}

// Enters a whole investment by key and then evaluates it. C arrives while the number is still
// being typed, so mode_key passes it to enter_digit, which makes 1000 into -1000.
TEST_F(CalcFinancialTest, CashFlowsNpvAndIrr) {
  // -1000, then 500 three times.
  type_keys("1000C");
  mode_key(key_ctrl_f(8));
  EXPECT_EQ(calc.stack.x, -1000);
  type_keys("500");
  mode_key(key_ctrl_f(9));
  EXPECT_EQ(calc.stack.x, 1);   // the index
  type_keys("3");               // overwrites the index
  mode_key(key_ctrl_f(10));
  EXPECT_EQ(calc.cash_flows.repeat_counts[1], 3);
  EXPECT_EQ(calc.cash_flows.flows[1], 500);
  // N holds the index of the last cash flow, not the number of periods: the three payments of 500
  // are one entry with a repeat count of 3.
  EXPECT_EQ(reg(REG_N), 1);

  reg(REG_I) = 10;
  // At 10 % the three payments are worth 500 * 2.486852 = 1243.43 today, less the 1000 paid out.
  EXPECT_EQ(mode_key(key_alt_f(1)), 0);
  EXPECT_NEAR(calc.stack.x, 243.43, 0.005);

  // The IRR search starts from the rate in I, so the 10 left by the NPV step is replaced to try
  // the start at 0 first.
  reg(REG_I) = 0;
  EXPECT_EQ(mode_key(key_alt_f(2)), 0) << error_text();
  EXPECT_NEAR(calc.stack.x, 23.37, 0.01);
  EXPECT_EQ(reg(REG_I), calc.stack.x);
  // Started from I = 10 it finds the same rate.
  reg(REG_I) = 10;
  mode_key(key_alt_f(2));
  EXPECT_NEAR(calc.stack.x, 23.37, 0.01);
}

// A count of 0 must take up no time either. If the skipped 50 still used a period, 121 would be
// discounted twice and the sum would be 100 + 100 = 200 instead of 210.
TEST_F(CalcFinancialTest, RepeatCountsOfZeroSkipTheirCashFlow) {
  calc.cash_flows.flows = {};
  calc.cash_flows.flows[0] = 100;
  calc.cash_flows.flows[1] = 50;
  calc.cash_flows.flows[2] = 121;
  calc.cash_flows.repeat_counts[0] = 1;
  calc.cash_flows.repeat_counts[1] = 0;
  calc.cash_flows.repeat_counts[2] = 1;
  reg(REG_N) = 2;
  reg(REG_I) = 10;
  mode_key(key_alt_f(1));
  EXPECT_NEAR(calc.stack.x, 210, 1e-9);  // 121 is the second period's: / 1.1
}

// The table has entries 0 to 21: the first key fills entry 0 and the loop the other 21. One more
// is refused, and neither N nor the current index may move, or later keys would work outside the
// table.
TEST_F(CalcFinancialTest, TwentyTwoCashFlowsAndNoMore) {
  calc.stack.x = -1;
  mode_key(key_ctrl_f(8));
  for (int i = 1; i <= 21; ++i) {
    calc.stack.x = i;
    EXPECT_EQ(mode_key(key_ctrl_f(9)), 0) << i;
  }
  EXPECT_EQ(reg(REG_N), 21);
  EXPECT_EQ(calc.cash_flows.flows[21], 21);
  calc.stack.x = 22;
  EXPECT_EQ(mode_key(key_ctrl_f(9)), 1);
  EXPECT_EQ(error_text(), "Too many cash flows!");
  EXPECT_EQ(reg(REG_N), 21);
  EXPECT_EQ(calc.cash_flows.current, 21);
}

// N serves both as the number of periods of a loan and as the last cash flow index, so a leftover
// 360 can reach these keys. Adding a flow writes at N + 1, which is why 21 is already too high
// there, while NPV and IRR are refused from 22. Negative and fractional values cannot be an index.
TEST_F(CalcFinancialTest, CashFlowIndexOutsideTheTableIsRefused) {
  struct Case {
    const char* name;
    double n;
    KeyCode key;
  };
  const Case cases[] = {
      {"CF N at 21", 21, key_ctrl_f(9)},  {"CF N at -1", -1, key_ctrl_f(9)},
      {"CF N at 2.5", 2.5, key_ctrl_f(9)}, {"CF N after a loan's N", 360, key_ctrl_f(9)},
      {"NPV at 22", 22, key_alt_f(1)},     {"NPV at -3", -3, key_alt_f(1)},
      {"NPV at 1.5", 1.5, key_alt_f(1)},   {"IRR at 30", 30, key_alt_f(2)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The table is emptied first so that the loop at the end can show that the refused key wrote
    // nothing into it.
    calc.cash_flows = CashFlowTable{};
    reg(REG_N) = c.n;
    calc.stack.x = 5;
    EXPECT_EQ(mode_key(c.key), 1);
    EXPECT_EQ(error_text(), "Too many cash flows!");
    EXPECT_EQ(reg(REG_N), c.n);
    for (double f : calc.cash_flows.flows) EXPECT_EQ(f, 0);
  }
}

// Both searches must give up with an error instead of running on. The second set of flows does
// have a rate, about 23.37 %, but a start at 80 does not lead to it.
TEST_F(CalcFinancialTest, IrrWithoutARootFailsAndKeepsI) {
  // A long search looks at the keyboard thousands of times; now and then
  // the machine lets a tick pass.
  headless::Script ticks;
  for (int i = 0; i < 100; ++i) ticks.advance_ms(55);
  // Replaces the empty script that SetUp installed, so the clock can move on while the search
  // polls the keyboard.
  headless::install(ticks);
  struct Case {
    const char* name;
    double first, later;
    double start;
  };
  const Case cases[] = {
      {"only income: the value never falls", 1000, 500, 0},
      {"started far above the rate", -1000, 500, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calc.cash_flows = CashFlowTable{};
    calc.cash_flows.flows[0] = c.first;
    calc.cash_flows.repeat_counts[0] = 1;
    calc.cash_flows.flows[1] = c.later;
    calc.cash_flows.repeat_counts[1] = 3;
    reg(REG_N) = 1;
    reg(REG_I) = c.start;
    EXPECT_EQ(mode_key(key_alt_f(2)), 1);
    EXPECT_EQ(error_text(), "Invalid argument!");
    // A failed search leaves the user's starting rate in I, here 0 or 80, and not the last rate it
    // tried.
    EXPECT_EQ(reg(REG_I), c.start);
  }
}

TEST_F(CalcFinancialTest, EscDuringIrrStopsTheSearchAndWaitsForTheLoop) {
  // The key has to be waiting before the search starts, because the search runs entirely inside
  // the mode_key call below. The flows have a rate, so it is Esc that ends the search.
  keyboard_key_typed(encode_bios_key(KEY_ESC));
  calc.cash_flows.flows[0] = -1000;
  calc.cash_flows.repeat_counts[0] = 1;
  calc.cash_flows.flows[1] = 500;
  calc.cash_flows.repeat_counts[1] = 3;
  reg(REG_N) = 1;
  reg(REG_I) = 0;
  // Stopping by Esc is not an error. The key is put into the idle hook's queue so that the key
  // loop still gets it, and the 0 after it marks the queue's end.
  EXPECT_EQ(mode_key(key_alt_f(2)), 0);
  EXPECT_EQ(idle.key_queue[0], KEY_ESC);
  EXPECT_EQ(idle.key_queue[1], 0);
}

TEST_F(CalcFinancialTest, SimpleInterestAndAmortisation) {
  set_tvm(90, 10, 1000, 0, 0);
  mode_key(key_alt_f(5));
  EXPECT_NEAR(calc.stack.x, 25, 1e-12);
  EXPECT_EQ(calc.stack.y, 1000);
  EXPECT_NEAR(calc.stack.z, 100.0 * 90 / 365, 1e-12);
  EXPECT_EQ(calc.stack.t, 1000);

  // Amortisation reads the number of payments from X and works from the balance in PV. The first
  // payment of 88.848789 holds 1000 * 1 % = 10 of interest, so 78.848789 comes off the loan. PV
  // and N are updated, which lets the next call carry on from there.
  set_tvm(0, 1, 1000, 0, -88.848789);
  calc.stack.x = 1;
  mode_key(key_alt_f(4));
  EXPECT_NEAR(calc.stack.x, -10, 1e-12);
  EXPECT_NEAR(calc.stack.y, -78.848789, 1e-9);
  EXPECT_NEAR(reg(REG_PV), 921.151211, 1e-9);
  EXPECT_EQ(reg(REG_N), 1);
  calc.stack.x = 11;  // the rest of the year
  mode_key(key_alt_f(4));
  EXPECT_NEAR(reg(REG_PV), 0, 1e-4);
  EXPECT_EQ(reg(REG_N), 12);
  // Over the year the interest must equal what was paid less what was borrowed: 12 * 88.848789 -
  // 1000 = 66.185468, taken negative.
  EXPECT_NEAR(calc.stack.x + (-10), 12 * -88.848789 + 1000, 1e-4);

  // Interest is taken negative whatever the sign of PV.
  set_tvm(0, 1, -1000, 0, 88.848789);
  calc.stack.x = 1;
  mode_key(key_alt_f(4));
  EXPECT_NEAR(calc.stack.x, -10, 1e-12);

  // A count this large is refused as an argument, not worked through payment by payment.
  calc.stack.x = 1e9;
  EXPECT_EQ(mode_key(key_alt_f(4)), 1);
  EXPECT_EQ(error_text(), "Invalid argument!");
}

TEST_F(CalcFinancialTest, Depreciation) {
  struct Case {
    const char* name;
    KeyCode key;
    double year, months, i;
    double x, y;
  };
  // Cost 1000, salvage 100, five years.
  const Case cases[] = {
      {"SL first year, full", key_alt_f(6), 1, 12, 0, 180, 820},
      {"SL first year, six months", key_alt_f(6), 1, 6, 0, 90, 910},
      {"SL second year", key_alt_f(6), 2, 12, 0, 180, 640},
      {"SL last partial year ends at the salvage", key_alt_f(6), 6, 6, 0, 90, 100},
      {"SL past the life: unchanged", key_alt_f(6), 7, 6, 0, 6, 7},
      {"SOYD second year", key_alt_f(7), 2, 0, 0, 240, 360},
      {"SOYD fifth year", key_alt_f(7), 5, 0, 0, 60, 0},
      {"SOYD partial first year", key_alt_f(7), 1, 6, 0, 150, 750},
      {"SOYD partial, second year", key_alt_f(7), 2, 6, 0, 270, 480},
      {"SOYD partial, last year", key_alt_f(7), 6, 6, 0, 30, 100},
      {"SOYD partial, past the end", key_alt_f(7), 7, 6, 0, 0, 100},
      {"DDB first year", key_alt_f(8), 1, 12, 200, 400, 500},
      {"DDB third year", key_alt_f(8), 3, 0, 200, 144, 116},
      {"DDB half first year", key_alt_f(8), 1, 6, 200, 200, 700},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    set_tvm(5, c.i, 1000, 100, 0);
    // X holds the months in use during the first year and Y the year asked for. An asset of five
    // years that starts with six months reaches into a sixth year, which takes the other half.
    calc.stack = RpnStack{c.months, c.year, 0, 0, 0};
    EXPECT_EQ(mode_key(c.key), 0) << error_text();
    EXPECT_NEAR(calc.stack.x, c.x, 1e-9);
    EXPECT_NEAR(calc.stack.y, c.y, 1e-9);
  }
}

// A date is one number, month.dayyear or day.monthyear by calc.date_order, so 12.311990 is 31
// December 1990. X returns the true days and Y the days with months of 30. From 28 February to 1
// March the latter is 30 + 1 - 28 = 3 in any year.
TEST_F(CalcFinancialTest, DaysBetweenDates) {
  struct Case {
    const char* name;
    int16_t order;
    double start, end, actual, basis360;
  };
  const Case cases[] = {
      {"over the new year", 0, 12.311990, 1.311991, 31, 30},
      {"day-month-year order", 1, 31.121990, 31.011991, 31, 30},
      {"over 29 February", 0, 2.281992, 3.011992, 2, 3},
      {"across 1900, not a leap year", 0, 2.281900, 3.011900, 1, 3},
      {"across 2000, a leap year", 0, 2.282000, 3.012000, 2, 3},
      {"across 2100", 0, 2.282100, 3.012100, 1, 3},
      {"a century", 0, 1.011900, 1.012000, 36524, 36000},
      {"backwards", 0, 1.311991, 12.311990, -31, -30},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calc.date_order = c.order;
    calc.stack = RpnStack{c.end, c.start, 0, 0, 0};
    EXPECT_EQ(mode_key(key_alt_f(10)), 0) << error_text();
    EXPECT_EQ(calc.stack.x, c.actual);
    EXPECT_EQ(calc.stack.y, c.basis360);
  }
}

// The years 1582 to 4046 are accepted. The same digits can be good in one order and bad in the
// other: 12.311990 read day first would be month 31. The huge value checks that a number far
// beyond any date is refused too.
TEST_F(CalcFinancialTest, DateCheck) {
  struct Case {
    double value;
    int16_t order;
    bool valid;
  };
  const Case cases[] = {
      {2.291992, 0, true},   {2.291991, 0, false}, {2.292000, 0, true},  {2.291900, 0, false},
      {13.011990, 0, false}, {0.011990, 0, false}, {4.311990, 0, false}, {4.301990, 0, true},
      {1.011581, 0, false},  {1.011582, 0, true},  {12.314046, 0, true}, {1.014047, 0, false},
      {31.121990, 1, true},  {12.311990, 1, false}, {-1.011990, 0, false}, {1e300, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    calc.date_order = c.order;
    // The days between the date and itself: 0 when it is valid.
    calc.stack = RpnStack{c.value, c.value, 0, 0, 0};
    EXPECT_EQ(mode_key(key_alt_f(10)), c.valid ? 0 : 1);
    if (!c.valid) {
      EXPECT_EQ(error_text(), "Invalid date!");
    }
  }
}

// The days are in X and the start in Y; both are kept, in Z and T, while X takes the new date.
// From 22 December, 10 days make day 32, which is 1 January of the next year.
TEST_F(CalcFinancialTest, NewDate) {
  struct Case {
    const char* name;
    int16_t order;
    double start, days, result;
  };
  const Case cases[] = {
      {"ten days over the new year", 0, 12.251990, 10, 1.041991},
      {"zero days", 0, 12.311992, 0, 12.311992},
      {"into the next year", 0, 12.221992, 10, 1.011993},
      {"to 29 February", 0, 2.011992, 28, 2.291992},
      {"back over the new year", 0, 1.041991, -10, 12.251990},
      {"a whole leap year", 0, 1.011992, 365, 12.311992},
      {"past 28 February 1900", 0, 2.281900, 1, 3.011900},
      {"day-month-year order", 1, 25.121990, 10, 4.011991},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calc.date_order = c.order;
    calc.stack = RpnStack{c.days, c.start, 0, 0, 0};
    EXPECT_EQ(mode_key(key_alt_f(9)), 0) << error_text();
    EXPECT_NEAR(calc.stack.x, c.result, 1e-9);
    EXPECT_EQ(calc.stack.t, c.start);
    EXPECT_EQ(calc.stack.z, c.days);
  }
  // Y: the start plus the days in 30/360 date form.
  calc.date_order = 0;
  // 45 days are one month and 15 days, added to the packed number as 1 + 0.15: 1.011990 becomes
  // 2.161990. No calendar is consulted for this figure.
  calc.stack = RpnStack{45, 1.011990, 0, 0, 0};
  mode_key(key_alt_f(9));
  EXPECT_NEAR(calc.stack.y, 1.011990 + 1 + 0.15, 1e-9);
  calc.stack = RpnStack{-45, 3.011990, 0, 0, 0};
  mode_key(key_alt_f(9));
  EXPECT_NEAR(calc.stack.y, 3.011990 - 1 - 0.15, 1e-9);
}

// The limit of 365 days holds in both directions. The last row starts on the first valid day and
// steps back, so the resulting date is checked as well as the start.
TEST_F(CalcFinancialTest, NewDateErrors) {
  struct Case {
    double start, days;
    const char* message;
  };
  const Case cases[] = {
      {12.251990, 366, "Day range execceds 365!"},
      {12.251990, -400, "Day range execceds 365!"},
      {2.301990, 1, "Invalid date!"},
      {1.011582, -1, "Invalid date!"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.start);
    calc.stack = RpnStack{c.days, c.start, 0, 0, 0};
    EXPECT_EQ(mode_key(key_alt_f(9)), 1);
    EXPECT_EQ(error_text(), c.message);
  }
}

// 1601 to 2001 is a full Gregorian cycle: 400 * 365 + 97 leap days = 146097. The loop walks the
// accepted years in steps of 97 days, a sample that keeps the test short, and requires the
// conversion back to give the same number.
TEST_F(CalcFinancialTest, DayNumbersRoundTrip) {
  EXPECT_EQ(day_number(3, 1, 1900) - day_number(2, 28, 1900), 1);
  EXPECT_EQ(day_number(3, 1, 2100) - day_number(2, 28, 2100), 1);
  EXPECT_EQ(day_number(1, 1, 2001) - day_number(1, 1, 1601), 146097);
  for (int32_t n = day_number(1, 1, 1582); n <= day_number(12, 31, 4046); n += 97) {
    CalendarDate d = date_from_day_number(n);
    ASSERT_EQ(valid_date(d), 1) << n;
    ASSERT_EQ(day_number(d.month, d.day, d.year), n);
  }
}

// Rounding is to two decimals and works on the magnitude, so -1.236 goes to -1.24, away from zero,
// and the half in 0.005 goes up to 0.01.
TEST_F(CalcFinancialTest, RoundAndPercentages) {
  const double rounds[][2] = {{-1.236, -1.24}, {-1.234, -1.23}, {1.234, 1.23}, {2.675001, 2.68}, {0.005, 0.01}};
  for (const auto& r : rounds) {
    calc.stack.x = r[0];
    mode_key(key_ctrl_f(4));
    EXPECT_DOUBLE_EQ(calc.stack.x, r[1]) << r[0];
    EXPECT_EQ(calc.stack.last_x, r[0]);
  }
  struct Case {
    const char* name;
    KeyCode key;
    double y, x, result, new_y;
  };
  // Percent gives 200 * 15 / 100 = 30 and percent of total 20 / 80 = 25 %, and both leave Y for
  // the next step. Percent change, (100 - 80) / 80 = 25 %, uses Y up, so the 7 from Z moves down
  // into it.
  const Case cases[] = {
      {"percent", '%', 200, 15, 30, 200},
      {"percent on Ctrl-F5", key_ctrl_f(5), 200, 15, 30, 200},
      {"percent change drops", key_ctrl_f(6), 80, 100, 25, 7},
      {"percent of total stays", key_ctrl_f(7), 80, 20, 25, 80},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calc.stack = RpnStack{c.x, c.y, 7, 7, 0};
    EXPECT_EQ(mode_key(c.key), 0);
    EXPECT_DOUBLE_EQ(calc.stack.x, c.result);
    EXPECT_DOUBLE_EQ(calc.stack.y, c.new_y);
    EXPECT_EQ(calc.stack.last_x, c.x);
  }
  // The change is measured against Y, so a Y of 0 has to end in the division error.
  calc.stack = RpnStack{5, 0, 0, 0, 0};
  EXPECT_EQ(mode_key(key_ctrl_f(6)), 1);
  EXPECT_EQ(error_text(), "Attempt to divide by zero!");
}

// The mode starts with payments at the end, simple interest and the month first. The three toggles
// are pressed together and then again, and the status line must show each setting changed and then
// put back.
TEST_F(CalcFinancialTest, ModeTogglesAndOtherKeys) {
  EXPECT_EQ(calc.payment_mode, 0);
  EXPECT_EQ(calc.interest_mode, 1);
  EXPECT_EQ(calc.date_order, 0);
  mode_key(key_ctrl_f(1));
  mode_key(key_ctrl_f(2));
  mode_key(key_ctrl_f(3));
  char text[40];
  EXPECT_STREQ(status_line_text(text, sizeof text), "BEGIN  DMY  C");
  mode_key(key_ctrl_f(1));
  mode_key(key_ctrl_f(2));
  mode_key(key_ctrl_f(3));
  EXPECT_STREQ(status_line_text(text, sizeof text), "  END  MDY  S");
  // The scientific keys it shares, and a key it refuses.
  calc.stack.x = 16;
  EXPECT_EQ(financial_key(KEY_F2), 1);
  EXPECT_EQ(calc.stack.x, 4);
  // An unknown key returns 0 and leaves X alone.
  EXPECT_EQ(financial_key(key_alt_f(1) + 50), 0);
  EXPECT_EQ(calc.stack.x, 4);
}

}  // namespace
