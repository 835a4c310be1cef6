// The 524-byte state file: its golden byte image, reading it back, short
// files, and the Return X text made from the display format.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "calculator/calc_state.h"
#include "calculator/return_x.h"
#include "calculator/state_file.h"

namespace {

// Pins the layout of the saved calculator state by checking the global calc against a hand-written
// byte image in both directions. One helper sets calc field by field and the other writes the
// matching bytes, so a new or moved field has to be changed in both. The remaining tests feed
// cut-off or out-of-range images to the reader, and check the text made from X. Because calc is
// shared by all of them, the fixture resets it before and after each test.
class CalcStateFileTest : public ::testing::Test {
 protected:
  void SetUp() override { reset_calc_state(); }
  void TearDown() override { reset_calc_state(); }

  // A state with a different value in every field.
  static void fill_state() {
    // Assigns just the fields listed here; anything else in calc keeps its earlier value, which
    // the read-back test relies on.
    calc.calculator_type = CALC_TYPE_TAPE;
    calc.regs.registers[0] = 1.0;
    calc.regs.registers[29] = -2.0;
    calc.stack = RpnStack{0.5, 1.0, -1.0, 2.0, 0.25};  // x, y, z, t, last x
    calc.digits = 2;
    calc.base = 16;
    calc.date_order = 1;
    calc.payment_mode = 1;
    calc.interest_mode = 0;
    calc.display_format = 'S';
    calc.angle_mode = 'R';
    calc.cash_flows.current = 3;
    calc.cash_flows.flows[21] = 1.0;
    calc.cash_flows.repeat_counts[0] = 5;
    // Two different bytes, so a swapped byte order would show: the image must hold 02 then 01.
    calc.cash_flows.repeat_counts[21] = 0x0102;
    calc.rpn_mode = RPN_MODE_PROGRAMMER;
    calc.shown_register_set = REGISTER_SET_FINANCIAL;
  }

  // The same state written out by hand, field by field: doubles as their
  // IEEE bytes, little-endian; T before Z.
  static CalcStateImage golden() {
    // Starts zero-filled, so every byte not put below is expected to be 0, such as registers 1 to
    // 28.
    CalcStateImage g{};
    auto put = [&g](std::size_t offset, std::initializer_list<uint8_t> bytes) {
      std::copy(bytes.begin(), bytes.end(), g.begin() + static_cast<std::ptrdiff_t>(offset));
    };
    put(0, {0x02, 0x00});
    put(2, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});          // register 0: 1.0
    // Offset 2 + 29 * 8 = 234; this last register ends at 241, directly before X at 242.
    put(2 + 29 * 8, {0, 0, 0, 0, 0, 0, 0x00, 0xC0});  // register 29: -2.0
    put(242, {0, 0, 0, 0, 0, 0, 0xE0, 0x3F});         // X 0.5
    put(250, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});         // Y 1.0
    put(258, {0, 0, 0, 0, 0, 0, 0x00, 0x40});         // T 2.0
    put(266, {0, 0, 0, 0, 0, 0, 0xF0, 0xBF});         // Z -1.0
    put(274, {0, 0, 0, 0, 0, 0, 0xD0, 0x3F});         // LAST X 0.25
    // Nine 16-bit words from digits at 282 to the cash-flow index at 298. The word at 296 has no
    // counterpart in fill_state and must come out as 0.
    put(282, {2, 0, 16, 0, 1, 0, 1, 0, 0, 0, 'S', 0, 'R', 0, 0, 0, 3, 0});
    put(300 + 21 * 8, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F});  // cash flow 21: 1.0
    // The 22 flows of 8 bytes from 300 end at 476, where 22 two-byte repeat counts begin and run
    // up to 520.
    put(476, {5, 0});
    put(476 + 21 * 2, {0x02, 0x01});
    put(520, {3, 0, 1, 0});
    return g;
  }
};

TEST_F(CalcStateFileTest, ImageIsTheGoldenBytes) {
  fill_state();
  const CalcStateImage image = calculator_state_image();
  ASSERT_EQ(image.size(), 524u);
  const CalcStateImage expected = golden();
  for (std::size_t i = 0; i < image.size(); ++i) EXPECT_EQ(image[i], expected[i]) << "offset " << i;
}

