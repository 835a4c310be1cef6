// The toolkit's character class table: one byte of class bits for each of
// the 256 code-page 437 characters. Forms, menus, the field editor and the
// button dialog classify typed characters with it.
#pragma once
#include <array>
#include <cstdint>

// Class bits.
constexpr uint8_t CT_BLANK = 0x01;    // 32 and 9..13
constexpr uint8_t CT_DIGIT = 0x02;    // 0-9
constexpr uint8_t CT_UPPER = 0x04;    // A-Z and the upper-case accented letters
constexpr uint8_t CT_LOWER = 0x08;    // a-z and the lower-case accented letters
constexpr uint8_t CT_HEX = 0x10;      // A-F, a-f
constexpr uint8_t CT_CONTROL = 0x20;  // 0..31 and 127
constexpr uint8_t CT_PUNCT = 0x40;    // 33-47, 58-64, 91-96, 123-126, 155-158, 168-175
constexpr uint8_t CT_HIGH = 0x80;     // 128 and above

// The table, built once at compile time.
extern const std::array<uint8_t, 256> char_class_table;

// Class bits of a character.
inline uint8_t char_type(uint8_t c) { return char_class_table[c]; }
// True when the character has any of the bits in mask.
inline bool is_char_type(uint8_t c, uint8_t mask) { return (char_class_table[c] & mask) != 0; }

inline bool char_is_blank(uint8_t c) { return is_char_type(c, CT_BLANK); }
inline bool char_is_digit(uint8_t c) { return is_char_type(c, CT_DIGIT); }
inline bool char_is_upper(uint8_t c) { return is_char_type(c, CT_UPPER); }
inline bool char_is_lower(uint8_t c) { return is_char_type(c, CT_LOWER); }
// Any letter, accented ones included.
inline bool char_is_letter(uint8_t c) { return is_char_type(c, CT_UPPER | CT_LOWER); }
// A-Z and a-z only.
inline bool char_is_ascii_letter(uint8_t c) { return c < 128 && char_is_letter(c); }
inline bool char_is_hex(uint8_t c) { return is_char_type(c, CT_DIGIT | CT_HEX); }
inline bool char_is_control(uint8_t c) { return is_char_type(c, CT_CONTROL); }
// Printable punctuation below 128 (33..126, neither letter nor digit).
inline bool char_is_punct(uint8_t c) { return c < 128 && is_char_type(c, CT_PUNCT); }

// A lower-case letter below 128 folded to upper case (minus 32); every other
// character unchanged. Accented letters are not folded.
inline uint8_t fold_upper(uint8_t c) { return (c < 128 && char_is_lower(c)) ? static_cast<uint8_t>(c - 32) : c; }
