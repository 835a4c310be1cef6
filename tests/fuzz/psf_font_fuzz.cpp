// A console font as the capture's text renderer reads it.
#include <vector>

#include "platform/psf_font.h"
#include "tests/fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  PsfFont font;
  std::string error;
  if (!parse_psf_font(std::vector<uint8_t>(data, data + size), font, &error)) return 0;
  if (font.glyphs.size() != static_cast<std::size_t>(font.glyph_count) * static_cast<std::size_t>(font.bytes_per_glyph()))
    abort();
  // A mapped glyph has to index an existing one: with 256 glyphs, 255 passes and 256 or -1 aborts,
  // so the size check above covers each lookup.
  for (const auto& [character, glyph] : font.unicode_glyph)
    if (glyph < 0 || glyph >= font.glyph_count) abort();
  return 0;
}