TEST_F(CalcStateFileTest, GoldenBytesReadBackIntoEveryField) {
  take_calculator_state_image(golden());
  // Copied before fill_state overwrites calc, so the checks below compare what was read with what
  // was set.
  const CalcState read = calc;
  fill_state();
  // Fields that fill_state leaves alone still hold what was read, so this also covers the golden
  // image's zero bytes.
  EXPECT_EQ(calculator_state_image(), golden());
  EXPECT_EQ(read.calculator_type, calc.calculator_type);
  EXPECT_EQ(read.regs.registers, calc.regs.registers);
  // Literal values catch a reader that takes T and Z in the wrong order.
  EXPECT_EQ(read.stack.z, -1.0);
  EXPECT_EQ(read.stack.t, 2.0);
  EXPECT_EQ(read.cash_flows.repeat_counts, calc.cash_flows.repeat_counts);
  EXPECT_EQ(read.shown_register_set, REGISTER_SET_FINANCIAL);
}

TEST_F(CalcStateFileTest, ShortImageLeavesTheLaterFields) {
  // Differs from the golden image's 2, so a 7 afterwards proves the field was not read.
  calc.digits = 7;
  calc.stack.last_x = 9;
  const CalcStateImage g = golden();
  // 2 + 30 * 8 + 8 = 250 bytes, so Y is the first field cut off and keeps its 0 from the reset.
  take_calculator_state_image(std::span<const uint8_t>(g.data(), 250));  // up to X
  EXPECT_EQ(calc.calculator_type, CALC_TYPE_TAPE);
  EXPECT_EQ(calc.stack.x, 0.5);
  EXPECT_EQ(calc.stack.y, 0);
  EXPECT_EQ(calc.stack.last_x, 9);
  EXPECT_EQ(calc.digits, 7);
}

// Each range checked at its edges: the last value inside is kept, the first
// outside takes the field's default.
TEST_F(CalcStateFileTest, FieldsAtTheEdgesOfTheirRanges) {
  struct Case {
    const char* name;
    std::size_t offset;
    int16_t value;
    // Null selects the cash-flow index, which sits inside cash_flows and so cannot be named by a
    // pointer to a CalcState member.
    int16_t CalcState::*field;
    int16_t expected;
  };
  const Case cases[] = {
      {"cash-flow index 21, the last", 298, 21, nullptr, 21},
      {"cash-flow index 22, past the table", 298, 22, nullptr, 0},
      {"cash-flow index -1", 298, -1, nullptr, 0},
      {"digits 9", 282, 9, &CalcState::digits, 9},
      {"digits 10", 282, 10, &CalcState::digits, 4},
      {"digits -1", 282, -1, &CalcState::digits, 4},
      {"shown register set 2", 522, 2, &CalcState::shown_register_set, 2},
      {"shown register set 3", 522, 3, &CalcState::shown_register_set, REGISTER_SET_USER},
      {"base 16", 284, 16, &CalcState::base, 16},
      {"base 15", 284, 15, &CalcState::base, 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    reset_calc_state();
    CalcStateImage image = golden();
    image[c.offset] = static_cast<uint8_t>(c.value);
    // Low byte first; -1 becomes 0xFFFF and is stored as FF FF.
    image[c.offset + 1] = static_cast<uint8_t>(static_cast<uint16_t>(c.value) >> 8);
    take_calculator_state_image(image);
    const int16_t read = c.field != nullptr ? calc.*c.field : calc.cash_flows.current;
    EXPECT_EQ(read, c.expected);
  }
}

TEST_F(CalcStateFileTest, ReturnTextIsTheDisplayTextWithoutBlanks) {
  struct Case {
    RpnMode mode;
    int16_t format, digits, base;
    double x;
    const char* text;
  };
  // In programmer mode the base decides the text and digits has no effect: 255 is ff in base 16
  // and 377 in base 8 (3 * 64 + 7 * 8 + 7). The last row shows fixed format giving way to an
  // exponent with six decimals for 1e300, despite digits being 9.
  const Case cases[] = {
      {RPN_MODE_SCIENTIFIC, 'F', 2, 10, -1234.5, "-1234.50"},
      {RPN_MODE_SCIENTIFIC, 'F', 4, 10, 123.45, "123.4500"},
      {RPN_MODE_SCIENTIFIC, 'S', 4, 10, 123.45, "1.2345e+02"},
      {RPN_MODE_PROGRAMMER, 'C', 4, 16, 255, "ff"},
      {RPN_MODE_PROGRAMMER, 'C', 4, 8, 255, "377"},
      {RPN_MODE_PROGRAMMER, 'C', 4, 10, -1, "-1"},
      {RPN_MODE_SCIENTIFIC, 'F', 9, 10, 1e300, "1.000000e+300"},
  };
  for (const Case& c : cases) {
    calc.rpn_mode = c.mode;
    calc.display_format = c.format;
    calc.digits = c.digits;
    calc.base = c.base;
    calc.stack.x = c.x;
    char text[RETURN_TEXT_SIZE];
    EXPECT_STREQ(make_return_text(text), c.text) << c.x;
  }
}

}  // namespace
