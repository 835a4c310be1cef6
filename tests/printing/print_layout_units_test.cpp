// Scaled-point arithmetic: inches and points, rounding to multiples, the
// repeated motions that cover a distance.
#include <gtest/gtest.h>

#include <limits>

#include "tests/printing/print_layout_fixture.h"

TEST(PrintLayoutUnits, InchesGiveTheDriversRoundedValues) {
  struct Case {
    int32_t hundredths;
    ScaledPoint expected;
  } cases[] = {
      {100, 4736287}, {50, SP_HALF_INCH}, {80, SP_0_8_INCH}, {10, SP_TENTH_INCH},
      {850, SP_8_5_INCH}, {1100, SP_11_INCH}, {-50, -SP_HALF_INCH}, {0, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(inches_to_sp(c.hundredths), c.expected) << c.hundredths;
  // One sixth of an inch, the default line, is 4736286.72 / 6 rounded.
  EXPECT_EQ(SP_SIXTH_INCH, 789381);
}

TEST(PrintLayoutUnits, LargeLengthsSaturateInsteadOfWrapping) {
  // 453 in is the last whole inch count a 32-bit scaled point holds.
  EXPECT_GT(inches_to_sp(45300), 0);
  EXPECT_EQ(inches_to_sp(46000), std::numeric_limits<int32_t>::max());
  EXPECT_EQ(inches_to_sp(-46000), std::numeric_limits<int32_t>::min());
  EXPECT_EQ(points_to_sp(10), 655360);
  EXPECT_EQ(points_to_sp(32767), 32767 * 65536);
  EXPECT_EQ(points_to_sp(40000), std::numeric_limits<int32_t>::max());
}

TEST(PrintLayoutUnits, RoundToMultipleRoundsHalvesAwayFromZero) {
  struct Case {
    ScaledPoint value, step, expected;
  } cases[] = {
      {14, 10, 10}, {15, 10, 20}, {-15, 10, -20}, {-14, 10, -10}, {7, 0, 7},
      {25, -10, 30}, {std::numeric_limits<int32_t>::max(), 65536, std::numeric_limits<int32_t>::max()},
  };
  for (const Case& c : cases) EXPECT_EQ(round_to_multiple(c.value, c.step), c.expected) << c.value << "/" << c.step;
}

class PrintLayoutMotion : public PrintLayoutFixture {};

TEST_F(PrintLayoutMotion, RepeatedMotionSendsRoundedCountsInLargestChunks) {
  run_job([&] {
    open_output_device();
    // 10.4 units with at most 4 per sequence: 4, 4, 2.
    EXPECT_EQ(emit_repeated_motion(7, 0, 1000, 4, 10400), 10000);
    // 0.5 unit rounds up to one; 0.49 unit sends nothing.
    EXPECT_EQ(emit_repeated_motion(8, 0, 1000, 4, 500), 1000);
    EXPECT_EQ(emit_repeated_motion(9, 0, 1000, 4, 490), 0);
    // A default sequence sends its byte once per count.
    EXPECT_EQ(emit_repeated_motion(0, 'L', 1000, 3, 3000), 3000);
    close_output_device();
  });
  EXPECT_EQ(output(), "<7:4><7:4><7:2><8:1>LLL");
}
