// The character class table, computed at compile time from the class rules.
#include "toolkit/char_class.h"

#include <cstddef>

namespace {

constexpr std::array<uint8_t, 256> build_char_class_table() {
  std::array<uint8_t, 256> t{};
  for (int c = 0; c < 256; ++c) {
    uint8_t bits = 0;
    if (c == 32 || (c >= 9 && c <= 13)) bits |= CT_BLANK;
    if (c >= '0' && c <= '9') bits |= CT_DIGIT;
    if (c >= 'A' && c <= 'Z') bits |= CT_UPPER;
    if (c >= 'a' && c <= 'z') bits |= CT_LOWER;
    if ((c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f')) bits |= CT_HEX;
    if (c < 32 || c == 127) bits |= CT_CONTROL;
    if ((c >= 33 && c <= 47) || (c >= 58 && c <= 64) || (c >= 91 && c <= 96) || (c >= 123 && c <= 126))
      bits |= CT_PUNCT;
    if (c >= 128) bits |= CT_HIGH;
    t[static_cast<std::size_t>(c)] = bits;
  }
  // Accented capitals and small letters of code page 437.
  for (int c : {128, 142, 143, 144, 146, 153, 154, 165}) t[static_cast<std::size_t>(c)] |= CT_UPPER;
  for (int c = 129; c <= 141; ++c) t[static_cast<std::size_t>(c)] |= CT_LOWER;
  for (int c : {145, 147, 148, 149, 150, 151, 152, 159, 160, 161, 162, 163, 164, 166, 167, 225})
    t[static_cast<std::size_t>(c)] |= CT_LOWER;
  // Currency signs and the quotation and fraction marks.
  for (int c = 155; c <= 158; ++c) t[static_cast<std::size_t>(c)] |= CT_PUNCT;
  for (int c = 168; c <= 175; ++c) t[static_cast<std::size_t>(c)] |= CT_PUNCT;
  return t;
}

}  // namespace

constinit const std::array<uint8_t, 256> char_class_table = build_char_class_table();
