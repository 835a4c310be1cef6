/*
 * Pins down the toolkit's character classes: the bits char_type gives for a character and the
 * answers of the helpers beside it. A table of samples, mostly at the edges of ranges, checks
 * exact bits, and a sweep over printable ASCII checks that the kinds do not overlap. The last two
 * tests cover case folding and the punctuation and hex helpers, which do not simply mirror one
 * bit.
 */
#include <gtest/gtest.h>

#include "toolkit/char_class.h"

namespace {

struct ClassCase {
  int c;
  uint8_t bits;
};

TEST(CharClassTable, ClassBitsOfRepresentativeCharacters) {
  const ClassCase cases[] = {
      {0, CT_CONTROL},          {9, CT_BLANK | CT_CONTROL}, {13, CT_BLANK | CT_CONTROL},
      {14, CT_CONTROL},         {31, CT_CONTROL},           {32, CT_BLANK},
      {33, CT_PUNCT},           {47, CT_PUNCT},             {'0', CT_DIGIT},
      {'9', CT_DIGIT},          {58, CT_PUNCT},             {64, CT_PUNCT},
      {'A', CT_UPPER | CT_HEX}, {'F', CT_UPPER | CT_HEX},   {'G', CT_UPPER},
      {'Z', CT_UPPER},          {91, CT_PUNCT},             {96, CT_PUNCT},
      {'a', CT_LOWER | CT_HEX}, {'f', CT_LOWER | CT_HEX},   {'g', CT_LOWER},
      {'z', CT_LOWER},          {123, CT_PUNCT},            {126, CT_PUNCT},
      {127, CT_CONTROL},        {128, CT_UPPER | CT_HIGH},  {129, CT_LOWER | CT_HIGH},
      {141, CT_LOWER | CT_HIGH}, {142, CT_UPPER | CT_HIGH}, {144, CT_UPPER | CT_HIGH},
      {145, CT_LOWER | CT_HIGH}, {146, CT_UPPER | CT_HIGH}, {152, CT_LOWER | CT_HIGH},
      {153, CT_UPPER | CT_HIGH}, {154, CT_UPPER | CT_HIGH}, {155, CT_PUNCT | CT_HIGH},
      {158, CT_PUNCT | CT_HIGH}, {159, CT_LOWER | CT_HIGH}, {164, CT_LOWER | CT_HIGH},
      {165, CT_UPPER | CT_HIGH}, {167, CT_LOWER | CT_HIGH}, {168, CT_PUNCT | CT_HIGH},
      {175, CT_PUNCT | CT_HIGH}, {176, CT_HIGH},            {224, CT_HIGH},
      {225, CT_LOWER | CT_HIGH}, {255, CT_HIGH},
  };
  // Compares the whole byte, so a stray extra bit fails too.
  for (const auto& k : cases) EXPECT_EQ(char_type(static_cast<uint8_t>(k.c)), k.bits) << "character " << k.c;
}

TEST(CharClassTable, EveryPrintableAsciiCharacterHasExactlyOneKind) {
  for (int c = 33; c < 127; ++c) {
    const uint8_t t = char_type(static_cast<uint8_t>(c));
    // Upper and lower case count as one kind, and CT_HEX is left out because it comes on top of a
    // letter's case bit.
    const int kinds = ((t & CT_DIGIT) != 0) + ((t & (CT_UPPER | CT_LOWER)) != 0) + ((t & CT_PUNCT) != 0);
    EXPECT_EQ(kinds, 1) << "character " << c;
  }
}

TEST(CharClassTable, FoldUpperOnlyTouchesAsciiLowerCase) {
  EXPECT_EQ(fold_upper('a'), 'A');
  EXPECT_EQ(fold_upper('z'), 'Z');
  EXPECT_EQ(fold_upper('A'), 'A');
  EXPECT_EQ(fold_upper('{'), '{');
  EXPECT_EQ(fold_upper('`'), '`');
  EXPECT_EQ(fold_upper(129), 129);  // accented small letter stays
  EXPECT_EQ(fold_upper('5'), '5');
}

// 155 carries CT_PUNCT in the table above, yet the helper must refuse it; digits lack CT_HEX, yet
// '7' must count as hex.
TEST(CharClassTable, PunctuationHelperExcludesHighCharacters) {
  EXPECT_TRUE(char_is_punct('/'));
  EXPECT_TRUE(char_is_punct('~'));
  EXPECT_FALSE(char_is_punct(155));
  EXPECT_FALSE(char_is_punct(' '));
  EXPECT_TRUE(char_is_hex('7'));
  EXPECT_TRUE(char_is_hex('e'));
  EXPECT_FALSE(char_is_hex('g'));
}

}  // namespace
