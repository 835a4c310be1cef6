// A picture as 24-bit colour pixels, row by row from the top left: what the
// PCX kit stand-in decodes and hands to the back end to show.
#pragma once
#include <cstdint>
#include <vector>

struct RgbPicture {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;  // width * height values 0xRRGGBB

  uint32_t at(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};
