// The programmer's calculator: the bit operations at the 32-bit edges in
// each base, number entry in the bases, and what its keys do to LAST X and
// the stack.
#include <string>

#include "calc_modes_fixture.h"

namespace {

// Runs the programmer mode's keys and checks the number left in X as well as its text in the
// current base. SetUp enters the mode after the base fixture is ready. A test picks a base, types
// operands or loads calc.stack directly, sends an operation key and reads the stack back. The base
// must come before the typing, because it decides which digits are accepted and what they are
// worth.
class CalcProgrammerTest : public CalcModeTest {
 protected:
  void SetUp() override {
    CalcModeTest::SetUp();
    enter_mode(RPN_MODE_PROGRAMMER);
  }
  // Strips the left padding of the formatted number. An all-blank result would make substr throw.
  static std::string shown(double value) {
    std::string text = format_number(value);
    return text.substr(text.find_first_not_of(' '));
  }
  // Sets the base with its key.
  static void base(int16_t b) { mode_key(b == 10 ? key_alt_f(1) : b == 16 ? key_alt_f(2) : key_alt_f(3)); }
};

TEST_F(CalcProgrammerTest, BitOperationsInEachBase) {
  struct Case {
    const char* name;
    int16_t base;
    const char* keys;  // typed in that base, 'n' for Enter
    KeyCode op;
    double x;
    const char* text;
  };
  // Y is typed first and X second, so in a shift X is the count: 1n31 moves bit 0 of 1 into the
  // sign bit. Only the count's low 8 bits matter: 257 becomes 1 and 3 turns into 6, but 40 stays
  // 40 and pushes out every bit, leaving 0 or, for a negative number shifted right, -1.
  const Case cases[] = {
      {"AND", 10, "12n10", key_alt_f(4), 8, "8"},
      {"OR", 10, "12n10", key_alt_f(5), 14, "14"},
      {"XOR", 10, "12n10", key_alt_f(6), 6, "6"},
      {"AND in hex", 16, "Cn A", key_alt_f(4), 8, "8"},
      {"OR in octal", 8, "14n12", key_alt_f(5), 14, "16"},
      {"NOT of 0 in hex", 16, "0", key_alt_f(7), -1, "ffffffff"},
      {"NOT of 0 in octal", 8, "0", key_alt_f(7), -1, "37777777777"},
      {"NOT of the largest", 10, "2147483647", key_alt_f(7), -2147483648.0, "-2147483648"},
      {"NOT of the smallest, typed in hex", 16, "80000000", key_alt_f(7), 2147483647, "7fffffff"},
      {"AND of the sign bit", 16, "FFFFFFFFn80000000", key_alt_f(4), -2147483648.0, "80000000"},
      {"XOR of all ones", 16, "FFFFFFFFn7FFFFFFF", key_alt_f(6), -2147483648.0, "80000000"},
      {"two's complement", 10, "5", key_alt_f(8), -5, "-5"},
      {"two's complement in hex", 16, "1", key_alt_f(8), -1, "ffffffff"},
      {"two's complement of the smallest", 16, "80000000", key_alt_f(8), 2147483648.0, "80000000"},
      {"shift right keeps the sign", 16, "FFFFFFF8n1", key_alt_f(10), -4, "fffffffc"},
      {"shift into the sign bit", 10, "1n31", key_alt_f(9), -2147483648.0, "-2147483648"},
      {"shift left out at the top", 16, "80000001n1", key_alt_f(9), 2, "2"},
      {"shift right of the smallest by 31", 16, "80000000n1F", key_alt_f(10), -1, "ffffffff"},
      {"shift left by 32", 10, "1n32", key_alt_f(9), 0, "0"},
      {"shift right by 40, negative", 16, "FFFFFFF0n28", key_alt_f(10), -1, "ffffffff"},
      {"shift right by 40, positive", 10, "1000n40", key_alt_f(10), 0, "0"},
      {"shift count's low 8 bits", 10, "3n257", key_alt_f(9), 6, "6"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    calc.stack = RpnStack{};
    base(c.base);
    EXPECT_EQ(type_keys(c.keys), 0);
    // Taken before the operation replaces X; LAST X must hold this operand, such as 10 after 12
    // AND 10 gives 8.
    double typed_x = calc.stack.x;
    EXPECT_EQ(mode_key(c.op), 0);
    EXPECT_EQ(calc.stack.x, c.x);
    EXPECT_EQ(calc.stack.last_x, typed_x);
    EXPECT_EQ(shown(calc.stack.x), c.text);
  }
}

TEST_F(CalcProgrammerTest, OperandsAreTruncatedToTheirLow32Bits) {
  struct Case {
    const char* name;
    double y, x;
    KeyCode op;
    double result;
  };
  // NOT of 1234 is -1235, and -2.9 becomes -2, whose NOT is 1. 4294967301 is 2^32 + 5, so its low
  // bits are 5, and 5 AND 7 is 5. 1e308 * 10 overflows to infinity, which counts as 0, giving -1.
  const Case cases[] = {
      {"a fraction is cut off", 0, 1234.56, key_alt_f(7), -1235},
      {"a negative fraction toward zero", 0, -2.9, key_alt_f(7), 1},
      {"above 32 bits", 4294967301.0, 7, key_alt_f(4), 5},
      {"far below", -4294967296.0 * 3 - 1, -1, key_alt_f(4), -1},
      {"not a number", 0, 1e308 * 10, key_alt_f(7), -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Loaded directly because typing in base 10 stops at 2147483647. X comes first here, although
    // the table lists y first.
    calc.stack = RpnStack{c.x, c.y, 3, 4, 0};
    mode_key(c.op);
    EXPECT_EQ(calc.stack.x, c.result);
  }
}

TEST_F(CalcProgrammerTest, BinaryKeysDropTheStackUnaryKeysDoNot) {
  calc.stack = RpnStack{10, 12, 3, 4, 0};
  mode_key(key_alt_f(4));
  EXPECT_EQ(calc.stack.y, 3);
  EXPECT_EQ(calc.stack.z, 4);
  EXPECT_EQ(calc.stack.t, 4);
  // Reloaded because the AND has already moved the stack down.
  calc.stack = RpnStack{10, 12, 3, 4, 0};
  mode_key(key_alt_f(7));
  EXPECT_EQ(calc.stack.y, 12);
  EXPECT_EQ(calc.stack.z, 3);
}

TEST_F(CalcProgrammerTest, BasesAndEntry) {
  char text[40];
  base(16);
  EXPECT_EQ(calc.base, 16);
  EXPECT_STREQ(status_line_text(text, sizeof text), "HEX            ");
  // Set once for all three bases: changing the base alters only the text, so 255 reads ff, 377 and
  // 255.
  calc.stack.x = 255;
  EXPECT_EQ(shown(calc.stack.x), "ff");
  base(8);
  EXPECT_STREQ(status_line_text(text, sizeof text), "OCT            ");
  EXPECT_EQ(shown(calc.stack.x), "377");
  base(10);
  EXPECT_EQ(shown(calc.stack.x), "255");

  // In base 10 a value over 2147483647 is refused digit by digit.
  calc.stack = RpnStack{};
  // The final 8 would pass the limit, so X stays at the first nine digits. The entry remains open,
  // and the 7 typed next completes 2147483647.
  type_keys("2147483648");
  EXPECT_EQ(calc.stack.x, 214748364);
  EXPECT_EQ(calc.pending_error, 0);
  type_keys("7");
  EXPECT_EQ(calc.stack.x, 2147483647);
  // Letters are digits only in base 16; 'C' is a digit, not a sign change.
  mode_key(KEY_ENTER);
  // The refused letter still replaces the entered 2147483647 with 0.
  type_keys("C");
  EXPECT_EQ(calc.stack.x, 0);
  base(16);
  mode_key(KEY_ENTER);
  type_keys("C");
  EXPECT_EQ(calc.stack.x, 12);
  base(8);
  mode_key(KEY_ENTER);
  // This is 2^32 - 1, all 32 bits set, so it reads as -1; base 10 refuses such a value instead.
  type_keys("37777777777");
  EXPECT_EQ(calc.stack.x, -1);
}

TEST_F(CalcProgrammerTest, EveryKeyKeepsXAsLastXAndOthersAreRefused) {
  calc.stack = RpnStack{42, 1, 0, 0, 7};
  // Returns 0 for a key it does not handle, yet X has already been copied to LAST X.
  EXPECT_EQ(programmer_key(KEY_F2), 0);
  EXPECT_EQ(calc.stack.last_x, 42);
  EXPECT_EQ(calc.stack.x, 42);
  calc.stack.last_x = 0;
  EXPECT_EQ(programmer_key(key_alt_f(1)), 1);
  EXPECT_EQ(calc.stack.last_x, 42);
  // A value with a fraction keeps it until a bit key truncates it.
  calc.stack.x = 1234.56;
  // The text is cut, not rounded to 1235, and formatting leaves X itself unchanged.
  EXPECT_EQ(shown(calc.stack.x), "1234");
  EXPECT_EQ(calc.stack.x, 1234.56);
}

}  // namespace
