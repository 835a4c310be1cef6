#include "toolkit/box_join.h"

// Arm bits: 01h up, 02h down, 04h right, 08h left, 10h double horizontal,
// 20h double vertical.
const std::array<uint8_t, 40> box_char_arms = {
    0x03, 0x0B, 0x1B, 0x2B, 0x2A, 0x1A, 0x3B, 0x23,  // 179-186
    0x3A, 0x39, 0x29, 0x19, 0x0A, 0x05, 0x0D, 0x0E,  // 187-194
    0x07, 0x0C, 0x0F, 0x17, 0x27, 0x35, 0x36, 0x3D,  // 195-202
    0x3E, 0x37, 0x1C, 0x3F, 0x1D, 0x2D, 0x1E, 0x2E,  // 203-210
    0x25, 0x15, 0x16, 0x26, 0x2F, 0x1F, 0x09, 0x06,  // 211-218
};

// A single arm gives the full line in its direction, a double flag without
// arms in its direction does nothing, and no arm at all gives a blank.
const std::array<uint8_t, 64> box_char_for_arms = {
    32,  179, 179, 179, 196, 192, 218, 195,  // 00h
    196, 217, 191, 180, 196, 193, 194, 197,  // 08h
    32,  179, 179, 179, 205, 212, 213, 198,  // 10h
    205, 190, 184, 181, 205, 207, 209, 216,  // 18h
    32,  186, 186, 186, 196, 211, 214, 199,  // 20h
    196, 189, 183, 182, 196, 208, 210, 215,  // 28h
    32,  186, 186, 186, 205, 200, 201, 204,  // 30h
    205, 188, 187, 185, 205, 202, 203, 206,  // 38h
};
