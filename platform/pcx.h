// PCX pictures (ZSoft format, version 5, run-length encoded): decoding 1, 2,
// 4 and 8 bits per pixel in 1 to 4 planes with the header's 16-colour
// palette or the 256-colour palette at the end of the file, and encoding
// 16-colour pictures (4 planes of 1 bit) for captured screens.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "platform/rgb_picture.h"

constexpr std::size_t PCX_HEADER_SIZE = 128;
constexpr std::size_t PCX_PALETTE_256_SIZE = 769;  // 0Ch and 256 RGB triples

// Header fields at their offsets.
constexpr std::size_t PCX_MANUFACTURER = 0;   // 0Ah
constexpr std::size_t PCX_VERSION = 1;        // 5: with a 256-colour palette
constexpr std::size_t PCX_ENCODING = 2;       // 1: run-length
constexpr std::size_t PCX_BITS_PER_PIXEL = 3; // per plane
constexpr std::size_t PCX_X_MIN = 4, PCX_Y_MIN = 6, PCX_X_MAX = 8, PCX_Y_MAX = 10;
constexpr std::size_t PCX_H_DPI = 12, PCX_V_DPI = 14;
constexpr std::size_t PCX_PALETTE_16 = 16;    // 48 bytes
constexpr std::size_t PCX_PLANES = 65;
constexpr std::size_t PCX_BYTES_PER_LINE = 66;  // per plane, even
constexpr std::size_t PCX_PALETTE_INFO = 68;
constexpr std::size_t PCX_SCREEN_WIDTH = 70, PCX_SCREEN_HEIGHT = 72;

struct PcxHeader {
  uint8_t version = 5;
  uint8_t bits_per_pixel = 1;
  uint8_t planes = 4;
  uint16_t x_min = 0, y_min = 0, x_max = 0, y_max = 0;
  uint16_t bytes_per_line = 0;
  std::array<uint32_t, 16> palette{};  // 0xRRGGBB

  int width() const { return x_max - x_min + 1; }
  int height() const { return y_max - y_min + 1; }
};

// The most memory a decode may take (its run-length data and its pixels):
// a header that asks for more is refused before anything is allocated.
constexpr std::size_t PCX_MAX_DECODED_BYTES = std::size_t{64} << 20;
// What decoding a picture with this header takes.
std::size_t pcx_decoded_bytes(const PcxHeader& header);

// Reads and checks the 128-byte header: a line length that cannot belong to
// the width (too short, or longer than a few bytes of padding) and a
// picture that would take more than PCX_MAX_DECODED_BYTES are refused. False with a reason in *error for a
// file that is no PCX picture this decoder shows.
bool parse_pcx_header(std::span<const uint8_t> file, PcxHeader& header, std::string* error);
// Decodes a whole file. False with a reason in *error for a damaged or
// unsupported file (short header, zero or negative size, a run past the
// end of the data, a missing 256-colour palette, ...); never reads outside
// the bytes given.
bool decode_pcx(std::span<const uint8_t> file, RgbPicture& picture, std::string* error);

// The 16 colours of the PC's text screen (the VGA default palette).
extern const std::array<uint32_t, 16> PC_COLOURS;

// A version-5 run-length encoded 16-colour picture: colour indexes 0-15,
// one byte per pixel, row by row.
std::vector<uint8_t> encode_pcx_16(int width, int height, std::span<const uint8_t> indexes,
                                   const std::array<uint32_t, 16>& palette);
