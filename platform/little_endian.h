// Little-endian words and dwords in byte images (files, the kernel's
// blocks, the DOS transfer area), read and written byte by byte.
#pragma once
#include <cstdint>

inline uint16_t read_le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
inline uint32_t read_le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}
inline void write_le16(uint8_t* p, uint16_t value) {
  p[0] = static_cast<uint8_t>(value);
  p[1] = static_cast<uint8_t>(value >> 8);
}
inline void write_le32(uint8_t* p, uint32_t value) {
  write_le16(p, static_cast<uint16_t>(value));
  write_le16(p + 2, static_cast<uint16_t>(value >> 16));
}
