// The entry line: decimal typing with point, exponent, sign and backspace,
// the programmer's integers, reading in bases 8 and 16, and the display
// formats of format_number.
#include <cstring>
#include <string>

#include "calc_fixture.h"

namespace {

// Types key scripts into the calculator's entry line and checks both the text built and the value
// X takes with it, then checks the way back, from a value to its display text. All of it runs on
// the global calc state, so the loops that type reset that state for each row and only then choose
// type, mode, digits or base. Smaller tests call the base parser, the range check, the mode switch
// and the status line directly, without typing.
class CalcEntryTest : public CalcTest {
 protected:
  static std::string text() { return calc.entry.text.data(); }
};

// A char, so that adding it to a std::string appends exactly one key.
constexpr char BS = KEY_BACKSPACE;

TEST_F(CalcEntryTest, DecimalTyping) {
  struct Case {
    std::string keys;
    int16_t digits;
    const char* text;
    double value;
  };
  // The exponent keeps two places that digits shift through: 1E123 goes 00, 01, 12, 23, and a
  // backspace takes 23 back to 02. At 00 the next backspace removes the whole exponent, which is
  // why 1E5 needs two of them to become 1.
  const Case cases[] = {
      {".5", 4, "0.5", 0.5},
      {"E", 4, "1E+00", 1},
      {"1E5", 4, "1E+05", 1e5},
      {std::string("1E5") + BS, 4, "1E+00", 1},
      {std::string("1E5") + BS + BS, 4, "1", 1},
      {"1.234", 2, "1.234", 1.234},                        // every decimal counts, whatever the digits
      {"2.011992", 4, "2.011992", 2.011992},                // a date at the default 4 digits
      {"007", 4, "7", 7},
      {"123456789012", 4, "123456789012", 123456789012.0},
      {"1234567890123", 4, "123456789012", 123456789012.0},  // a 13th digit is ignored
      {"1234567890E", 4, "1234567890", 1234567890.0},        // E ignored at 10 characters
      {"123456789E", 4, "123456789E+00", 123456789.0},
      {"1E123", 4, "1E+23", 1e23},                          // exponent digits move left
      {std::string("1E23") + BS, 4, "1E+02", 100},          // and right again
      {"1E2C", 4, "1E-02", 0.01},                           // sign of the exponent
      {"12C", 4, "-12", -12},
      {"12CC", 4, "12", 12},
      {std::string("5C") + BS, 4, "0", 0},                   // a lone '-' becomes 0
      {std::string("1.") + BS + "5", 4, "15", 15},         // removing the point allows another
      {std::string("1.") + BS + ".5", 4, "1.5", 1.5},
      {"1..2", 4, "1.2", 1.2},
      {"1.2E3.", 4, "1.2E+03", 1200},
      {"12345.6789012", 9, "12345.678901", 12345.678901},
      {"1.5", 0, "1.5", 1.5},                               // shown without decimals, typed with them
      {std::string(1, BS), 4, "0", 0},
      {"1X2", 4, "12", 12},                                 // other keys ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    // Without the reset a row would go on typing into the number the previous row left open. The
    // settings come after it so that they survive.
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_RPN;
    calc.digits = c.digits;
    type(c.keys);
    EXPECT_EQ(text(), c.text);
    EXPECT_DOUBLE_EQ(calc.stack.x, c.value);
    // The flags must follow the text through deletions too: if point_typed stayed set after a
    // backspace over the point, the second point in the "1." rows would be refused.
    EXPECT_EQ(calc.entry.point_typed, std::strchr(c.text, '.') != nullptr);
    EXPECT_EQ(calc.entry.exponent_typed, std::strchr(c.text, 'E') != nullptr);
  }
}

TEST_F(CalcEntryTest, LowerCaseLettersActLikeUpperCase) {
  type("2e3");
  EXPECT_EQ(text(), "2E+03");
  // Continues the same number, since nothing has ended the entry; with an exponent present the
  // sign change goes to the exponent, not to the 2.
  type("c");
  EXPECT_EQ(text(), "2E-03");
}

TEST_F(CalcEntryTest, MinusChangesTheSignLikeC) {
  // The RPN loop sends '-' to subtraction; other callers of the entry line
  // may pass it as a sign change.
  enter_digit('4');
  EXPECT_DOUBLE_EQ(enter_digit('-'), -4);
  enter_digit('E');
  enter_digit('1');
  // The entry stands at -4E+01, or -40. The minus now turns the exponent and leaves the mantissa's
  // own sign alone, giving -4E-01.
  EXPECT_DOUBLE_EQ(enter_digit('-'), -0.4);
  EXPECT_EQ(text(), "-4E-01");
}

TEST_F(CalcEntryTest, TheLongestTextFitsTheBuffer) {
  // Twelve digits and a sign, then exponent keys that must be refused.
  type("999999999999CE9.");
  EXPECT_EQ(text(), "-999999999999");
  EXPECT_EQ(calc.entry.length, 13);
  // The n ends the previous number, so these digits start a new one. With its sign it has 9
  // characters, one below the length at which E is refused, and the exponent's four bring it to 13
  // again.
  type("n12345678CE99");
  EXPECT_EQ(text(), "-12345678E+99");
  EXPECT_LT(std::strlen(calc.entry.text.data()), static_cast<std::size_t>(ENTRY_TEXT_SIZE));
}

TEST_F(CalcEntryTest, AnOperationEndsTheNumber) {
  type("12n");
  // If the entry were still active, the 3 below would extend the text to 123 instead of starting a
  // number and leaving 12 in Y.
  EXPECT_EQ(calc.entry_active, 0);
  type("3");
  EXPECT_EQ(text(), "3");
  EXPECT_DOUBLE_EQ(calc.stack.y, 12);
}

// Values are signed 32-bit patterns, so a full hex or octal number with the top bit set reads as
// negative. A digit that is not in the base, or that would overflow, is dropped and the number so
// far stays: octal 1289 keeps 12, which is 10.
TEST_F(CalcEntryTest, ProgrammerDigits) {
  struct Case {
    int16_t base;
    std::string keys;
    const char* text;
    double value;
  };
  const Case cases[] = {
      {16, "FFFFFFFF", "FFFFFFFF", -1},
      {16, "80000000", "80000000", -2147483648.0},
      {16, "7FFFFFFF", "7FFFFFFF", 2147483647},
      {16, "123456789", "12345678", 0x12345678},  // 8 digits at most
      {16, "1G.E", "1E", 0x1E},                    // G and . ignored
      {10, "2147483648", "214748364", 214748364},  // the last 8 would not fit
      {10, "2147483647", "2147483647", 2147483647},
      {10, "1A", "1", 1},
      {8, "1289", "12", 10},
      {8, "37777777777", "37777777777", -1},
      {8, "17777777777", "17777777777", 2147483647},
      {16, std::string("AB") + BS, "A", 10},
      {16, std::string("A") + BS + BS, "0", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    reset_calc_state();
    calc.calculator_type = CALC_TYPE_RPN;
    set_rpn_mode(RPN_MODE_PROGRAMMER);
    // Set after the mode, because set_rpn_mode can itself change the base, as SetRpnModeSettings
    // shows for the financial mode.
    calc.base = c.base;
    type(c.keys);
    EXPECT_EQ(text(), c.text);
    EXPECT_DOUBLE_EQ(calc.stack.x, c.value);
    EXPECT_EQ(calc.pending_error, 0);  // a refused digit leaves no error behind
  }
}

TEST_F(CalcEntryTest, ParseInBase) {
  EXPECT_DOUBLE_EQ(parse_in_base("FFFFFFFF", 16), -1);
  // The pattern is 4294967294; with bit 31 set, 2^32 is taken off, which leaves -2.
  EXPECT_DOUBLE_EQ(parse_in_base("FFFFFFFE", 16), -2);
  EXPECT_DOUBLE_EQ(parse_in_base("0FFFFFFF", 16), 0x0FFFFFFF);
  EXPECT_DOUBLE_EQ(parse_in_base("FFFFFFF", 16), 0xFFFFFFF);  // 7 digits: positive
  // Octal 2 followed by ten zeros is 2 * 8^10 = 2^31, the sign bit alone.
  EXPECT_DOUBLE_EQ(parse_in_base("20000000000", 8), -2147483648.0);
  EXPECT_DOUBLE_EQ(parse_in_base("777", 8), 511);
}

TEST_F(CalcEntryTest, ValueFits) {
  EXPECT_EQ(value_fits(2147483647.0), 1);
  EXPECT_EQ(calc.pending_error, 0);
  EXPECT_EQ(value_fits(2147483648.0), 0);
  EXPECT_EQ(calc.pending_error, CALC_ERR_OVERFLOW);
  // Cleared by hand so that the zero expected below proves the next call raised no error, rather
  // than depending on it to clear an old one.
  calc.pending_error = 0;
  EXPECT_EQ(value_fits(-2147483648.0), 1);
  EXPECT_EQ(calc.pending_error, 0);
  EXPECT_EQ(value_fits(-2147483649.0), 0);  // the lower bound counts too
  EXPECT_EQ(calc.pending_error, CALC_ERR_OVERFLOW);
}

// Every text is right-aligned in 17 columns. Fixed form is kept while it fits: -1e10 with 4
// decimals takes 1 + 11 + 1 + 4 = 17, but -1e11 needs 18 and falls back to an exponent form with 6
// decimals, whatever digits says.
TEST_F(CalcEntryTest, DecimalFormats) {
  struct Case {
    int16_t format, digits;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {'F', 4, 0, "           0.0000"},
      {'F', 4, 3.14159265, "           3.1416"},
      {'F', 2, -2.005, "            -2.00"},  // 2.005 is just below in binary
      {'F', 2, 2.675, "             2.67"},
      {'F', 0, 2.5, "                2"},     // round half to even
      {'F', 0, 3.5, "                4"},
      {'F', 9, 1e6, "1000000.000000000"},
      {'F', 9, 1e12, "     1.000000e+12"},    // too long: exponent form
      {'F', 4, 1e300, "    1.000000e+300"},
      {'F', 4, -1e10, "-10000000000.0000"},
      {'F', 4, -1e11, "    -1.000000e+11"},
      {'S', 4, 12345.678, "       1.2346e+04"},
      {'S', 0, 0.5, "            5e-01"},
      {'S', 9, -1.5e-300, "-1.500000000e-300"},
      {'S', 9, 1e-5, "  1.000000000e-05"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    calc.display_format = c.format;
    calc.digits = c.digits;
    EXPECT_EQ(std::string(format_number(c.value)), c.text);
  }
}

TEST_F(CalcEntryTest, FormatTextIsRebuiltFromFormatAndDigits) {
  calc.display_format = 'F';
  calc.digits = 4;
  // Called for its side effect: it rebuilds format_text from the two fields set directly above.
  // apply_display_format below does so at once, with no number formatted.
  format_number(1);
  EXPECT_STREQ(calc.format_text.data(), "%17.4lf");
  apply_display_format('S', 9);
  EXPECT_STREQ(calc.format_text.data(), "%17.9le");
  EXPECT_EQ(calc.display_format, 'S');
  apply_display_format('X', 12);  // any other choice is scientific; digits at most 9
  EXPECT_EQ(calc.display_format, 'S');
  EXPECT_EQ(calc.digits, 9);
}

// The value is cut toward zero to an integer and shown as 32 bits: signed in base 10, as the bare
// pattern in 8 and 16. So 4294967295 prints as -1 or ffffffff. Hex letters come out in lower case
// here, while the entry line keeps them in upper case.
TEST_F(CalcEntryTest, ProgrammerFormats) {
  struct Case {
    int16_t base;
    double value;
    const char* text;
  };
  const Case cases[] = {
      {10, 4294967295.0, "               -1"},
      {8, 4294967295.0, "      37777777777"},
      {16, 4294967295.0, "         ffffffff"},
      {16, -1, "         ffffffff"},
      {10, 2147483648.0, "      -2147483648"},
      {10, 4294967296.0, "                0"},  // above 32 bits: shown as 0
      {10, 1e300, "                0"},
      {10, 12.9, "               12"},
      {10, -12.9, "              -12"},
      {16, -4294967297.0, "         ffffffff"},  // low 32 bits of a value far below
      {16, -1e300, "                0"},
  };
  calc.calculator_type = CALC_TYPE_RPN;
  set_rpn_mode(RPN_MODE_PROGRAMMER);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    calc.base = c.base;
    EXPECT_EQ(std::string(format_number(c.value)), c.text);
  }
}

TEST_F(CalcEntryTest, SetRpnModeSettings) {
  calc.calculator_type = CALC_TYPE_RPN;
  // These four start at the opposite of what the financial mode sets, so each check after the
  // switch proves a write and not a leftover value.
  calc.payment_mode = 1;
  calc.interest_mode = 0;
  calc.date_order = 1;
  calc.base = 16;
  set_rpn_mode(RPN_MODE_FINANCIAL);
  EXPECT_EQ(calc.rpn_mode, RPN_MODE_FINANCIAL);
  EXPECT_EQ(calc.payment_mode, 0);
  EXPECT_EQ(calc.interest_mode, 1);
  EXPECT_EQ(calc.date_order, 0);
  EXPECT_EQ(calc.base, 10);
  EXPECT_EQ(calc.shown_register_set, REGISTER_SET_FINANCIAL);

  set_rpn_mode(RPN_MODE_PROGRAMMER);
  EXPECT_EQ(calc.display_format, 'C');
  EXPECT_EQ(calc.shown_register_set, REGISTER_SET_USER);
  set_rpn_mode(RPN_MODE_SCIENTIFIC);
  EXPECT_EQ(calc.display_format, 'F');
  EXPECT_EQ(calc.shown_register_set, REGISTER_SET_STATISTICAL);

  set_rpn_mode(2);  // not a mode: nothing changes
  EXPECT_EQ(calc.rpn_mode, RPN_MODE_SCIENTIFIC);

  calc.calculator_type = CALC_TYPE_TAPE;
  // Choosing a valid mode also leaves the tape calculator: the type changes to RPN along with the
  // mode.
  set_rpn_mode(RPN_MODE_FINANCIAL);
  EXPECT_EQ(calc.calculator_type, CALC_TYPE_RPN);
}

TEST_F(CalcEntryTest, StatusLineTexts) {
  char buffer[40];
  calc.rpn_mode = RPN_MODE_SCIENTIFIC;
  calc.arc = 1;
  EXPECT_STREQ(status_line_text(buffer, sizeof buffer), "ARC          ");
  calc.arc = 0;
  // The indicator shows for 2 as well, so hyp is not limited to 0 and 1.
  calc.hyp = 2;
  EXPECT_STREQ(status_line_text(buffer, sizeof buffer), "     HYP     ");
  calc.rpn_mode = RPN_MODE_FINANCIAL;
  EXPECT_STREQ(status_line_text(buffer, sizeof buffer), "  END  MDY  S");
  // Flipping the three settings changes each field in its own columns: END to BEGIN, MDY to DMY, S
  // to C. The length stays 13, as in the scientific mode; the programmer's texts are padded to 15.
  calc.payment_mode = 1;
  calc.date_order = 1;
  calc.interest_mode = 0;
  EXPECT_STREQ(status_line_text(buffer, sizeof buffer), "BEGIN  DMY  C");
  calc.rpn_mode = RPN_MODE_PROGRAMMER;
  calc.base = 16;
  EXPECT_STREQ(status_line_text(buffer, sizeof buffer), "HEX            ");
  calc.base = 8;
  EXPECT_STREQ(status_line_text(buffer, sizeof buffer), "OCT            ");
}

}  // namespace
