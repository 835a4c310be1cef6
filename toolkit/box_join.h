// The box-drawing characters 179 to 218 of code page 437 as arms, and back:
// how draw_hline and draw_vline join their lines into T and cross pieces.
#pragma once
#include <array>
#include <cstdint>

// Arm bits.
constexpr uint8_t ARM_UP = 0x01;
constexpr uint8_t ARM_DOWN = 0x02;
constexpr uint8_t ARM_RIGHT = 0x04;
constexpr uint8_t ARM_LEFT = 0x08;
constexpr uint8_t ARM_DOUBLE_H = 0x10;  // the horizontal arms are double
constexpr uint8_t ARM_DOUBLE_V = 0x20;  // the vertical arms are double

constexpr uint8_t BOX_CHAR_FIRST = 179;
constexpr uint8_t BOX_CHAR_LAST = 218;

// Arms of each character 179 to 218 (index ch - 179).
extern const std::array<uint8_t, 40> box_char_arms;
// The box character with exactly the given arms and line kinds (index 0-63).
extern const std::array<uint8_t, 64> box_char_for_arms;

inline bool is_box_char(uint8_t ch) { return ch >= BOX_CHAR_FIRST && ch <= BOX_CHAR_LAST; }
// Arms of any character: 0 for one that is not a box character.
inline uint8_t box_arms(uint8_t ch) { return is_box_char(ch) ? box_char_arms[ch - BOX_CHAR_FIRST] : 0; }
inline uint8_t box_char(uint8_t arms) { return box_char_for_arms[arms & 0x3F]; }
